#pragma once

#include <QObject>

class QSocketNotifier;

namespace quindle {

// Blocks SIGINT, SIGTERM and SIGHUP in this thread and every thread started after it,
// so that only a SignalWatch hears them. Call before any thread starts.
void blockTerminationSignals();

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the main thread.
class SignalWatch : public QObject {
    Q_OBJECT
public:
    explicit SignalWatch(QObject* parent = nullptr);
    ~SignalWatch() override;

signals:
    void terminationRequested();

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace quindle

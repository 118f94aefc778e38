#pragma once

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QUrl>

namespace quindle {

// One Quindle per user: a later launch hands its files to the running one over a local socket
// and exits. The running one adds them and comes to the front.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString socketName = defaultSocketName(), QObject* parent = nullptr);

    // True when a running instance took the files (an empty list only asks it to come forward).
    bool handOver(const QList<QUrl>& urls);
    // Starts answering later launches; false when the socket cannot be claimed.
    bool listen();

    // In the user's private runtime folder, so no other user can reach it.
    static QString defaultSocketName();

signals:
    void opened(const QList<QUrl>& urls);

private:
    void receive(class QLocalSocket* socket);

    QString socketName_;
    QLocalServer server_;
};

// Command-line arguments as URLs, in order: existing paths and plain paths become file URLs of
// exactly their bytes (relative ones against `workingDirectory`), anything with a scheme stays
// as it is.
QList<QUrl> urlsFromArguments(const QList<QByteArray>& arguments, const QByteArray& workingDirectory);

} // namespace quindle

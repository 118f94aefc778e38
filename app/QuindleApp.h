#pragma once

#include "transfer/LanShareService.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

namespace quindle {

class LANReceiver;
class TransferModel;

// Owns, for the whole run, the one receiver and the one pending list, and answers the
// desktop's requests to open files and to quit. Lives inside the run, so everything it holds
// is gone before the application object.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Created on first use, once, and kept until the delegate goes.
    TransferModel& transfer();
    LANReceiver& receiver();
    // How a share shows its window; set once the window's engine exists.
    void setSharePresenter(SharePresenter presenter) { presenter_ = std::move(presenter); }

    // Files opened with the application, by the command line or by a later launch.
    void openUrls(const QList<QUrl>& urls);
    // Cuts off live uploads and ends a running share before the process exits.
    void applicationWillTerminate();

private:
    SharePresenter presenter_;
    std::unique_ptr<TransferModel> transfer_;
    std::unique_ptr<LANReceiver> receiver_;
};

// The desktop application: `quindle [FILE|URL…]`.
class QuindleApp {
public:
    static int run(int argc, char** argv);
};

} // namespace quindle

#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace quindle {

class LANReceiver;
class TransferModel;

// Owns, for the whole run, the one receiver and the one pending list, and answers the
// desktop's requests to open files and to quit.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Created on first use, once, and kept until the process ends.
    static TransferModel& transfer();
    static LANReceiver& receiver();

    // Files opened with the application, by the command line or by a later launch.
    void openUrls(const QList<QUrl>& urls);
    // Cuts off live uploads before the process exits.
    void applicationWillTerminate();
};

// The desktop application: `quindle [FILE|URL…]`.
class QuindleApp {
public:
    static int run(int argc, char** argv);
};

} // namespace quindle

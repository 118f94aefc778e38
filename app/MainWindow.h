#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace quindle {

class ArrivalNotifier;
class DesktopServices;
class LANReceiver;
class TransferModel;

// Loads the window around the two models, the desktop services and the notifier, with the image
// providers it draws from; the notifier watches the window's activity. Null when the window cannot
// be built.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, TransferModel& transfer, LANReceiver& receiver,
                             DesktopServices& services, ArrivalNotifier& notifier);

} // namespace quindle

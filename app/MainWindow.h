#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace quindle {

class DesktopServices;
class LANReceiver;
class TransferModel;

// Loads the window around the two models and the desktop services, with the image providers
// it draws from. Null when the window cannot be built.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, TransferModel& transfer, LANReceiver& receiver,
                             DesktopServices& services);

} // namespace quindle

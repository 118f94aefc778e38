#pragma once

#include "transfer/LanShareService.h"

class QQmlEngine;

namespace quindle {

class DesktopServices;

// Shows a share in its own window (ShareWindow.qml), attached to the parent window, for as long
// as the share lives.
SharePresenter shareWindowPresenter(QQmlEngine& engine, DesktopServices& services);

} // namespace quindle

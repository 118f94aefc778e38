#pragma once

#include "transfer/LanShareService.h"

#include <functional>

class QQmlEngine;

namespace quindle {

class DesktopServices;
class FirewallCheck;

// Shows a share in its own window (ShareWindow.qml), attached to the parent window, for as long
// as the share lives, with a firewall hint for its port. Tests point the check at firewalls of
// their own through prepareFirewall; the product asks the system's.
SharePresenter shareWindowPresenter(QQmlEngine& engine, DesktopServices& services,
                                    std::function<void(FirewallCheck&)> prepareFirewall = {});

} // namespace quindle

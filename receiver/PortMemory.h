#pragma once

class QSettings;

namespace quindle {

class LANReceiver;

// The receiver asks first for the port it last served on, so a firewall rule opened for that port
// holds from one run to the next; each port it comes to serve on is written down for the next.
// The settings outlive the receiver (a child of it will do).
void rememberPort(LANReceiver& receiver, QSettings* settings);

} // namespace quindle

#pragma once

#include <QString>
#include <QStringList>

namespace quindle {

// The phones that opened a server's page since it started, first seen first, as the window and the
// terminal name them. The server tells each address once; this list only keeps and shows them.
class ConnectedPeers {
public:
    void add(const QString& address) { addresses_.append(address); }
    // False when there was no one to forget.
    bool clear();
    const QStringList& addresses() const { return addresses_; }
    // "已连接：…", or "" before anyone has opened the page.
    QString text() const;

private:
    QStringList addresses_;
};

} // namespace quindle

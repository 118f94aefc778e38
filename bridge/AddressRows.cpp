/*
 * Makes one map of three strings per address, without filtering, sorting or merging: duplicates
 * stay, and an empty input gives an empty list.
 */
#include "bridge/AddressRows.h"

#include <QVariantMap>

namespace quindle {

QVariantList addressRows(const std::vector<LocalAddress>& addresses) {
    QVariantList rows;
    for (const auto& candidate : addresses) {
        const QString address = QString::fromStdString(candidate.address);
        const QString name = QString::fromStdString(candidate.interfaceName);
        rows.append(
            QVariantMap{{"address", address}, {"interfaceName", name}, {"label", address + " · " + name}});
    }
    return rows;
}

} // namespace quindle

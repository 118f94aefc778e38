/*
 * Builds the function that gives a running share its window, loaded from QML with the session, the
 * desktop services and a firewall check. The check and the window both become children of the
 * session, so they go when it goes. If no window comes of it, the share is cancelled.
 */
#include "app/ShareWindow.h"

#include "app/DesktopServices.h"
#include "receiver/FirewallCheck.h"
#include "transfer/ShareSession.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace quindle {

namespace {

// Checked again whenever the share moves to another address.
FirewallCheck* watchFirewall(ShareSession& session, const std::function<void(FirewallCheck&)>& prepare) {
    auto* firewall = new FirewallCheck(&session);
    if (prepare) prepare(*firewall);
    // Finds the interface whose address is the session's current host; the name stays empty when
    // none matches. Capturing the session by reference holds because the check is its child.
    auto check = [&session, firewall] {
        QString interfaceName;
        for (const QVariant& entry : session.addresses()) {
            const QVariantMap candidate = entry.toMap();
            if (candidate.value("address").toString() == session.host())
                interfaceName = candidate.value("interfaceName").toString();
        }
        firewall->check(static_cast<std::uint16_t>(QUrl(session.address()).port()), interfaceName);
    };
    QObject::connect(&session, &ShareSession::addressChanged, firewall, check);
    // The signal covers later moves only, so the first address is checked here.
    check();
    return firewall;
}

} // namespace

SharePresenter shareWindowPresenter(QQmlEngine& engine, DesktopServices& services,
                                    std::function<void(FirewallCheck&)> prepareFirewall) {
    // The engine and services are held by reference and must outlive the returned presenter.
    return [&engine, &services, prepareFirewall](ShareSession& session, QWindow* parent) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Quindle/qml/ShareWindow.qml")));
        QObject* object = component.createWithInitialProperties({
            {QStringLiteral("session"), QVariant::fromValue<QObject*>(&session)},
            {QStringLiteral("services"), QVariant::fromValue<QObject*>(&services)},
            {QStringLiteral("firewall"),
             QVariant::fromValue<QObject*>(watchFirewall(session, prepareFirewall))},
        });
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window) {
            // Covers both a failed load, where the object is null, and a root that is not a
            // window.
            delete object;
            qWarning("%s", qPrintable(component.errorString()));
            // A share nobody can see or end must not stay open.
            session.cancel();
            return;
        }
        // Owned by the session, so the window can never outlive the share it shows.
        static_cast<QObject*>(window)->setParent(&session);
        // This ties the window to its parent for stacking only; ownership stays with the session.
        if (parent) window->setTransientParent(parent);
        window->show();
        window->requestActivate();
    };
}

} // namespace quindle

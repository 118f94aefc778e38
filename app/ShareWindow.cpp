#include "app/ShareWindow.h"

#include "app/DesktopServices.h"
#include "transfer/ShareSession.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace quindle {

SharePresenter shareWindowPresenter(QQmlEngine& engine, DesktopServices& services) {
    return [&engine, &services](ShareSession& session, QWindow* parent) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Quindle/qml/ShareWindow.qml")));
        QObject* object = component.createWithInitialProperties({
            {QStringLiteral("session"), QVariant::fromValue<QObject*>(&session)},
            {QStringLiteral("services"), QVariant::fromValue<QObject*>(&services)},
        });
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window) {
            delete object;
            qWarning("%s", qPrintable(component.errorString()));
            // A share nobody can see or end must not stay open.
            session.cancel();
            return;
        }
        // Owned by the session, so the window can never outlive the share it shows.
        static_cast<QObject*>(window)->setParent(&session);
        if (parent) window->setTransientParent(parent);
        window->show();
        window->requestActivate();
    };
}

} // namespace quindle

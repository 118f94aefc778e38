#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace quindle {

class DesktopServices;
class LANReceiver;

// Tells the desktop's notification service what a phone sent while the window is not the active
// one: a file (open it, show it in its folder), a text (copy it), an upload that paused. Files
// that follow each other closely share one notification that counts them. The taskbar entry asks
// for attention as well. Without a notification service nothing is shown and nothing fails.
class ArrivalNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application hands its notifier to the window.")
    // Off stops the notifications, not the taskbar's attention; remembered across runs.
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    ArrivalNotifier(LANReceiver& receiver, DesktopServices& services, QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // The window whose being active keeps the notifications away.
    void setWindow(QWindow* window) { window_ = window; }
    // How long after one file the next still joins its notification; tests shorten it.
    void setBurstTime(std::chrono::milliseconds time) { burstTimer_.setInterval(time); }

signals:
    void enabledChanged();

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    // What a shown notification's actions act on.
    struct Target {
        QList<QUrl> files;
        QString text;
    };
    struct Notice {
        QString summary;
        QString body;
        QStringList actions;
        Target target;
    };

    bool inBackground() const;
    void fileReceived(const QUrl& file, const QString& peer);
    void textReceived(const QString& text);
    void uploadPaused(const QString& name, qint64 held, qint64 size);
    void showBurst();
    // Sends the notice, replacing the notification replaces unless it is 0; shown gets its id.
    void notify(const Notice& notice, uint replaces, std::function<void(uint)> shown);
    void send(const Notice& notice, uint replaces, std::function<void(uint)> shown);
    void requestAttention();

    LANReceiver& receiver_;
    DesktopServices& services_;
    QPointer<QWindow> window_;
    bool enabled_ = true;
    // Whether the service reads markup in a body, asked once it is first needed.
    std::optional<bool> bodyMarkup_;
    QHash<uint, Target> shown_;

    // The files of the notification that counts them, while more may still join it.
    struct Burst {
        QList<QUrl> files;
        QStringList peers;
        uint id = 0;
        bool sending = false;
        bool changed = false;
    };
    Burst burst_;
    // Gathers the files that arrive together before the first notification of them.
    QTimer gatherTimer_;
    // Ends the burst once no file has come for a while.
    QTimer burstTimer_;
};

} // namespace quindle

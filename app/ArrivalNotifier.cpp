/*
 * Turns what the receiver reports into desktop notifications sent over the session bus, and acts
 * on the buttons clicked in them. Each report first passes the background and enabled checks. A
 * file then joins burst_ and is shown when gatherTimer_ fires, while a text or a paused upload
 * goes straight to notify. From there notify settles once whether bodies need escaping, send makes
 * the call, and the id in the reply ties the notification to its files or text in shown_. Replies
 * and clicks arrive later through the event loop, so what they need is copied into the callbacks.
 */
#include "app/ArrivalNotifier.h"

#include "app/DesktopServices.h"
#include "app/cli/TerminalText.h"
#include "receiver/LANReceiver.h"
#include "texts/Texts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QSettings>
#include <QVariantMap>

namespace quindle {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString enabledKey = QStringLiteral("notifications/enabled");

// Action keys; "default" is what a click on the notification itself does.
const QString defaultAction = QStringLiteral("default");
const QString openAction = QStringLiteral("open");
const QString revealAction = QStringLiteral("reveal");
const QString copyAction = QStringLiteral("copy");

// As many lines of a text as a notification has room for.
constexpr qsizetype previewLines = 3;
constexpr qsizetype previewLineLength = 80;

// QSettings can be neither copied nor moved, so the object is built directly in the calling
// expression and lives only until that expression ends.
QSettings settings() {
    return QSettings(QStringLiteral("quindle"), QStringLiteral("quindle"));
}

// Takes the last component from the path's text alone, so /a/b.txt gives b.txt whether or not the
// file still exists.
QString fileName(const QUrl& file) {
    return terminalLine(QDir(file.toLocalFile()).dirName());
}

// Five lines become the first three with an ellipsis after the third, and a line of 100 characters
// becomes its first 80 plus an ellipsis. Trimming the whole text first keeps blank lines at its
// start from using up the room.
QString preview(const QString& text) {
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    const bool cut = lines.size() > previewLines;
    lines = lines.mid(0, previewLines);
    for (QString& line : lines) {
        line = terminalLine(line.trimmed());
        if (line.size() > previewLineLength) line = line.left(previewLineLength) + QStringLiteral("…");
    }
    // There is a last line here, since cut means that more than previewLines were found.
    if (cut) lines.last() += QStringLiteral("…");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ArrivalNotifier::ArrivalNotifier(LANReceiver& receiver, DesktopServices& services, QObject* parent)
    : QObject(parent), receiver_(receiver), services_(services),
      enabled_(settings().value(enabledKey, true).toBool()) {
    connect(&receiver_, &LANReceiver::fileReceived, this, &ArrivalNotifier::fileReceived);
    connect(&receiver_, &LANReceiver::textReceived, this, &ArrivalNotifier::textReceived);
    connect(&receiver_, &LANReceiver::uploadPaused, this, &ArrivalNotifier::uploadPaused);

    // Single shot matters: fileReceived takes an active timer to mean that a showing is already
    // due.
    gatherTimer_.setSingleShot(true);
    gatherTimer_.setInterval(std::chrono::milliseconds(300));
    connect(&gatherTimer_, &QTimer::timeout, this, &ArrivalNotifier::showBurst);
    burstTimer_.setSingleShot(true);
    burstTimer_.setInterval(std::chrono::seconds(10));
    connect(&burstTimer_, &QTimer::timeout, this, [this] {
        // A count that is still on its way keeps its own id; the next file starts afresh.
        burst_ = {};
        gatherTimer_.stop();
    });

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // D-Bus connections take the slot as a string, so the signatures here must match the slots
        // declared in the header. The compiler does not notice when they differ.
        bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(notificationClosed(uint, uint)));
    }
}

void ArrivalNotifier::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    settings().setValue(enabledKey, enabled);
    emit enabledChanged();
}

// Without a window, or once it has been destroyed, everything counts as arriving in the
// background.
bool ArrivalNotifier::inBackground() const {
    return !window_ || !window_->isActive();
}

void ArrivalNotifier::fileReceived(const QUrl& file, const QString& peer) {
    if (!inBackground()) {
        // The window showed it; a file after this one starts a notification of its own.
        burst_ = {};
        gatherTimer_.stop();
        burstTimer_.stop();
        return;
    }
    requestAttention();
    // Checked after the taskbar has been asked, because the setting covers the notifications
    // alone.
    if (!enabled_) return;
    burst_.files.append(file);
    if (!burst_.peers.contains(peer)) burst_.peers.append(peer);
    // Each file restarts burstTimer_ but not a running gatherTimer_. Files at 0, 100 and 200 ms
    // are first shown together at 300 ms; one more at 5 s updates the count to four at 5.3 s, and
    // the burst ends at 15 s. Restarting gatherTimer_ too would put off the notification for as
    // long as files keep coming.
    burstTimer_.start();
    if (!gatherTimer_.isActive()) gatherTimer_.start();
}

void ArrivalNotifier::showBurst() {
    if (burst_.files.isEmpty()) return;
    // Until the reply brings the id there is nothing to replace, and sending now would open a
    // second notification. The change is noted, and the callback below shows it.
    if (burst_.sending) {
        burst_.changed = true;
        return;
    }
    Notice notice;
    QStringList from;
    for (const QString& peer : burst_.peers)
        from.append(terminalLine(peer));
    notice.body = texts::uploadFrom(texts::listed(from));
    notice.target.files = burst_.files;
    if (burst_.files.size() == 1) {
        notice.summary = texts::savedPrefix + fileName(burst_.files.first());
        // The list alternates between an action's key and its label. A single file can be opened,
        // while several can only be revealed.
        notice.actions = {defaultAction,       texts::openReceived, openAction,
                          texts::openReceived, revealAction,        texts::revealReceived};
    } else {
        notice.summary = texts::filesReceived(burst_.files.size());
        notice.actions = {defaultAction, texts::revealReceived, revealAction, texts::revealReceived};
    }
    // Set before notify, which calls back before it returns when there is no session bus. Set
    // afterwards, sending would stay true and hold back the rest of the burst.
    burst_.sending = true;
    burst_.changed = false;
    const QList<QUrl> files = burst_.files;
    notify(notice, burst_.id, [this, files](uint id) {
        // The burst may have ended meanwhile; only the one these files began goes on.
        if (burst_.files.isEmpty() || burst_.files.first() != files.first()) return;
        burst_.sending = false;
        // A failed call gives 0 and leaves an earlier id in place, so the next count still
        // replaces the notification that was shown before.
        if (id != 0) burst_.id = id;
        if (burst_.changed) showBurst();
    });
}

void ArrivalNotifier::textReceived(const QString& text) {
    if (!inBackground()) return;
    requestAttention();
    if (!enabled_) return;
    Notice notice;
    notice.summary = texts::textReceived;
    notice.body = preview(text);
    notice.actions = {copyAction, texts::copyText};
    // The body is a shortened preview, so the full text is kept here for the copy action.
    notice.target.text = text;
    notify(notice, 0, {});
}

void ArrivalNotifier::uploadPaused(const QString& name, qint64 held, qint64 size) {
    if (!inBackground()) return;
    requestAttention();
    if (!enabled_) return;
    Notice notice;
    notice.summary = texts::pausedPrefix + terminalLine(name);
    notice.body = texts::pausedHeld(texts::sizeText(held), texts::sizeText(size));
    // With no actions in the notice, send keeps no target for it.
    notify(notice, 0, {});
}

void ArrivalNotifier::requestAttention() {
    // Until the window is activated; the window system decides how the taskbar shows it.
    if (window_) window_->alert(0);
}

// Each path has to end in a call of shown, with 0 for a failure, because showBurst sends nothing
// more for its burst until it is called.
void ArrivalNotifier::notify(const Notice& notice, uint replaces, std::function<void(uint)> shown) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (shown) shown(0);
        return;
    }
    // Tests whether the answer is known, not what it is: a service without markup also skips the
    // question from then on.
    if (bodyMarkup_) {
        send(notice, replaces, std::move(shown));
        return;
    }
    // A service that reads markup would take a "<" in a phone's text for a tag.
    QDBusMessage ask =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    // The watcher is a child of the notifier, so an answer that comes after the notifier is gone
    // calls nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice, replaces, shown = std::move(shown)](QDBusPendingCallWatcher* finished) mutable {
                finished->deleteLater();
                QDBusPendingReply<QStringList> reply = *finished;
                if (reply.isError()) {
                    // No service: nothing to show, and it is asked again next time.
                    if (shown) shown(0);
                    return;
                }
                bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                send(notice, replaces, std::move(shown));
            });
}

void ArrivalNotifier::send(const Notice& notice, uint replaces, std::function<void(uint)> shown) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Escaped only for a service that reads markup; another one would show the escapes themselves.
    // The summary goes out as it is in both cases.
    const QString body = bodyMarkup_.value_or(false) ? notice.body.toHtmlEscaped() : notice.body;
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("quindle")},
        {QStringLiteral("category"),
         notice.target.text.isEmpty() ? QStringLiteral("transfer.complete") : QStringLiteral("im.received")},
    };
    // D-Bus checks argument types, so order and type must fit the Notify signature: replaces has
    // to stay a uint and the timeout an int. A timeout of -1 leaves the expiry to the service.
    call << texts::appName.translated() << replaces << QStringLiteral("quindle") << notice.summary << body
         << notice.actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, target = notice.target, hasActions = !notice.actions.isEmpty(),
             shown = std::move(shown)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<uint> reply = *finished;
                const uint id = reply.isError() ? 0 : reply.value();
                // The service never gives out 0 as an id, so 0 stands for failure. A notification
                // without actions needs no entry, as there is nothing to click.
                if (id != 0 && hasActions) shown_.insert(id, target);
                if (shown) shown(id);
            });
}

// An id not found in shown_, such as that of another program's notification, is ignored.
void ArrivalNotifier::actionInvoked(uint id, const QString& action) {
    const auto found = shown_.constFind(id);
    if (found == shown_.cend()) return;
    const Target& target = *found;
    if (action == copyAction) {
        services_.copyText(target.text);
    } else if (action == revealAction || (action == defaultAction && target.files.size() > 1)) {
        services_.reveal(target.files);
    } else if ((action == openAction || action == defaultAction) && target.files.size() == 1) {
        QDesktopServices::openUrl(target.files.first());
    }
}

// Drops the files or text kept for the notification; otherwise shown_ would grow with each one.
void ArrivalNotifier::notificationClosed(uint id, uint) {
    shown_.remove(id);
}

} // namespace quindle

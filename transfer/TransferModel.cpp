#include "transfer/TransferModel.h"

#include "share/SharedItem.h"
#include "texts/Texts.h"
#include "transfer/LocalPath.h"
#include "transfer/TextItem.h"

#include <QGuiApplication>
#include <QPointer>

#include <unistd.h>

namespace quindle {

namespace {

namespace text = texts::send;

// Whether the current user may read the item at the path; true for a readable folder too.
bool isReadable(const QByteArray& path) {
    return !path.isEmpty() && ::access(path.constData(), R_OK) == 0;
}

} // namespace

TransferModel::TransferModel(SharingServiceProvider services, OpenPanelFactory panels, QObject* parent)
    : QObject(parent), services_(std::move(services)), panels_(std::move(panels)), message_(text::initial) {}

TransferModel::~TransferModel() {
    // A service that outlives the model must not call back into it.
    if (service_ && service_->delegate() == this) service_->setDelegate(nullptr);
}

void TransferModel::add(const QList<QUrl>& urls) {
    if (sharing_) return;
    int unreadableCount = 0;
    bool grew = false;
    for (const QUrl& url : urls) {
        // By the path's own bytes, whatever they are: each entry opens as the file it names.
        if (url.scheme() != QLatin1String("file") || !isReadable(localPath(url))) {
            ++unreadableCount;
            continue;
        }
        QUrl entry = fileUrl(resolvedPath(localPath(url)));
        if (files_.contains(entry)) continue;
        files_.append(std::move(entry));
        grew = true;
    }
    if (grew) emit filesChanged();
    setMessage(unreadableCount == 0 ? text::selected(files_.size()) : text::unreadable(unreadableCount));
}

void TransferModel::addText(const QString& text) {
    if (sharing_) return;
    const QByteArray bytes = text.toUtf8();
    switch (checkText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    case TextProblem::none:
        break;
    case TextProblem::tooLong:
        setMessage(text::textTooLong);
        return;
    case TextProblem::empty:
    case TextProblem::notUtf8:
        setMessage(text::nothingPasted);
        return;
    }
    QUrl entry = textUrl(bytes);
    if (!files_.contains(entry)) {
        files_.append(std::move(entry));
        emit filesChanged();
    }
    setMessage(text::selected(files_.size()));
}

void TransferModel::addPasted(const QList<QUrl>& urls, const QString& text) {
    QList<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) files.append(url);
    if (!files.isEmpty())
        add(files);
    else
        addText(text);
}

bool TransferModel::isText(const QUrl& item) const {
    return textOf(item).has_value();
}

QString TransferModel::textLine(const QUrl& item) const {
    const std::optional<QByteArray> text = textOf(item);
    return text ? firstLine(QString::fromUtf8(*text)) : QString();
}

void TransferModel::removeFile(const QUrl& url) {
    if (files_.removeAll(url) == 0) return;
    emit filesChanged();
    // The line above the list always counts the list below it.
    setMessage(files_.isEmpty() ? text::initial : text::selected(files_.size()));
}

void TransferModel::clear() {
    if (!files_.isEmpty()) {
        files_.clear();
        emit filesChanged();
    }
    setMessage(text::cleared);
}

void TransferModel::choose() {
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.canChooseDirectories = true;
    options.canChooseFiles = true;
    choose(options);
}

void TransferModel::chooseFolder() {
    OpenPanelOptions options;
    options.canChooseDirectories = true;
    options.canChooseFiles = false;
    choose(options);
}

void TransferModel::choose(OpenPanelOptions options) {
    const std::shared_ptr<OpenPanel> panel = panels_ ? panels_() : nullptr;
    if (!panel) return;
    options.prompt = text::addButton;
    // The panel may close after the model is gone; then its answer goes nowhere.
    panel->begin(options, [model = QPointer<TransferModel>(this)](OpenPanelResponse response,
                                                                  const QList<QUrl>& urls) {
        if (response == OpenPanelResponse::ok && model) model->add(urls);
    });
}

void TransferModel::send() {
    if (files_.isEmpty() || sharing_) return;
    for (const QUrl& file : std::as_const(files_)) {
        if (!isText(file) && !isReadable(localPath(file))) {
            setMessage(text::moved);
            return;
        }
    }
    std::shared_ptr<SharingService> service = services_ ? services_() : nullptr;
    if (!service || !service->canPerform(files_)) {
        setMessage(text::unavailable);
        return;
    }
    service_ = service;
    service->setDelegate(this);
    setSharing(true);
    setMessage(text::sharing);
    service->perform(files_);
}

void TransferModel::cancelShare() {
    if (!service_) return;
    // Held across the call: the outcome arrives inside it and lets go of service_.
    const std::shared_ptr<SharingService> service = service_;
    service->cancel();
}

void TransferModel::didShare(SharingService&, const QList<QUrl>&) {
    endShare();
    setMessage(text::shared);
}

void TransferModel::didFail(SharingService&, const QList<QUrl>&, const SharingError& error) {
    endShare();
    setMessage(error.code == SharingError::userCancelled ? text::cancelled
                                                         : text::failedPrefix + error.description);
}

QWindow* TransferModel::sourceWindow(SharingService&, const QList<QUrl>&) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::focusWindow();
}

void TransferModel::setMessage(const QString& message) {
    if (message_ == message) return;
    message_ = message;
    emit messageChanged();
}

void TransferModel::setSharing(bool sharing) {
    if (sharing_ == sharing) return;
    sharing_ = sharing;
    emit sharingChanged();
}

void TransferModel::endShare() {
    // The outcome is told once; anything the service says afterwards goes nowhere.
    if (service_) {
        service_->setDelegate(nullptr);
        // The service is usually the caller, still inside its own code: it is let go only once control
        // is back in the event loop.
        QMetaObject::invokeMethod(
            this, [ending = std::move(service_)] {}, Qt::QueuedConnection);
        service_.reset();
    }
    setSharing(false);
}

} // namespace quindle

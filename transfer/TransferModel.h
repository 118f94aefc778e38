#pragma once

#include "transfer/OpenPanel.h"
#include "transfer/SharingService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace quindle {

// The send side: files waiting to go to a phone, the status line, and the share in progress.
// Lives on the main thread; every change of a property is announced by its NOTIFY signal.
class TransferModel : public QObject, public SharingServiceDelegate {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> files READ files NOTIFY filesChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)

public:
    explicit TransferModel(SharingServiceProvider services = NoSharingService{},
                           OpenPanelFactory panels = NoOpenPanel{}, QObject* parent = nullptr);
    ~TransferModel() override;

    const QList<QUrl>& files() const { return files_; }
    const QString& message() const { return message_; }
    bool sharing() const { return sharing_; }

    // Every way an item enters the list: the open panel, a drop, files opened with the application.
    // A file URL's path is taken as bytes (transfer/LocalPath.h), so any name the file system
    // holds can be sent.
    Q_INVOKABLE void add(const QList<QUrl>& urls);
    // A text to send as it is (transfer/TextItem.h), from a paste, a drop or the text button.
    Q_INVOKABLE void addText(const QString& text);
    // What a paste or a drop carries: its files when it holds any, else its text.
    Q_INVOKABLE void addPasted(const QList<QUrl>& urls, const QString& text);
    // How a row tells a text from a file, and the line it shows for one.
    Q_INVOKABLE bool isText(const QUrl& item) const;
    Q_INVOKABLE QString textLine(const QUrl& item) const;
    // The send panel's own edits of the list.
    Q_INVOKABLE void removeFile(const QUrl& url);
    Q_INVOKABLE void clear();

    Q_INVOKABLE void choose();
    // One folder, for the desktop's own dialog, which takes files or a folder but not both.
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void send();
    // Ends a running share as a cancel; the application does this before it quits.
    void cancelShare();

    void didShare(SharingService& service, const QList<QUrl>& items) override;
    void didFail(SharingService& service, const QList<QUrl>& items, const SharingError& error) override;
    QWindow* sourceWindow(SharingService& service, const QList<QUrl>& items) override;

signals:
    void filesChanged();
    void messageChanged();
    void sharingChanged();

private:
    void choose(OpenPanelOptions options);
    void setMessage(const QString& message);
    void setSharing(bool sharing);
    void endShare();

    SharingServiceProvider services_;
    OpenPanelFactory panels_;
    QList<QUrl> files_;
    QString message_;
    bool sharing_ = false;
    std::shared_ptr<SharingService> service_;
};

} // namespace quindle

/*
 * Gives QML one object whose constant properties are the window's fixed texts and whose invokable
 * functions build the texts that depend on a count, a name or an address. The fixed ones are taken
 * from texts:: when the object is constructed and have no change signal, so the language has to be
 * installed before the engine first makes the singleton; QuindleApp::run() creates its
 * Translations ahead of the engine. The functions keep no state and ask texts:: again at each
 * call. A new fixed text needs both a property line and a field.
 */
#pragma once

#include "texts/Texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quindle {

// The window's texts as the QML singleton Texts; each is written once, in texts/Texts.h.
class WindowTexts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON
    // The window and its alert.
    Q_PROPERTY(QString appName MEMBER appName CONSTANT)
    Q_PROPERTY(QString fileMenu MEMBER fileMenu CONSTANT)
    Q_PROPERTY(QString addFiles MEMBER addFiles CONSTANT)
    Q_PROPERTY(QString addFolder MEMBER addFolder CONSTANT)
    Q_PROPERTY(QString tagline MEMBER tagline CONSTANT)
    Q_PROPERTY(QString receivingBadge MEMBER receivingBadge CONSTANT)
    Q_PROPERTY(QString direction MEMBER direction CONSTANT)
    Q_PROPERTY(QString sendToPhone MEMBER sendToPhone CONSTANT)
    Q_PROPERTY(QString receiveTab MEMBER receiveTab CONSTANT)
    Q_PROPERTY(QString footer MEMBER footer CONSTANT)
    Q_PROPERTY(QString noticeOk MEMBER noticeOk CONSTANT)
    Q_PROPERTY(QString notificationsSetting MEMBER notificationsSetting CONSTANT)
    Q_PROPERTY(QString keepTransferring MEMBER keepTransferring CONSTANT)
    Q_PROPERTY(QString quitAnyway MEMBER quitAnyway CONSTANT)
    // The send panel.
    Q_PROPERTY(QString dropTitle MEMBER dropTitle CONSTANT)
    Q_PROPERTY(QString dropDetail MEMBER dropDetail CONSTANT)
    Q_PROPERTY(QString chooseFiles MEMBER chooseFiles CONSTANT)
    Q_PROPERTY(QString pasteText MEMBER pasteText CONSTANT)
    Q_PROPERTY(QString clearList MEMBER clearList CONSTANT)
    Q_PROPERTY(QString sendButton MEMBER sendButton CONSTANT)
    Q_PROPERTY(QString sendHelp MEMBER sendHelp CONSTANT)
    // The receive panel.
    Q_PROPERTY(QString nearbyTitle MEMBER nearbyTitle CONSTANT)
    Q_PROPERTY(QString nearbyDetail MEMBER nearbyDetail CONSTANT)
    Q_PROPERTY(QString openNearby MEMBER openNearby CONSTANT)
    Q_PROPERTY(QString lanTitle MEMBER lanTitle CONSTANT)
    Q_PROPERTY(QString lanDetail MEMBER lanDetail CONSTANT)
    Q_PROPERTY(QString stopReceiving MEMBER stopReceiving CONSTANT)
    Q_PROPERTY(QString startReceiving MEMBER startReceiving CONSTANT)
    Q_PROPERTY(QString lanSafety MEMBER lanSafety CONSTANT)
    Q_PROPERTY(QString saveFolder MEMBER saveFolder CONSTANT)
    Q_PROPERTY(QString openFolder MEMBER openFolder CONSTANT)
    Q_PROPERTY(QString otherAddress MEMBER otherAddress CONSTANT)
    Q_PROPERTY(QString otherAddressDescription MEMBER otherAddressDescription CONSTANT)
    Q_PROPERTY(QString receiveWays MEMBER receiveWays CONSTANT)
    Q_PROPERTY(QString receivedFilesTitle MEMBER receivedFilesTitle CONSTANT)
    Q_PROPERTY(QString revealFile MEMBER revealFile CONSTANT)
    Q_PROPERTY(QString openFileHint MEMBER openFileHint CONSTANT)
    Q_PROPERTY(QString receivedTexts MEMBER receivedTexts CONSTANT)
    Q_PROPERTY(QString copyText MEMBER copyText CONSTANT)
    Q_PROPERTY(QString openAddress MEMBER openAddress CONSTANT)
    Q_PROPERTY(QString textCopied MEMBER textCopied CONSTANT)
    // The upload address card.
    Q_PROPERTY(QString uploadCodeDescription MEMBER uploadCodeDescription CONSTANT)
    Q_PROPERTY(QString uploadScan MEMBER uploadScan CONSTANT)
    Q_PROPERTY(QString uploadDetail MEMBER uploadDetail CONSTANT)
    Q_PROPERTY(QString copyUploadAddress MEMBER copyUploadAddress CONSTANT)
    Q_PROPERTY(QString uploadAddressCopied MEMBER uploadAddressCopied CONSTANT)
    Q_PROPERTY(QString firewallIntro MEMBER firewallIntro CONSTANT)
    Q_PROPERTY(QString copyCommand MEMBER copyCommand CONSTANT)
    Q_PROPERTY(QString commandCopied MEMBER commandCopied CONSTANT)
    Q_PROPERTY(QString firewallUndoIntro MEMBER firewallUndoIntro CONSTANT)
    // The share window.
    Q_PROPERTY(QString shareScan MEMBER shareScan CONSTANT)
    Q_PROPERTY(QString shareDetail MEMBER shareDetail CONSTANT)
    Q_PROPERTY(QString shareCodeDescription MEMBER shareCodeDescription CONSTANT)
    Q_PROPERTY(QString copyShareAddress MEMBER copyShareAddress CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    Q_PROPERTY(QString done MEMBER done CONSTANT)
    Q_PROPERTY(QString shareAddressCopied MEMBER shareAddressCopied CONSTANT)
    // Names for screen readers.
    Q_PROPERTY(QString uploadAddressName MEMBER uploadAddressName CONSTANT)
    Q_PROPERTY(QString shareAddressName MEMBER shareAddressName CONSTANT)
    Q_PROPERTY(QString firewallCommandName MEMBER firewallCommandName CONSTANT)
    Q_PROPERTY(QString uploadRowsName MEMBER uploadRowsName CONSTANT)
    Q_PROPERTY(QString shareRowsName MEMBER shareRowsName CONSTANT)
    Q_PROPERTY(QString sizeCounting MEMBER sizeCounting CONSTANT)
    Q_PROPERTY(QString receivePanelName MEMBER receivePanelName CONSTANT)

public:
    using QObject::QObject;

    // Each initialiser runs once per object, at construction, and the const field then keeps that
    // string. The property's MEMBER clause names the field, so a rename has to touch both lists; a
    // field without its Q_PROPERTY line compiles but stays invisible to QML.
    const QString appName = texts::appName;
    const QString fileMenu = texts::fileMenu;
    const QString addFiles = texts::addFiles;
    const QString addFolder = texts::addFolder;
    const QString tagline = texts::tagline;
    const QString receivingBadge = texts::receivingBadge;
    const QString direction = texts::direction;
    const QString sendToPhone = texts::sendToPhone;
    // One letter apart from receivedTab(): this is a fixed property, read without parentheses,
    // while receivedTab() is a function that takes a count.
    const QString receiveTab = texts::receiveTab;
    const QString footer = texts::footer;
    const QString noticeOk = texts::noticeOk;
    const QString notificationsSetting = texts::notificationsSetting;
    const QString keepTransferring = texts::keepTransferring;
    const QString quitAnyway = texts::quitAnyway;
    const QString dropTitle = texts::dropTitle;
    const QString dropDetail = texts::dropDetail;
    const QString chooseFiles = texts::chooseFiles;
    const QString pasteText = texts::pasteText;
    const QString clearList = texts::clearList;
    const QString sendButton = texts::sendButton;
    const QString sendHelp = texts::sendHelp;
    const QString nearbyTitle = texts::nearbyTitle;
    const QString nearbyDetail = texts::nearbyDetail;
    const QString openNearby = texts::openNearby;
    const QString lanTitle = texts::lanTitle;
    const QString lanDetail = texts::lanDetail;
    // A string like its neighbours, not an action: reading Texts.stopReceiving stops nothing, and
    // startReceiving below is likewise only text.
    const QString stopReceiving = texts::stopReceiving;
    const QString startReceiving = texts::startReceiving;
    // Taken from a function call where the other fields read a plain name. The call still happens
    // once, at construction, so whatever lanSafety() works out is fixed for the object's life and
    // a later change would not reach the window.
    const QString lanSafety = texts::lanSafety();
    const QString saveFolder = texts::saveFolder;
    const QString openFolder = texts::openFolder;
    const QString otherAddress = texts::otherAddress;
    const QString otherAddressDescription = texts::otherAddressDescription;
    const QString receiveWays = texts::receiveWays;
    const QString receivedFilesTitle = texts::receivedFilesTitle;
    const QString revealFile = texts::revealFile;
    const QString openFileHint = texts::openFileHint;
    const QString receivedTexts = texts::receivedTexts;
    // The fixed wording; copyTextName() is the variant that takes a preview, as openAddressName()
    // is for openAddress and revealFileName() for revealFile.
    const QString copyText = texts::copyText;
    const QString openAddress = texts::openAddress;
    const QString textCopied = texts::textCopied;
    const QString uploadCodeDescription = texts::uploadCodeDescription;
    const QString uploadScan = texts::uploadScan;
    const QString uploadDetail = texts::uploadDetail;
    const QString copyUploadAddress = texts::copyUploadAddress;
    const QString uploadAddressCopied = texts::uploadAddressCopied;
    const QString firewallIntro = texts::firewallIntro;
    const QString copyCommand = texts::copyCommand;
    const QString commandCopied = texts::commandCopied;
    const QString firewallUndoIntro = texts::firewallUndoIntro;
    const QString shareScan = texts::shareScan;
    const QString shareDetail = texts::shareDetail;
    const QString shareCodeDescription = texts::shareCodeDescription;
    const QString copyShareAddress = texts::copyShareAddress;
    const QString cancel = texts::cancel;
    const QString done = texts::done;
    const QString shareAddressCopied = texts::shareAddressCopied;
    // Despite the shared ending, this and the other fields below ending in Name are fixed
    // properties, whereas revealFileName(), copyTextName(), openAddressName() and progressName()
    // need an argument. Left without parentheses in QML, those yield the function object rather
    // than a text.
    const QString uploadAddressName = texts::uploadAddressName;
    const QString shareAddressName = texts::shareAddressName;
    const QString firewallCommandName = texts::firewallCommandName;
    const QString uploadRowsName = texts::uploadRowsName;
    const QString shareRowsName = texts::shareRowsName;
    const QString sizeCounting = texts::sizeCounting;
    const QString receivePanelName = texts::receivePanelName;

    // Static, as it uses nothing of the object. The first two arguments are both ints, so swapping
    // them raises no error: closeWarning(2, 1, true) passes 2 as receiving, 1 as paused and true
    // as sharing, in the order texts::closeWarning() is given them.
    Q_INVOKABLE static QString closeWarning(int receiving, int paused, bool sharing) {
        return texts::closeWarning(receiving, paused, sharing);
    }
    // With no notify signal of its own, the text follows the count through the caller's binding:
    // when a property passed as count changes from 2 to 3, QML evaluates the binding again and
    // calls this with 3. A count read from something that does not notify leaves the old text
    // standing.
    Q_INVOKABLE static QString pendingHeader(int count) { return texts::pendingHeader(count); }
    // Returns the wording for the given name; it removes nothing itself.
    Q_INVOKABLE static QString removeFile(const QString& name) { return texts::removeFile(name); }
    // The count is passed on as it is, so what zero reads like is decided in texts::receivedTab().
    Q_INVOKABLE static QString receivedTab(int count) { return texts::receivedTab(count); }
    Q_INVOKABLE static QString revealFileName(const QString& name) { return texts::revealFileName(name); }
    Q_INVOKABLE static QString downloadCount(int count) { return texts::downloadCount(count); }
    Q_INVOKABLE static QString copyTextName(const QString& preview) { return texts::copyTextName(preview); }
    // Makes only the text, with the address handed on as given; opening it is left to the caller.
    Q_INVOKABLE static QString openAddressName(const QString& address) {
        return texts::openAddressName(address);
    }
    Q_INVOKABLE static QString uploadFrom(const QString& peer) { return texts::uploadFrom(peer); }
    // The name is forwarded whole, so any shortening has to happen before the call or inside
    // texts::progressName().
    Q_INVOKABLE static QString progressName(const QString& name) { return texts::progressName(name); }
};

} // namespace quindle

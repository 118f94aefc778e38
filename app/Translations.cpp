/*
 * Installs the texts of one language for as long as a Translations object lives: the application's
 * own catalogue first, then Qt's unless the language is English. The language in force is shared
 * state behind texts::installedLanguageNow(), saved by the constructor and put back by the
 * destructor, so nested objects must go in reverse order.
 */
#include "app/Translations.h"

#include "texts/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quindle {

namespace {

QLocale localeOf(Language language) {
    switch (language) {
    case Language::simplifiedChinese:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    case Language::traditionalChinese:
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    case Language::english:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString catalogueOf(Language language) {
    switch (language) {
    case Language::simplifiedChinese:
        return QStringLiteral("zh_CN");
    case Language::traditionalChinese:
        return QStringLiteral("zh_TW");
    case Language::english:
        break;
    }
    return QStringLiteral("en");
}

// Null when loading or installing failed; the translator is then destroyed here, and the
// destructor has nothing to remove.
std::unique_ptr<QTranslator> installed(std::unique_ptr<QTranslator> translator, bool loaded) {
    if (!loaded || !QCoreApplication::installTranslator(translator.get())) return nullptr;
    return translator;
}

} // namespace

Translations::Translations(Language language) : language_(language), previous_(texts::installedLanguageNow()) {
    texts::installedLanguageNow() = language;
    auto own = std::make_unique<QTranslator>();
    // Loaded in a statement of its own: inside the call below, the pointer might be moved away
    // before load() ran.
    const bool ownLoaded = own->load(QStringLiteral(":/i18n/quindle_") + catalogueOf(language));
    own_ = installed(std::move(own), ownLoaded);
    // Qt speaks English of itself.
    if (language != Language::english) {
        auto qt = std::make_unique<QTranslator>();
        const bool qtLoaded = qt->load(localeOf(language), QStringLiteral("qt"), QStringLiteral("_"),
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        qt_ = installed(std::move(qt), qtLoaded);
    }
}

Translations::~Translations() {
    texts::installedLanguageNow() = previous_;
    // Removed while the translator still exists; the members are destroyed only after this body.
    if (own_) QCoreApplication::removeTranslator(own_.get());
    if (qt_) QCoreApplication::removeTranslator(qt_.get());
}

Language userLanguage() {
    return texts::languageOfUiLanguages(QLocale::system().uiLanguages());
}

} // namespace quindle

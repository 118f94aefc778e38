#pragma once

#include "http/Language.h"

#include <QStringList>

#include <memory>

class QTranslator;

namespace quindle {

// The window's and the terminal's texts in one language, with Qt's own (its file dialog, its
// context menus) in the same; installed while the object lives, and the one
// texts::installedLanguageNow() tells while it is the latest. Needs the application object.
class Translations {
public:
    explicit Translations(Language language);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    Language language() const { return language_; }
    // Whether Qt's own translations for the language were found (qt6-translations-l10n); English
    // needs none.
    bool qtTranslated() const { return qt_ != nullptr || language_ == Language::english; }

private:
    Language language_;
    // The one installed before, back in place when this one goes.
    Language previous_;
    std::unique_ptr<QTranslator> own_;
    std::unique_ptr<QTranslator> qt_;
};

// The language of the user's languages in order (QLocale::uiLanguages(), which reads LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG).
Language userLanguage();

} // namespace quindle

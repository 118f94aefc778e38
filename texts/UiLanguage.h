#pragma once

#include "http/Language.h"

#include <QString>
#include <QStringList>

namespace quindle::texts {

// The language of the window and the terminal for the user's languages in the order
// QLocale::uiLanguages() gives them ("zh-Hant-HK", "zh-HK", "en-US"…): the first that has a
// translation wins, English when none has, as for LANG=C.
inline Language languageOfUiLanguages(const QStringList& languages) {
    for (const QString& language : languages) {
        const QByteArray tag = language.toUtf8();
        if (const auto translation =
                translationOfTag({tag.constData(), static_cast<std::size_t>(tag.size())}))
            return *translation;
    }
    return Language::english;
}

// The language the window's and the terminal's texts are installed in now (app/Translations.h
// keeps it), Simplified Chinese, the texts' own, while none is: for what the layers without Qt
// write for this computer's user rather than for a phone.
inline Language& installedLanguageNow() {
    static Language language = Language::simplifiedChinese;
    return language;
}

} // namespace quindle::texts

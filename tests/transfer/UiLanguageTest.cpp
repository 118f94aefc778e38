/*
 * Checks how texts::languageOfUiLanguages picks one language from an ordered list of language
 * tags. The first table gives it fixed lists, the second the lists Qt builds for real locales, and
 * in both a list without a translated language must come out as English.
 */
#include "texts/UiLanguage.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quindle {
namespace {

// The lists QLocale::uiLanguages() gives for these LANGUAGE and LANG values.
TEST(UiLanguage, FirstLanguageWithATranslationWins) {
    struct Case {
        // Only labels a failure; nothing here sets the environment.
        const char* environment;
        QStringList languages;
        Language expected;
    };
    // Order decides: fr:zh_TW passes over French, which has no translation, and reaches
    // traditional Chinese, while en:zh_CN stops at English although Chinese follows. English is
    // therefore a match of its own as well as the fallback.
    const Case cases[] = {
        {"LANG=zh_CN.UTF-8", {"zh-CN", "zh-Hans-CN", "zh"}, Language::simplifiedChinese},
        {"LANG=zh_SG.UTF-8", {"zh-SG", "zh-Hans-SG"}, Language::simplifiedChinese},
        {"LANGUAGE=zh", {"zh", "zh-Hans-CN", "zh-CN"}, Language::simplifiedChinese},
        {"LANG=zh_TW.UTF-8", {"zh-TW", "zh-Hant-TW"}, Language::traditionalChinese},
        {"LANG=zh_HK.UTF-8", {"zh-HK", "zh-Hant-HK"}, Language::traditionalChinese},
        {"LANG=zh_MO.UTF-8", {"zh-MO", "zh-Hant-MO"}, Language::traditionalChinese},
        {"LANG=en_GB.UTF-8", {"en-GB", "en-Latn-GB"}, Language::english},
        {"LANG=C", {"C"}, Language::english},
        {"LANG=fr_FR.UTF-8", {"fr-FR", "fr-Latn-FR", "fr"}, Language::english},
        {"LANGUAGE=fr:zh_TW",
         {"fr", "fr-Latn-FR", "fr-FR", "zh-TW", "zh-Hant-TW"},
         Language::traditionalChinese},
        {"LANGUAGE=en:zh_CN", {"en", "en-Latn-US", "en-US", "zh-CN", "zh-Hans-CN", "zh"}, Language::english},
        {"LANGUAGE=zh_TW:en",
         {"zh-TW", "zh-Hant-TW", "en", "en-Latn-US", "en-US"},
         Language::traditionalChinese},
        {"nothing", {}, Language::english},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts::languageOfUiLanguages(c.languages), c.expected) << c.environment;
}

// Qt's own lists for these locales, whatever form this Qt version gives them.
TEST(UiLanguage, QtsOwnListsOfChineseLocalesKeepTheirScript) {
    // The script outranks the territory: plain Hong Kong gives traditional Chinese, but Hong Kong
    // with the simplified script gives simplified.
    const std::pair<QLocale, Language> cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), Language::simplifiedChinese},
        {QLocale(QLocale::Chinese, QLocale::Singapore), Language::simplifiedChinese},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), Language::traditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::HongKong), Language::traditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::Macau), Language::traditionalChinese},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::HongKong),
         Language::simplifiedChinese},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), Language::english},
        {QLocale(QLocale::French, QLocale::France), Language::english},
        {QLocale::c(), Language::english},
    };
    // The list goes into the failure message because its form depends on the Qt in use.
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(texts::languageOfUiLanguages(locale.uiLanguages()), expected)
            << locale.uiLanguages().join(' ').toStdString();
}

} // namespace
} // namespace quindle

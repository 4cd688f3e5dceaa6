// SPDX-License-Identifier: MIT
// The language the program speaks and the lookup of its texts: the choice from the locale
// variables, the program's own texts under Japanese and C, the translation file's under English.
#include "language/language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/messages.h"

namespace {

using karvo::language::chosenLanguage;
using karvo::language::LocaleVariables;
using karvo::language::translated;
using karvo::language::Translation;

// The sources and translations of translations/karvo_en.ts, the table of the program's texts.
std::vector<std::pair<QString, QString>> englishTable() {
    // The path is built from a macro holding the source directory, so these tests need the source
    // tree at run time.
    QFile file(QStringLiteral(KARVO_SOURCE_DIR "/translations/karvo_en.ts"));
    // EXPECT is used since ASSERT cannot leave a function that returns a value. If the file does
    // not open, the table comes back empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::pair<QString, QString>> table;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        // The source text is kept until the translation element that follows it in the same
        // message. readElementText moves the reader on to the element's end tag.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            table.emplace_back(source, xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return table;
}

// The four values stand for LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order, and an empty
// one counts as unset. With all of them empty the locale is C, so "en" in LANGUAGE alone still
// gives Japanese. In "::EN_us" the empty entries are skipped and the case of the letters is
// ignored.
TEST(Language, IsJapaneseUnderJapaneseAndCLocalesAndEnglishUnderAnyOther) {
    struct Case {
        LocaleVariables variables;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "ja"},
        {{"", "", "", "C"}, "ja"},
        {{"", "", "", "C.UTF-8"}, "ja"},
        {{"", "", "", "POSIX"}, "ja"},
        // gettext ignores LANGUAGE under the C locale.
        {{"en", "", "", "C.UTF-8"}, "ja"},
        {{"en", "", "", ""}, "ja"},
        {{"", "", "", "ja_JP.UTF-8"}, "ja"},
        {{"", "", "", "ja"}, "ja"},
        {{"", "", "", "en_US.UTF-8"}, "en"},
        {{"", "", "", "de_DE.UTF-8"}, "en"},
        {{"", "", "", "fr_FR@euro"}, "en"},
        // LC_ALL before LC_MESSAGES before LANG.
        {{"", "C", "en_US.UTF-8", "en_US.UTF-8"}, "ja"},
        {{"", "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"}, "en"},
        {{"", "", "ja_JP.eucJP", "en_US.UTF-8"}, "ja"},
        {{"", "", "en_US.UTF-8", "ja_JP.UTF-8"}, "en"},
        // LANGUAGE: its first language that is Japanese or has a translation.
        {{"en_GB:ja", "", "", "ja_JP.UTF-8"}, "en"},
        {{"ja:en", "", "", "en_US.UTF-8"}, "ja"},
        {{"de:ja", "", "", "de_DE.UTF-8"}, "ja"},
        {{"de:fr", "", "", "de_DE.UTF-8"}, "en"},
        {{"::EN_us", "", "", "de_DE.UTF-8"}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variables.language + "|" + c.variables.lcAll + "|" + c.variables.lcMessages +
                     "|" + c.variables.lang);
        // The list of translations is fixed to English here, so the result does not depend on what
        // the program was built with.
        EXPECT_EQ(chosenLanguage(c.variables, {"en"}), c.expected);
    }
}

// Territories do not matter, so de_AT finds "de". "fr:de" passes over French, which has no
// translation, and French alone ends at English.
TEST(Language, SpeaksAFurtherLanguageThatHasATranslation) {
    // This local hides the function of the same name that the using declaration brings in.
    const std::vector<std::string> translated{"de", "en"};
    EXPECT_EQ(chosenLanguage({"", "", "", "de_AT.UTF-8"}, translated), "de");
    EXPECT_EQ(chosenLanguage({"fr:de", "", "", "fr_FR.UTF-8"}, translated), "de");
    EXPECT_EQ(chosenLanguage({"", "", "", "fr_FR.UTF-8"}, translated), "en");
}

// Only the presence of "en" is asked for, so further translations can be added without touching
// this test.
TEST(Language, BuildsInTheEnglishTranslation) {
    const std::vector<std::string> languages = karvo::language::translatedLanguages();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
}

// Japanese texts are their own keys: looking one up must give it back unchanged, alone and as the
// title or text of a message.
TEST(Language, KeepsEveryTextOfTheProgramUnderItsOwnLanguage) {
    Translation japanese("ja");
    japanese.install();
    const auto table = englishTable();
    // This stops the test when the file could not be read, as the loop over an empty table would
    // otherwise check nothing.
    ASSERT_GT(table.size(), 50u);
    for (const auto& [source, english] : table) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(karvo::language::text(source.toStdString()), source);
        const karvo::model::Message m{source.toStdString(), source.toStdString()};
        EXPECT_EQ(translated(m), m);
    }
    // A text with values filled in is not a key of the table, so it is checked apart from the
    // loop.
    const karvo::model::Message bad{karvo::model::formatTitle(3),
                                    karvo::model::text::formatBadValue(9, "XMN")};
    EXPECT_EQ(translated(bad), bad);
}

// The expected English is read from the translation file at run time, so a built-in translation
// that differs from the file fails here.
TEST(Language, SpeaksTheTranslationFilesEnglish) {
    Translation english("en");
    english.install();
    for (const auto& [source, translation] : englishTable()) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(karvo::language::text(source.toStdString()), translation);
    }
}

TEST(Language, FindsATextTheModelFilledThroughItsPatternAndKeepsItsValues) {
    Translation english("en");
    english.install();
    using karvo::model::Message;
    struct Case {
        Message message;
        Message expected;
    };
    const Case cases[] = {
        {{karvo::model::formatTitle(2), karvo::model::text::formatBadValue(16, "ZLabSize")},
         {" 2nd Format Data Error",
          "Cannot read ZLabSize on line 16 of the format data file. Please check the file. "
          "Drawing of this graph stops."}},
        {{karvo::model::numericTitle(4), std::string(karvo::model::text::kFlatRange)},
         {" 4th Graph Data Error", "ZMN must be less than ZMX. Drawing of this graph stops."}},
        {{karvo::model::formatTitle(5), std::string(karvo::model::text::kFnt)},
         {"", "FNT must be 0 or 1. Drawing goes on with FNT=0."}},
        // A value that holds the pattern's own words is kept whole.
        {{"", karvo::model::text::formatBadValue(4, "が読めません")},
         {"",
          "Cannot read が読めません on line 4 of the format data file. Please check the "
          "file. Drawing of this graph stops."}},
        // Texts that are not the program's stay as they are.
        {{"Other", "書式データファイル 4 行目の Lx"}, {"Other", "書式データファイル 4 行目の Lx"}},
        {{"", ""}, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.text);
        EXPECT_EQ(translated(c.message), c.expected);
    }
}

TEST(Language, HasTheToolkitsOwnDialogsSpeakTheSameLanguage) {
    const char* cancel = "Cancel";
    {
        // The Japanese translation lives in its own block, so it is destroyed before the English
        // one is made.
        Translation japanese("ja");
        japanese.install();
        // Getting "Cancel" back while Japanese is installed means that Qt found no translation of
        // its own. The skip leaves the whole test, so the English half is not checked then either.
        if (QCoreApplication::translate("QPlatformTheme", cancel) == QLatin1String(cancel))
            GTEST_SKIP() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", cancel),
                  QStringLiteral("キャンセル"));
    }
    Translation english("en");
    english.install();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", cancel), QLatin1String(cancel));
}

}  // namespace

// SPDX-License-Identifier: MIT
// karvo-render in the user's language: the same "[TITLE] TEXT" lines and exit status, the
// texts Japanese under a Japanese or the C locale and English under any other language.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_files.h"

namespace {

// What one run leaves for the checks: its exit status and the first line of its messages, newline
// included. A run that never ended by itself keeps -1, which no case expects.
struct RenderRun {
    int status = -1;
    std::string err;
};

// karvo-render in `dir` under the environment `locale` ("VAR=VALUE ..." for env, after the
// locale variables are unset), the first line of its standard error kept (the message; its
// detail, English in every language, follows).
RenderRun renderIn(const karvo::test::TempDir& dir, const std::string& locale,
                   const std::string& args) {
    const std::string err = (dir.path() / "stderr.txt").string();
    // The shell splits `locale` and `args` unquoted, so one string can carry several VAR=VALUE
    // words or arguments, but no value may hold a space or a shell character. The -u options
    // matter because an inherited LC_ALL would override the LANG of a case. The cd lets `args`
    // name files by their bare names.
    const std::string cmd = "cd '" + dir.path().string() +
                            "' && env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE " + locale +
                            " '" KARVO_RENDER_EXE "' " + args + " 2>'" + err + "' >/dev/null";
    const int raw = std::system(cmd.c_str());
    RenderRun run;
    // std::system gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
    // and WEXITSTATUS turns it back into 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = karvo::test::bytesOf(err);
    // Keeps the newline: "ab\ncd\n" has it at 2 and is cut to 3 bytes. Without a newline, npos + 1
    // wraps to 0 and the text becomes empty, so the comparison fails.
    run.err.resize(run.err.find('\n') + 1);
    return run;
}

constexpr auto kShortJa =
    "[ 1st Format Data Error] 書式データファイルが 20 行に足りません。ファイルを見直して下さい。"
    "描画を中断します。\n";
constexpr auto kShortEn =
    "[ 1st Format Data Error] The format data file has fewer than 20 lines. Please check the "
    "file. Drawing of this graph stops.\n";

TEST(KarvoRenderLanguage, SpeaksJapaneseUnderJapaneseAndCAndEnglishUnderAnyOther) {
    karvo::test::TempDir dir;
    dir.write("short.dat", "one line\r\n");
    struct Case {
        const char* locale;
        const char* expected;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG; the first language of LANGUAGE then
    // overrides the result unless it is the C locale. So en_US with LANGUAGE=ja:en expects
    // Japanese. The eucJP case expects the same bytes as the UTF-8 one: the locale's charset does
    // not change the output.
    const Case cases[] = {
        {"", kShortJa},
        {"LANG=C", kShortJa},
        {"LANG=POSIX LANGUAGE=en", kShortJa},  // LANGUAGE counts for no locale, as in gettext
        {"LC_ALL=C.UTF-8 LANG=en_US.UTF-8", kShortJa},
        {"LANG=ja_JP.UTF-8", kShortJa},
        {"LC_MESSAGES=ja_JP.eucJP LANG=en_GB.UTF-8", kShortJa},
        {"LANG=en_US.UTF-8 LANGUAGE=ja:en", kShortJa},
        {"LANG=en_US.UTF-8", kShortEn},
        {"LC_ALL=de_DE.UTF-8 LANG=ja_JP.UTF-8", kShortEn},
        {"LANG=ja_JP.UTF-8 LANGUAGE=en_GB", kShortEn},
        {"LANG=fr_FR.UTF-8 LANGUAGE=de:fr", kShortEn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const RenderRun run = renderIn(dir, c.locale, "-o page.png A=short.dat");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.expected);
    }
}

TEST(KarvoRenderLanguage, KeepsTheValuesOfAFilledTextAndTellsSkippedGraphsInEnglish) {
    karvo::test::TempDir dir;
    std::string lines;
    for (int i = 1; i <= 20; ++i) lines += i == 4 ? "x\r\n" : "free\r\n";
    dir.write("bad.dat", lines);
    struct Case {
        const char* locale;
        const char* args;
        const char* expected;
    };
    // Japanese puts the line number before Lx and English after it, so the two languages together
    // show that each value lands in its own place.
    const Case cases[] = {
        {"LANG=C.UTF-8", "-o page.png A=bad.dat",
         "[ 1st Format Data Error] 書式データファイル 4 行目の Lx が読めません。"
         "ファイルを見直して下さい。描画を中断します。\n"},
        {"LANG=en_US.UTF-8", "-o page.png A=bad.dat",
         "[ 1st Format Data Error] Cannot read Lx on line 4 of the format data file. Please "
         "check the file. Drawing of this graph stops.\n"},
        // Slot E's messages have an empty title in every language.
        {"LANG=en_US.UTF-8", "-o page.png E=bad.dat",
         "[] Cannot read Lx on line 4 of the format data file. Please check the file. Drawing "
         "of this graph stops.\n"},
        {"LANG=en_US.UTF-8", "-o page.svg B=bad.dat",
         "karvo-render: slot B was not drawn: Cannot read Lx on line 4 of the format data file. "
         "Please check the file. Drawing of this graph stops.\n"},
    };
    for (const Case& c : cases) {
        // The arguments are part of the trace because three cases share one locale.
        SCOPED_TRACE(std::string(c.locale) + " " + c.args);
        const RenderRun run = renderIn(dir, c.locale, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.expected);
    }
}

TEST(KarvoLanguage, NamesTheButtonsOfItsUsageInTheUsersLanguage) {
    karvo::test::TempDir dir;
    struct Case {
        const char* locale;
        const char* draw;
        const char* help;
    };
    // Only the quoted button names change; the words around them are English in each case.
    const Case cases[] = {
        {"LANG=C.UTF-8", "\"描画開始\" draws the page", "help button (\"ヘルプ\")"},
        {"LANG=ja_JP.UTF-8", "\"描画開始\" draws the page", "help button (\"ヘルプ\")"},
        {"LANG=en_US.UTF-8", "\"Draw\" draws the page", "help button (\"Help\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::string out = (dir.path() / "out.txt").string();
        const std::string cmd = "env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE " +
                                std::string(c.locale) + " '" KARVO_EXE "' --help >'" + out + "'";
        // ASSERT ends the whole test here, so a failed run's output is not searched.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string usage = karvo::test::bytesOf(out);
        EXPECT_NE(usage.find(c.draw), std::string::npos) << usage;
        EXPECT_NE(usage.find(c.help), std::string::npos) << usage;
    }
}

}  // namespace

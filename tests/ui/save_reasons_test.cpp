// SPDX-License-Identifier: MIT
// Tests of the reasons a save box gives: the system's errors in the program's own texts, in
// Japanese and in English, with the steps and the path before them.
#include "ui/save_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files/file_replacement.h"
#include "language/language.h"

namespace karvo::ui {
namespace {

// The reason in each language, looked up in that language's translation.
struct InBoth {
    QString japanese;
    QString english;
};

// Runs one detail through shownReason twice, changing only the lookup passed in, so a case checks
// both languages without switching a language setting.
InBoth shownInBoth(const std::string& detail) {
    // The lambdas below capture these by reference, so both translations must live until the two
    // shownReason calls have returned.
    const language::Translation japanese("ja"), english("en");
    return {shownReason(detail, [&](std::string_view t) { return japanese.text(t); }),
            shownReason(detail, [&](std::string_view t) { return english.text(t); })};
}

// Each error is checked in two shapes, alone and after a step, because a save can fail with
// either. EACCES and EPERM share one text, as do ELOOP and EMLINK, so a change to a shared text
// must be made in both rows.
TEST(SaveReasons, TheSystemsCommonErrorsAreThePrograms) {
    struct Case {
        int error;
        const char* japanese;
        const char* english;
    };
    // The two rows at the end stand for errors without a text of their own: a translated lead-in,
    // then the system's English words, even in Japanese. Giving EBUSY or EXDEV its own text means
    // changing its row here.
    const Case cases[] = {
        {ENOSPC, "ディスクに空きがありません。", "The disk is full."},
        {EDQUOT, "ディスクの使用量が割り当ての上限に達しています。", "The disk quota is used up."},
        {EACCES, "書き込む許可がありません。", "There is no permission to write there."},
        {EPERM, "書き込む許可がありません。", "There is no permission to write there."},
        {EROFS, "読み取り専用のファイルシステムです。", "The file system is read-only."},
        {ENOENT, "ファイルまたはフォルダがありません。", "There is no such file or folder."},
        {ENOTDIR, "パスの途中にフォルダではないものがあります。",
         "A part of the path is not a folder."},
        {EISDIR, "同じ名前のフォルダがあります。", "A folder has that name."},
        {ENAMETOOLONG, "名前が長すぎます。", "The name is too long."},
        {ELOOP, "リンクが多すぎるか、リンクが循環しています。",
         "There are too many links, or the links form a loop."},
        {EMLINK, "リンクが多すぎるか、リンクが循環しています。",
         "There are too many links, or the links form a loop."},
        {EIO, "ディスクの読み書きに失敗しました（入出力エラー）。",
         "The disk could not be read or written (input/output error)."},
        {ENOMEM, "メモリが足りません。", "There is not enough memory."},
        // Any other error of the system is told with the system's own text.
        {EBUSY, "システムがエラーを返しました：Device or resource busy",
         "The system reported an error: Device or resource busy"},
        {EXDEV, "システムがエラーを返しました：Invalid cross-device link",
         "The system reported an error: Invalid cross-device link"},
    };
    // For ENOSPC the detail alone is "No space left on device" and must show as "The disk is
    // full."; with the step before it, the same sentence must come on the second line.
    for (const Case& c : cases) {
        // The rows share the same EXPECT lines, so the trace adds the error number that tells
        // which row failed.
        SCOPED_TRACE(c.error);
        // Alone, as a file's error() gives a failed write or close.
        const InBoth alone = shownInBoth(model::systemReason(c.error));
        EXPECT_EQ(alone.japanese, QString::fromUtf8(c.japanese));
        EXPECT_EQ(alone.english, QString::fromUtf8(c.english));
        // After the step that failed, each on a line of its own.
        const InBoth stepped =
            shownInBoth(std::string(model::kCreateBeside) + ": " + model::systemReason(c.error));
        // The ": " that joins step and reason in the detail is gone from the shown text; a line
        // break stands in its place.
        EXPECT_EQ(stepped.japanese,
                  QStringLiteral("保存先のフォルダに新しいファイルを作れません。\n") +
                      QString::fromUtf8(c.japanese));
        EXPECT_EQ(stepped.english, QStringLiteral("No new file can be made in the folder.\n") +
                                       QString::fromUtf8(c.english));
    }
}

// Only a ": " in front of a known step or reason may turn into a line break. In "/tmp/a: b: cannot
// name the new file beside it: ..." the first one belongs to the path and stays, while the next
// two split the text into three lines.
TEST(SaveReasons, KeepWhatStandsBeforeTheStepsAndWhatTheyDoNotKnow) {
    struct Case {
        const char* what;
        // A std::string, not a literal, because most rows append systemReason's text at run time.
        std::string detail;
        const char* japanese;
        const char* english;
    };
    // The last row also contains ": " but ends in no known reason, so it must come back unsplit
    // and untranslated in both languages.
    const Case cases[] = {
        {"a folder that could not be made, by its path",
         "/home/u/新しい: " + model::systemReason(EROFS),
         "/home/u/新しい\n読み取り専用のファイルシステムです。",
         "/home/u/新しい\nThe file system is read-only."},
        {"a path with ': ' in it, then a step and a reason",
         "/tmp/a: b: cannot name the new file beside it: " + model::systemReason(EMLINK),
         "/tmp/a: "
         "b\n新しいファイルに名前を付けられません。\nリンクが多すぎるか、リンクが循環しています。",
         "/tmp/a: b\nThe new file cannot be given its name.\nThere are too many links, or the "
         "links form a loop."},
        {"a reason of the file's own", "its folder does not exist",
         "保存先のフォルダがありません。", "The folder does not exist."},
        {"a reason of the page's own", "there is not enough memory for the page",
         "メモリが足りません。", "There is not enough memory."},
        {"a step of the page's own",
         "no room in the temporary folder: " + model::systemReason(ENOSPC),
         "一時フォルダに書き込めません。\nディスクに空きがありません。",
         "The temporary folder cannot be written.\nThe disk is full."},
        {"a reason the program does not know, as it is",
         "the metafile cannot be played: a record is cut short",
         "the metafile cannot be played: a record is cut short",
         "the metafile cannot be played: a record is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InBoth shown = shownInBoth(c.detail);
        EXPECT_EQ(shown.japanese, QString::fromUtf8(c.japanese));
        EXPECT_EQ(shown.english, QString::fromUtf8(c.english));
    }
}

TEST(SaveReasons, TheSystemsTextIsEnglishUnderEveryLocale) {
    // The details are matched against it: glibc's own text, not the locale's translation.
    EXPECT_EQ(model::systemReason(ENOSPC), "No space left on device");
    EXPECT_EQ(model::systemReason(EACCES), "Permission denied");
    // A number with no error behind it still gives a text, with the number in it, so a reason is
    // never blank here.
    EXPECT_EQ(model::systemReason(100000), "Unknown error 100000");
}

}  // namespace
}  // namespace karvo::ui

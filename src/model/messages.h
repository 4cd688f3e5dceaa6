// SPDX-License-Identifier: MIT
// The program's messages: every title and text of a message box, about the data files of a slot
// and the page (with the titles that name a slot) and from the windows, is here and only here.
// Std only, so that every part of the program reaches the one table. The texts are the
// program's own (Japanese); language/language.h finds them in the user's language.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

/// Marks one of the program's texts for Qt's translation tools: scripts/update_translations
/// has lupdate read it as QT_TRANSLATE_NOOP, in the context "karvo" of every text of the
/// program. It is the text itself.
#define KARVO_TEXT(context, text) text

namespace karvo::model {

/// One message box: title and text, exactly as the user sees them, and its detail.
struct Message {
    std::string title;
    std::string text;
    /// What the message is about and what to fix, in English, on one line: the slot letter,
    /// the file and where in it the reading stopped and what stood there ("slot A, numeric
    /// file hill_z.dat: the file ends after 98 of 100 heights (XN = 10, YN = 10)"). Empty for a
    /// message of the windows.
    std::string detail{};
    friend bool operator==(const Message&, const Message&) = default;
};

/// "format file PATH": a file of the kind `kind` ("format", "numeric", "comment") at `path`,
/// as a detail names it. A file in memory is named without a path; "-" is standard input.
[[nodiscard]] std::string fileNamed(std::string_view kind, const std::string& path);
/// "slot A, format file PATH": the start of a detail about that file of slot 1..6.
[[nodiscard]] std::string fileOfSlot(int slot, std::string_view kind, const std::string& path);

/// Title of format data messages of slot 1..6 (A..F); slots 5 and 6 have an empty title.
[[nodiscard]] std::string formatTitle(int slot);
/// Title of numeric data messages of slot 1..6.
[[nodiscard]] std::string numericTitle(int slot);

/// `pattern` with each "%1" to "%9" replaced by the argument of that number (a number without
/// an argument stays as it is); the texts of the table that take values are filled with it.
[[nodiscard]] std::string filled(std::string_view pattern,
                                 std::initializer_list<std::string_view> arguments);

namespace text {
/// The titles of formatTitle and numericTitle for slots A to D.
inline constexpr std::array<std::string_view, 4> kFormatTitles{
    KARVO_TEXT("karvo", " 1st Format Data Error"), KARVO_TEXT("karvo", " 2nd Format Data Error"),
    KARVO_TEXT("karvo", " 3rd Format Data Error"), KARVO_TEXT("karvo", " 4th Format Data Error")};
inline constexpr std::array<std::string_view, 4> kNumericTitles{
    KARVO_TEXT("karvo", " 1st Graph Data Error"), KARVO_TEXT("karvo", " 2nd Graph Data Error"),
    KARVO_TEXT("karvo", " 3rd Graph Data Error"), KARVO_TEXT("karvo", " 4th Graph Data Error")};

// The format data file could not be read: the graph stops.
inline constexpr std::string_view kFormatUnreadable = KARVO_TEXT(
    "karvo", "書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。");
inline constexpr std::string_view kFormatShort = KARVO_TEXT(
    "karvo",
    "書式データファイルが 20 行に足りません。ファイルを見直して下さい。描画を中断します。");
/// Value line %1 has no value for the key %2 (formatBadValue fills it in).
inline constexpr std::string_view kFormatBadValue = KARVO_TEXT(
    "karvo",
    "書式データファイル %1 行目の %2 が読めません。ファイルを見直して下さい。描画を中断します。");
/// kFormatBadValue for value line `line` and the key `key`.
[[nodiscard]] std::string formatBadValue(int line, std::string_view key);

// Format data checks, in the order they are made.
inline constexpr std::string_view kFnt =
    KARVO_TEXT("karvo", "FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。");
inline constexpr std::string_view kFxd =
    KARVO_TEXT("karvo", "FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。");
inline constexpr std::string_view kFyd =
    KARVO_TEXT("karvo", "FYD は 0 以上，90 未満に設定して下さい。FYD=30 として描画を継続します。");
inline constexpr std::string_view kLwd =
    KARVO_TEXT("karvo", "LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。");
inline constexpr std::string_view kIpl =
    KARVO_TEXT("karvo", "IPL は 0 以上の整数から選んで下さい。IPL=0 として描画を継続します。");
inline constexpr std::string_view kLdr =
    KARVO_TEXT("karvo", "LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。");
inline constexpr std::string_view kXnd = KARVO_TEXT(
    "karvo", "XND は 0 から 6 までの整数から選んで下さい。XND=0 として描画を継続します。");
inline constexpr std::string_view kXmn = KARVO_TEXT(
    "karvo", "XMN は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。");
inline constexpr std::string_view kXmx = KARVO_TEXT(
    "karvo", "XMX は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。");
inline constexpr std::string_view kYnd = KARVO_TEXT(
    "karvo", "YND は 0 から 6 までの整数から選んで下さい。YND=0 として描画を継続します。");
inline constexpr std::string_view kYmn = KARVO_TEXT(
    "karvo", "YMN の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。");
inline constexpr std::string_view kYmx = KARVO_TEXT(
    "karvo", "YMX の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。");
inline constexpr std::string_view kZnd = KARVO_TEXT(
    "karvo", "ZND は 0 から 6 までの整数から選んで下さい。ZND=0 として描画を継続します。");
inline constexpr std::string_view kZmnAboveZmx = KARVO_TEXT(
    "karvo", "ZMN は ZMX 以下に設定して下さい。zmn, zmx を自動検出して描画を継続します。");
inline constexpr std::string_view kZmn = KARVO_TEXT(
    "karvo",
    "ZMN の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx を自動検出して描画を継続します。");
inline constexpr std::string_view kZmx = KARVO_TEXT(
    "karvo",
    "ZMX の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx を自動検出して描画を継続します。");

// Stops of a graph.
inline constexpr std::string_view kBadCount =
    KARVO_TEXT("karvo", "データ数が不正です。ファイルを見直して下さい。描画を中断します。");
inline constexpr std::string_view kDigitLimit =
    KARVO_TEXT("karvo", "Graph Data の値は整数部が (7-ZND) 桁以下にして下さい。描画を中断します。");
inline constexpr std::string_view kBadData =
    KARVO_TEXT("karvo", "データが不正です。ファイルを見直して下さい。描画を中断します。");
inline constexpr std::string_view kFlatRange =
    KARVO_TEXT("karvo", "ZMN は ZMX より小さく設定して下さい。描画を中断します。");

// A data file that changed while it was read, and again while it was read once more.
inline constexpr std::string_view kFormatChanged = KARVO_TEXT(
    "karvo",
    "書式データファイルが読み取り中に変更されました。ファイルを見直して下さい。描画を中断します。");
inline constexpr std::string_view kNumericChanged = KARVO_TEXT(
    "karvo",
    "数値データファイルが読み取り中に変更されました。ファイルを見直して下さい。描画を中断します。");
inline constexpr std::string_view kCommentChanged = KARVO_TEXT(
    "karvo",
    "コメントデータファイルが読み取り中に変更されました。コメントを描かずに描画を継続します。");

// The comment file could not be read: the page goes on without the comments.
inline constexpr std::string_view kCommentUnreadable = KARVO_TEXT(
    "karvo",
    "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続しま"
    "す。");

// The page check after the run.
inline constexpr std::string_view kPageOverflowTitle = KARVO_TEXT("karvo", "Format Data Error");
inline constexpr std::string_view kPageOverflow =
    KARVO_TEXT("karvo", "ページを越えます。印刷はできません。");

// The windows' message boxes. %1 and %2 are filled in by the window; a text said to come
// "before the reason" is followed by an empty line and the reason the system gave.

/// The details of a box about a data file: %1 is its full path.
inline constexpr std::string_view kFileDetails = KARVO_TEXT("karvo", "ファイル: %1");

/// A drawing run the user cancelled.
inline constexpr std::string_view kDrawingCancelledTitle = KARVO_TEXT("karvo", "描画の中止");
inline constexpr std::string_view kDrawingCancelledText =
    KARVO_TEXT("karvo", "描画を中止しました。中止するまでに描いたところを表示しています。");

/// A print the user cancelled: nothing went to the printer.
inline constexpr std::string_view kPrintCancelledTitle = KARVO_TEXT("karvo", "印刷の中止");
inline constexpr std::string_view kPrintCancelledText =
    KARVO_TEXT("karvo", "印刷を中止しました。プリンタには何も送っていません。");

/// A metafile copy the user cancelled: the clipboard keeps what it held.
inline constexpr std::string_view kCopyCancelledTitle = KARVO_TEXT("karvo", "コピーの中止");
inline constexpr std::string_view kCopyCancelledText =
    KARVO_TEXT("karvo", "メタファイルのコピーを中止しました。クリップボードは元のままです。");

/// Stock files that could not be written after a drawing run, before the reason.
inline constexpr std::string_view kStockErrorTitle = KARVO_TEXT("karvo", "ストックファイルエラー");
inline constexpr std::string_view kStockErrorText =
    KARVO_TEXT("karvo",
               "ファイルの選択を保存できませんでした（stock1.txt〜stock3.txt）。\n"
               "描画はそのまま行いました。次に起動したときには、この選択は復元されません。");

/// A drawing run, a print or a copy that ran out of memory: what it was making is given up.
inline constexpr std::string_view kNoMemoryTitle = KARVO_TEXT("karvo", "メモリ不足");
inline constexpr std::string_view kNoMemoryText = KARVO_TEXT(
    "karvo",
    "メモリが足りないため、中断しました。ほかのプログラムを閉じるか、小さなデータでやり直して下さ"
    "い。");

/// A metafile copy larger than a metafile can be (its header counts 8 GiB at most).
inline constexpr std::string_view kMetafileTooLargeTitle = KARVO_TEXT("karvo", "MetaFile Error");
inline constexpr std::string_view kMetafileTooLargeText = KARVO_TEXT(
    "karvo",
    "メタファイルが形式の上限（8 GiB）を越えるため、コピーできません。範囲を選ぶか、データを減らし"
    "て下さい。");

/// The title of both boxes about the setting file.
inline constexpr std::string_view kSettingErrorTitle = KARVO_TEXT("karvo", "設定エラー");
/// A canvas size that could not be stored, before the reason.
inline constexpr std::string_view kSettingErrorText =
    KARVO_TEXT("karvo",
               "キャンバスサイズの設定を保存できませんでした（tqrkvo.conf）。\n"
               "サイズはそのまま変えました。次に起動したときには、このサイズは復元されません。");
/// A saved page whose folder and type could not be remembered, before the reason.
inline constexpr std::string_view kSaveSettingErrorText =
    KARVO_TEXT("karvo",
               "保存先のフォルダとファイルの種類を記憶できませんでした（tqrkvo.conf）。\n"
               "ファイルは保存しました。次に保存するときには、このフォルダと種類は使われません。");

/// A failed save; the box's details name the file and the reason the system gave.
inline constexpr std::string_view kSaveErrorTitle = KARVO_TEXT("karvo", "保存エラー");
inline constexpr std::string_view kSaveErrorText = KARVO_TEXT(
    "karvo",
    "ファイルに保存できませんでした。同じ名前のファイルがあった場合、そのファイルは元のままです。");

/// Why a file could not be written, in the details of the boxes that tell it: the program's
/// own reasons for the system's common errors (see ownReason), each a sentence.
inline constexpr std::string_view kReasonNoSpace =
    KARVO_TEXT("karvo", "ディスクに空きがありません。");
inline constexpr std::string_view kReasonQuota =
    KARVO_TEXT("karvo", "ディスクの使用量が割り当ての上限に達しています。");
inline constexpr std::string_view kReasonNoPermission =
    KARVO_TEXT("karvo", "書き込む許可がありません。");
inline constexpr std::string_view kReasonReadOnly =
    KARVO_TEXT("karvo", "読み取り専用のファイルシステムです。");
inline constexpr std::string_view kReasonNotFound =
    KARVO_TEXT("karvo", "ファイルまたはフォルダがありません。");
inline constexpr std::string_view kReasonNotAFolder =
    KARVO_TEXT("karvo", "パスの途中にフォルダではないものがあります。");
inline constexpr std::string_view kReasonIsAFolder =
    KARVO_TEXT("karvo", "同じ名前のフォルダがあります。");
inline constexpr std::string_view kReasonNameTooLong = KARVO_TEXT("karvo", "名前が長すぎます。");
inline constexpr std::string_view kReasonLinks =
    KARVO_TEXT("karvo", "リンクが多すぎるか、リンクが循環しています。");
inline constexpr std::string_view kReasonIo =
    KARVO_TEXT("karvo", "ディスクの読み書きに失敗しました（入出力エラー）。");
inline constexpr std::string_view kReasonNoMemory = KARVO_TEXT("karvo", "メモリが足りません。");
/// Another error of the system: %1 is the system's own text of it.
inline constexpr std::string_view kReasonOfSystem =
    KARVO_TEXT("karvo", "システムがエラーを返しました：%1");
/// The steps of a write that failed, before the reason, and reasons of the program's own.
inline constexpr std::string_view kStepCreateBeside =
    KARVO_TEXT("karvo", "保存先のフォルダに新しいファイルを作れません。");
inline constexpr std::string_view kStepNameBeside =
    KARVO_TEXT("karvo", "新しいファイルに名前を付けられません。");
inline constexpr std::string_view kReasonFolderIsALink =
    KARVO_TEXT("karvo", "フォルダがリンクです。");
inline constexpr std::string_view kReasonNotFolder =
    KARVO_TEXT("karvo", "フォルダではありません。");
inline constexpr std::string_view kReasonNoFolder =
    KARVO_TEXT("karvo", "保存先のフォルダがありません。");
inline constexpr std::string_view kReasonNoReader =
    KARVO_TEXT("karvo", "読み出すプログラムがありません。");
inline constexpr std::string_view kReasonNoRoomForPdf =
    KARVO_TEXT("karvo", "PDF を作る場所がありません。");
inline constexpr std::string_view kReasonNoTemporaryRoom =
    KARVO_TEXT("karvo", "一時フォルダに書き込めません。");

/// A print of the page that could not be done; %1 is the printer's name.
inline constexpr std::string_view kPrintErrorTitle = KARVO_TEXT("karvo", "印刷エラー");
inline constexpr std::string_view kNoPrinterText =
    KARVO_TEXT("karvo", "プリンタが見つかりません。印刷できません。");
inline constexpr std::string_view kPrinterStartText =
    KARVO_TEXT("karvo", "プリンタ %1 で印刷を始められません。");
inline constexpr std::string_view kPrinterFinishText =
    KARVO_TEXT("karvo", "プリンタ %1 への印刷を終えられません。");

/// The manual that cannot be shown or printed (under the help window's title): %1 is the
/// manual's path and %2 why it cannot be read, or %1 its name and %2 the places searched.
inline constexpr std::string_view kManualUnreadable =
    KARVO_TEXT("karvo", "マニュアル %1 を読めません。\n%2");
inline constexpr std::string_view kManualNotFound =
    KARVO_TEXT("karvo", "マニュアル %1 が見つかりません。次の場所を探しました。\n%2");
/// Why the manual cannot be read, for kManualUnreadable's %2.
inline constexpr std::string_view kFileNotFound = KARVO_TEXT("karvo", "ファイルがありません。");
inline constexpr std::string_view kFileNotRegular =
    KARVO_TEXT("karvo", "通常のファイルではありません。");
inline constexpr std::string_view kFileNotReadable =
    KARVO_TEXT("karvo", "ファイルを読めません（読み取りの許可がないか、読み取りに失敗しました）。");
/// Added on a line of its own when the manual to print cannot be read.
inline constexpr std::string_view kManualNotPrinted = KARVO_TEXT("karvo", "印刷できません。");
/// The manual's print without a default printer.
inline constexpr std::string_view kManualNoPrinter =
    KARVO_TEXT("karvo", "プリンタが見つかりません。既定のプリンタを設定してから印刷して下さい。");
/// A print of the manual that failed, before the reason on the next line.
inline constexpr std::string_view kManualPrintFailed =
    KARVO_TEXT("karvo", "印刷できませんでした。");

/// The program's own reason (one of the kReason texts above) for the system's error `error`
/// (an errno value); empty where it has none.
[[nodiscard]] std::string_view ownReason(int error);

/// The texts of the table that the model fills with values (with `filled`) before they are
/// shown: a text that takes values in the model is listed here, so that a message made of it
/// is found in another language (language::translated).
inline constexpr std::array<std::string_view, 1> kFilledTexts{kFormatBadValue};
}  // namespace text

}  // namespace karvo::model

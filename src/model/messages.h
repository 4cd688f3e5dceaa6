// The program's messages: every title and text of a message box, about the data files of a slot
// and the page (with the titles that name a slot) and from the windows, is here and only here.
// Std only, so that every part of the program reaches the one table.
#pragma once

#include <string>
#include <string_view>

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

namespace text {
// The format data file could not be read: the graph stops.
inline constexpr std::string_view kFormatUnreadable =
    "書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。";
inline constexpr std::string_view kFormatShort =
    "書式データファイルが 20 行に足りません。ファイルを見直して下さい。描画を中断します。";
/// "書式データファイル N 行目の KEY が読めません。…": value line `line` has no value for `key`.
[[nodiscard]] std::string formatBadValue(int line, std::string_view key);

// Format data checks, in the order they are made.
inline constexpr std::string_view kFnt =
    "FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。";
inline constexpr std::string_view kFxd =
    "FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。";
inline constexpr std::string_view kFyd =
    "FYD は 0 以上，90 未満に設定して下さい。FYD=30 として描画を継続します。";
inline constexpr std::string_view kLwd =
    "LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。";
inline constexpr std::string_view kIpl =
    "IPL は 0 以上の整数から選んで下さい。IPL=0 として描画を継続します。";
inline constexpr std::string_view kLdr =
    "LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。";
inline constexpr std::string_view kXnd =
    "XND は 0 から 6 までの整数から選んで下さい。XND=0 として描画を継続します。";
inline constexpr std::string_view kXmn =
    "XMN は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。";
inline constexpr std::string_view kXmx =
    "XMX は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。";
inline constexpr std::string_view kYnd =
    "YND は 0 から 6 までの整数から選んで下さい。YND=0 として描画を継続します。";
inline constexpr std::string_view kYmn =
    "YMN の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。";
inline constexpr std::string_view kYmx =
    "YMX の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。";
inline constexpr std::string_view kZnd =
    "ZND は 0 から 6 までの整数から選んで下さい。ZND=0 として描画を継続します。";
inline constexpr std::string_view kZmnAboveZmx =
    "ZMN は ZMX 以下に設定して下さい。zmn, zmx を自動検出して描画を継続します。";
inline constexpr std::string_view kZmn =
    "ZMN の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx を自動検出して描画を継続します。";
inline constexpr std::string_view kZmx =
    "ZMX の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx を自動検出して描画を継続します。";

// Stops of a graph.
inline constexpr std::string_view kBadCount =
    "データ数が不正です。ファイルを見直して下さい。描画を中断します。";
inline constexpr std::string_view kDigitLimit =
    "Graph Data の値は整数部が (7-ZND) 桁以下にして下さい。描画を中断します。";
inline constexpr std::string_view kBadData =
    "データが不正です。ファイルを見直して下さい。描画を中断します。";
inline constexpr std::string_view kFlatRange =
    "ZMN は ZMX より小さく設定して下さい。描画を中断します。";

// A data file that changed while it was read, and again while it was read once more.
inline constexpr std::string_view kFormatChanged =
    "書式データファイルが読み取り中に変更されました。ファイルを見直して下さい。描画を中断します。";
inline constexpr std::string_view kNumericChanged =
    "数値データファイルが読み取り中に変更されました。ファイルを見直して下さい。描画を中断します。";
inline constexpr std::string_view kCommentChanged =
    "コメントデータファイルが読み取り中に変更されました。コメントを描かずに描画を継続します。";

// The comment file could not be read: the page goes on without the comments.
inline constexpr std::string_view kCommentUnreadable =
    "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続しま"
    "す。";

// The page check after the run.
inline constexpr std::string_view kPageOverflowTitle = "Format Data Error";
inline constexpr std::string_view kPageOverflow = "ページを越えます。印刷はできません。";

// The windows' message boxes. %1 and %2 are filled in by the window; a text said to come
// "before the reason" is followed by an empty line and the reason the system gave.

/// The details of a box about a data file: %1 is its full path.
inline constexpr std::string_view kFileDetails = "ファイル: %1";

/// A drawing run the user cancelled.
inline constexpr std::string_view kDrawingCancelledTitle = "Drawing Cancelled";
inline constexpr std::string_view kDrawingCancelledText =
    "描画を中止しました。中止するまでに描いたところを表示しています。";

/// A print the user cancelled: nothing went to the printer.
inline constexpr std::string_view kPrintCancelledTitle = "印刷の中止";
inline constexpr std::string_view kPrintCancelledText =
    "印刷を中止しました。プリンタには何も送っていません。";

/// A metafile copy the user cancelled: the clipboard keeps what it held.
inline constexpr std::string_view kCopyCancelledTitle = "コピーの中止";
inline constexpr std::string_view kCopyCancelledText =
    "メタファイルのコピーを中止しました。クリップボードは元のままです。";

/// Stock files that could not be written after a drawing run, before the reason.
inline constexpr std::string_view kStockErrorTitle = "Stock File Error";
inline constexpr std::string_view kStockErrorText =
    "ファイルの選択を保存できませんでした（stock1.txt〜stock3.txt）。\n"
    "描画はそのまま行いました。次に起動したときには、この選択は復元されません。";

/// A drawing run, a print or a copy that ran out of memory: what it was making is given up.
inline constexpr std::string_view kNoMemoryTitle = "Memory Error";
inline constexpr std::string_view kNoMemoryText =
    "メモリが足りないため、中断しました。ほかのプログラムを閉じるか、小さなデータでやり直して下さ"
    "い。";

/// A metafile copy larger than a metafile can be (its header counts 8 GiB at most).
inline constexpr std::string_view kMetafileTooLargeTitle = "MetaFile Error";
inline constexpr std::string_view kMetafileTooLargeText =
    "メタファイルが形式の上限（8 GiB）を越えるため、コピーできません。範囲を選ぶか、データを減らし"
    "て下さい。";

/// The title of both boxes about the setting file.
inline constexpr std::string_view kSettingErrorTitle = "Setting Error";
/// A canvas size that could not be stored, before the reason.
inline constexpr std::string_view kSettingErrorText =
    "キャンバスサイズの設定を保存できませんでした（tqrkvo.conf）。\n"
    "サイズはそのまま変えました。次に起動したときには、このサイズは復元されません。";
/// A saved page whose folder and type could not be remembered, before the reason.
inline constexpr std::string_view kSaveSettingErrorText =
    "保存先のフォルダとファイルの種類を記憶できませんでした（tqrkvo.conf）。\n"
    "ファイルは保存しました。次に保存するときには、このフォルダと種類は使われません。";

/// A failed save; the box's details name the file and the reason the system gave.
inline constexpr std::string_view kSaveErrorTitle = "Save Error";
inline constexpr std::string_view kSaveErrorText =
    "ファイルに保存できませんでした。同じ名前のファイルがあった場合、そのファイルは元のままです。";

/// A print of the page that could not be done; %1 is the printer's name.
inline constexpr std::string_view kPrintErrorTitle = "Print Error";
inline constexpr std::string_view kNoPrinterText = "プリンタが見つかりません。印刷できません。";
inline constexpr std::string_view kPrinterStartText = "プリンタ %1 で印刷を始められません。";
inline constexpr std::string_view kPrinterFinishText = "プリンタ %1 への印刷を終えられません。";

/// The manual that cannot be shown or printed (under the help window's title): %1 is the
/// manual's path and %2 why it cannot be read, or %1 its name and %2 the places searched.
inline constexpr std::string_view kManualUnreadable = "マニュアル %1 を読めません。\n%2";
inline constexpr std::string_view kManualNotFound =
    "マニュアル %1 が見つかりません。次の場所を探しました。\n%2";
/// Why the manual cannot be read, for kManualUnreadable's %2.
inline constexpr std::string_view kFileNotFound = "ファイルがありません。";
inline constexpr std::string_view kFileNotRegular = "通常のファイルではありません。";
inline constexpr std::string_view kFileNotReadable =
    "ファイルを読めません（読み取りの許可がないか、読み取りに失敗しました）。";
/// Added on a line of its own when the manual to print cannot be read.
inline constexpr std::string_view kManualNotPrinted = "印刷できません。";
/// The manual's print without a default printer.
inline constexpr std::string_view kManualNoPrinter =
    "プリンタが見つかりません。既定のプリンタを設定してから印刷して下さい。";
/// A print of the manual that failed, before the reason on the next line.
inline constexpr std::string_view kManualPrintFailed = "印刷できませんでした。";
}  // namespace text

}  // namespace karvo::model

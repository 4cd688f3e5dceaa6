// The program's messages about the data files of a slot and the page, with the titles that name
// a slot: every text the readers and the drawing run show is here, and only here.
#pragma once

#include <string>
#include <string_view>

namespace karvo::model {

/// One message box: title and text, exactly as the user sees them.
struct Message {
    std::string title;
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
};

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

// The comment file could not be read: the page goes on without the comments.
inline constexpr std::string_view kCommentUnreadable =
    "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続しま"
    "す。";

// The page check after the run.
inline constexpr std::string_view kPageOverflowTitle = "Format Data Error";
inline constexpr std::string_view kPageOverflow = "ページを越えます。印刷はできません。";
}  // namespace text

}  // namespace karvo::model

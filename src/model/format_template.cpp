// SPDX-License-Identifier: MIT
// The format data file written by karvo-render --template.
#include "model/format_template.h"

namespace karvo::model {

// Line by line, as the file holds them; the free lines name the values below them.
const std::string_view kFormatTemplate =
    "KARVO format data file (書式データファイル). Lines 4, 6, 9, 11, 13, 16, 18 and 20 hold the "
    "values; the other lines are free text, never read.\r\n"
    "Lengths are page millimetres, angles degrees, character sizes screen pixels (a size s is 2 s "
    "pixels wide, 3 s high); values are separated by commas or blanks.\r\n"
    "Lx X axis length (X 軸の長さ), Ly Y direction length (Y 方向の長さ), Lz Z axis height (Z "
    "軸の高さ), OffX OffY place in the slot (位置), CmtSize comment size (コメントの大きさ, 0: "
    "none), FNT font (書体: 0 Mincho 明朝, 1 Gothic ゴシック)\r\n"
    "50, 35, 25, 0, 9, 3.5, 0\r\n"
    "FXD X axis angle below the horizontal (X 軸の角度, 0 to below 90), FYD Y angle above it (Y "
    "方向の角度, 0 to below 90), LWD line width (線幅, 1 or more), IPL spline points between two "
    "grid values (補間点数, 0 or more), LDR mesh order and Z direction (描画方向: 1, 2, -1, -2)\r\n"
    "30, 20, 1, 3, 1\r\n"
    "X numbers (X 軸の数値): XNumSize character size (0: none), XND decimals (小数点以下の桁数, 0 "
    "to 6), XMN value at the start of the axis, XMX value at its end\r\n"
    "(XMN = XMX hides the X numbers; XMN and XMX may have at most 7 - XND digits before the "
    "decimal point)\r\n"
    "3.5, 0, 0, 20\r\n"
    "Y numbers (Y 方向の数値): YNumSize, YND, YMN, YMX, as for X\r\n"
    "3.5, 0, 0, 20\r\n"
    "Z numbers (Z 軸の数値): ZNumSize, ZND, ZMN height at the floor of the box, ZMX height at its "
    "top (ZMN = ZMX: the range of the heights, 自動範囲)\r\n"
    "3.5, 1, 0, 1\r\n"
    "Axis labels (軸ラベル): a character size (0: no label) and the text; put the text in double "
    "quotes when it holds a comma\r\n"
    "XLabSize, XLabel (X 軸ラベル)\r\n"
    "4, \"X position (mm)\"\r\n"
    "YLabSize, YLabel (Y 方向ラベル)\r\n"
    "4, \"Y position (mm)\"\r\n"
    "ZLabSize, ZLabel (Z 軸ラベル)\r\n"
    "4, \"Intensity\"\r\n";

}  // namespace karvo::model

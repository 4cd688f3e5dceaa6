<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>karvo</name>
    <message>
        <source> 1st Format Data Error</source>
        <translation> 1st Format Data Error</translation>
    </message>
    <message>
        <source> 2nd Format Data Error</source>
        <translation> 2nd Format Data Error</translation>
    </message>
    <message>
        <source> 3rd Format Data Error</source>
        <translation> 3rd Format Data Error</translation>
    </message>
    <message>
        <source> 4th Format Data Error</source>
        <translation> 4th Format Data Error</translation>
    </message>
    <message>
        <source> 1st Graph Data Error</source>
        <translation> 1st Graph Data Error</translation>
    </message>
    <message>
        <source> 2nd Graph Data Error</source>
        <translation> 2nd Graph Data Error</translation>
    </message>
    <message>
        <source> 3rd Graph Data Error</source>
        <translation> 3rd Graph Data Error</translation>
    </message>
    <message>
        <source> 4th Graph Data Error</source>
        <translation> 4th Graph Data Error</translation>
    </message>
    <message>
        <source>書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。</source>
        <translation>Cannot open the format data file. Please check the file. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>書式データファイルが 20 行に足りません。ファイルを見直して下さい。描画を中断します。</source>
        <translation>The format data file has fewer than 20 lines. Please check the file. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>書式データファイル %1 行目の %2 が読めません。ファイルを見直して下さい。描画を中断します。</source>
        <translation>Cannot read %2 on line %1 of the format data file. Please check the file. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。</source>
        <translation>FNT must be 0 or 1. Drawing goes on with FNT=0.</translation>
    </message>
    <message>
        <source>FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。</source>
        <translation>FXD must be at least 0 and less than 90. Drawing goes on with FXD=30.</translation>
    </message>
    <message>
        <source>FYD は 0 以上，90 未満に設定して下さい。FYD=30 として描画を継続します。</source>
        <translation>FYD must be at least 0 and less than 90. Drawing goes on with FYD=30.</translation>
    </message>
    <message>
        <source>LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。</source>
        <translation>LWD must be 1 or more. Drawing goes on with LWD=1.</translation>
    </message>
    <message>
        <source>IPL は 0 以上の整数から選んで下さい。IPL=0 として描画を継続します。</source>
        <translation>IPL must be a whole number, 0 or more. Drawing goes on with IPL=0.</translation>
    </message>
    <message>
        <source>LDR は -2, -1, 1, 2 の中から選んで下さい。LDR=1 として描画を継続します。</source>
        <translation>LDR must be one of -2, -1, 1, 2. Drawing goes on with LDR=1.</translation>
    </message>
    <message>
        <source>XND は 0 から 6 までの整数から選んで下さい。XND=0 として描画を継続します。</source>
        <translation>XND must be a whole number from 0 to 6. Drawing goes on with XND=0.</translation>
    </message>
    <message>
        <source>XMN は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。</source>
        <translation>The integer part of XMN may have at most (7-XND) digits. Drawing goes on without showing XMN.</translation>
    </message>
    <message>
        <source>XMX は の整数部は (7-XND) 桁以下の数字にして下さい。非表示にして描画を継続します。</source>
        <translation>The integer part of XMX may have at most (7-XND) digits. Drawing goes on without showing XMX.</translation>
    </message>
    <message>
        <source>YND は 0 から 6 までの整数から選んで下さい。YND=0 として描画を継続します。</source>
        <translation>YND must be a whole number from 0 to 6. Drawing goes on with YND=0.</translation>
    </message>
    <message>
        <source>YMN の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。</source>
        <translation>The integer part of YMN may have at most (7-YND) digits. Drawing goes on without showing YMN.</translation>
    </message>
    <message>
        <source>YMX の整数部は (7-YND) 桁以下の数字にして下さい。非表示にして描画を継続します。</source>
        <translation>The integer part of YMX may have at most (7-YND) digits. Drawing goes on without showing YMX.</translation>
    </message>
    <message>
        <source>ZND は 0 から 6 までの整数から選んで下さい。ZND=0 として描画を継続します。</source>
        <translation>ZND must be a whole number from 0 to 6. Drawing goes on with ZND=0.</translation>
    </message>
    <message>
        <source>ZMN は ZMX 以下に設定して下さい。zmn, zmx を自動検出して描画を継続します。</source>
        <translation>ZMN must not be greater than ZMX. Drawing goes on with zmn and zmx taken from the data.</translation>
    </message>
    <message>
        <source>ZMN の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx を自動検出して描画を継続します。</source>
        <translation>The integer part of ZMN may have at most (7-ZND) digits. Drawing goes on with zmn and zmx taken from the data.</translation>
    </message>
    <message>
        <source>ZMX の整数部は (7-ZND) 桁以下の数字にして下さい。zmn, zmx を自動検出して描画を継続します。</source>
        <translation>The integer part of ZMX may have at most (7-ZND) digits. Drawing goes on with zmn and zmx taken from the data.</translation>
    </message>
    <message>
        <source>データ数が不正です。ファイルを見直して下さい。描画を中断します。</source>
        <translation>The number of data values is wrong. Please check the file. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>Graph Data の値は整数部が (7-ZND) 桁以下にして下さい。描画を中断します。</source>
        <translation>The integer part of each Graph Data value may have at most (7-ZND) digits. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>データが不正です。ファイルを見直して下さい。描画を中断します。</source>
        <translation>The data are not valid. Please check the file. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>ZMN は ZMX より小さく設定して下さい。描画を中断します。</source>
        <translation>ZMN must be less than ZMX. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続します。</source>
        <translation>Cannot open the comment data file. Please check the file. Drawing goes on without the comments.</translation>
    </message>
    <message>
        <source>Format Data Error</source>
        <translation>Format Data Error</translation>
    </message>
    <message>
        <source>ページを越えます。印刷はできません。</source>
        <translation>The graphs run past the end of the page. The page cannot be printed.</translation>
    </message>
    <message>
        <source>ファイル: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>描画の中止</source>
        <translation>Drawing Cancelled</translation>
    </message>
    <message>
        <source>描画を中止しました。中止するまでに描いたところを表示しています。</source>
        <translation>Drawing was cancelled. The page shows what had been drawn until then.</translation>
    </message>
    <message>
        <source>ストックファイルエラー</source>
        <translation>Stock File Error</translation>
    </message>
    <message>
        <source>ファイルの選択を保存できませんでした（stock1.txt〜stock3.txt）。
描画はそのまま行いました。次に起動したときには、この選択は復元されません。</source>
        <translation>The choice of files could not be saved (stock1.txt to stock3.txt).
The page was drawn all the same. When the program starts next time, this choice is not restored.</translation>
    </message>
    <message>
        <source>設定エラー</source>
        <translation>Setting Error</translation>
    </message>
    <message>
        <source>キャンバスサイズの設定を保存できませんでした（tqrkvo.conf）。
サイズはそのまま変えました。次に起動したときには、このサイズは復元されません。</source>
        <translation>The canvas size could not be stored (tqrkvo.conf).
The size has been changed all the same. When the program starts next time, this size is not restored.</translation>
    </message>
    <message>
        <source>保存先のフォルダとファイルの種類を記憶できませんでした（tqrkvo.conf）。
ファイルは保存しました。次に保存するときには、このフォルダと種類は使われません。</source>
        <translation>The folder and the type of the saved file could not be remembered (tqrkvo.conf).
The file has been saved. The next save will not start with this folder and type.</translation>
    </message>
    <message>
        <source>保存エラー</source>
        <translation>Save Error</translation>
    </message>
    <message>
        <source>ファイルに保存できませんでした。同じ名前のファイルがあった場合、そのファイルは元のままです。</source>
        <translation>The page could not be saved. A file of the same name, if there was one, is as it was.</translation>
    </message>
    <message>
        <source>印刷エラー</source>
        <translation>Print Error</translation>
    </message>
    <message>
        <source>プリンタが見つかりません。印刷できません。</source>
        <translation>No printer was found. The page cannot be printed.</translation>
    </message>
    <message>
        <source>プリンタ %1 で印刷を始められません。</source>
        <translation>Printing on the printer %1 cannot be started.</translation>
    </message>
    <message>
        <source>プリンタ %1 への印刷を終えられません。</source>
        <translation>Printing on the printer %1 cannot be finished.</translation>
    </message>
    <message>
        <source>マニュアル %1 を読めません。
%2</source>
        <translation>The manual %1 cannot be read.
%2</translation>
    </message>
    <message>
        <source>マニュアル %1 が見つかりません。次の場所を探しました。
%2</source>
        <translation>The manual %1 was not found. These places were searched:
%2</translation>
    </message>
    <message>
        <source>ファイルがありません。</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>It is not a regular file.</translation>
    </message>
    <message>
        <source>ファイルを読めません（読み取りの許可がないか、読み取りに失敗しました）。</source>
        <translation>The file cannot be read (there is no permission to read it, or reading failed).</translation>
    </message>
    <message>
        <source>印刷できません。</source>
        <translation>It cannot be printed.</translation>
    </message>
    <message>
        <source>プリンタが見つかりません。既定のプリンタを設定してから印刷して下さい。</source>
        <translation>No printer was found. Please set up a default printer, then print.</translation>
    </message>
    <message>
        <source>印刷できませんでした。</source>
        <translation>Printing failed.</translation>
    </message>
    <message>
        <source>フォルダを作れません: %1</source>
        <translation>Cannot make the folder: %1</translation>
    </message>
    <message>
        <source>印刷</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>MetaFile</source>
        <translation>MetaFile</translation>
    </message>
    <message>
        <source>BitMap</source>
        <translation>BitMap</translation>
    </message>
    <message>
        <source>戻る</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>サイズ Ａ</source>
        <translation>Size A</translation>
    </message>
    <message>
        <source>サイズ Ｂ</source>
        <translation>Size B</translation>
    </message>
    <message>
        <source>サイズ Ｃ</source>
        <translation>Size C</translation>
    </message>
    <message>
        <source>サイズ Ｄ</source>
        <translation>Size D</translation>
    </message>
    <message>
        <source>サイズ Ｅ</source>
        <translation>Size E</translation>
    </message>
    <message>
        <source>サイズ Ｆ</source>
        <translation>Size F</translation>
    </message>
    <message>
        <source>サイズ Ｇ</source>
        <translation>Size G</translation>
    </message>
    <message>
        <source>KVO Canvas</source>
        <translation>KVO Canvas</translation>
    </message>
    <message>
        <source>Virtual Canvas</source>
        <translation>Virtual Canvas</translation>
    </message>
    <message>
        <source>計算中</source>
        <translation>Working</translation>
    </message>
    <message>
        <source>再印刷</source>
        <translation>Reprint</translation>
    </message>
    <message>
        <source>スロット %1（%2）を描画中です。Esc キーで中止できます。</source>
        <translation>Drawing slot %1 (%2). Press Esc to cancel.</translation>
    </message>
    <message>
        <source>既定のプリンタで印刷します（Ctrl+P）。
プリンタや部数を選んで印刷するときは Ctrl+Shift+P。</source>
        <translation>Prints on the default printer (Ctrl+P).
To choose the printer or the number of copies: Ctrl+Shift+P.</translation>
    </message>
    <message>
        <source>メタファイルをクリップボードにコピーします（Ctrl+C）。</source>
        <translation>Copies the page as a metafile to the clipboard (Ctrl+C).</translation>
    </message>
    <message>
        <source>ビットマップをクリップボードにコピーします（Ctrl+Shift+C）。</source>
        <translation>Copies the page as a bitmap to the clipboard (Ctrl+Shift+C).</translation>
    </message>
    <message>
        <source>メイン画面に戻ります（Esc）。</source>
        <translation>Goes back to the main window (Esc).</translation>
    </message>
    <message>
        <source>プログラムを終了します（Ctrl+Q）。</source>
        <translation>Ends the program (Ctrl+Q).</translation>
    </message>
    <message>
        <source>描画開始</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>書式データファイル</source>
        <translation>Format data file</translation>
    </message>
    <message>
        <source>数値データファイル</source>
        <translation>Numeric data file</translation>
    </message>
    <message>
        <source>コメントデータファイル</source>
        <translation>Comment data file</translation>
    </message>
    <message>
        <source>ＫＡＲＶＯ １．０４</source>
        <translation>KARVO 1.04</translation>
    </message>
    <message>
        <source>ファイル一覧から選ぶか、ここへドロップして下さい</source>
        <translation>Pick a file from a list or drop it here</translation>
    </message>
    <message>
        <source>選んだファイルでページを描画して、キャンバスに表示します。</source>
        <translation>Draws the page of the chosen files and shows it on the canvas.</translation>
    </message>
    <message>
        <source>キャンバスの大きさを切り替えます。次の描画から使われます。</source>
        <translation>Changes the size of the canvas, used from the next drawing on.</translation>
    </message>
    <message>
        <source>使い方を表示します（F1）。</source>
        <translation>Shows how to use the program (F1).</translation>
    </message>
    <message>
        <source>クリックするか Return キーを押すと、選んである枠にこのファイルが入ります。</source>
        <translation>Click a file or press Return to put it into the chosen box.</translation>
    </message>
    <message>
        <source>karvo.txt</source>
        <translation>karvo.en.txt</translation>
    </message>
    <message>
        <source>KARVOの使い方</source>
        <translation>How to use KARVO</translation>
    </message>
    <message>
        <source>PNG 画像・画面と同じ解像度 (*.png)</source>
        <translation>PNG image, as shown on the screen (*.png)</translation>
    </message>
    <message>
        <source>PNG 画像・300 dpi (*.png)</source>
        <translation>PNG image, 300 dpi (*.png)</translation>
    </message>
    <message>
        <source>PNG 画像・600 dpi (*.png)</source>
        <translation>PNG image, 600 dpi (*.png)</translation>
    </message>
    <message>
        <source>PDF・印刷するページ・見える線だけ (*.pdf)</source>
        <translation>PDF, the printed page, visible lines only (*.pdf)</translation>
    </message>
    <message>
        <source>PDF・印刷するページ・隠れた線を白で塗る (*.pdf)</source>
        <translation>PDF, the printed page, hidden lines painted white (*.pdf)</translation>
    </message>
    <message>
        <source>SVG・見える線だけ (*.svg)</source>
        <translation>SVG, visible lines only (*.svg)</translation>
    </message>
    <message>
        <source>SVG・隠れた線を白で塗る (*.svg)</source>
        <translation>SVG, hidden lines painted white (*.svg)</translation>
    </message>
    <message>
        <source>WMF メタファイル (*.wmf)</source>
        <translation>WMF metafile (*.wmf)</translation>
    </message>
    <message>
        <source>ページをファイルに保存</source>
        <translation>Save the page to a file</translation>
    </message>
    <message>
        <source>Ctrl+S：ページ（範囲を選んでいればその部分）を PNG・PDF・SVG・WMF のファイルに保存します（PDF・SVG は見える線だけ。隠れた線を白で塗る絵も選べます）。</source>
        <translation>Ctrl+S: saves the page (or the selected part of it) as a PNG, PDF, SVG or WMF file (PDF and SVG with the visible lines only; a picture with the hidden lines painted white can be chosen too).</translation>
    </message>
    <message>
        <source> - %1: FXD %2  FYD %3</source>
        <translation> - %1: FXD %2  FYD %3</translation>
    </message>
    <message>
        <source> - MetaFile %1%（Esc で中止）</source>
        <translation> - MetaFile %1% (Esc cancels)</translation>
    </message>
    <message>
        <source>（ファイルが変わっても描き直しません：Ctrl+L）</source>
        <translation> (not drawn again when its files change: Ctrl+L)</translation>
    </message>
    <message>
        <source>Format Data</source>
        <translation>Format Data</translation>
    </message>
    <message>
        <source>スロット %1 のフォーマットファイル（%2）の FXD を %3、FYD を %4 に書き換えます。
ほかの値と行はそのままです。よろしいですか？</source>
        <translation>FXD of the format file of slot %1 (%2) becomes %3, and FYD becomes %4.
The other values and lines stay as they are. Write the file?</translation>
    </message>
    <message>
        <source>フォーマットファイルに角度を書き込めませんでした。ファイルは元のままです。</source>
        <translation>The angles could not be written into the format file. The file is as it was.</translation>
    </message>
    <message>
        <source>ファイルを追って描き直すかどうかを記憶できませんでした（tqrkvo.conf）。
次に起動したときには、この選択は使われません。</source>
        <translation>Whether the page follows its files could not be remembered (tqrkvo.conf).
When the program starts next time, this choice is not used.</translation>
    </message>
    <message>
        <source>Ctrl + ドラッグでグラフを回します（左右で FXD、上下で FYD）。Ctrl+Z で一つ前の角度に、Esc でファイルの角度に戻ります。Ctrl+Shift+S で見えている角度をフォーマットファイルに書き込みます。</source>
        <translation>Ctrl + drag turns a graph (left and right: FXD, up and down: FYD). Ctrl+Z goes back to the angles before, Esc to the file&apos;s angles. Ctrl+Shift+S writes the angles shown into the format file.</translation>
    </message>
    <message>
        <source>Ctrl+L：ファイルが書き換えられたらページを描き直すかどうかを切り替えます（記憶されます）。</source>
        <translation>Ctrl+L: switches whether the page is drawn again when its files are rewritten (remembered).</translation>
    </message>
    <message>
        <source>メモリ不足</source>
        <translation>Memory Error</translation>
    </message>
    <message>
        <source>メモリが足りないため、中断しました。ほかのプログラムを閉じるか、小さなデータでやり直して下さい。</source>
        <translation>There is not enough memory: the work was stopped. Please close other programs, or try again with smaller data.</translation>
    </message>
    <message>
        <source>印刷の中止</source>
        <translation>Print Cancelled</translation>
    </message>
    <message>
        <source>印刷を中止しました。プリンタには何も送っていません。</source>
        <translation>Printing was cancelled. Nothing was sent to the printer.</translation>
    </message>
    <message>
        <source>コピーの中止</source>
        <translation>Copy Cancelled</translation>
    </message>
    <message>
        <source>メタファイルのコピーを中止しました。クリップボードは元のままです。</source>
        <translation>Copying the metafile was cancelled. The clipboard is as it was.</translation>
    </message>
    <message>
        <source>MetaFile Error</source>
        <translation>MetaFile Error</translation>
    </message>
    <message>
        <source>メタファイルが形式の上限（8 GiB）を越えるため、コピーできません。範囲を選ぶか、データを減らして下さい。</source>
        <translation>The metafile would pass the format&apos;s limit (8 GiB), so it cannot be copied. Please choose a smaller rectangle, or use less data.</translation>
    </message>
    <message>
        <source>書式データファイルが読み取り中に変更されました。ファイルを見直して下さい。描画を中断します。</source>
        <translation>The format data file changed while it was read. Please check the file. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>数値データファイルが読み取り中に変更されました。ファイルを見直して下さい。描画を中断します。</source>
        <translation>The numeric data file changed while it was read. Please check the file. Drawing of this graph stops.</translation>
    </message>
    <message>
        <source>コメントデータファイルが読み取り中に変更されました。コメントを描かずに描画を継続します。</source>
        <translation>The comment data file changed while it was read. Drawing goes on without the comments.</translation>
    </message>
    <message>
        <source>ディスクに空きがありません。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>ディスクの使用量が割り当ての上限に達しています。</source>
        <translation>The disk quota is used up.</translation>
    </message>
    <message>
        <source>書き込む許可がありません。</source>
        <translation>There is no permission to write there.</translation>
    </message>
    <message>
        <source>読み取り専用のファイルシステムです。</source>
        <translation>The file system is read-only.</translation>
    </message>
    <message>
        <source>ファイルまたはフォルダがありません。</source>
        <translation>There is no such file or folder.</translation>
    </message>
    <message>
        <source>パスの途中にフォルダではないものがあります。</source>
        <translation>A part of the path is not a folder.</translation>
    </message>
    <message>
        <source>同じ名前のフォルダがあります。</source>
        <translation>A folder has that name.</translation>
    </message>
    <message>
        <source>名前が長すぎます。</source>
        <translation>The name is too long.</translation>
    </message>
    <message>
        <source>リンクが多すぎるか、リンクが循環しています。</source>
        <translation>There are too many links, or the links form a loop.</translation>
    </message>
    <message>
        <source>ディスクの読み書きに失敗しました（入出力エラー）。</source>
        <translation>The disk could not be read or written (input/output error).</translation>
    </message>
    <message>
        <source>メモリが足りません。</source>
        <translation>There is not enough memory.</translation>
    </message>
    <message>
        <source>システムがエラーを返しました：%1</source>
        <translation>The system reported an error: %1</translation>
    </message>
    <message>
        <source>保存先のフォルダに新しいファイルを作れません。</source>
        <translation>No new file can be made in the folder.</translation>
    </message>
    <message>
        <source>新しいファイルに名前を付けられません。</source>
        <translation>The new file cannot be given its name.</translation>
    </message>
    <message>
        <source>フォルダがリンクです。</source>
        <translation>The folder is a link.</translation>
    </message>
    <message>
        <source>フォルダではありません。</source>
        <translation>It is not a folder.</translation>
    </message>
    <message>
        <source>保存先のフォルダがありません。</source>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>読み出すプログラムがありません。</source>
        <translation>No program reads from it.</translation>
    </message>
    <message>
        <source>PDF を作る場所がありません。</source>
        <translation>There is no room to make the PDF.</translation>
    </message>
    <message>
        <source>一時フォルダに書き込めません。</source>
        <translation>The temporary folder cannot be written.</translation>
    </message>
</context>
</TS>

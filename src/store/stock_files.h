// SPDX-License-Identifier: MIT
// The stock files "stock1.txt", "stock2.txt" and "stock3.txt": the folders, patterns and slot
// files of the three file browsers, written by every drawing run and read at start-up.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "files/file_replacement.h"

namespace karvo::store {

/// One browser's stock file as read: the lines present, at most nine. A line the file does not
/// reach is absent, so the control it belongs to keeps what it shows.
struct StockFile {
    std::optional<QString> drive;      ///< line 1: the root of the drive list
    std::optional<QString> directory;  ///< line 2: the path of the directory list
    std::optional<QString> pattern;    ///< line 3: the pattern box, as written (may be empty)
    std::vector<QString> slotPaths;    ///< lines 4 to 9 present: slot A first, at most six
};

/// The first three lines of one stock file: what its browser shows.
struct BrowserHead {
    QString drive;      ///< the drive list's root, for example "/"
    QString directory;  ///< the directory list's full path
    QString pattern;    ///< the pattern box's text
};

/// The longest line of a stock file that is read, in bytes: a line beyond it, and every line
/// after it, is not read (its control keeps what it shows).
inline constexpr std::size_t kStockLineBytes = 32768;

/// Number of stock files, one per browser: 1 format, 2 numeric, 3 comment.
inline constexpr int kStockFileCount = 3;

/// Writes the three stock files of one drawing run. Each file is written beside its final
/// name and renamed over it by finish(), so a failed run leaves the last good files in place.
/// The folder is made private to the user (0700), the files are the user's alone (0600), and
/// a link or any other file planted at their names is replaced, never followed; a folder whose
/// own name is a link is refused ("FOLDER: it is a link"), and the files are written in the
/// folder opened at the start, whatever takes its name meanwhile.
/// Failures are remembered, never thrown: the drawing goes on whatever happens here.
class StockWriter {
  public:
    /// Creates `folder` when needed, opens the three files and writes their first three lines
    /// (`heads[0]` to "stock1.txt", ...).
    StockWriter(const QString& folder, const std::array<BrowserHead, kStockFileCount>& heads);
    ~StockWriter();
    StockWriter(const StockWriter&) = delete;
    StockWriter& operator=(const StockWriter&) = delete;

    /// The next slot (A first): its three boxes, or three empty lines when `format` is empty,
    /// whatever the other two hold.
    void addSlot(const QString& format, const QString& numeric, const QString& comment);

    /// Closes the three files and puts them in place. The reason when any step failed, and
    /// then none of the three replaces its previous file (a file that cannot even be opened
    /// keeps the others out too), so the previous selection stays whole; none when all three
    /// were written.
    [[nodiscard]] std::optional<QString> finish();

  private:
    void writeLine(int file, const QString& value);
    void fail(const QString& why);
    void failed(const model::FileReplacement& file);

    std::array<std::unique_ptr<model::FileReplacement>, kStockFileCount> m_files;
    std::optional<QString> m_error;
    bool m_finished = false;
};

/// The folder of the stock files and their reading.
class StockFiles {
  public:
    /// The stock files in `folder` (created when the first run writes them).
    explicit StockFiles(QString folder);

    /// The user's folder of the program's own files (QStandardPaths::AppDataLocation, for
    /// example ~/.local/share/karvo). Needs the application object.
    [[nodiscard]] static QString defaultFolder();

    /// The folder given at construction.
    [[nodiscard]] const QString& folder() const { return m_folder; }

    /// Full path of stock file `number` (1 to 3).
    [[nodiscard]] QString path(int number) const;

    /// Stock file `number` (1 to 3). None when it is missing, unreadable or empty, when it is
    /// not a regular file (a link, a FIFO or a device at its name is never followed or waited
    /// on) or when the folder's own name is a link. UTF-8 or,
    /// for a file written on Windows, CP932 (decided by the lines read); CR LF, LF and CR
    /// line ends. Only the first nine lines are read, and only up to a line longer than
    /// kStockLineBytes, so a file of any size reads at once.
    [[nodiscard]] std::optional<StockFile> read(int number) const;

    /// Starts writing the three files of a drawing run.
    [[nodiscard]] std::unique_ptr<StockWriter> write(
        const std::array<BrowserHead, kStockFileCount>& heads) const;

  private:
    QString m_folder;
};

}  // namespace karvo::store

// SPDX-License-Identifier: MIT
// Files written beside their place and renamed over it only when complete and on the disk, so
// that a failed or interrupted write leaves the previous file as it was and nothing beside it.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo::model {

/// The system's own text of the errno value `error` in English, whatever the locale ("No space
/// left on device"): the reason that error() and the program's details give.
[[nodiscard]] std::string systemReason(int error);

/// What error() says besides the system's reasons: alone, or a step before the system's reason
/// ("cannot create a file beside it: Permission denied").
inline constexpr std::string_view kIsALink = "it is a link";
inline constexpr std::string_view kIsNotAFolder = "it is not a folder";
inline constexpr std::string_view kIsAFolder = "it is a folder";
inline constexpr std::string_view kNoReader = "no program reads from it";
inline constexpr std::string_view kNoFolder = "its folder does not exist";
inline constexpr std::string_view kCreateBeside = "cannot create a file beside it";
inline constexpr std::string_view kNameBeside = "cannot name the new file beside it";

/// What a link or another file that is not a regular one means at the path written.
enum class LinkRule {
    /// A file the user named: a link is followed to its final target, which gets the new
    /// content while the link stays a link; a device, FIFO or socket is written straight into.
    FollowNamed,
    /// The program's own file: a link, FIFO or device at the path is itself replaced by the
    /// new file, never followed or written into.
    ReplaceOwn,
};

/// How the new file beside the target is made.
enum class NewFile {
    /// Without a name (O_TMPFILE), linked in under the target's name only when complete: a
    /// process killed meanwhile leaves nothing. A named file where the file system cannot.
    Unnamed,
    /// A hidden file with a name of its own (for a writer that opens files by their names;
    /// see newFilePath), removed when the write fails or an ending signal comes.
    Named,
};

/// A folder held open, in which files are opened and replaced by their names: what stands
/// at the folder's path afterwards (a link put there) changes nothing.
class OpenFolder {
  public:
    /// Opens the folder at `path`; the path itself must not be a link (the folders above it
    /// may). See error().
    explicit OpenFolder(std::string path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    /// Empty when open; else why not, in English ("it is a link", "it is not a folder", ...).
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] bool ok() const { return m_fd >= 0; }
    /// The folder's descriptor, -1 when it is not open.
    [[nodiscard]] int fd() const { return m_fd; }
    /// The path given.
    [[nodiscard]] const std::string& path() const { return m_path; }

  private:
    std::string m_path;
    std::string m_error;
    int m_fd = -1;
};

/// The permissions of the file written.
enum class FileAccess {
    /// 0666 less the umask for a new file; a replaced file keeps its own.
    UserFile,
    /// 0600 always: the program's own files.
    Private,
};

/// One file being written. It is opened at once (see error()); the new content goes into a
/// file beside the target, which commit() renames over the target. When the object goes
/// without a successful commit, the new file is removed and the target is untouched; while it
/// is open, ending the process by a signal removes it too (see removeUnfinishedFilesOnSignals).
class FileReplacement {
  public:
    /// Opens the new file for `path`; "-" is not special here (see toStandardOutput).
    FileReplacement(std::string path, LinkRule rule, FileAccess access,
                    NewFile kind = NewFile::Unnamed);
    /// Opens the new file for the program's own file `name` in `folder` (LinkRule::ReplaceOwn,
    /// FileAccess::Private, an unnamed new file); path() is the folder's path and the name.
    FileReplacement(const OpenFolder& folder, const std::string& name);
    /// A replacement that writes straight to standard output.
    [[nodiscard]] static FileReplacement toStandardOutput();
    ~FileReplacement();
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Empty while every step so far succeeded, else why the file cannot be written (the
    /// first failure, in English, for example "No space left on device").
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] bool ok() const { return m_error.empty(); }

    /// The path given.
    [[nodiscard]] const std::string& path() const { return m_path; }

    /// The new file beside the target, for a writer that opens files by their names only
    /// (NewFile::Named); empty when the output is written straight into or the new file has
    /// no name.
    [[nodiscard]] const std::string& newFilePath() const { return m_temp; }

    /// True when the output is written straight into (standard output, a FIFO, a device):
    /// nothing is renamed then, and a failure may leave part of the content written.
    [[nodiscard]] bool direct() const { return m_direct; }

    /// Appends `size` bytes. False (and error() set) when they could not be written.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    /// Writes `size` bytes over those written before at `offset`, for a head whose content is
    /// known only at the end (the sizes of a metafile). The bytes must lie within what was
    /// written. Only a new file beside the target can be written over: false (and error() set)
    /// when direct(), when the range goes past what was written, or when the write fails.
    bool overwrite(std::uint64_t offset, const void* data, std::size_t size);

    /// The new file beside the target, open for writing, for a writer that writes it by
    /// itself through /proc/self/fd (Qt's PDF writer opens files by their names only); -1 when
    /// the output is written straight into, after a failure or once anything was written
    /// here. adoptWritten() then takes what that writer wrote.
    [[nodiscard]] int newFileDescriptor() const;

    /// Takes the new file's bytes, as another writer left them (see newFileDescriptor), as
    /// what was written: write() appends after them, overwrite() may write over them, and
    /// commit() puts them in the target's place. False, with error() set, when the file
    /// cannot be had.
    bool adoptWritten();

    /// Writes out what is buffered and puts the new file's content on the disk, without
    /// renaming it yet: for files that replace theirs together or not at all. False, with
    /// error() set, when that fails.
    bool flush();

    /// Writes out what is buffered, puts the file's content on the disk and renames the new
    /// file over the target. False, with error() set and the target untouched, when any step
    /// fails. Nothing may be written afterwards.
    bool commit();

    /// Drops the new file; the target stays as it was.
    void cancel();

  private:
    FileReplacement() = default;
    void open(LinkRule rule, FileAccess access, NewFile kind);
    void openDirect();
    // Makes the new file in m_folderFd beside m_name, with the permissions of `access`;
    // `replaced` is the target's state when it exists.
    void create(FileAccess access, NewFile kind, const struct stat* replaced);
    bool linkUnnamed();
    bool flushBuffer();
    void startWriteback();
    void fail(std::string_view step, int error);
    void closeAndRemove();

    std::string m_path;
    std::string m_target;  // the file replaced: the path, or the final target of its links
    std::string m_temp;    // the new file's path when it has one; empty when written straight into
    std::string m_name;    // the target's name in m_folderFd
    std::string m_error;
    std::string m_buffer;
    std::uint64_t m_written = 0;      // bytes appended so far, the buffered ones included
    std::uint64_t m_writtenBack = 0;  // bytes handed to the disk's writeback so far
    int m_fd = -1;
    int m_folderFd = -1;     // the target's folder
    bool m_unnamed = false;  // the new file has no name until commit() links it in
    int m_slot = -1;         // its place among the files removed on a signal
    bool m_direct = false;
    bool m_ownsFd = true;
    bool m_done = false;
};

/// Makes `folder` and the folders above it that are missing, each with permissions 0700.
/// Folders that exist are left as they are. Empty when it exists afterwards, else why not.
[[nodiscard]] std::string makePrivateFolder(const std::string& folder);

/// Ends the process on SIGTERM, SIGINT and SIGHUP as those signals do, after removing the new
/// files of every replacement still open. Called once by each program at its start.
void removeUnfinishedFilesOnSignals();

/// Holds back SIGTERM, SIGINT and SIGHUP for the life of the object, in this thread, and makes
/// the handler of removeUnfinishedFilesOnSignals wait for it in any other: around short steps
/// that an ending signal must not cut, such as making a new file and naming it for the handler,
/// or a library's write through temporary names of its own (QSettings).
class EndingSignalsHeld {
  public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t m_saved{};
};

}  // namespace karvo::model

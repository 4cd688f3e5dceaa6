// SPDX-License-Identifier: MIT
// Writing a file beside its place and renaming it over it, with the new files of unfinished
// writes removed when a signal ends the process.
#include "files/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace karvo::model {

namespace {

// The new files of the replacements now open, for the signal handler. A handler can reach no
// object, so these are the program's only mutable statics; each place is taken and given back
// with one atomic step, which a handler may read at any moment.
constexpr int kPlaces = 16;
constexpr std::size_t kPathRoom = 4096;
enum PlaceState : int { kFree = 0, kFilling = 1, kArmed = 2 };
struct UnfinishedFile {
    std::atomic<int> state{kFree};
    char path[kPathRoom] = {};
};
UnfinishedFile g_unfinished[kPlaces];
// The number of steps now held against ending signals (EndingSignalsHeld). Their own thread
// holds the signals back; a handler that runs in another thread meanwhile waits for them.
std::atomic<int> g_heldSteps{0};

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

int takePlace(const std::string& path) {
    if (path.size() >= kPathRoom) return -1;
    for (int i = 0; i < kPlaces; ++i) {
        int expected = kFree;
        if (g_unfinished[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(g_unfinished[i].path, path.c_str(), path.size() + 1);
            g_unfinished[i].state.store(kArmed);
            return i;
        }
    }
    return -1;
}

void givePlaceBack(int place) {
    if (place >= 0) g_unfinished[place].state.store(kFree);
}

extern "C" void removeUnfinishedAndEnd(int signal) {
    const int saved = errno;
    while (g_heldSteps.load() != 0) {
    }
    for (UnfinishedFile& f : g_unfinished)
        if (f.state.load() == kArmed) ::unlink(f.path);
    // Ends the process as the signal itself does, so that its parent sees why it ended.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}

// glibc's own English text, which strerror gives only under an English or the C locale.
std::string reasonOf(int error) {
    const char* text = ::strerrordesc_np(error);
    return text != nullptr ? std::string(text) : "Unknown error " + std::to_string(error);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `size` bytes; 0, or the errno of the failure.
int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
// A new file's pages go to the disk in steps of this size while it is written.
constexpr std::uint64_t kWritebackBytes = std::uint64_t{4} << 20;

// A name for the new file beside `name` that no file has yet: hidden, with six random letters.
std::string newName(const std::string& name, std::random_device& random) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out = "." + name + ".";
    for (int i = 0; i < 6; ++i) out += kLetters[random() % (sizeof kLetters - 1)];
    return out + ".new";
}

}  // namespace

std::string systemReason(int error) { return reasonOf(error); }

OpenFolder::OpenFolder(std::string path) : m_path(std::move(path)) {
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd >= 0) return;
    const int e = errno;
    struct stat st = {};
    if (::lstat(m_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        m_error = kIsALink;
    else if (e == ENOTDIR)
        m_error = kIsNotAFolder;
    else
        m_error = reasonOf(e);
}

OpenFolder::~OpenFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

FileReplacement::FileReplacement(std::string path, LinkRule rule, FileAccess access, NewFile kind)
    : m_path(std::move(path)) {
    open(rule, access, kind);
}

FileReplacement::FileReplacement(const OpenFolder& folder, const std::string& name)
    : m_path(folder.path()), m_name(name) {
    m_path += '/';
    m_path += name;
    m_target = m_path;
    if (!folder.ok()) {
        m_error = folder.error();
        return;
    }
    m_folderFd = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    if (m_folderFd < 0) {
        fail("", errno);
        return;
    }
    struct stat st = {};
    if (::fstatat(m_folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        m_error = kIsAFolder;
        return;
    }
    create(FileAccess::Private, NewFile::Unnamed, nullptr);
}

FileReplacement FileReplacement::toStandardOutput() {
    FileReplacement out;
    // assign(1, '-'), not = "-": GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
    out.m_path.assign(1, '-');
    out.m_target.assign(1, '-');
    out.m_fd = STDOUT_FILENO;
    out.m_ownsFd = false;
    out.m_direct = true;
    return out;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_target(std::move(other.m_target)),
      m_temp(std::move(other.m_temp)),
      m_name(std::move(other.m_name)),
      m_error(std::move(other.m_error)),
      m_buffer(std::move(other.m_buffer)),
      m_written(other.m_written),
      m_writtenBack(other.m_writtenBack),
      m_fd(other.m_fd),
      m_folderFd(other.m_folderFd),
      m_unnamed(other.m_unnamed),
      m_slot(other.m_slot),
      m_direct(other.m_direct),
      m_ownsFd(other.m_ownsFd),
      m_done(other.m_done) {
    other.m_fd = -1;
    other.m_folderFd = -1;
    other.m_slot = -1;
    other.m_temp.clear();
    other.m_done = true;
}

FileReplacement::~FileReplacement() {
    if (!m_done) cancel();
}

void FileReplacement::fail(std::string_view step, int error) {
    if (!m_error.empty()) return;
    m_error = step.empty() ? reasonOf(error) : std::string(step) + ": " + reasonOf(error);
}

void FileReplacement::openDirect() {
    // A FIFO or device the user named is written into as it is. It is opened now, before any
    // drawing, and without waiting: a FIFO nobody reads is an error, not a hang.
    m_direct = true;
    m_fd = ::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        if (errno == ENXIO) {
            m_error = kNoReader;
            return;
        }
        return fail("", errno);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

void FileReplacement::open(LinkRule rule, FileAccess access, NewFile kind) {
    // The file that gets the new content: for a named file, the end of its chain of links.
    m_target = m_path;
    struct stat st = {};
    if (rule == LinkRule::FollowNamed && ::stat(m_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
        // A pipe, FIFO or device, also when named by a link the kernel resolves itself
        // (/dev/stdout is /proc/self/fd/1, which names "pipe:[...]" in a pipeline).
        return openDirect();
    }
    bool exists = false;
    for (int hops = 0;; ++hops) {
        if (::lstat(m_target.c_str(), &st) != 0) {
            if (errno != ENOENT) return fail("", errno);
            break;
        }
        exists = true;
        if (!S_ISLNK(st.st_mode) || rule == LinkRule::ReplaceOwn) break;
        if (hops == 40) return fail("", ELOOP);
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(m_target.c_str(), link.data(), link.size());
        if (n < 0) return fail("", errno);
        link.resize(static_cast<std::size_t>(n));
        m_target = link.starts_with('/') ? link : folderOf(m_target) + "/" + link;
        exists = false;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        m_error = kIsAFolder;
        return;
    }
    if (exists && !S_ISREG(st.st_mode) && rule == LinkRule::FollowNamed) return openDirect();

    const std::string folder = folderOf(m_target);
    m_folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written into and not read is opened for its names only.
    if (m_folderFd < 0 && errno == EACCES)
        m_folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        m_error = kNoFolder;
        return;
    }
    m_name = nameOf(m_target);
    create(access, kind, exists ? &st : nullptr);
}

void FileReplacement::create(FileAccess access, NewFile kind, const struct stat* replaced) {
    const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
    if (kind == NewFile::Unnamed) {
        // Nothing to remove if the process is killed: the file has no name until it is whole.
        m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_unnamed = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return fail(kCreateBeside, errno);
        }
    }
    if (m_fd < 0) {
        // A file system without unnamed files: a named one, removed on failure and by the
        // ending signals. It is made and named for the signal handler in one step that no
        // ending signal can come between.
        std::random_device random;
        const std::string folder = folderOf(m_target);
        const EndingSignalsHeld held;
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const std::string name = newName(m_name, random);
            // Never through a link planted at the new name, never over another file.
            m_fd = ::openat(m_folderFd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (m_fd >= 0) {
                m_temp = folder;
                m_temp += '/';
                m_temp += name;
            } else if (errno != EEXIST) {
                return fail(kCreateBeside, errno);
            }
        }
        if (m_fd < 0) return fail(kCreateBeside, EEXIST);
        m_slot = takePlace(m_temp);
    }
    // The umask may take more than the group's and others' bits; the program's own files are
    // always readable and writable by their user. A replaced page keeps its permissions.
    if (access == FileAccess::Private)
        ::fchmod(m_fd, 0600);
    else if (replaced != nullptr && S_ISREG(replaced->st_mode))
        ::fchmod(m_fd, replaced->st_mode & 07777);
}

// Gives the unnamed new file a hidden name beside the target, from which it is renamed over
// the target (a link cannot replace a file).
bool FileReplacement::linkUnnamed() {
    std::random_device random;
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = newName(m_name, random);
        int linked = ::linkat(AT_FDCWD, self.c_str(), m_folderFd, name.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc: by the descriptor itself, which needs a privilege.
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(m_fd, "", m_folderFd, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            m_temp = folderOf(m_target);
            m_temp += '/';
            m_temp += name;
            m_slot = takePlace(m_temp);
            return true;
        }
        if (errno != EEXIST) {
            fail(kNameBeside, errno);
            return false;
        }
    }
    fail(kNameBeside, EEXIST);
    return false;
}

bool FileReplacement::flushBuffer() {
    if (m_buffer.empty()) return ok();
    const int e = writeAll(m_fd, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    if (e != 0) fail("", e);
    startWriteback();
    return ok();
}

// The pages written start for the disk while more is written, so that the fsync before the
// rename waits only for the last of them; a file system that cannot start them early writes
// them all then, as before.
void FileReplacement::startWriteback() {
    if (m_direct || !ok()) return;
    const std::uint64_t onFile = m_written - m_buffer.size();
    if (onFile - m_writtenBack < kWritebackBytes) return;
    ::sync_file_range(m_fd, static_cast<off_t>(m_writtenBack),
                      static_cast<off_t>(onFile - m_writtenBack), SYNC_FILE_RANGE_WRITE);
    m_writtenBack = onFile;
}

bool FileReplacement::write(const void* data, std::size_t size) {
    if (!ok() || m_done || m_fd < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    m_written += size;
    if (m_buffer.size() + size <= kBufferSize) {
        m_buffer.append(bytes, size);
        return true;
    }
    if (!flushBuffer()) return false;
    if (size < kBufferSize) {
        m_buffer.append(bytes, size);
        return true;
    }
    const int e = writeAll(m_fd, bytes, size);
    if (e != 0) fail("", e);
    startWriteback();
    return ok();
}

bool FileReplacement::overwrite(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok() || m_done || m_fd < 0) return false;
    if (m_direct) {
        m_error = "the output cannot be written over";
        return false;
    }
    if (offset > m_written || size > m_written - offset) {
        m_error = "written over beyond its end";
        return false;
    }
    if (!flushBuffer()) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("", n < 0 ? errno : EIO);
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

int FileReplacement::newFileDescriptor() const {
    return ok() && !m_done && !m_direct && m_written == 0 ? m_fd : -1;
}

bool FileReplacement::adoptWritten() {
    if (!ok() || m_done || m_fd < 0) return false;
    if (m_direct) {
        m_error = "the output is written straight into";
        return false;
    }
    if (!flushBuffer()) return false;
    // Appends go on after the other writer's bytes, which this descriptor has not moved past.
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0) {
        fail("", errno);
        return false;
    }
    m_written = static_cast<std::uint64_t>(end);
    return true;
}

bool FileReplacement::flush() {
    if (m_done || m_fd < 0 || !flushBuffer()) return false;
    // On the disk before it takes the old file's place: a crash after the rename must not
    // leave an empty file behind.
    if (!m_direct && ::fsync(m_fd) != 0) fail("", errno);
    return ok();
}

bool FileReplacement::commit() {
    if (m_done) return ok();
    if (!ok() || !flush()) {
        cancel();
        return false;
    }
    if (m_direct) {
        m_done = true;
        if (m_ownsFd && ::close(m_fd) != 0) fail("", errno);
        m_fd = -1;
        return ok();
    }
    {
        // Named (an unnamed file), renamed and forgotten by the signal handler in one step.
        const EndingSignalsHeld held;
        if (m_unnamed && !linkUnnamed()) {
            cancel();
            return false;
        }
        if (::close(m_fd) != 0) fail("", errno);
        m_fd = -1;
        if (!ok()) {
            cancel();
            return false;
        }
        if (::renameat(m_folderFd, nameOf(m_temp).c_str(), m_folderFd, m_name.c_str()) != 0) {
            fail("", errno);
            cancel();
            return false;
        }
        givePlaceBack(m_slot);
        m_slot = -1;
        m_temp.clear();
        m_done = true;
    }
    // The rename itself on the disk; a file system that cannot say so is no failure.
    ::fsync(m_folderFd);
    ::close(m_folderFd);
    m_folderFd = -1;
    return true;
}

void FileReplacement::cancel() {
    m_done = true;
    m_buffer.clear();
    closeAndRemove();
}

void FileReplacement::closeAndRemove() {
    if (m_fd >= 0 && m_ownsFd) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) {
        if (m_folderFd >= 0)
            ::unlinkat(m_folderFd, nameOf(m_temp).c_str(), 0);
        else
            ::unlink(m_temp.c_str());
    }
    m_temp.clear();
    givePlaceBack(m_slot);
    m_slot = -1;
    if (m_folderFd >= 0) ::close(m_folderFd);
    m_folderFd = -1;
}

std::string makePrivateFolder(const std::string& folder) {
    if (folder.empty()) return "no folder";
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) == 0) {
            ::chmod(part.c_str(), 0700);  // the umask may have taken the user's own bits
        } else if (errno != EEXIST) {
            return part + ": " + reasonOf(errno);
        }
    }
    struct stat st = {};
    if (::stat(folder.c_str(), &st) != 0) return folder + ": " + reasonOf(errno);
    if (!S_ISDIR(st.st_mode)) return folder + ": " + reasonOf(ENOTDIR);
    return {};
}

void removeUnfinishedFilesOnSignals() {
    struct sigaction action = {};
    action.sa_handler = removeUnfinishedAndEnd;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    for (int s : kEndingSignals) {
        struct sigaction previous = {};
        ::sigaction(s, nullptr, &previous);
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (previous.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : kEndingSignals) sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, &m_saved);
    g_heldSteps.fetch_add(1);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    // Given back before the signals come through: a signal then handled in this thread must
    // not wait for this step.
    g_heldSteps.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
}

}  // namespace karvo::model

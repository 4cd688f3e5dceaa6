// SPDX-License-Identifier: MIT
// The file, in-memory and heights sources of the readers.
#include "model/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace karvo::model {
namespace {

// Turns each origin of a data file into one Source value and hands its bytes out through a
// ByteReader. The factories fix the kind of source, and open() later picks a reader or reports an
// error by that kind. A stream can be read only once, so readStream() drains it at once into
// shared memory, and later openings read that copy. A failure met there is stored in the source
// and reported again by every open().
class MemoryReader : public ByteReader {
  public:
    explicit MemoryReader(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)) {}

    // m_pos never passes the size, so the subtraction cannot wrap; at the end it gives 0, which
    // callers take as the end of input.
    std::optional<std::size_t> read(char* to, std::size_t size) override {
        const std::size_t n = std::min(size, m_bytes->size() - m_pos);
        std::copy_n(m_bytes->data() + m_pos, n, to);
        m_pos += n;
        return n;
    }
    std::size_t size() const override { return m_bytes->size(); }

  private:
    std::shared_ptr<const std::string> m_bytes;
    std::size_t m_pos = 0;
};

// A stream read from its descriptor, once; standard input is left open.
class StreamReader : public ByteReader {
  public:
    StreamReader(int fd, bool owned) : m_fd(fd), m_owned(owned) {}
    ~StreamReader() override {
        if (m_owned) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    std::optional<std::size_t> read(char* to, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::read(m_fd, to, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            // A signal that interrupts the read is no failure, so the loop tries again. Other
            // errors are kept at once, before a later call can change errno.
            if (errno != EINTR) {
                m_systemError = errno;
                return std::nullopt;
            }
        }
    }
    // The length of a stream is not known ahead; readLinesFrom uses the size only to reserve
    // memory.
    std::size_t size() const override { return 0; }
    [[nodiscard]] int systemError() const { return m_systemError; }

  private:
    int m_fd;
    bool m_owned;
    int m_systemError = 0;
};

}  // namespace

Source Source::file(std::string path) {
    Source s;
    if (path.empty()) return s;
    s.m_kind = Kind::File;
    s.m_path = std::move(path);
    return s;
}

bool Source::isStream(const std::string& path) {
    if (path == "-") return true;
    struct stat st = {};
    // stat follows symbolic links, so a link to a FIFO counts too. A path that cannot be examined
    // is no stream.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

Source Source::readStream(const std::string& path, std::size_t lines, bool waitForWriter) {
    Source s;
    s.m_path = path;
    s.m_name = path;
    const auto fail = [&](FileError error, int code) {
        s.m_kind = Kind::Failed;
        s.m_error = error;
        s.m_systemError = code;
        return s;
    };
    int fd = 0;
    if (path != "-") {
        // Without waiting, the open does not block on a FIFO that no writer has open; its
        // reads then block as any pipe's do.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (waitForWriter ? 0 : O_NONBLOCK));
        if (fd < 0) {
            const int code = errno;
            return fail(code == ENOENT ? FileError::NotFound : FileError::Unreadable, code);
        }
        // Were the flag left on, a read from a pipe with a writer but no data yet would fail with
        // EAGAIN, which StreamReader reports as an error.
        if (!waitForWriter) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    StreamReader reader(fd, path != "-");
    FileError error = FileError::None;
    auto kept = readLinesFrom(reader, lines, &error);
    // The code is 0 when memory ran out rather than a read failing.
    if (!kept) return fail(error, reader.systemError());
    // The rest goes, so that the writer is not stopped by a pipe nobody reads.
    char rest[1 << 16];
    for (;;) {
        const auto n = reader.read(rest, sizeof rest);
        // An error here ends the draining without failing the source, since the wanted lines are
        // already held.
        if (!n || *n == 0) break;
    }
    s.m_kind = Kind::Bytes;
    s.m_bytes = std::make_shared<const std::string>(std::move(*kept));
    return s;
}

Source Source::bytes(std::string contents, std::string name) {
    Source s;
    s.m_kind = Kind::Bytes;
    s.m_name = std::move(name);
    s.m_bytes = std::make_shared<const std::string>(std::move(contents));
    return s;
}

Source Source::heights(std::shared_ptr<const GraphData> grid, std::string name) {
    Source s;
    if (!grid) return s;
    s.m_kind = Kind::Heights;
    s.m_name = std::move(name);
    s.m_grid = std::move(grid);
    return s;
}

std::unique_ptr<ByteReader> Source::open(FileError* error, int* systemError) const {
    if (systemError) *systemError = 0;
    switch (m_kind) {
        case Kind::File:
            return openInputFile(m_path, error, systemError);
        case Kind::Bytes:
            if (error) *error = FileError::None;
            // Each reader starts at the first byte with its own position, and shares ownership of
            // the bytes, so it may outlive the source.
            return std::make_unique<MemoryReader>(m_bytes);
        case Kind::Heights:
            if (error) *error = FileError::Unreadable;
            return nullptr;
        case Kind::Failed:
            if (error) *error = m_error;
            if (systemError) *systemError = m_systemError;
            return nullptr;
        case Kind::None:
            break;
    }
    if (error) *error = FileError::NotFound;
    return nullptr;
}

std::optional<std::string> Source::readLines(std::size_t lines, FileError* error,
                                             int* systemError) const {
    const auto reader = open(error, systemError);
    if (!reader) return std::nullopt;
    // A read that fails after the opening sets only the error; systemError stays 0.
    return readLinesFrom(*reader, lines, error);
}

}  // namespace karvo::model

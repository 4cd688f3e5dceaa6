// Reading the numeric data file as a stream of numbers, a block at a time.
#include "model/numeric_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "model/format_data.h"
#include "model/list_reader.h"

namespace karvo::model {

namespace {

constexpr bool isNumericSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Hands out the file's values one token at a time from a fixed block buffer.
class TokenStream {
public:
    static constexpr std::size_t kBlock = 1 << 20;
    // No number is longer than this; a longer token is not a number.
    static constexpr std::size_t kMaxToken = 4096;

    explicit TokenStream(int fd) : m_fd(fd), m_buffer(kBlock + kMaxToken) {}
    ~TokenStream() { ::close(m_fd); }
    TokenStream(const TokenStream&) = delete;
    TokenStream& operator=(const TokenStream&) = delete;

    enum class Status { Token, End, Error };

    /// The next token in `token` (valid until the next call).
    Status next(std::string_view& token) {
        for (;;) {
            while (m_pos < m_end && isNumericSeparator(m_buffer[m_pos])) ++m_pos;
            if (m_pos < m_end) break;
            if (!refill(0)) return m_failed ? Status::Error : Status::End;
        }
        std::size_t i = m_pos;
        for (;;) {
            while (i < m_end && !isNumericSeparator(m_buffer[i])) ++i;
            if (i < m_end || m_eof) break;
            const std::size_t have = i - m_pos;
            if (have >= kMaxToken) return Status::Error;
            if (!refill(have) && m_failed) return Status::Error;
            i = have;
        }
        if (i - m_pos > kMaxToken) return Status::Error;
        token = std::string_view(m_buffer.data() + m_pos, i - m_pos);
        m_pos = i;
        return Status::Token;
    }

private:
    // Keeps the last `keep` bytes (a token cut by the block end) and reads the next block.
    bool refill(std::size_t keep) {
        if (m_eof) return false;
        if (keep > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_end - keep, keep);
        m_pos = 0;
        m_end = keep;
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buffer.data() + m_end, kBlock);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                m_failed = true;
                m_eof = true;
                return false;
            }
            if (n == 0) m_eof = true;
            m_end += static_cast<std::size_t>(n);
            return n > 0;
        }
    }

    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
};

int openRegular(const std::string& path, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

}  // namespace

NumericReadResult readNumericFile(const std::string& path, const NumericChecks& checks) {
    NumericReadResult result;
    GraphData& g = result.data;
    auto stop = [&](NumericStop s) {
        result.stop = s;
        return std::move(result);
    };

    std::size_t fileSize = 0;
    const int fd = openRegular(path, fileSize);
    if (fd < 0) return stop(NumericStop::BadData);
    TokenStream tokens(fd);
    std::string_view token;

    std::optional<std::int16_t> counts[2];
    for (auto& c : counts) {
        if (tokens.next(token) != TokenStream::Status::Token) return stop(NumericStop::BadData);
        c = parseInteger(token);
        if (!c) return stop(NumericStop::BadData);
    }
    g.XN = *counts[0];
    g.YN = *counts[1];
    if (g.XN <= 1 || g.YN <= 1) return stop(NumericStop::BadCount);
    if (checks.beforeHeights && !checks.beforeHeights(g.XN, g.YN)) return stop(NumericStop::BadData);

    const std::size_t count = static_cast<std::size_t>(g.XN) * static_cast<std::size_t>(g.YN);
    // Every height takes at least two bytes of the file (a digit and a separator).
    g.ZGrid.reserve(std::min(count, fileSize / 2 + 1));
    const float limit = digitLimit(checks.ZND);
    for (std::size_t k = 0; k < count; ++k) {
        if (tokens.next(token) != TokenStream::Status::Token) return stop(NumericStop::BadData);
        const auto v = parseSingle(token);
        if (!v) return stop(NumericStop::BadData);
        if (!(-limit < *v && *v < limit)) return stop(NumericStop::DigitLimit);
        g.ZGrid.push_back(*v);
        if (*v < g.ZDataMin) g.ZDataMin = *v;
        if (*v > g.ZDataMax) g.ZDataMax = *v;
    }
    if (checks.autoRange && g.ZDataMax == g.ZDataMin) return stop(NumericStop::FlatRange);
    return result;
}

}  // namespace karvo::model

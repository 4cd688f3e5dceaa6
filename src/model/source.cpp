// The file, in-memory and heights sources of the readers.
#include "model/source.h"

#include <algorithm>
#include <string_view>

namespace karvo::model {
namespace {

class MemoryReader : public ByteReader {
  public:
    explicit MemoryReader(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)) {}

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

}  // namespace

Source Source::file(std::string path) {
    Source s;
    if (path.empty()) return s;
    s.m_kind = Kind::File;
    s.m_path = std::move(path);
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
            return std::make_unique<MemoryReader>(m_bytes);
        case Kind::Heights:
            if (error) *error = FileError::Unreadable;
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
    return readLinesFrom(*reader, lines, error);
}

}  // namespace karvo::model

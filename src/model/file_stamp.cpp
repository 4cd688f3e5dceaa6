// SPDX-License-Identifier: MIT
// The stamp of a regular file: its identity and times, as stat tells them.
#include "model/file_stamp.h"

#include <sys/stat.h>

namespace karvo::model {

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st = {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace karvo::model

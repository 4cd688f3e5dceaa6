// SPDX-License-Identifier: MIT
// A drawing run whose stock files cannot be written to their end — the disk full, the file
// size limit reached — keeps the previous selection: all three previous files, whole, and
// nothing left beside them. The run is made in a child process under a file size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/stock_files.h"
#include "support/temp_files.h"

namespace karvo::store {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Slot {
    QString format, numeric, comment;
};

// Writes one run of `slots` in a child process whose files may not grow beyond `limit`
// bytes. The child's exit status: 0 when the run reported its failure, 1 when it did not.
int runUnderFileSizeLimit(const fs::path& folder, const std::vector<Slot>& slots, rlim_t limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ,
                    SIG_IGN);  // a write beyond the limit fails instead of ending the process
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        const StockFiles files(QString::fromStdString(folder.string()));
        const std::array<BrowserHead, 3> heads{{{"/", "/home/user", "*.dat"},
                                                {"/", "/home/user/z", "*.dat"},
                                                {"/", "/home/user/c", "*.txt"}}};
        auto writer = files.write(heads);
        for (const Slot& s : slots) writer->addSlot(s.format, s.numeric, s.comment);
        ::_exit(writer->finish().has_value() ? 0 : 1);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StockWriteFailure, ThePreviousSelectionStaysWholeAndAlone) {
    const QString longPath = QString("/") + QString(3000, QLatin1Char('n')) + ".dat";
    struct Case {
        const char* name;
        std::vector<Slot> slots;
    };
    const Case cases[] = {
        {"all three files too long", std::vector<Slot>(6, Slot{longPath, longPath, longPath})},
        // The format and comment files fit; only the numeric one does not.
        {"one file too long", std::vector<Slot>(6, Slot{"/a.dat", longPath, "/a.txt"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string previous[3] = {
            "/\r\n/old\r\n*.dat\r\n/old/a.dat\r\n\r\n\r\n\r\n\r\n\r\n",
            "/\r\n/old/z\r\n*.dat\r\n/old/a_z.dat\r\n\r\n\r\n\r\n\r\n\r\n",
            "/\r\n/old/c\r\n*.txt\r\n/old/a.txt\r\n\r\n\r\n\r\n\r\n\r\n",
        };
        for (int k = 0; k < 3; ++k)
            dir.write("stock" + std::to_string(k + 1) + ".txt", previous[k]);

        EXPECT_EQ(runUnderFileSizeLimit(dir.path(), c.slots, 4096), 0) << "the failure is reported";
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(readBytes(dir.path() / ("stock" + std::to_string(k + 1) + ".txt")),
                      previous[k])
                << k + 1;
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
        EXPECT_EQ(entries, 3) << "nothing is left beside the stock files";
    }
}

TEST(StockWriteFailure, AWholeRunWithinTheLimitReplacesAllThree) {
    test::TempDir dir;
    dir.write("stock1.txt", "old\r\n");
    // The same child, with files that fit: no failure, and the new selection in place.
    EXPECT_EQ(runUnderFileSizeLimit(
                  dir.path(), std::vector<Slot>(6, Slot{"/a.dat", "/a_z.dat", "/a.txt"}), 4096),
              1);
    EXPECT_EQ(readBytes(dir.path() / "stock2.txt"),
              "/\r\n/home/user/z\r\n*.dat\r\n/a_z.dat\r\n/a_z.dat\r\n/a_z.dat\r\n/a_z.dat\r\n/"
              "a_z.dat\r\n/a_z.dat\r\n");
    EXPECT_EQ(readBytes(dir.path() / "stock1.txt").substr(0, 3), "/\r\n");
}

}  // namespace
}  // namespace karvo::store

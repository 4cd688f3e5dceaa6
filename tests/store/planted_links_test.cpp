// SPDX-License-Identifier: MIT
// The program's own files are never written through what another may have planted at their
// names: a link to a file of the test, to a device, to nothing, or a FIFO is replaced by the
// new file and its target left byte for byte as it was. The folder the program makes is the
// user's alone (0700) and so are its files (0600), whatever the umask.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/settings_file.h"
#include "store/size_setting.h"
#include "store/stock_files.h"
#include "support/temp_files.h"

namespace karvo::store {
namespace {

namespace fs = std::filesystem;

using test::bytesOf;

mode_t modeOf(const fs::path& p) {
    struct stat st = {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

using test::Umask;

std::optional<QString> writeOneRun(const fs::path& folder) {
    const StockFiles files(q(folder));
    const std::array<BrowserHead, 3> heads{
        {{"/", "/home/user", "*.dat"}, {"/", "/home/user", "*.dat"}, {"/", "/home/user", "*.txt"}}};
    auto writer = files.write(heads);
    for (int i = 0; i < 6; ++i) writer->addSlot("/a.dat", "/a_z.dat", "/a.txt");
    return writer->finish();
}

// What is planted at a name, and what it points to.
struct Planted {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& ownFile)> plant;
};

const Planted kPlanted[] = {
    {"a link to a file of the user",
     [](const fs::path& at, const fs::path& own) { fs::create_symlink(own, at); }},
    {"a link to a link to it",
     [](const fs::path& at, const fs::path& own) {
         fs::create_symlink(own, at.string() + ".hop");
         fs::create_symlink(at.filename().string() + ".hop", at);
     }},
    {"a link to nothing",
     [](const fs::path& at, const fs::path& own) {
         fs::create_symlink(own.string() + ".missing", at);
     }},
    {"a link to a device",
     [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); }},
    {"a FIFO", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0666); }},
};

TEST(PlantedLinks, TheStockFilesReplaceWhatIsPlantedAndTouchNothingElse) {
    const std::string own = "# the user's own file\nexport PATH=/bin\n";
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.name);
        test::TempDir dir;
        const fs::path ownFile = dir.path() / "bashrc";
        std::ofstream(ownFile) << own;
        ::chmod(ownFile.c_str(), 0644);
        const fs::path folder = dir.path() / "karvo";
        fs::create_directory(folder);
        for (int i = 1; i <= 3; ++i)
            p.plant(folder / ("stock" + std::to_string(i) + ".txt"), ownFile);

        EXPECT_EQ(writeOneRun(folder), std::nullopt);
        for (int i = 1; i <= 3; ++i) {
            const fs::path stock = folder / ("stock" + std::to_string(i) + ".txt");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stock))) << i;
            EXPECT_TRUE(bytesOf(stock).starts_with("/\r\n/home/user\r\n")) << i;
            EXPECT_EQ(modeOf(stock), 0600U) << i;
        }
        EXPECT_EQ(bytesOf(ownFile), own);
        EXPECT_EQ(modeOf(ownFile), 0644U);
        EXPECT_FALSE(fs::exists(ownFile.string() + ".missing"));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

TEST(PlantedLinks, TheSettingReplacesWhatIsPlantedAndTouchesNothingElse) {
    const std::string own = "[cnvs]\nfrmsize=g\n";
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.name);
        test::TempDir dir;
        const fs::path ownFile = dir.path() / "other.conf";
        std::ofstream(ownFile) << own;
        const fs::path conf = dir.path() / "tqrkvo.conf";
        p.plant(conf, ownFile);

        SizeSetting setting(q(conf));
        EXPECT_EQ(setting.store(QStringLiteral("c")), std::nullopt);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(conf)));
        EXPECT_EQ(bytesOf(conf), "[cnvs]\nfrmsize=c\n");
        EXPECT_EQ(modeOf(conf), 0600U);
        EXPECT_EQ(setting.read(), QStringLiteral("c"));
        EXPECT_EQ(SizeSetting(q(conf)).read(), QStringLiteral("c"));
        EXPECT_EQ(bytesOf(ownFile), own);
        EXPECT_FALSE(fs::exists(ownFile.string() + ".missing"));
        // Nothing is left beside: no lock file, no temporary file.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
        names.erase("other.conf");
        names.erase("tqrkvo.conf.hop");
        EXPECT_EQ(names, std::set<std::string>{"tqrkvo.conf"});
    }
}

// Stands ready to write `text` into the FIFO at `path` for whoever opens it to read and waits
// for it: a reader that waits gets the text at once, instead of hanging the test, and reads
// it, which the test then sees. A reader that does not wait gets nothing.
class FifoWriter {
  public:
    FifoWriter(fs::path path, std::string text)
        : m_thread([this, path = std::move(path), text = std::move(text)] {
              while (!m_stop.load()) {
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      static_cast<void>(::write(fd, text.data(), text.size()));
                      ::close(fd);
                  }
                  ::usleep(1000);
              }
          }) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~FifoWriter() {
        m_stop.store(true);
        m_thread.join();
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

  private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// What stands at the setting's name or at a stock file's is read only when it is a small
// regular file of its own: a link to a good file, a FIFO, a device or a file of gigabytes
// reads as nothing stored, at once. A stock folder that is a link is not the program's: its
// files are neither read nor written.
TEST(PlantedLinks, OnlySmallRegularFilesAreRead) {
    const std::string setting = "[cnvs]\nfrmsize=g\n";
    const std::string stock = "/\r\n/tmp\r\n*.dat\r\n/a.dat\r\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path& at, const std::string& text)> plant;
    };
    const Case cases[] = {
        {"a link to a good file",
         [](const fs::path& at, const std::string& text) {
             std::ofstream(at.string() + ".good") << text;
             fs::create_symlink(at.string() + ".good", at);
         }},
        {"a FIFO", [](const fs::path& at, const std::string&) { ::mkfifo(at.c_str(), 0600); }},
        {"a link to /dev/zero",
         [](const fs::path& at, const std::string&) { fs::create_symlink("/dev/zero", at); }},
        {"a folder", [](const fs::path& at, const std::string&) { fs::create_directory(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path conf = dir.path() / "tqrkvo.conf";
        c.plant(conf, setting);
        const fs::path folder = dir.path() / "karvo";
        fs::create_directory(folder);
        c.plant(folder / "stock1.txt", stock);
        const FifoWriter settingWriter(conf, setting), stockWriter(folder / "stock1.txt", stock);
        EXPECT_EQ(SizeSetting(q(conf)).read(), QStringLiteral("0"));
        EXPECT_EQ(StockFiles(q(folder)).read(1), std::nullopt);
    }
    // A file of gigabytes (with nothing on the disk past its first line) is no setting.
    test::TempDir dir;
    const fs::path conf = dir.path() / "tqrkvo.conf";
    std::ofstream(conf) << setting;
    fs::resize_file(conf, std::uintmax_t{2} << 30);
    EXPECT_EQ(SizeSetting(q(conf)).read(), QStringLiteral("0"));
    fs::resize_file(conf, kSettingsFileBytes);
    EXPECT_EQ(SizeSetting(q(conf)).read(), QStringLiteral("g")) << "the largest file read";

    // The stock folder as a link to a folder of good stock files.
    const fs::path real = dir.path() / "real";
    fs::create_directory(real);
    std::ofstream(real / "stock1.txt") << stock;
    const fs::path link = dir.path() / "karvo";
    fs::create_directory_symlink(real, link);
    EXPECT_EQ(StockFiles(q(link)).read(1), std::nullopt);
    EXPECT_EQ(writeOneRun(link), q(link) + QStringLiteral(": it is a link"));
    EXPECT_EQ(bytesOf(real / "stock1.txt"), stock);
    EXPECT_FALSE(fs::exists(real / "stock2.txt"));
    ASSERT_TRUE(StockFiles(q(real)).read(1).has_value());
    EXPECT_EQ(StockFiles(q(real)).read(1)->slotPaths,
              std::vector<QString>{QStringLiteral("/a.dat")});
}

TEST(PlantedLinks, OtherSettingsInTheFileAreKept) {
    test::TempDir dir;
    const fs::path conf = dir.path() / "tqrkvo.conf";
    std::ofstream(conf) << "[cnvs]\nfrmsize=a\n\n[other]\nkey=value\n";
    SizeSetting setting(q(conf));
    ASSERT_EQ(setting.store(QStringLiteral("e")), std::nullopt);
    EXPECT_EQ(bytesOf(conf), "[cnvs]\nfrmsize=e\n\n[other]\nkey=value\n");
}

// Under umask 000 the folders the program makes are 0700 and its files 0600; a folder that
// is there already is left as it is.
TEST(PlantedLinks, TheProgramsFolderAndFilesAreTheUsersAloneUnderAnOpenUmask) {
    const Umask open(0);
    test::TempDir dir;
    const fs::path share = dir.path() / "home" / ".local" / "share";
    const fs::path folder = share / "karvo";
    EXPECT_EQ(writeOneRun(folder), std::nullopt);
    for (const fs::path& made :
         {dir.path() / "home", dir.path() / "home" / ".local", share, folder})
        EXPECT_EQ(modeOf(made), 0700U) << made;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(modeOf(folder / ("stock" + std::to_string(i) + ".txt")), 0600U) << i;

    const fs::path config = dir.path() / "home" / ".config";
    SizeSetting setting(q(config / "tqrkvo.conf"));
    EXPECT_EQ(setting.store(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(modeOf(config), 0700U);
    EXPECT_EQ(modeOf(config / "tqrkvo.conf"), 0600U);

    fs::create_directory(dir.path() / "open");
    ::chmod((dir.path() / "open").c_str(), 0755);
    EXPECT_EQ(writeOneRun(dir.path() / "open"), std::nullopt);
    EXPECT_EQ(modeOf(dir.path() / "open"), 0755U);
}

// A setting that cannot be written says why, and the file in place stays as it was.
TEST(PlantedLinks, ASettingThatCannotBeWrittenSaysWhy) {
    test::TempDir dir;
    const std::string notAFolder = dir.write("file", "a file, not a folder");
    const fs::path folderConf = dir.path() / "tqrkvo.conf";
    fs::create_directory(folderConf);
    struct Case {
        fs::path conf;
        std::string why;
    };
    const Case cases[] = {
        {fs::path(notAFolder) / "tqrkvo.conf",
         notAFolder + "/tqrkvo.conf: " + notAFolder + ": Not a directory"},
        {folderConf, folderConf.string() + ": it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        SizeSetting setting(q(c.conf));
        EXPECT_EQ(setting.store(QStringLiteral("d")), QString::fromStdString(c.why));
    }
    EXPECT_EQ(bytesOf(notAFolder), "a file, not a folder");
    EXPECT_TRUE(fs::is_empty(folderConf));
}

}  // namespace
}  // namespace karvo::store

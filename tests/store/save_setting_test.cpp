// SPDX-License-Identifier: MIT
// Tests of the save setting: nothing stored reads as empty; a folder and a type are written out
// at once, beside the canvas size, under group "save", as the canvas size is written.
#include "store/save_setting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "store/size_setting.h"
#include "support/temp_files.h"

namespace karvo::store {
namespace {

TEST(SaveSetting, NothingStoredReadsAsEmpty) {
    test::TempDir dir;
    const SaveSetting setting(QString::fromStdString((dir.path() / "tqrkvo.conf").string()));
    EXPECT_EQ(setting.folder(), QString());
    EXPECT_EQ(setting.type(), QString());
}

TEST(SaveSetting, FolderAndTypeAreOnDiskAtOnceBesideTheCanvasSize) {
    test::TempDir dir;
    dir.write("tqrkvo.conf", "[cnvs]\nfrmsize=c\n");
    const QString file = QString::fromStdString((dir.path() / "tqrkvo.conf").string());
    SaveSetting writer(file);
    ASSERT_EQ(writer.store(QStringLiteral("/home/ユーザー/図"), QStringLiteral("svg")),
              std::nullopt);
    // Written as the canvas size is: a private file that replaced the old one.
    EXPECT_EQ(std::filesystem::status(dir.path() / "tqrkvo.conf").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A second reader of the same file, as the next start of the program is.
    const SaveSetting reader(file);
    EXPECT_EQ(reader.folder(), QStringLiteral("/home/ユーザー/図"));
    EXPECT_EQ(reader.type(), QStringLiteral("svg"));
    EXPECT_EQ(SizeSetting(file).read(), QStringLiteral("c"));
    std::ifstream in(dir.path() / "tqrkvo.conf");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[save]\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("type=svg\n"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace karvo::store

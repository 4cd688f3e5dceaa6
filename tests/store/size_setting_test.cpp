// SPDX-License-Identifier: MIT
// Tests of the canvas size setting: "0" when nothing is stored, a letter written out at once
// under group "cnvs", key "frmsize".
#include "store/size_setting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_files.h"

namespace karvo::store {
namespace {

TEST(SizeSetting, NothingStoredReadsAsZero) {
    test::TempDir dir;
    const SizeSetting setting(QString::fromStdString((dir.path() / "tqrkvo.conf").string()));
    EXPECT_EQ(setting.read(), QStringLiteral("0"));
}

TEST(SizeSetting, AStoredLetterIsOnDiskAtOnce) {
    test::TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "tqrkvo.conf").string());
    SizeSetting writer(file);
    ASSERT_EQ(writer.store(QStringLiteral("c")), std::nullopt);
    // A second reader of the same file, as the next start of the program is.
    EXPECT_EQ(SizeSetting(file).read(), QStringLiteral("c"));
    std::ifstream in(dir.path() / "tqrkvo.conf");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[cnvs]\nfrmsize=c\n"), std::string::npos) << text.str();
    ASSERT_EQ(writer.store(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(SizeSetting(file).read(), QStringLiteral("a"));
}

TEST(SizeSetting, AStoredValueReadsAsItIs) {
    test::TempDir dir;
    dir.write("tqrkvo.conf", "[cnvs]\nfrmsize=z\n");
    EXPECT_EQ(SizeSetting(QString::fromStdString((dir.path() / "tqrkvo.conf").string())).read(),
              QStringLiteral("z"));
}

}  // namespace
}  // namespace karvo::store

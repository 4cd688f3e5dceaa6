// SPDX-License-Identifier: MIT
// Tests of the following setting: on when nothing (or nonsense) is stored, off only when stored
// so, written out at once beside the canvas size under group "canvas".
#include "store/follow_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/size_setting.h"
#include "support/temp_files.h"

namespace karvo::store {
namespace {

TEST(FollowSetting, OffOnlyWhenStoredSo) {
    struct Case {
        const char* conf;
        bool follows;
    };
    const Case cases[] = {
        {"", true},
        {"[canvas]\nfollow=true\n", true},
        {"[canvas]\nfollow=false\n", false},
        {"[canvas]\nfollow=0\n", false},
        {"[canvas]\nfollow=yes please\n", true},
        {"[cnvs]\nfollow=false\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        test::TempDir dir;
        dir.write("tqrkvo.conf", c.conf);
        const FollowSetting setting(QString::fromStdString((dir.path() / "tqrkvo.conf").string()));
        EXPECT_EQ(setting.follows(), c.follows);
    }
}

TEST(FollowSetting, StoredAtOnceBesideTheCanvasSize) {
    test::TempDir dir;
    dir.write("tqrkvo.conf", "[cnvs]\nfrmsize=c\n");
    const QString file = QString::fromStdString((dir.path() / "tqrkvo.conf").string());
    for (const bool follows : {false, true, false}) {
        SCOPED_TRACE(follows);
        FollowSetting writer(file);
        ASSERT_EQ(writer.store(follows), std::nullopt);
        EXPECT_EQ(FollowSetting(file).follows(), follows);
        EXPECT_EQ(SizeSetting(file).read(), QStringLiteral("c"));
    }
    EXPECT_NE(test::bytesOf(dir.path() / "tqrkvo.conf").find("[canvas]\nfollow=false\n"),
              std::string::npos);
}

}  // namespace
}  // namespace karvo::store

// SPDX-License-Identifier: MIT
// What the stock fuzz target found the reading getting wrong: a value that starts with U+FEFF
// lost that character. Only the file's own byte-order mark, at its very start, is dropped.
#include <gtest/gtest.h>

#include <QString>
#include <array>

#include "store/stock_files.h"
#include "support/temp_files.h"

namespace karvo::store {
namespace {

TEST(FuzzFindings, ValuesThatStartWithFeffComeBackWhole) {
    test::TempDir dir;
    const StockFiles files(QString::fromStdString(dir.path().string()));
    const QString bom(QChar(0xFEFF));
    const std::array<BrowserHead, 3> heads{{{"/", bom + "/home/user", bom + "*.dat"},
                                            {"/", "/home/user/z", "*.dat"},
                                            {"/", "/home/user/c", "*.txt"}}};
    auto writer = files.write(heads);
    // The slot needs a format path: without one the slot rule would leave its line empty in stock2
    // as well, and the check of the numeric path below would find no mark.
    writer->addSlot("/a.dat", bom + "/a_z.dat", QString());
    for (int i = 1; i < 6; ++i) writer->addSlot(QString(), QString(), QString());
    ASSERT_EQ(writer->finish(), std::nullopt);

    const auto stock1 = files.read(1);
    ASSERT_TRUE(stock1.has_value());
    EXPECT_EQ(stock1->directory, bom + "/home/user");
    EXPECT_EQ(stock1->pattern, bom + "*.dat");
    EXPECT_EQ(files.read(2)->slotPaths.at(0), bom + "/a_z.dat");
}

TEST(FuzzFindings, OnlyTheFilesOwnByteOrderMarkIsDropped) {
    test::TempDir dir;
    const StockFiles files(QString::fromStdString(dir.path().string()));
    const QString bom(QChar(0xFEFF));
    struct Case {
        const char* name;
        std::string bytes;
        QString drive;
    };
    // EF BB BF is U+FEFF in UTF-8. The reading drops one at most: of two marks before "/" one
    // stays in the drive, and of three with nothing behind them two stay and are the whole drive.
    const Case cases[] = {
        {"a mark, as Windows editors write it", "\xEF\xBB\xBF/\r\n", "/"},
        {"two marks: the second is the value's", "\xEF\xBB\xBF\xEF\xBB\xBF/\r\n", bom + "/"},
        {"three marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\r\n", bom + bom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("stock1.txt", c.bytes);
        const auto stock = files.read(1);
        ASSERT_TRUE(stock.has_value());
        EXPECT_EQ(stock->drive, c.drive);
    }
}

}  // namespace
}  // namespace karvo::store

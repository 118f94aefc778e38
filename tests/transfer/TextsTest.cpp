#include "texts/Texts.h"

#include <gtest/gtest.h>

namespace quindle {
namespace {

TEST(Texts, ConnectedLineShowsAtMostThreeThenTheCount) {
    struct Case {
        QStringList addresses;
        QString expected;
    };
    // Three addresses are listed in full. With five, the first three stay and the ending gives the
    // total, 5, not the 2 left out; an empty list gives an empty line.
    const Case cases[] = {
        {{}, ""},
        {{"10.0.0.2"}, "已连接：10.0.0.2"},
        {{"10.0.0.2", "10.0.0.3", "10.0.0.4"}, "已连接：10.0.0.2、10.0.0.3、10.0.0.4"},
        {{"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"},
         "已连接：10.0.0.2、10.0.0.3、10.0.0.4 等 5 台"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts::connectedLine(c.addresses), c.expected) << c.addresses.size();
}

// The window's and the terminal's sizes read as the download page's do.
TEST(Texts, SizesSayBytesInChinese) {
    EXPECT_EQ(texts::sizeText(0), "0 字节");
    EXPECT_EQ(texts::sizeText(999), "999 字节");
    EXPECT_EQ(texts::sizeText(1500), "1.5 KB");
}

// An upload row's amount and speed, in the window and the receive command's lines alike.
TEST(Texts, UploadAmountAndSpeedUseTheSameSizes) {
    EXPECT_EQ(texts::uploadAmount(999, 27'100'000), "999 字节 / 27.1 MB");
    EXPECT_EQ(texts::uploadSpeed(3'200'000), "3.2 MB/s");
    EXPECT_EQ(texts::uploadSpeed(0), "0 字节/s");
}

} // namespace
} // namespace quindle

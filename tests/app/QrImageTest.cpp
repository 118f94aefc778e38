#include "app/QrImage.h"
#include "AppTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace quindle {
namespace {

// zbar, like a camera, wants light around the symbol; the panel gives it a white margin.
QImage withMargin(const QImage& code, int margin) {
    QImage framed(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(margin, margin, code);
    return framed;
}

// Every 8 × 8 block is one module: a single colour, black or white.
bool modulesAreWholeBlocks(const QImage& image) {
    for (int by = 0; by < image.height(); by += 8)
        for (int bx = 0; bx < image.width(); bx += 8) {
            const QRgb module = image.pixel(bx, by);
            if (module != qRgb(0, 0, 0) && module != qRgb(255, 255, 255)) return false;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    if (image.pixel(x, y) != module) return false;
        }
    return true;
}

// The error correction level from the format information beside the top-left finder:
// bits 14 and 13 sit in row 8, columns 0 and 1, under the mask 101010000010010.
int errorCorrectionLevel(const QImage& image) {
    const auto dark = [&](int column, int row) { return image.pixel(column * 8, row * 8) == qRgb(0, 0, 0); };
    return ((dark(0, 8) ? 1 : 0) ^ 1) << 1 | ((dark(1, 8) ? 1 : 0) ^ 0);
}
constexpr int levelM = 0b00;

TEST(QrImage, DecodesBackToExactlyTheText) {
    const QString texts[] = {
        QStringLiteral("http://192.168.1.23:53124/0123456789abcdef0123456789abcdef/"),
        QStringLiteral("文件，就在设备之间。二维码 · 上传 ✓"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QImage image = qrImage(text);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_EQ(image.width() % 8, 0);
        EXPECT_TRUE(modulesAreWholeBlocks(image));
        EXPECT_EQ(errorCorrectionLevel(image), levelM);
        EXPECT_EQ(qrImage(text), image);
        EXPECT_EQ(test::decodeQr(withMargin(image, 32)), text.toUtf8());
    }
}

TEST(QrImage, TextBeyondTheLargestSymbolHasNoImage) {
    // 2331 bytes is the capacity at level M; one more does not fit.
    EXPECT_FALSE(qrImage(QString(2331, QLatin1Char('a'))).isNull());
    EXPECT_TRUE(qrImage(QString(2332, QLatin1Char('a'))).isNull());
}

} // namespace
} // namespace quindle

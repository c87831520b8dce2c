/*
 * Tests the bitmap loader and PNG writer. BMP files are built byte by byte in memory at 24, 8, 4
 * and 1 bits per pixel, in both row orders, and must read back to the same pixels. Damaged or
 * unsupported BMP data must be refused with a non-empty reason. PNG files written to a scratch
 * folder must read back equal to what was saved, while missing, cut or unwritable files must fail.
 */
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace qm;

namespace {

// Appends v as two bytes, low byte first, the order BMP fields are stored in; bits above the low
// 16 are dropped.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
// Four bytes, low half first, so 54 is stored as 36 00 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A BMP file with a 40-byte header; rows are given top-down as palette
// indices (bits <= 8) or as colours (24 bits), and written in the file's order.
std::vector<std::uint8_t> makeBmp(
    int bits, const std::vector<std::vector<std::uint32_t>>& rows, bool topDown, const std::vector<Rgb>& palette = {})
{
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    // Each row is padded to a multiple of four bytes: 3 pixels at 24 bits give (72 + 31) / 32 = 3
    // words, 12 bytes with three of padding; at 1 or 4 bits one word, 4 bytes.
    const int rowBytes = ((w * bits + 31) / 32) * 4;
    const int palBytes = 4 * static_cast<int>(palette.size());
    std::vector<std::uint8_t> b{'B', 'M'};
    // The put calls lay out the fixed 54 bytes, so the data offset sits at bytes 10..13, the width
    // at 18..21, the bit depth at 28 and the compression at 30; the 3 x 2 image at 24 bits makes a
    // file of 54 + 12 * 2 = 78 bytes.
    put32(b, 54 + palBytes + rowBytes * h);
    put32(b, 0);
    put32(b, 54 + palBytes);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(w));
    // A negative height marks top-down rows; -2 is stored in two's complement as FE FF FF FF.
    put32(b, static_cast<std::uint32_t>(topDown ? -h : h));
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(bits));
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(rowBytes * h));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, static_cast<std::uint32_t>(palette.size()));
    put32(b, 0);
    // Each palette entry is blue, green, red and a zero byte.
    for (Rgb c : palette) {
        b.push_back(static_cast<std::uint8_t>(blueOf(c)));
        b.push_back(static_cast<std::uint8_t>(greenOf(c)));
        b.push_back(static_cast<std::uint8_t>(redOf(c)));
        b.push_back(0);
    }
    for (int i = 0; i < h; ++i) {
        // Bottom-up files store the last given row first, so the reader must flip them to give the
        // same pixels as the top-down file.
        const auto& row = rows[topDown ? i : h - 1 - i];
        std::vector<std::uint8_t> out(rowBytes, 0);
        for (int x = 0; x < w; ++x) {
            if (bits == 24) {
                out[3 * x] = static_cast<std::uint8_t>(blueOf(row[x]));
                out[3 * x + 1] = static_cast<std::uint8_t>(greenOf(row[x]));
                out[3 * x + 2] = static_cast<std::uint8_t>(redOf(row[x]));
            } else {
                const int perByte = 8 / bits;
                // Indices are packed from the high bits down: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0; at 1 bit x = 0 shifts by 7.
                out[x / perByte] |= static_cast<std::uint8_t>(row[x] << (8 - bits * (x % perByte + 1)));
            }
        }
        b.insert(b.end(), out.begin(), out.end());
    }
    return b;
}

constexpr Rgb A = rgb(10, 20, 30), B = rgb(200, 100, 50), C = rgb(192, 192, 192);

TEST(BitmapBmp, ReadsEveryDepthAndOrientation)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"24 bits bottom-up", makeBmp(24, {{A, B, C}, {C, A, B}}, false)},
        {"24 bits top-down", makeBmp(24, {{A, B, C}, {C, A, B}}, true)},
        {"8 bits palette", makeBmp(8, {{0, 1, 2}, {2, 0, 1}}, false, {A, B, C})},
        {"4 bits palette", makeBmp(4, {{0, 1, 2}, {2, 0, 1}}, false, {A, B, C})},
        {"1 bit palette", makeBmp(1, {{0, 1, 1}, {1, 0, 1}}, false, {A, B})},
    };
    for (const Case& k : cases) {
        std::string error;
        auto bmp = CBitmap::loadFromMemory(k.file.data(), k.file.size(), &error);
        ASSERT_TRUE(bmp) << k.name << ": " << error;
        ASSERT_EQ(bmp->size(), (Size{3, 2})) << k.name;
        // The first row given is the top in both orders, so row 0 is it; in the 1-bit file index 0
        // gives A and index 1 gives B.
        EXPECT_EQ(bmp->pixel(0, 0), A) << k.name;
        EXPECT_EQ(bmp->pixel(1, 0), B) << k.name;
        EXPECT_EQ(bmp->pixel(1, 1), A) << k.name;
    }
}

TEST(BitmapBmp, RefusesBrokenFilesWithReason)
{
    const auto good = makeBmp(24, {{A, B, C}, {C, A, B}}, false);
    auto truncated = good;
    truncated.resize(good.size() - 4);
    auto huge = good;
    // Each damage patches one field of the 78-byte good file at the offsets makeBmp writes.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F; // width 2^31 - 1
    auto rle = good;
    rle[30] = 1; // BI_RLE8
    auto depth16 = good;
    depth16[28] = 16;
    auto zeroWidth = good;
    // Only the low byte of the width 3 is set, so the width becomes 0.
    zeroWidth[18] = 0;
    auto farOffset = good;
    // The top byte of the data offset 54 becomes 0x7F, putting the pixels about two gigabytes past
    // the end.
    farOffset[13] = 0x7F;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"truncated pixels", truncated},
        {"huge width", huge},
        {"compressed", rle},
        {"16 bits", depth16},
        {"zero width", zeroWidth},
        {"offset past end", farOffset},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"not an image", {'G', 'I', 'F', '8'}},
        {"empty", {}},
    };
    for (const auto& k : cases) {
        std::string error;
        EXPECT_FALSE(CBitmap::loadFromMemory(k.bytes.data(), k.bytes.size(), &error)) << k.name;
        // A refusal must also fill in a reason.
        EXPECT_FALSE(error.empty()) << k.name;
    }
}

class BitmapFiles : public testing::Test {
protected:
    // A scratch folder under the build tree, created before each test and removed after it.
    std::filesystem::path dir = std::filesystem::path(QM_BINARY_DIR) / "test_bitmap_files";
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(BitmapFiles, PngRoundTripIsExact)
{
    CBitmap b(5, 3, A);
    b.setPixel(4, 2, B);
    b.setPixel(0, 1, TransparentKey);
    ASSERT_TRUE(b.savePng(dir / "round.png"));
    std::string error;
    auto back = CBitmap::load(dir / "round.png", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, b);
    // The save must leave no file with a .part suffix beside the result.
    EXPECT_FALSE(std::filesystem::exists(dir / "round.png.part"));
}

TEST_F(BitmapFiles, MissingCorruptAndUnwritableFilesFail)
{
    std::string error;
    EXPECT_FALSE(CBitmap::load(dir / "absent.png", &error));
    // The reason must name the file that is missing.
    EXPECT_NE(error.find("absent.png"), std::string::npos);

    CBitmap b(4, 4, A);
    ASSERT_TRUE(b.savePng(dir / "cut.png"));
    // Keeping only the first 40 bytes drops the rest of the image, so loading must fail.
    std::filesystem::resize_file(dir / "cut.png", 40);
    EXPECT_FALSE(CBitmap::load(dir / "cut.png", &error));

    EXPECT_FALSE(b.savePng(dir / "no" / "such" / "folder.png", &error));
    // A default-built bitmap cannot be saved either.
    EXPECT_FALSE(CBitmap().savePng(dir / "empty.png", &error));
}

TEST_F(BitmapFiles, ReadsAlphaAsTransparentKey)
{
    // A 2 x 1 RGBA PNG: one opaque red pixel, one fully transparent pixel.
    static const std::uint8_t png[]
        = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
            0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x0c, 0x00, 0x0c, 0xfc,
            0x01, 0xff, 0xe5, 0x86, 0xa8, 0xd2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::string error;
    auto b = CBitmap::loadFromMemory(png, sizeof png, &error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->pixel(0, 0), rgb(255, 0, 0));
    // The fully transparent pixel comes back as TransparentKey, the value the round-trip test
    // stores with setPixel.
    EXPECT_EQ(b->pixel(1, 0), TransparentKey);
}

} // namespace

/*
 * Checks CImage's file handling by what ends up on disk and what comes back. A patterned image is
 * saved under several extensions, loaded again and compared pixel by pixel, while byte strings
 * written straight to files test loading without relying on Save. The failure tests expect more
 * than a false result: a refused load must also empty the image object and print nothing to
 * stderr. All files go into the fixture's temporary folder, so a test must write a file there
 * before it loads it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/cimage.h"
#include "image/tests/test_files.h"

namespace quillmark {
namespace {

using testing_support::bmpBytes;
using testing_support::TempFolder;
using testing_support::writeFile;

// A small image with every channel value different, so a swapped channel, a flipped row
// or an off-by-one column shows.
void makeColourful(CImage& image, int width, int height) {
  // A failed ASSERT returns only from this helper, so the calling test carries on with whatever
  // the image then holds.
  ASSERT_TRUE(image.Create(width, height, 24));
  // Red is the low byte, then green, then blue. Pixel (1, 0) gets 37, 5 and 80, that is 0x500525;
  // the masks keep larger sums within one byte.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.SetPixel(x, y,
                     static_cast<ColorRef>((x * 37 + y * 11) & 0xFF) |
                         (static_cast<ColorRef>((x * 5 + y * 101) & 0xFF) << 8) |
                         (static_cast<ColorRef>((x * 71 + y * 3 + 9) & 0xFF) << 16));
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sizes are asserted first because the loops use a's size to index both images. The first
// differing pixel ends the comparison, so one fault does not print a line per pixel.
void expectSamePixels(const CImage& a, const CImage& b) {
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

// GoogleTest builds a new fixture for each test, so each starts with its own TempFolder object.
class ImageFilesTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(ImageFilesTest, SavedImageLoadsBackUnchanged) {
  // Odd widths (BMP rows are padded), and rows of whole groups of four pixels and of fewer.
  const int sizes[][2] = {{7, 5}, {8, 3}, {1, 1}, {3, 2}, {13, 4}};
  // A 24-bit BMP row of 7 pixels takes 21 bytes and is padded to 24, while one of 8 pixels fills
  // 24 with no padding.
  for (const auto& size : sizes) {
    CImage original;
    makeColourful(original, size[0], size[1]);
    // These formats are compared exactly, so each must be stored without loss. The mixed-case
    // names require the extension match to ignore case.
    for (const char* name :
         {"a.bmp", "b.png", "c.BMP", "d.Png", "e.tif", "f.tiff", "g.ppm", "h.pnm"}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(size[0]) + "x" +
                   std::to_string(size[1]));
      // The same eight names are used again for each size, so Save must also replace an existing
      // file.
      ASSERT_TRUE(original.Save(folder.file(name).c_str()));
      CImage loaded;
      ASSERT_TRUE(loaded.Load(folder.file(name).c_str()));
      expectSamePixels(original, loaded);
    }
  }
}

TEST_F(ImageFilesTest, BmpAndPngFilesAreWhatTheirNamesSay) {
  CImage image;
  makeColourful(image, 3, 3);
  ASSERT_TRUE(image.Save(folder.file("x.bmp").c_str()));
  ASSERT_TRUE(image.Save(folder.file("x.png").c_str()));
  // The leading bytes are read directly, since a round trip alone would not show a PNG stored
  // under a .bmp name.
  std::ifstream bmp(folder.file("x.bmp"), std::ios::binary);
  std::ifstream png(folder.file("x.png"), std::ios::binary);
  char head[4] = {};
  bmp.read(head, 2);
  EXPECT_EQ(std::string(head, 2), "BM");
  png.read(head, 4);
  // A PNG starts with the byte 0x89, so the letters are at positions 1 to 3.
  EXPECT_EQ(std::string(head + 1, 3), "PNG");
}

TEST_F(ImageFilesTest, SaveRefusesUnknownExtensionsAndBadTargets) {
  CImage image;
  makeColourful(image, 2, 2);
  // The last two names fail for other reasons than their extension: one has a good extension in a
  // folder that does not exist, the other is an empty path.
  for (const std::string& name : {folder.file("noext"), folder.file("x.txt"), folder.file("x.jpg"),
                                  folder.file("missing/x.bmp"), std::string()}) {
    EXPECT_FALSE(image.Save(name.c_str())) << name;
  }
  EXPECT_FALSE(image.Save(nullptr));
  CImage empty;
  // An image on which Create was never called has nothing to write, even to a good path.
  EXPECT_FALSE(empty.Save(folder.file("empty.bmp").c_str()));
}

TEST_F(ImageFilesTest, HandMadeFilesLoad) {
  // 24-bit BMP, bottom-up on disk.
  writeFile(folder.file("rgb.bmp"), bmpBytes(2, 2, 24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3}));
  // 8-bit palette BMP: indexes to arbitrary colours.
  writeFile(folder.file("pal.bmp"),
            bmpBytes(3, 1, 8, {2, 0, 1}, {10, 20, 30, 40, 50, 60, 70, 80, 90}));
  // Binary PGM (grey) and PPM.
  writeFile(folder.file("grey.pgm"), std::string("P5\n2 1\n255\n") + '\x10' + '\xF0');
  writeFile(folder.file("rgb.ppm"), std::string("P6\n1 1\n255\n") + '\x01' + '\x02' + '\x03');
  struct Case {
    const char* name;
    int width, height;
    std::vector<ColorRef> pixels;
  };
  // Pixels are listed from the top row down, with red in the low byte. In pal.bmp the first index
  // is 2, which picks 70, 80, 90 (hex 46, 50, 5A) and so gives 0x5A5046.
  const Case cases[] = {
      {"rgb.bmp", 2, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0x030201}},
      {"pal.bmp", 3, 1, {0x5A5046, 0x1E140A, 0x3C3228}},
      {"grey.pgm", 2, 1, {0x101010, 0xF0F0F0}},
      {"rgb.ppm", 1, 1, {0x030201}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImage image;
    ASSERT_TRUE(image.Load(folder.file(c.name).c_str()));
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), c.height);
    std::vector<ColorRef> got;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) got.push_back(image.GetPixel(x, y));
    EXPECT_EQ(got, c.pixels);
  }
}

TEST_F(ImageFilesTest, BadFilesFailCleanlyAndSilently) {
  CImage good;
  makeColourful(good, 40, 30);
  ASSERT_TRUE(good.Save(folder.file("good.bmp").c_str()));
  ASSERT_TRUE(good.Save(folder.file("good.png").c_str()));
  ASSERT_TRUE(good.Save(folder.file("good.tif").c_str()));
  const std::string goodBmp = readBytes(folder.file("good.bmp"));
  const std::string goodPng = readBytes(folder.file("good.png"));
  const std::string goodTif = readBytes(folder.file("good.tif"));
  writeFile(folder.file("empty.bmp"), "");
  writeFile(folder.file("text.bmp"), "this is a text file, not a bitmap\n");
  writeFile(folder.file("short.bmp"), goodBmp.substr(0, goodBmp.size() / 2));
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the header is whole and
  // no pixel follows.
  writeFile(folder.file("header_only.bmp"), goodBmp.substr(0, 54));
  writeFile(folder.file("short.png"), goodPng.substr(0, goodPng.size() / 2));
  writeFile(folder.file("magic.png"), goodPng.substr(0, 8));
  writeFile(folder.file("short.tif"), goodTif.substr(0, goodTif.size() / 2));
  // Headers claiming huge images with (almost) no pixel data behind them.
  writeFile(folder.file("huge.bmp"), bmpBytes(60000, 60000, 24, {1, 2, 3}));
  writeFile(folder.file("over_cap.bmp"), bmpBytes(8193, 8193, 24, {}));
  // 4000 x 4000 is only 16 million pixels, so the size limit does not catch it; the load has to
  // notice that the pixel data is missing.
  writeFile(folder.file("lying.bmp"), bmpBytes(4000, 4000, 24, {1, 2, 3, 4, 5, 6}));
  writeFile(folder.file("huge.ppm"), "P6\n60000 60000\n255\n\x01\x02\x03");
  std::filesystem::create_directory(folder.file("folder.bmp"));

  const std::string names[] = {"missing.bmp",     "empty.bmp",    "text.bmp",  "short.bmp",
                               "header_only.bmp", "short.png",    "magic.png", "short.tif",
                               "huge.bmp",        "over_cap.bmp", "lying.bmp", "huge.ppm",
                               "folder.bmp"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CImage image;
    // The image starts out holding pixels, so the IsNull check below proves that a failed load
    // drops the old content.
    ASSERT_TRUE(image.Create(2, 2, 24));
    ::testing::internal::CaptureStderr();
    const bool loaded = image.Load(folder.file(name).c_str());
    // The capture is ended before the checks, since GoogleTest allows only one stderr capture at a
    // time and the next round starts another.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(printed, "");
  }
  CImage image;
  EXPECT_FALSE(image.Load(""));
  EXPECT_FALSE(image.Load(nullptr));
}

TEST_F(ImageFilesTest, GenuineImageWiderThanTheCapIsRefused) {
  std::vector<std::uint8_t> row(65536 * 3, 200);
  // The image has only 65536 pixels in all and its row is complete, so the width alone is the
  // reason to refuse it. One pixel less, in the next file, must load.
  writeFile(folder.file("wide.bmp"), bmpBytes(65536, 1, 24, row));
  writeFile(folder.file("widest.bmp"), bmpBytes(65535, 1, 24, row));
  CImage image;
  EXPECT_FALSE(image.Load(folder.file("wide.bmp").c_str()));
  ASSERT_TRUE(image.Load(folder.file("widest.bmp").c_str()));
  EXPECT_EQ(image.GetWidth(), 65535);
  // The last column is checked, and 200 is 0xC8 in each channel.
  EXPECT_EQ(image.GetPixel(65534, 0), 0xC8C8C8u);
}

}  // namespace
}  // namespace quillmark

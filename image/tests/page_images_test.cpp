/*
 * Checks how image files and in-memory bytes become grey pages. The tests load fixtures from the
 * data folder or write files into a temporary one, then pass them to loadPageImages by path or to
 * decodePageImages through the decode helper. They cover multi-page order and size, the conversion
 * of colour and transparency to grey, and the refusal of bad input.
 */
#include "image/page_images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "image/cimage.h"
#include "image/tests/test_files.h"

namespace quillmark {
namespace {

using testing_support::TempFolder;
using testing_support::writeFile;

std::string dataFile(const char* name) {
  return std::string(QUILLMARK_IMAGE_TEST_DATA) + "/" + name;
}

std::string readBytes(const std::string& path) {
  // Binary mode keeps the bytes exact; text mode would translate line ends on Windows and corrupt
  // the TIFF.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool decode(const std::string& bytes, std::vector<GreyImage>& pages) {
  return decodePageImages(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pages);
}

TEST(PageImages, EveryPageOfATiffFromAFileOrMemory) {
  const std::string path = dataFile("two-pages.tif");
  std::vector<GreyImage> fromFile, fromMemory;
  ASSERT_TRUE(loadPageImages(path, fromFile));
  ASSERT_TRUE(decode(readBytes(path), fromMemory));
  // Both routes must give the same result. The pages differ in size, so a swapped or repeated page
  // fails.
  for (const std::vector<GreyImage>* pages : {&fromFile, &fromMemory}) {
    ASSERT_EQ(pages->size(), 2u);
    EXPECT_EQ((*pages)[0].width(), 24);
    EXPECT_EQ((*pages)[0].height(), 16);
    EXPECT_EQ((*pages)[1].width(), 12);
    EXPECT_EQ((*pages)[1].height(), 8);
    EXPECT_LT((*pages)[0].at(5, 2), 60);
    EXPECT_GT((*pages)[0].at(20, 2), 200);
    EXPECT_LT((*pages)[1].at(2, 0), 60);
  }
}

TEST(PageImages, ColourBecomesItsLuminanceAndTransparencyWhite) {
  TempFolder folder;
  CImage colour;
  ASSERT_TRUE(colour.Create(3, 1, 24));
  colour.SetPixel(0, 0, 0x0000FF);  // red
  colour.SetPixel(1, 0, 0xFF0000);  // blue
  colour.SetPixel(2, 0, 0xFFFFFF);
  const std::string png = folder.file("colour.png");
  ASSERT_TRUE(colour.Save(png.c_str()));
  std::vector<GreyImage> pages;
  ASSERT_TRUE(loadPageImages(png, pages));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].at(0, 0), 77, 3);  // 0.3 of full red
  EXPECT_NEAR(pages[0].at(1, 0), 51, 3);  // 0.2 of full blue
  EXPECT_EQ(pages[0].at(2, 0), 255);

  // The vector still holds the PNG's page, so the checks on pages[0] below need this call to
  // replace the contents, not append to them.
  ASSERT_TRUE(loadPageImages(dataFile("alpha.tif"), pages));
  ASSERT_FALSE(pages.empty());
  CImage rgb;
  ASSERT_TRUE(rgb.Load(dataFile("alpha.tif").c_str()));
  // The same composite over white as the classic loader makes, in grey.
  for (int x = 0; x < rgb.GetWidth(); ++x) {
    const ColorRef c = rgb.GetPixel(x, 0);
    // Red is the low byte and blue the third. Pure red gives 0.3 * 255 = 76.5, cut to 76 by the
    // cast; the tolerance of 3 absorbs such rounding.
    const int luminance =
        static_cast<int>(0.3 * (c & 0xFF) + 0.5 * ((c >> 8) & 0xFF) + 0.2 * ((c >> 16) & 0xFF));
    EXPECT_NEAR(pages[0].at(x, 0), luminance, 3) << x;
  }
}

TEST(PageImages, RefusesWhatIsNotAnImage) {
  TempFolder folder;
  const std::string tiff = readBytes(dataFile("two-pages.tif"));
  writeFile(folder.file("text.png"), "not an image\n");
  // Half the file still begins with a genuine TIFF header, so recognising the format is not enough
  // to accept it.
  writeFile(folder.file("short.tif"), tiff.substr(0, tiff.size() / 2));
  std::vector<GreyImage> pages;
  for (const std::string& path : {folder.file("none.png"), folder.file("text.png"),
                                  folder.file("short.tif"), folder.file("")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(loadPageImages(path, pages));
    EXPECT_TRUE(pages.empty());
  }
  EXPECT_FALSE(decode("", pages));
  EXPECT_FALSE(decode(tiff.substr(0, 40), pages));
  EXPECT_TRUE(pages.empty());
  // A BMP claiming more pixels than the limit is refused on its header.
  EXPECT_FALSE(decode(testing_support::bmpBytes(40000, 40000, 24, {}), pages));
}

}  // namespace
}  // namespace quillmark

// The DLL with file names beyond ASCII: Train saves under the Engine name, and OCR reads
// the Filename page with that network and writes the TextFilename text.
#include <filesystem>
#include <string>
#include <vector>

#include "control/tests/dll_host.h"
#include "gtest/gtest.h"
#include "image/tests/test_files.h"
#include "tests/support/non_ascii_names.h"

namespace quillmark_test {
namespace {

using quillmark::testing_support::bmpBytes;
using quillmark::testing_support::NonAsciiWord;
using quillmark::testing_support::nonAsciiWords;
using quillmark::testing_support::readPath;
using quillmark::testing_support::TempFolder;
namespace fs = std::filesystem;

// A 20 x 12 white page with one black glyph.
std::string pageBytes() {
  std::vector<std::uint8_t> pixels(20 * 12 * 3, 0xFF);
  for (int y = 3; y < 9; ++y)
    for (int x = 3; x < 8; ++x)
      for (int c = 0; c < 3; ++c) pixels[(y * 20 + x) * 3 + c] = 0;
  return bmpBytes(20, 12, 24, pixels);
}

TEST(NonAsciiDllNamesTest, TrainThenOcrUseTheNamesGiven) {
  const std::vector<NonAsciiWord> words = nonAsciiWords();
  if (words.empty()) GTEST_SKIP() << "the ANSI code page holds none of the words";
  for (const NonAsciiWord& word : words) {
    SCOPED_TRACE(word.what);
    TempFolder folder;
    const fs::path home = folder.path() / word.path();
    fs::create_directory(home);
    {
      std::ofstream page(home / word.path(".bmp"), std::ios::binary);
      page << pageBytes();
    }
    const std::wstring stem = home.wstring() + L"\\" + word.wide;
    const Bstr engine((stem + L".net").c_str());
    const Bstr pageName((stem + L".bmp").c_str());
    const Bstr text((stem + L".txt").c_str());

    ComPtr<IOCR> ocr;
    ASSERT_EQ(CreateOcr(IID_IOCR, ocr.outVoid()), S_OK);
    ASSERT_EQ(ocr->put_Engine(engine.get()), S_OK);
    EXPECT_EQ(ocr->Train(), S_OK);  // on whatever C:\fontfiles holds, even nothing
    EXPECT_TRUE(fs::is_regular_file(home / word.path(".net")));

    ASSERT_EQ(ocr->put_Filename(pageName.get()), S_OK);
    ASSERT_EQ(ocr->put_TextFilename(text.get()), S_OK);
    EXPECT_EQ(ocr->OCR(), S_OK);
    EXPECT_EQ(readPath(home / word.path(".txt")).size(), 3u);       // one glyph, CR LF
    EXPECT_EQ(std::distance(fs::directory_iterator(home), {}), 3);  // no misread names
  }
}

}  // namespace
}  // namespace quillmark_test

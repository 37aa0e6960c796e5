// Files only the Linux codec reads (or reads its own way): other encoders' output,
// transparency, hostile headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "image/cimage.h"
#include "image/image_header.h"
#include "image/tests/test_files.h"

namespace quillmark {
namespace {

using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

// Holds the folder for files the tests write themselves; samples from other encoders are read from
// the test data folder and not changed.
class LeptonicaFilesTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(LeptonicaFilesTest, FilesFromOtherEncodersLoadAsTheirHeadersSay) {
  // A 24 x 16 page, white with a dark cross (column 4-7, rows 6-8), written by other
  // encoders; lossy ones are compared loosely.
  struct Sample {
    const char* name;
    ImageFormat format;
    // The page count the probe must report. Loading still gives a single 24 x 16 image, also for
    // the two-page TIFF.
    int pages;
  };
  const Sample samples[] = {{"page.gif", ImageFormat::kGif, 1},
                            {"page.jpg", ImageFormat::kJpeg, 1},
                            {"page.webp", ImageFormat::kWebp, 1},
                            {"page.jp2", ImageFormat::kJp2, 1},
                            {"two-pages.tif", ImageFormat::kTiff, 2}};
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.name);
    const std::string path = std::string(QUILLMARK_IMAGE_TEST_DATA) + "/" + sample.name;
    const ImageProbe probe = probeImageFile(path.c_str());
    // A refused probe ends the test here with its error text, which tells more than the failed
    // load that would follow.
    ASSERT_TRUE(probe.ok()) << probe.error;
    EXPECT_EQ(probe.format, sample.format);
    EXPECT_EQ(probe.pages, sample.pages);
    CImage image;
    ASSERT_TRUE(image.Load(path.c_str()));
    // The loaded size is compared with the probe's and then with the true one, so the probe and
    // the decoder cannot agree on a wrong size unnoticed.
    EXPECT_EQ(image.GetWidth(), probe.width);
    EXPECT_EQ(image.GetHeight(), probe.height);
    ASSERT_EQ(image.GetWidth(), 24);
    ASSERT_EQ(image.GetHeight(), 16);
    // (5, 2) is in the upright bar, (12, 7) in the level one and (20, 2) on paper. The limits 60
    // and 200 leave room for lossy coding.
    EXPECT_LT(image.GetPixel(5, 2) & 0xFF, 60u);
    EXPECT_LT(image.GetPixel(12, 7) & 0xFF, 60u);
    EXPECT_GT(image.GetPixel(20, 2) & 0xFF, 200u);
  }
}

TEST_F(LeptonicaFilesTest, TransparencyIsCompositedOverWhite) {
  // Four pixels: transparent, opaque black, half-transparent black, opaque red-ish.
  using testing_support::pngBytes;
  // Palette entry 0 is black and entry 1 is C8 0A 14, in red, green, blue order.
  const std::string plte("\0\0\0\xC8\x0A\x14", 6);
  struct Case {
    const char* name;
    std::string bytes;  // empty: read from the test data folder
  };
  const Case cases[] = {
      {"rgba.png",
       pngBytes(4, 1, 6, {std::string("\0\0\0\0\0\0\0\xFF\0\0\0\x80\xC8\x0A\x14\xFF", 16)})},
      {"grey-alpha.png", pngBytes(3, 1, 4, {std::string("\0\0\0\xFF\0\x80", 6)})},
      {"palette-trns.png", pngBytes(4, 1, 3, {std::string("\0\0\0\x01", 4)},
                                    {{"PLTE", plte}, {"tRNS", std::string("\0\xFF", 2)}})},
      {"alpha.tif", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string(QUILLMARK_IMAGE_TEST_DATA) + "/" + c.name;
    // Cases with bytes are written to the temporary folder first; for the others the path into the
    // test data stands.
    if (!c.bytes.empty()) {
      path = folder.file(c.name);
      writeFile(path, c.bytes);
    }
    CImage image;
    ASSERT_TRUE(image.Load(path.c_str()));
    // The transparent pixel has black colour values in the PNGs built here, so a loader that just
    // dropped the alpha would give black.
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFFFFFu);
    // The first three pixels use index 0 with alpha 0 and turn white. The last uses index 1 with
    // alpha 255 and keeps its colour, 0x140AC8 with red in the low byte.
    if (std::string(c.name) == "palette-trns.png") {
      // Index 1 (red-ish) has no tRNS entry: opaque.
      EXPECT_EQ(image.GetPixel(1, 0), 0xFFFFFFu);
      EXPECT_EQ(image.GetPixel(3, 0), 0x140AC8u);
      continue;
    }
    EXPECT_EQ(image.GetPixel(1, 0), 0x000000u);
    const ColorRef half = image.GetPixel(2, 0);
    // Black at alpha 128 over white leaves 255 x 127 / 255 = 127; the margin of 2 allows for
    // different rounding.
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 127, 2);
    // Multiplying by 0x010101 copies the low byte into all three channels, 7F to 7F7F7F, so this
    // demands a neutral grey.
    EXPECT_EQ(half, (half & 0xFF) * 0x010101u);
    // The grey image has only three pixels, as a grey format cannot hold the red-ish one.
    if (image.GetWidth() == 4) {
      EXPECT_EQ(image.GetPixel(3, 0), 0x140AC8u);
    }
  }
}

TEST_F(LeptonicaFilesTest, HostileHeadersAreRefusedBeforeDecoding) {
  // A GIF claiming 35889 x 43407 with a few bytes of data: Leptonica's own header read
  // would decode it, asking for about 1.5 GB.
  std::string gif = "GIF89a";
  // The screen size comes directly after the signature, in little-endian order: about 1.56
  // thousand million pixels.
  testing_support::put16(gif, 35889);
  testing_support::put16(gif, 43407);
  gif += std::string("\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0", 15);
  testing_support::put16(gif, 35889);
  testing_support::put16(gif, 43407);
  gif += std::string("\0\x02\x02\x4C\x01\0\x3B", 7);
  writeFile(folder.file("huge.gif"), gif);
  CImage image;
  EXPECT_FALSE(image.Load(folder.file("huge.gif").c_str()));
  // Load reports only true or false, so the probe is asked as well, to show that the size is the
  // reason for the refusal.
  const ImageProbe probe = probeImageFile(folder.file("huge.gif").c_str());
  EXPECT_EQ(probe.format, ImageFormat::kGif);
  EXPECT_NE(probe.error.find("35889 x 43407"), std::string::npos) << probe.error;
}

TEST_F(LeptonicaFilesTest, DamagedHeadersAreRefusedSilently) {
  // libjpeg and libpng would complain on stderr about each of these; the header checks
  // refuse them first.
  const std::string jpeg = readFile(std::string(QUILLMARK_IMAGE_TEST_DATA) + "/page.jpg");
  CImage page;
  ASSERT_TRUE(page.Create(30, 20, 24));
  ASSERT_TRUE(page.Save(folder.file("page.png").c_str()));
  const std::string png = readFile(folder.file("page.png"));
  // Works on its own copy, so `jpeg` and `png` stay whole for the next case. The offset counts
  // from the marker's first byte: for FF DA, 5 passes marker, length and component count and
  // reaches the component number. For "IHDR", 6 hits the third width byte and turns 30 into 32542,
  // which the stored checksum no longer matches.
  auto damaged = [](std::string bytes, const std::string& marker, std::size_t offset, char value) {
    bytes[bytes.find(marker) + offset] = value;
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"huffman.jpg", damaged(jpeg, "\xFF\xC4", 5, '\xFF')},  // a count past the segment
      {"component.jpg", damaged(jpeg, "\xFF\xDA", 5, '\x09')},
      {"precision.jpg", damaged(jpeg, "\xFF\xC0", 4, '\x0C')},
      {"crc.png", damaged(png, "IHDR", 6, '\x7F')},
      {"cut.png", png.substr(0, png.size() - 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(folder.file(c.name), c.bytes);
    CImage image;
    ::testing::internal::CaptureStderr();
    const bool loaded = image.Load(folder.file(c.name).c_str());
    // Ends the capture before anything else, so it covers the load alone.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(loaded);
  }
}

TEST_F(LeptonicaFilesTest, DecodingLeavesTheProcessStderrAlone) {
  // Another thread writes to stderr (here a pipe) while pages are decoded: every line
  // must arrive.
  CImage page;
  // A large page keeps the decoder busy long enough for the writes below to overlap with it.
  ASSERT_TRUE(page.Create(1200, 1200, 24));
  // The unsigned product wraps modulo 2^32, so neighbouring columns get very different values: x =
  // 1 gives 0x9E3779B1.
  for (int y = 0; y < 1200; y += 7)
    for (int x = 0; x < 1200; ++x) page.SetPixel(x, y, static_cast<ColorRef>(x * 2654435761u));
  const std::string path = folder.file("page.png");
  ASSERT_TRUE(page.Save(path.c_str()));

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Text still buffered must go out now, or it would land in the pipe and spoil the comparison.
  std::fflush(stderr);
  // Keeps the real stderr for restoring later. Once the pipe's write end is copied over descriptor
  // 2 and the spare one closed, descriptor 2 is the only writer left.
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  ::dup2(fds[1], STDERR_FILENO);
  ::close(fds[1]);
  std::string captured;
  // The pipe has to be emptied during the test, because a full one would block the writes. The
  // loop ends when read returns 0, after the last write end is closed.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) captured.append(buffer, n);
  });
  // `done` is read while the decoder runs and so must be atomic; `loaded` can be a plain int
  // because it is read only after the join.
  std::atomic<bool> done{false};
  int loaded = 0;
  std::thread decoder([&] {
    for (int i = 0; i < 4; ++i) {
      CImage image;
      loaded += image.Load(path.c_str()) ? 1 : 0;
    }
    done = true;
  });
  int written = 0;
  while (!done) {
    const std::string line = "line " + std::to_string(written++) + "\n";
    // Writes to the descriptor directly, past stdio's buffer. If a load redirected descriptor 2
    // even briefly, lines written in that time would be absent from the pipe.
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // The order matters: the decoder finishes first, then stderr is restored, which closes the
  // pipe's last write end, and only then can the reader reach its end and be joined.
  decoder.join();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  reader.join();
  ::close(fds[0]);

  EXPECT_EQ(loaded, 4);
  // Without at least one line the comparison below would hold for two empty strings and prove
  // nothing.
  ASSERT_GT(written, 0);
  std::string expected;
  for (int i = 0; i < written; ++i) expected += "line " + std::to_string(i) + "\n";
  // Exact equality catches lost or reordered lines and also any text the decoder itself printed.
  EXPECT_EQ(captured, expected);
}

}  // namespace
}  // namespace quillmark

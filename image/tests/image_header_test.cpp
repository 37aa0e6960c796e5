/*
 * Builds small image files byte by byte and checks what the header probe reports about them:
 * format, size, page count or a telling error. The builders write correct headers around token or
 * absent pixel data, which is enough because the probe is judged on headers and structure alone.
 * One table of cases feeds two tests: the first probes every entry from memory and from a file,
 * the second cuts each accepted entry at every length. A last test covers paths that are not
 * regular files and null arguments.
 */
#include "image/image_header.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "image/tests/test_files.h"

namespace quillmark {
namespace {

using testing_support::bmpBytes;
using testing_support::pngBytes;
using testing_support::pngChunk;
using testing_support::put16;
using testing_support::put32;
using testing_support::putBe32;
using testing_support::TempFolder;
using testing_support::writeFile;

// Writes the high byte first, as JPEG, JPEG 2000 and big-endian TIFF need. Bits above the low 16
// are dropped, so 65535 is the largest value that survives.
void putBe16(std::string& s, std::uint32_t v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}

// Baseline JPEG headers around `scans` scans of a few entropy-coded bytes (one holding
// a stuffed FF 00 and a restart marker, which must not end the scan).
std::string jpegBytes(int width, int height, int scans = 1, int components = 3) {
  std::string s = "\xFF\xD8";
  s += "\xFF\xE0";
  // Segment lengths count their own two bytes but not the marker: 2 + 14 here.
  putBe16(s, 16);
  // The explicit count is needed because the text holds zero bytes, at which a plain literal would
  // end.
  s += std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
  s += "\xFF\xDB";  // one quantisation table, all ones
  // 2 length bytes, 1 byte for precision and slot, and 64 table entries.
  putBe16(s, 67);
  s += '\0' + std::string(64, '\x01');
  s += "\xFF\xC0";
  // Eight fixed bytes (length, precision, height, width, component count) and three per component,
  // so 17 for the usual three.
  putBe16(s, 8 + 3 * components);
  s += '\x08';
  // JPEG stores the height before the width.
  putBe16(s, height);
  putBe16(s, width);
  s += static_cast<char>(components);
  // Each component has its number, counted from 1, its sampling factors and quantisation table 0,
  // the one defined above.
  for (int c = 0; c < components; ++c) s += std::string{static_cast<char>(c + 1), '\x11', '\0'};
  for (int i = 0; i < scans; ++i) {
    s += "\xFF\xDA";
    putBe16(s, 8);
    // One component, number 1, with Huffman tables 0, the full band 0 to 63 and no bit shift. Each
    // scan names just this component, even when the frame has three, and no Huffman table is
    // defined in the file.
    s += std::string("\x01\x01\x00\x00\x3F\x00", 6);
    s += std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7);
  }
  return s + "\xFF\xD9";
}

// `jpeg` with byte `offset` of the first `marker` segment's body (after its length) set
// to `value`.
std::string damageJpeg(std::string jpeg, char marker, std::size_t offset, char value) {
  // Skips the two marker bytes and the two length bytes. In a scan segment offset 1 is thus the
  // component number, 2 the table choice and 4 the end of the band. The marker must occur in
  // `jpeg`, as the result of find is used unchecked.
  const std::size_t at = jpeg.find(std::string{'\xFF', marker});
  jpeg[at + 4 + offset] = value;
  return jpeg;
}

// `jpeg` with `bytes` inserted after its APP0 segment.
std::string insertIntoJpeg(std::string jpeg, const std::string& bytes) {
  // 2 bytes of start marker and 18 of APP0 (marker 2, length 16). This position fits only the
  // output of jpegBytes.
  return jpeg.insert(2 + 18, bytes);
}

// The body is one byte for class and slot, 16 counts of codes by length, then one symbol per code.
// The length field counts its own two bytes as well.
std::string huffmanSegment(const std::string& body) {
  std::string s = "\xFF\xC4";
  putBe16(s, static_cast<std::uint32_t>(2 + body.size()));
  return s + body;
}

// A classic TIFF whose directories hold only width, height and samples per pixel.
// Each page is {width, height}; `loop` points the last directory back at the first.
std::string tiffBytes(bool little,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pages,
                      bool loop = false) {
  // Both lambdas choose the byte order once, so the layout below is written the same way for
  // either kind.
  auto p16 = [little](std::string& s, std::uint32_t v) { little ? put16(s, v) : putBe16(s, v); };
  auto p32 = [little](std::string& s, std::uint32_t v) { little ? put32(s, v) : putBe32(s, v); };
  std::string s = little ? "II" : "MM";
  p16(s, 42);
  // The first directory follows the 8-byte header directly.
  p32(s, 8);
  // A 2-byte entry count, three entries of 12 bytes and a 4-byte link to the next directory make
  // 42.
  const std::uint32_t ifdSize = 2 + 3 * 12 + 4;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    p16(s, 3);
    for (const auto& tag : {std::make_pair(256u, pages[i].first),
                            std::make_pair(257u, pages[i].second), std::make_pair(277u, 1u)}) {
      p16(s, tag.first);
      // With type LONG and a count of 1 the value fits in the entry itself, so no offset to other
      // data is needed.
      p16(s, 4);  // LONG
      p32(s, 1);
      p32(s, tag.second);
    }
    const bool last = i + 1 == pages.size();
    // A link of 0 ends the chain. With two pages the first links to 8 + 42 = 50, where the second
    // begins; with `loop` the second links back to 8.
    p32(s, last ? (loop ? 8 : 0) : static_cast<std::uint32_t>(8 + (i + 1) * ifdSize));
  }
  return s;
}

// The little-endian BigTIFF layout: offsets and counts are 64 bits wide, written as two 32-bit
// halves with the low one first. The header takes 16 bytes, hence the first directory at 16.
std::string bigTiffBytes(std::uint32_t width, std::uint32_t height) {
  std::string s = "II";
  put16(s, 43);
  put16(s, 8);
  put16(s, 0);
  put32(s, 16);
  put32(s, 0);
  put32(s, 2);  // entry count, 64-bit
  put32(s, 0);
  // Entries are 20 bytes here: tag, type, 64-bit count and 64-bit value.
  for (const auto& tag : {std::make_pair(256u, width), std::make_pair(257u, height)}) {
    put16(s, tag.first);
    put16(s, 4);
    put32(s, 1);
    put32(s, 0);
    put32(s, tag.second);
    put32(s, 0);
  }
  // A 64-bit link of zero: there is no further page.
  put32(s, 0);
  put32(s, 0);
  return s;
}

// A GIF with a global palette and one frame per entry, each frame a few LZW bytes.
std::string gifBytes(int screenWidth, int screenHeight,
                     const std::vector<std::pair<int, int>>& frames, bool trailer = true) {
  std::string s = "GIF89a";
  put16(s, screenWidth);
  put16(s, screenHeight);
  s += std::string("\x80\0\0", 3);  // two-colour global palette
  s += std::string("\0\0\0\xFF\xFF\xFF", 6);
  s += std::string("\x21\xF9\x04\0\0\0\0\0", 8);  // graphic control extension
  for (const auto& f : frames) {
    // A frame starts with its separator, then left, top, width and height. The frame size is
    // independent of the screen size, so a case can make either of them too large.
    s += '\x2C';
    put16(s, 0);
    put16(s, 0);
    put16(s, f.first);
    put16(s, f.second);
    s += '\0';
    // LZW code size 2, one block of two data bytes, and a zero that ends the data. It stays this
    // short whatever size the frame claims.
    s += std::string("\x02\x02\x4C\x01\0", 5);
  }
  if (trailer) s += '\x3B';
  return s;
}

std::string riff(const std::string& chunk) {
  std::string s = "RIFF";
  // The RIFF size covers "WEBP" and the chunk, but not the 8 bytes up to and including the size
  // itself.
  put32(s, static_cast<std::uint32_t>(4 + chunk.size()));
  return s + "WEBP" + chunk;
}
std::string webpLossy(int width, int height) {
  std::string c = "VP8 ";
  // 3 bytes of frame tag, the 3-byte start code 9D 01 2A, and two bytes each for width and height.
  put32(c, 10);
  c += std::string("\x10\x02\x00\x9D\x01\x2A", 6);
  put16(c, width);
  put16(c, height);
  return riff(c);
}
std::string webpLossless(int width, int height) {
  std::string c = "VP8L";
  put32(c, 5);
  c += '\x2F';
  // Both sizes are stored less one in 14 bits, the width lowest. 300 x 200 becomes 299 | 199 <<
  // 14; a width above 16384 would spill into the height.
  put32(c, static_cast<std::uint32_t>((width - 1) | (height - 1) << 14));
  return riff(c + std::string(8, '\0'));
}
std::string webpExtended(int width, int height) {
  std::string c = "VP8X";
  put32(c, 10);
  put32(c, 0);
  // Each side is stored less one in three bytes, low byte first: 1000 becomes 999, written E7 03
  // 00. With the four flag bytes that makes the 10 declared above.
  for (int v : {width - 1, height - 1}) {
    put16(c, v & 0xFFFF);
    c += static_cast<char>(v >> 16);
  }
  return riff(c);
}

std::string codestream(std::uint32_t width, std::uint32_t height, int components = 3) {
  std::string s = "\xFF\x4F\xFF\x51";
  // 2 bytes each for length, capabilities and component count, 32 for the eight values below, and
  // 3 per component.
  putBe16(s, 38 + 3 * components);
  putBe16(s, 0);
  // Image size, image offset, tile size and tile offset: a single tile covers the whole image.
  for (std::uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u}) putBe32(s, v);
  putBe16(s, components);
  for (int c = 0; c < components; ++c) s += std::string("\x07\x01\x01", 3);
  return s + "\xFF\xD9";
}
// The length counts the box's own 8-byte header, so boxes can be nested by passing one as the body
// of another.
std::string box(const std::string& type, const std::string& body) {
  std::string s;
  putBe32(s, static_cast<std::uint32_t>(8 + body.size()));
  return s + type + body;
}
// The size is stored twice, in the ihdr box and in the codestream; separate arguments let a case
// make the two disagree.
std::string jp2Bytes(std::uint32_t headerWidth, std::uint32_t headerHeight, std::uint32_t width,
                     std::uint32_t height) {
  std::string ihdr;
  // An ihdr box holds the height before the width.
  putBe32(ihdr, headerHeight);
  putBe32(ihdr, headerWidth);
  ihdr += std::string("\0\x03\x07\x07\0\0", 6);
  return std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) +
         box("ftyp", std::string("jp2 \0\0\0\0jp2 ", 12)) + box("jp2h", box("ihdr", ihdr)) +
         box("jp2c", codestream(width, height));
}

// Colour type 2 is RGB, so each of the `height` rows has three sample bytes per pixel.
std::string pngRgb(std::uint32_t width, std::uint32_t height) {
  return pngBytes(width, height, 2,
                  std::vector<std::string>(height, std::string(width * 3, '\x40')));
}

// One file and what the probe must say about it. The format is expected for refused files too, as
// long as their first bytes identify it.
struct Case {
  const char* name;
  std::string bytes;
  ImageFormat format;
  int width, height, pages;   // all 0 when refused
  const char* errorMentions;  // part of the error text; nullptr when accepted
};

std::vector<Case> cases() {
  const ImageFormat bmp = ImageFormat::kBmp, png = ImageFormat::kPng, jpeg = ImageFormat::kJpeg,
                    tiff = ImageFormat::kTiff, gif = ImageFormat::kGif, pnm = ImageFormat::kPnm,
                    webp = ImageFormat::kWebp, jp2 = ImageFormat::kJp2,
                    unknown = ImageFormat::kUnknown;
  std::string topDown = bmpBytes(3, 2, 24, std::vector<std::uint8_t>(18, 7));
  // The height field is at byte 22, after the 14-byte file header and 8 bytes of the info header.
  // FE FF FF FF is -2 in little-endian; the negative sign means rows run from the top, and the
  // probe must report 2.
  topDown[22] = '\xFE';  // height -2
  topDown[23] = topDown[24] = topDown[25] = '\xFF';
  std::string badCrc = pngRgb(4, 3);
  // From the end, the closing chunk takes 12 bytes and the IDAT checksum 4, so this byte is among
  // the last four of the IDAT data.
  badCrc[badCrc.size() - 20] ^= 0x01;  // inside IDAT
  const std::string goodPng = pngRgb(4, 3);
  std::string rgbAtFourBits = goodPng;
  // Byte 24 is the bit depth: 8 bytes of signature, 8 of chunk length and type, and 8 of width and
  // height come before it. PNG does not allow RGB at 4 bits. The chunk's checksum is not
  // recomputed.
  rgbAtFourBits[24] = 4;
  const std::string good = jpegBytes(30, 20);
  std::string lossless = good;
  // Turns the baseline frame marker C0 into C3, the lossless one, and leaves the rest intact.
  lossless[good.find("\xFF\xC0") + 1] = '\xC3';
  // Slot 0 with one code of length 1, no longer codes, and the symbol 5: 1 + 16 + 1 bytes.
  const std::string oneCode = std::string("\0\x01", 2) + std::string(15, '\0') + '\x05';
  // The counts give 45 codes of 15 bits and 255 of 16 bits, 300 in all, with 300 symbols to match.
  // The segment is complete, so only the total is wrong: a table can hold at most 256.
  const std::string tooMany = std::string(15, '\0') + '\x2D' + '\xFF' + std::string(300, '\x01');
  const std::string pngIdatFirst =
      std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IDAT", "x") + pngChunk("IEND", "");
  return {
      {"bmp", bmpBytes(3, 2, 24, std::vector<std::uint8_t>(18, 7)), bmp, 3, 2, 1, nullptr},
      {"bmp top-down", topDown, bmp, 3, 2, 1, nullptr},
      {"bmp too wide", bmpBytes(70000, 1, 24, {}), bmp, 0, 0, 0, "70000 x 1 pixels"},
      {"bmp over the pixel cap", bmpBytes(8193, 8193, 24, {}), bmp, 0, 0, 0, "8193 x 8193"},
      {"bmp header cut", bmpBytes(3, 2, 24, {}).substr(0, 20), bmp, 0, 0, 0, "ends inside"},
      {"png", goodPng, png, 4, 3, 1, nullptr},
      {"png claiming a huge size", pngBytes(35889, 43407, 2, {}), png, 0, 0, 0, "35889 x 43407"},
      {"png damaged chunk", badCrc, png, 0, 0, 0, "checksum"},
      {"png without its end", goodPng.substr(0, goodPng.size() - 12), png, 0, 0, 0, "truncated"},
      {"png cut inside a chunk", goodPng.substr(0, 45), png, 0, 0, 0, "truncated"},
      {"png with an impossible bit depth", rgbAtFourBits, png, 0, 0, 0, "malformed"},
      {"png without an image header", pngIdatFirst, png, 0, 0, 0, "image header"},
      {"jpeg", jpegBytes(30, 20), jpeg, 30, 20, 1, nullptr},
      {"jpeg progressive-like, many scans", jpegBytes(30, 20, 40), jpeg, 30, 20, 1, nullptr},
      {"jpeg sequential grey image with a second scan", jpegBytes(30, 20, 2, 1), jpeg, 0, 0, 0,
       "second scan"},
      {"jpeg with a stuffed zero between segments", insertIntoJpeg(good, std::string("\xFF\0", 2)),
       jpeg, 0, 0, 0, "stray bytes"},
      {"jpeg too many scans", jpegBytes(30, 20, 501), jpeg, 0, 0, 0, "scans"},
      {"jpeg claiming a huge size", jpegBytes(65535, 65535), jpeg, 0, 0, 0, "65535 x 65535"},
      {"jpeg with a zero height", jpegBytes(30, 0), jpeg, 0, 0, 0, "no pixels"},
      {"jpeg with five components", jpegBytes(30, 20, 1, 5), jpeg, 0, 0, 0, "components"},
      {"jpeg without scans", jpegBytes(30, 20, 0), jpeg, 0, 0, 0, "no image data"},
      {"jpeg with a Huffman table", insertIntoJpeg(good, huffmanSegment(oneCode)), jpeg, 30, 20, 1,
       nullptr},
      {"jpeg Huffman table with too many codes", insertIntoJpeg(good, huffmanSegment(tooMany)),
       jpeg, 0, 0, 0, "Huffman"},
      {"jpeg Huffman table of a fifth slot",
       insertIntoJpeg(good, huffmanSegment('\x04' + oneCode.substr(1))), jpeg, 0, 0, 0, "Huffman"},
      {"jpeg with 12-bit samples", damageJpeg(good, '\xC0', 0, 12), jpeg, 0, 0, 0, "precision"},
      {"jpeg lossless coding", lossless, jpeg, 0, 0, 0, "not supported"},
      {"jpeg quantisation table in a fifth slot", damageJpeg(good, '\xDB', 0, 5), jpeg, 0, 0, 0,
       "quantisation"},
      {"jpeg scan naming an unknown component", damageJpeg(good, '\xDA', 1, 9), jpeg, 0, 0, 0,
       "component"},
      {"jpeg scan using undefined Huffman tables", damageJpeg(good, '\xDA', 2, 0x22), jpeg, 0, 0, 0,
       "undefined table"},
      {"jpeg sequential scan with progressive bands", damageJpeg(good, '\xDA', 4, 5), jpeg, 0, 0, 0,
       "scan parameters"},
      {"jpeg with a restart interval", insertIntoJpeg(good, std::string("\xFF\xDD\0\x04\0\x01", 6)),
       jpeg, 30, 20, 1, nullptr},
      {"jpeg restart interval of three bytes",
       insertIntoJpeg(good, std::string("\xFF\xDD\0\x05\0\x01\0", 7)), jpeg, 0, 0, 0,
       "restart interval"},
      {"jpeg arithmetic table in slot 32",
       insertIntoJpeg(good, std::string("\xFF\xCC\0\x04\x20\x01", 6)), jpeg, 0, 0, 0, "arithmetic"},
      {"jpeg with an unknown marker",
       insertIntoJpeg(good, std::string("\xFF\x02\0\x04"
                                        "ab",
                                        6)),
       jpeg, 0, 0, 0, "unknown marker"},
      {"jpeg with stray bytes between segments", insertIntoJpeg(good, "xx"), jpeg, 0, 0, 0,
       "stray bytes"},
      {"jpeg over libjpeg's side limit", jpegBytes(65501, 10), jpeg, 0, 0, 0, "65500"},
      {"jpeg cut in its frame header", jpegBytes(30, 20).substr(0, 25), jpeg, 0, 0, 0,
       "ends inside"},
      {"tiff little-endian, two pages", tiffBytes(true, {{5, 4}, {9000, 7000}}), tiff, 5, 4, 2,
       nullptr},
      {"tiff big-endian", tiffBytes(false, {{6, 2}}), tiff, 6, 2, 1, nullptr},
      {"tiff second page over the cap", tiffBytes(true, {{5, 4}, {9000, 9000}}), tiff, 0, 0, 0,
       "page 2 is 9000 x 9000"},
      {"tiff page chain loops", tiffBytes(true, {{5, 4}, {5, 4}}, true), tiff, 0, 0, 0, "loops"},
      {"tiff page outside the file", tiffBytes(true, {{5, 4}}).substr(0, 8), tiff, 0, 0, 0,
       "outside"},
      {"bigtiff", bigTiffBytes(7, 3), tiff, 7, 3, 1, nullptr},
      {"bigtiff over the cap", bigTiffBytes(70000, 3), tiff, 0, 0, 0, "70000 x 3"},
      {"gif, three frames", gifBytes(8, 6, {{8, 6}, {4, 4}, {2, 1}}), gif, 8, 6, 3, nullptr},
      {"gif without its trailer", gifBytes(8, 6, {{8, 6}}, false), gif, 8, 6, 1, nullptr},
      {"gif screen claiming a huge size", gifBytes(35889, 43407, {{1, 1}}), gif, 0, 0, 0,
       "screen is 35889 x 43407"},
      {"gif frame claiming a huge size", gifBytes(8, 6, {{8, 6}, {32000, 40000}}), gif, 0, 0, 0,
       "frame 2 is 32000 x 40000"},
      {"gif frames over the cap together", gifBytes(8192, 8192, {{8192, 8192}, {8192, 8192}}), gif,
       0, 0, 0, "together"},
      {"gif without frames", gifBytes(8, 6, {}), gif, 0, 0, 0, "no frames"},
      {"pgm", std::string("P5\n7 3\n255\n") + std::string(21, 'x'), pnm, 7, 3, 1, nullptr},
      {"ppm with comments", "P6 # made by hand\n# second comment\n 12\t5 255\n", pnm, 12, 5, 1,
       nullptr},
      {"pam", "P7\nWIDTH 4\nHEIGHT 9\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", pnm, 4, 9, 1,
       nullptr},
      {"pbm claiming a huge size", "P4\n60000 60000\n", pnm, 0, 0, 0, "60000 x 60000"},
      {"pnm with a malformed size", "P6\n12 -5\n255\n", pnm, 0, 0, 0, "malformed"},
      {"webp lossy", webpLossy(40, 30), webp, 40, 30, 1, nullptr},
      {"webp lossless", webpLossless(300, 200), webp, 300, 200, 1, nullptr},
      {"webp extended", webpExtended(1000, 700), webp, 1000, 700, 1, nullptr},
      {"webp extended over the cap", webpExtended(16384, 16384), webp, 0, 0, 0, "16384 x 16384"},
      {"jp2", jp2Bytes(33, 22, 33, 22), jp2, 33, 22, 1, nullptr},
      {"jp2 header disagreeing with its codestream", jp2Bytes(33, 22, 40000, 40000), jp2, 0, 0, 0,
       "40000 x 40000"},
      {"jp2 small header, huge codestream", jp2Bytes(33, 22, 3300, 2200), jp2, 0, 0, 0, "disagree"},
      {"bare j2k codestream", codestream(50, 60), jp2, 50, 60, 1, nullptr},
      {"j2k with many components", codestream(50, 60, 300), jp2, 0, 0, 0, "components"},
      {"text", "hello, world\n", unknown, 0, 0, 0, "not an image"},
      {"empty", "", unknown, 0, 0, 0, "empty"},
  };
}

// Uses EXPECT throughout, so a wrong case shows all its differing fields at once. The error is
// matched by a part of its text, which leaves the wording free to change around it.
void expectProbe(const Case& c, const ImageProbe& got) {
  EXPECT_EQ(got.format, c.format);
  if (c.errorMentions == nullptr) {
    EXPECT_TRUE(got.ok()) << got.error;
  } else {
    EXPECT_NE(got.error.find(c.errorMentions), std::string::npos) << got.error;
  }
  EXPECT_EQ(got.width, c.width);
  EXPECT_EQ(got.height, c.height);
  EXPECT_EQ(got.pages, c.pages);
}

TEST(ImageHeaderTest, MemoryAndFileProbesReadEveryFormatsHeaders) {
  TempFolder folder;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The bytes go in as they are, with their length, since most cases contain zero bytes.
    expectProbe(c,
                probeImage(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    // The neutral extension makes sure that the format is recognised from the content and not from
    // the name.
    const std::string path = folder.file("probe.img");
    writeFile(path, c.bytes);
    expectProbe(c, probeImageFile(path.c_str()));
  }
}

TEST(ImageHeaderTest, EveryTruncationOfAGoodHeaderIsRefusedOrConsistent) {
  // Cutting a file anywhere never yields a size other than the true one.
  for (const Case& c : cases()) {
    // Refused cases have no true size to compare with.
    if (c.errorMentions != nullptr) continue;
    SCOPED_TRACE(c.name);
    // Passing a shorter length over the same buffer cuts the file without copying it; n = 0 is the
    // empty file.
    for (std::size_t n = 0; n < c.bytes.size(); ++n) {
      const ImageProbe got = probeImage(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), n);
      // A cut file may still be accepted, as the GIF without its trailer is. The page count is not
      // compared, because a cut can also remove later frames.
      if (got.ok()) {
        EXPECT_EQ(got.width, c.width) << n;
        EXPECT_EQ(got.height, c.height) << n;
      }
    }
  }
}

TEST(ImageHeaderTest, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
  TempFolder folder;
  const std::string fifo = folder.file("pipe.png");
  // Opening a pipe for reading normally waits for a writer. None ever comes here, so a probe that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path :
       {fifo, folder.path().string(), folder.file("missing.png"), std::string()}) {
    SCOPED_TRACE(path);
    const ImageProbe got = probeImageFile(path.c_str());
    EXPECT_FALSE(got.ok());
    // Nothing was read from these paths, so no format may be claimed, not even from the .png in a
    // name.
    EXPECT_EQ(got.format, ImageFormat::kUnknown);
  }
  EXPECT_FALSE(probeImageFile(nullptr).ok());
  // The length says 10 bytes, so the null pointer itself has to be checked.
  EXPECT_FALSE(probeImage(nullptr, 10).ok());
}

}  // namespace
}  // namespace quillmark

// Helpers for image tests: a temporary folder and hand-made image file bytes.
#ifndef QUILLMARK_IMAGE_TESTS_TEST_FILES_H_
#define QUILLMARK_IMAGE_TESTS_TEST_FILES_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quillmark {
namespace testing_support {

inline void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A bottom-up BMP with a BITMAPINFOHEADER. `bits` is 24 (pixels as R,G,B byte triples,
// rows top-down) or 8 (pixels as palette indexes, palette as R,G,B triples). The header
// claims `width` x `height`; only the pixels given are written, so a short vector makes
// a truncated file.
inline std::string bmpBytes(int width, int height, int bits,
                            const std::vector<std::uint8_t>& pixels,
                            const std::vector<std::uint8_t>& palette = {}) {
  const int paletteEntries = bits == 8 ? static_cast<int>(palette.size() / 3) : 0;
  const std::int64_t rowBytes = ((std::int64_t{width} * bits + 31) / 32) * 4;
  const std::uint32_t dataOffset = 14 + 40 + 4 * paletteEntries;
  std::string s = "BM";
  put32(s, static_cast<std::uint32_t>(dataOffset + rowBytes * height));
  put32(s, 0);
  put32(s, dataOffset);
  put32(s, 40);
  put32(s, static_cast<std::uint32_t>(width));
  put32(s, static_cast<std::uint32_t>(height));
  put16(s, 1);
  put16(s, static_cast<std::uint32_t>(bits));
  put32(s, 0);
  put32(s, static_cast<std::uint32_t>(rowBytes * height));
  put32(s, 2835);
  put32(s, 2835);
  put32(s, static_cast<std::uint32_t>(paletteEntries));
  put32(s, 0);
  for (int i = 0; i < paletteEntries; ++i) {
    s += static_cast<char>(palette[3 * i + 2]);
    s += static_cast<char>(palette[3 * i + 1]);
    s += static_cast<char>(palette[3 * i]);
    s += '\0';
  }
  const int channels = bits / 8;
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
      if (at + channels > pixels.size()) return s;  // truncated here
      if (channels == 3) {
        row += static_cast<char>(pixels[at + 2]);
        row += static_cast<char>(pixels[at + 1]);
        row += static_cast<char>(pixels[at]);
      } else {
        row += static_cast<char>(pixels[at]);
      }
    }
    row.resize(static_cast<std::size_t>(rowBytes), '\0');
    s += row;
  }
  return s;
}

inline void putBe32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// One PNG chunk: length, type, data, CRC.
inline std::string pngChunk(const std::string& type, const std::string& data) {
  std::string s;
  putBe32(s, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : body) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  s += body;
  putBe32(s, crc ^ 0xFFFFFFFFu);
  return s;
}

// A PNG of the given colour type (0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA) at
// 8 bits per sample. `rows` are the raw scanlines (no filter byte), stored uncompressed
// in the zlib stream; `extra` chunks (PLTE, tRNS ...) go between IHDR and IDAT. The
// header claims `width` x `height` whatever `rows` holds.
inline std::string pngBytes(std::uint32_t width, std::uint32_t height, int colourType,
                            const std::vector<std::string>& rows,
                            const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  std::string ihdr;
  putBe32(ihdr, width);
  putBe32(ihdr, height);
  ihdr += static_cast<char>(8);
  ihdr += static_cast<char>(colourType);
  ihdr += std::string(3, '\0');
  std::string raw;
  for (const std::string& row : rows) raw += '\0' + row;
  std::string zlib = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    zlib += static_cast<char>(at + n == raw.size() ? 1 : 0);
    put16(zlib, static_cast<std::uint32_t>(n));
    put16(zlib, static_cast<std::uint32_t>(~n & 0xFFFF));
    zlib += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  putBe32(zlib, b << 16 | a);
  std::string s = "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", ihdr);
  for (const auto& chunk : extra) s += pngChunk(chunk.first, chunk.second);
  return s + pngChunk("IDAT", zlib) + pngChunk("IEND", "");
}

}  // namespace testing_support
}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_TESTS_TEST_FILES_H_

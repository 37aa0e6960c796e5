#include "image/pix_conversion.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillmark {

namespace {

// Leptonica keeps a row in 32-bit words, the leftmost pixel in the most significant bits.
constexpr int kBytesPerWord = 4;
constexpr int kBitsPerWord = 32;

// A word of four 8-bit pixels, the first in its most significant byte, as the four bytes
// lie in memory left to right (and back: the swap is its own inverse).
l_uint32 inMemoryOrder(l_uint32 word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return word;
#else
  return __builtin_bswap32(word);
#endif
}

// Eight levels' ink (darker than 128) as the bits of a byte, the first level's the top bit.
std::uint8_t inkBits(const std::uint8_t* levels) {
  std::uint64_t eight = 0;
  std::memcpy(&eight, levels, sizeof eight);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  eight = __builtin_bswap64(eight);
#endif
  // A byte's top bit clear is ink: to its lowest bit, then each byte's bit gathered into
  // the top byte, the first level's highest.
  const std::uint64_t ink = (~eight >> 7) & 0x0101010101010101ull;
  return static_cast<std::uint8_t>((ink * 0x8040201008040201ull) >> 56);
}

// Whether 32 levels from `levels` are all 128 or lighter (no ink): their top bits all set.
bool allPaper(const std::uint8_t* levels) {
  constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
  std::uint64_t all = kTopBits;
  for (int i = 0; i < kBitsPerWord; i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, levels + i, sizeof eight);
    all &= eight;
  }
  return (all & kTopBits) == kTopBits;
}

}  // namespace

Pix* greyToPix(const GreyImage& image) {
  PIX* pix = pixCreateNoInit(image.width(), image.height(), 8);
  if (pix == nullptr) return nullptr;
  const int width = image.width();
  const int wpl = pixGetWpl(pix);
  l_uint32* row = pixGetData(pix);
  const std::uint8_t* src = image.data();
  for (int y = 0; y < image.height(); ++y, row += wpl, src += width) {
    int x = 0;
    int word = 0;
    for (; x + kBytesPerWord <= width; x += kBytesPerWord, ++word) {
      l_uint32 bytes = 0;
      std::memcpy(&bytes, src + x, sizeof bytes);
      row[word] = inMemoryOrder(bytes);
    }
    if (x < width) {
      l_uint32 last = 0;
      for (int shift = 24; x < width; ++x, shift -= 8) last |= l_uint32{src[x]} << shift;
      row[word] = last;
    }
  }
  return pix;
}

Pix* inkToPix(const GreyImage& image) {
  PIX* pix = pixCreateNoInit(image.width(), image.height(), 1);
  if (pix == nullptr) return nullptr;
  const int width = image.width();
  const int wpl = pixGetWpl(pix);
  l_uint32* row = pixGetData(pix);
  const std::uint8_t* src = image.data();
  for (int y = 0; y < image.height(); ++y, row += wpl, src += width) {
    for (int x = 0; x < width; x += kBitsPerWord) {
      const int end = std::min(width - x, kBitsPerWord);
      l_uint32 bits = 0;
      if (end == kBitsPerWord && allPaper(src + x)) {
        row[x / kBitsPerWord] = 0;
        continue;
      }
      int i = 0;
      for (; i + 8 <= end; i += 8) bits |= l_uint32{inkBits(src + x + i)} << (24 - i);
      for (; i < end; ++i) bits |= l_uint32{src[x + i] < 128} << (31 - i);
      row[x / kBitsPerWord] = bits;
    }
  }
  return pix;
}

GreyImage rgbPixToGrey(Pix* pix) {
  if (pixGetDepth(pix) != 32) return GreyImage();
  // Each channel's share as Leptonica's float product, summed red, green, blue and rounded
  // as it rounds them: a table lookup where it multiplies.
  static const struct Shares {
    float red[256], green[256], blue[256];
    Shares() {
      for (int v = 0; v < 256; ++v) {
        red[v] = 0.3f * static_cast<float>(v);
        green[v] = 0.5f * static_cast<float>(v);
        blue[v] = 0.2f * static_cast<float>(v);
      }
    }
  } shares;
  const int width = pixGetWidth(pix);
  const int height = pixGetHeight(pix);
  GreyImage image(width, height);
  const l_uint32* row = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  std::uint8_t* dst = image.data();
  // A page is mostly runs of one colour: each run's level is worked out once.
  const l_uint32 colourBits = ~(l_uint32{0xFF} << L_ALPHA_SHIFT);
  for (int y = 0; y < height; ++y, row += wpl, dst += width) {
    for (int x = 0; x < width;) {
      const l_uint32 colour = row[x] & colourBits;
      int end = x + 1;
      // Four pixels a step while all four are the run's colour, then one at a time.
      while (end + 4 <= width && (((row[end] ^ colour) | (row[end + 1] ^ colour) |
                                   (row[end + 2] ^ colour) | (row[end + 3] ^ colour)) &
                                  colourBits) == 0) {
        end += 4;
      }
      while (end < width && (row[end] & colourBits) == colour) ++end;
      const float sum = shares.red[(colour >> L_RED_SHIFT) & 0xFF] +
                        shares.green[(colour >> L_GREEN_SHIFT) & 0xFF] +
                        shares.blue[(colour >> L_BLUE_SHIFT) & 0xFF];
      std::memset(dst + x, static_cast<int>(sum + 0.5), static_cast<std::size_t>(end - x));
      x = end;
    }
  }
  return image;
}

GreyImage pixToGrey(Pix* pix) {
  const int depth = pixGetDepth(pix);
  if (depth != 8 && depth != 1) return GreyImage();
  const int width = pixGetWidth(pix);
  const int height = pixGetHeight(pix);
  GreyImage image(width, height);
  const l_uint32* row = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  std::uint8_t* dst = image.data();
  for (int y = 0; y < height; ++y, row += wpl, dst += width) {
    if (depth == 8) {
      int x = 0;
      for (; x + kBytesPerWord <= width; x += kBytesPerWord) {
        const l_uint32 bytes = inMemoryOrder(row[x / kBytesPerWord]);
        std::memcpy(dst + x, &bytes, sizeof bytes);
      }
      for (; x < width; ++x) {
        dst[x] = static_cast<std::uint8_t>(row[x / kBytesPerWord] >> (24 - 8 * (x % 4)));
      }
      continue;
    }
    // The image starts as paper: only words holding ink are looked at.
    for (int x = 0; x < width; x += kBitsPerWord) {
      const l_uint32 bits = row[x / kBitsPerWord];
      if (bits == 0) continue;
      const int end = std::min(width - x, kBitsPerWord);
      for (int i = 0; i < end; ++i) {
        if ((bits >> (31 - i)) & 1u) dst[x + i] = 0;
      }
    }
  }
  return image;
}

std::vector<double> greyHistogram(Pix* pix, int factor) {
  if (pixGetDepth(pix) != 8 || factor < 1) return {};
  const int width = pixGetWidth(pix);
  const int height = pixGetHeight(pix);
  const int wpl = pixGetWpl(pix);
  const l_uint32* data = pixGetData(pix);
  // A tally for each byte of a word.
  std::vector<std::uint64_t> tallies(4 * 256, 0);
  for (int y = 0; y < height; y += factor) {
    const l_uint32* row = data + static_cast<std::size_t>(y) * wpl;
    if (factor == 1) {
      // Runs of one word (paper, mostly) are counted once they end.
      l_uint32 runWord = 0;
      std::uint64_t run = 0;
      const auto count = [&tallies](l_uint32 word, std::uint64_t times) {
        tallies[word >> 24] += times;
        tallies[256 + ((word >> 16) & 0xff)] += times;
        tallies[512 + ((word >> 8) & 0xff)] += times;
        tallies[768 + (word & 0xff)] += times;
      };
      int x = 0;
      for (; x + kBytesPerWord <= width; x += kBytesPerWord) {
        const l_uint32 word = row[x / kBytesPerWord];
        if (word == runWord) {
          ++run;
          continue;
        }
        count(runWord, run);
        runWord = word;
        run = 1;
      }
      count(runWord, run);
      for (; x < width; ++x) ++tallies[(row[x / kBytesPerWord] >> (24 - 8 * (x % 4))) & 0xff];
      continue;
    }
    for (int x = 0; x < width; x += factor) {
      ++tallies[(row[x / kBytesPerWord] >> (24 - 8 * (x % 4))) & 0xff];
    }
  }
  std::vector<double> counts(256);
  for (int level = 0; level < 256; ++level) {
    counts[level] = static_cast<double>(tallies[level]) + tallies[256 + level] +
                    tallies[512 + level] + tallies[768 + level];
  }
  return counts;
}

}  // namespace quillmark

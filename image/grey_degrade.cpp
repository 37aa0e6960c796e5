/*
 * Rewrites a GreyImage's levels in place, except halving, which returns a new image. The per-pixel
 * steps walk the bytes directly and share one clamp-and-round helper; blurring and halving read
 * through at(), whose white outside value stands in for missing neighbours. Rotation and the JPEG
 * round trip copy the pixels into a Leptonica PIX and back, and the copy back is refused unless
 * size and depth match.
 */
#include "image/grey_degrade.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quillmark {

namespace {

// Clamps before rounding, so the cast cannot wrap: 254.6 and 300 both give 255, -3 gives 0.
std::uint8_t toLevel(double value) {
  return static_cast<std::uint8_t>(std::lround(std::min(255.0, std::max(0.0, value))));
}

// SplitMix64: the state advances by a fixed odd step and the output is mixed from a copy of it, so
// a zero seed works too.
std::uint64_t nextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

void applyGamma(GreyImage& image, double gamma) {
  std::uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = toLevel(255.0 * std::pow(v / 255.0, gamma));
  std::uint8_t* p = image.data();
  for (std::size_t i = 0, n = static_cast<std::size_t>(image.width()) * image.height(); i < n;
       ++i) {
    p[i] = table[p[i]];
  }
}

void blur(GreyImage& image, int passes) {
  const int w = image.width();
  const int h = image.height();
  std::vector<int> row(static_cast<std::size_t>(std::max(w, h)));
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Sums are buffered because writing at once would feed blurred levels to the next pixel;
        // they reach 4 * 255 = 1020, hence int.
        row[x] = image.at(x - 1, y) + 2 * image.at(x, y) + image.at(x + 1, y);
      }
      for (int x = 0; x < w; ++x) image.set(x, y, static_cast<std::uint8_t>((row[x] + 2) / 4));
    }
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        row[y] = image.at(x, y - 1) + 2 * image.at(x, y) + image.at(x, y + 1);
      }
      for (int y = 0; y < h; ++y) image.set(x, y, static_cast<std::uint8_t>((row[y] + 2) / 4));
    }
  }
}

GreyImage halve(const GreyImage& image) {
  GreyImage half((image.width() + 1) / 2, (image.height() + 1) / 2);
  for (int y = 0; y < half.height(); ++y) {
    for (int x = 0; x < half.width(); ++x) {
      // At width 5 the last column, x = 2, reads columns 4 and 5, and 5 counts as 255.
      const int sum = image.at(2 * x, 2 * y) + image.at(2 * x + 1, 2 * y) +
                      image.at(2 * x, 2 * y + 1) + image.at(2 * x + 1, 2 * y + 1);
      half.set(x, y, static_cast<std::uint8_t>((sum + 2) / 4));
    }
  }
  return half;
}

void addNoise(GreyImage& image, double amplitude, std::uint64_t seed) {
  std::uint64_t state = seed;
  std::uint8_t* p = image.data();
  for (std::size_t i = 0, n = static_cast<std::size_t>(image.width()) * image.height(); i < n;
       ++i) {
    // The sum of four uniform values: near-normal, variance 4/12.
    double sum = 0;
    for (int k = 0; k < 4; ++k)
      sum += static_cast<double>(nextRandom(state) >> 11) / 9007199254740992.0;
    // The sum has mean 2 and deviation 1/sqrt(3), so this scales the deviation to `amplitude`; the
    // shift stays within about 3.46 amplitudes.
    p[i] = toLevel(p[i] + (sum - 2.0) * amplitude * std::sqrt(3.0));
  }
}

void setContrast(GreyImage& image, int paper, int ink) {
  std::uint8_t* p = image.data();
  for (std::size_t i = 0, n = static_cast<std::size_t>(image.width()) * image.height(); i < n;
       ++i) {
    p[i] = toLevel(ink + (paper - ink) * (p[i] / 255.0));
  }
}

namespace {

PIX* toPix(const GreyImage& image) {
  PIX* pix = pixCreate(image.width(), image.height(), 8);
  if (pix == nullptr) return nullptr;
  for (int y = 0; y < image.height(); ++y) {
    // Leptonica packs pixels into 32-bit words, so copying rows bytewise would reorder them on a
    // little-endian machine.
    for (int x = 0; x < image.width(); ++x) pixSetPixel(pix, x, y, image.at(x, y));
  }
  return pix;
}

// Copies an 8-bit PIX of the image's size back; false, image unchanged, otherwise.
bool fromPix(PIX* pix, GreyImage& image) {
  // Accepting null here lets callers pass a failed codec result straight in; all checks precede
  // the first write.
  if (pix == nullptr || pixGetWidth(pix) != image.width() || pixGetHeight(pix) != image.height() ||
      pixGetDepth(pix) != 8) {
    return false;
  }
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      l_uint32 v = 0;
      pixGetPixel(pix, x, y, &v);
      image.set(x, y, static_cast<std::uint8_t>(v));
    }
  }
  return true;
}

}  // namespace

void rotate(GreyImage& image, double degrees) {
  if (image.empty() || degrees == 0.0) return;
  PIX* pix = toPix(image);
  if (pix == nullptr) return;
  // Leptonica turns clockwise for a positive angle; no embedding keeps the size.
  const double radians = -degrees * 3.14159265358979323846 / 180.0;
  PIX* turned =
      pixRotate(pix, static_cast<l_float32>(radians), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
  // PIX are reference counted, so `turned` stays valid even if it is a clone of `pix`, as for a
  // tiny angle.
  pixDestroy(&pix);
  fromPix(turned, image);
  pixDestroy(&turned);
}

bool jpegRoundTrip(GreyImage& image, int quality) {
  if (image.empty()) return true;
  PIX* pix = toPix(image);
  if (pix == nullptr) return false;
  l_uint8* data = nullptr;
  size_t size = 0;
  const bool written =
      pixWriteMemJpeg(&data, &size, pix, std::min(100, std::max(1, quality)), 0) == 0;
  pixDestroy(&pix);
  if (!written) return false;
  l_int32 warnings = 0;
  // Reduction 1 decodes at full size and no colormap is asked for, as fromPix needs.
  PIX* decoded = pixReadMemJpeg(data, size, 0, 1, &warnings, 0);
  std::free(data);
  const bool same = fromPix(decoded, image);
  pixDestroy(&decoded);
  return same;
}

}  // namespace quillmark

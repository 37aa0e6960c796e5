// Page preparation with Leptonica's own functions.
#include "image/page_preparation.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quillmark {

namespace {

// Grey levels ink and paper must differ by for a page to hold anything.
constexpr float kLeastContrast = 32.0f;
// Background levelling tiles: larger than the strokes of ordinary text.
constexpr int kBackgroundTile = 24;
// Skew corrections outside this range are not skew (or not found reliably).
constexpr float kLeastSkew = 0.2f;
constexpr float kMostSkew = 6.0f;
constexpr float kLeastSkewConfidence = 2.0f;
// The skew is swept on the page reduced 4 times and then searched at full resolution:
// the default search (at half resolution) is off by up to 0.06 degrees, which tilts a long
// line of small text by a pixel.
constexpr int kSkewSweepReduction = 4;
constexpr int kSkewSearchReduction = 1;
constexpr float kSkewSweepRange = 7.0f;
constexpr float kSkewSweepStep = 1.0f;
constexpr float kSkewSearchPrecision = 0.01f;
// Rotation interpolates, which blurs: hairlines fade below the threshold (an n falls
// apart at its arch) while neighbours run together. A light unsharp mask afterwards
// restores the edges (chosen by measurement: 3x3, half the difference added).
constexpr int kSharpenHalfWidth = 1;
constexpr float kSharpenFraction = 0.5f;

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;
struct NumaDeleter {
  void operator()(NUMA* numa) const { numaDestroy(&numa); }
};

PixPtr toPix(const GreyImage& image) {
  PixPtr pix(pixCreate(image.width(), image.height(), 8));
  if (!pix) return pix;
  l_uint32* row = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  const std::uint8_t* src = image.data();
  for (int y = 0; y < image.height(); ++y, row += wpl) {
    for (int x = 0; x < image.width(); ++x) SET_DATA_BYTE(row, x, *src++);
  }
  return pix;
}

// 8-bit grey or 1-bit (1 = ink) to a grey image, ink black.
GreyImage fromPix(PIX* pix) {
  const int width = pixGetWidth(pix);
  const int height = pixGetHeight(pix);
  const bool binary = pixGetDepth(pix) == 1;
  GreyImage image(width, height);
  const l_uint32* row = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  std::uint8_t* dst = image.data();
  for (int y = 0; y < height; ++y, row += wpl) {
    for (int x = 0; x < width; ++x) {
      *dst++ = binary ? (GET_DATA_BIT(row, x) ? 0 : 255)
                      : static_cast<std::uint8_t>(GET_DATA_BYTE(row, x));
    }
  }
  return image;
}

// Otsu's split of the page's grey levels: the dark class (ink) and the light one.
struct Split {
  int threshold = 128;  // levels below are ink
  float darkLevel = 0, lightLevel = 255;
  float darkCount = 0, lightCount = 0;

  bool bothClasses() const { return darkCount > 0 && lightCount > 0; }
};

bool splitLevels(PIX* pix, Split& split) {
  const double pixels = static_cast<double>(pixGetWidth(pix)) * pixGetHeight(pix);
  const int factor = std::max(1, static_cast<int>(std::sqrt(pixels / 4e6)));
  std::unique_ptr<NUMA, NumaDeleter> histogram(pixGetGrayHistogram(pix, factor));
  if (!histogram) return false;
  l_int32 index = 0;
  if (numaSplitDistribution(histogram.get(), 0.0f, &index, &split.darkLevel, &split.lightLevel,
                            &split.darkCount, &split.lightCount, nullptr) != 0) {
    return false;
  }
  // Halfway between the two classes' means: Otsu's split index itself can sit anywhere
  // in an empty stretch of levels (a page of pure black and white).
  split.threshold = static_cast<int>(std::lround((split.darkLevel + split.lightLevel) / 2));
  return true;
}

PixPtr levelBackground(PIX* grey, int threshold) {
  PixPtr levelled(pixBackgroundNorm(grey, nullptr, nullptr, kBackgroundTile, kBackgroundTile,
                                    threshold, kBackgroundTile * kBackgroundTile / 4, 255, 2, 2));
  return levelled ? std::move(levelled) : PixPtr(pixCopy(nullptr, grey));
}

void discardMessage(const char*) {}

// Leptonica reports pages without a background (a line of text alone, a blank page) on
// stderr unless told not to; the codec silences it only once an image is loaded.
void silenceLeptonica() {
  static std::once_flag once;
  std::call_once(once, [] {
    setMsgSeverity(L_SEVERITY_NONE);
    leptSetStderrHandler(discardMessage);
  });
}

}  // namespace

PreparedPage preparePage(const GreyImage& page) {
  silenceLeptonica();
  bool inverted = false;
  // A page that cannot be prepared (no contrast, or memory short) is the page as it is
  // and no ink; made only then, so that no page-sized copy sits beside the work.
  const auto unprepared = [&page, &inverted] {
    PreparedPage result;
    result.grey = page;
    result.ink = GreyImage(page.width(), page.height());
    result.inverted = inverted;
    return result;
  };
  if (page.empty()) return unprepared();
  PixPtr grey = toPix(page);
  Split split;
  if (!grey || !splitLevels(grey.get(), split)) return unprepared();
  if (!split.bothClasses() || split.lightLevel - split.darkLevel < kLeastContrast)
    return unprepared();
  // The paper is what most of the page is.
  if (split.darkCount > split.lightCount) {
    pixInvert(grey.get(), grey.get());
    inverted = true;
    if (!splitLevels(grey.get(), split)) return unprepared();
  }

  PixPtr levelled = levelBackground(grey.get(), split.threshold);
  grey.reset();
  if (!levelled || !splitLevels(levelled.get(), split) || !split.bothClasses()) return unprepared();
  PixPtr ink(pixThresholdToBinary(levelled.get(), split.threshold));
  if (!ink) return unprepared();

  PreparedPage prepared;
  prepared.inverted = inverted;
  l_float32 angle = 0, confidence = 0;
  if (pixFindSkewSweepAndSearch(ink.get(), &angle, &confidence, kSkewSweepReduction,
                                kSkewSearchReduction, kSkewSweepRange, kSkewSweepStep,
                                kSkewSearchPrecision) == 0 &&
      confidence >= kLeastSkewConfidence && std::fabs(angle) >= kLeastSkew &&
      std::fabs(angle) <= kMostSkew) {
    const float radians = angle * static_cast<float>(M_PI / 180.0);
    PixPtr rotated(pixRotate(levelled.get(), radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    if (rotated) {
      levelled.reset();  // the turned page takes its place
      rotated.reset(pixUnsharpMaskingGray(rotated.get(), kSharpenHalfWidth, kSharpenFraction));
      PixPtr rotatedInk(rotated ? pixThresholdToBinary(rotated.get(), split.threshold) : nullptr);
      if (!rotatedInk) return unprepared();
      levelled = std::move(rotated);
      ink = std::move(rotatedInk);
      prepared.skewDegrees = angle;
    }
  }
  prepared.grey = fromPix(levelled.get());
  levelled.reset();
  prepared.ink = fromPix(ink.get());
  return prepared;
}

GreyImage enlargePage(const GreyImage& page, int factor) {
  if (factor < 1 || page.empty()) return GreyImage();
  const std::int64_t width = std::int64_t{page.width()} * factor;
  const std::int64_t height = std::int64_t{page.height()} * factor;
  if (width > 65535 || height > 65535 || width * height > (std::int64_t{1} << 26)) {
    return GreyImage();
  }
  PixPtr pix = toPix(page);
  if (!pix) return GreyImage();
  PixPtr large(
      pixScaleGrayLI(pix.get(), static_cast<l_float32>(factor), static_cast<l_float32>(factor)));
  return large ? fromPix(large.get()) : GreyImage();
}

}  // namespace quillmark

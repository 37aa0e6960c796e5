// Page preparation with Leptonica's own functions.
#include "image/page_preparation.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "image/pix_conversion.h"

namespace quillmark {

namespace {

// Grey levels ink and paper must differ by for a page to hold anything.
constexpr float kLeastContrast = 32.0f;
// Background levelling tiles: larger than the strokes of ordinary text.
constexpr int kBackgroundTile = 24;
// Skew corrections outside this range are not skew (or not found reliably).
constexpr float kLeastSkew = 0.2f;
constexpr float kMostSkew = 15.0f;
constexpr float kLeastSkewConfidence = 2.0f;
// A gap in small text is lighter than the ink either side by this much of the contrast
// between paper and solid ink, and lies within this much of it from the paper (chosen on
// the reading benchmark's clean 10-16 px pages and its pages scaled to half size, whose
// blurred hairlines are as light as gaps; letters of 10 px type a pixel apart leave a
// gap of mid-grey between them).
constexpr float kGapDepth = 0.3f;
constexpr float kGapLightness = 0.5f;
// Pieces no larger than this a side, left between a gap's pixels, are crumbs of the cut.
constexpr int kCrumb = 2;
// A blurred page: its ink is mostly the grey of soft edges, so the mean of the dark class
// lies at least this share of the way from solid ink to paper (clean pages of ordinary
// text: 0.06 to 0.17; a Gaussian blur of a 24th of the type size: 0.24 to 0.33). Its
// threshold is light, and letters a few pixels apart join through the grey the blur
// spreads between them: light valleys up to kBlurredGapWidth columns wide are cut open,
// as on a page read enlarged, where they are deeper than kBlurredGapDepth of the contrast
// (the blurred thin shoulder of a serif n or m is as light as the gap beside it, but
// shallower; at 0.35 a blurred DejaVu Serif m was cut as rn), and lie within
// kBlurredGapLightness of it from the paper (measured so; small text's gaps reach darker).
constexpr float kSoftEdges = 0.2f;
constexpr int kBlurredGapWidth = 7;
// The lighter threshold of an enlarged page's other cut: this share of the way from the
// paper to solid ink (chosen on the reading benchmark's 10-12 px and half-size pages:
// 0.15 lost as much as it gained at 10 px, 0.35 is about the usual threshold there).
constexpr float kLightCutShare = 0.25f;
constexpr float kBlurredGapDepth = 0.55f;
constexpr float kBlurredGapLightness = 0.4f;
// The skew is swept on the page reduced 4 times and then searched at full resolution:
// the default search (at half resolution) is off by up to 0.06 degrees, which tilts a long
// line of small text by a pixel.
constexpr int kSkewSweepReduction = 4;
constexpr int kSkewSearchReduction = 1;
constexpr float kSkewSweepRange = 16.0f;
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
struct BoxDeleter {
  void operator()(BOX* box) const { boxDestroy(&box); }
};
struct BoxaDeleter {
  void operator()(BOXA* boxa) const { boxaDestroy(&boxa); }
};
struct PixaDeleter {
  void operator()(PIXA* pixa) const { pixaDestroy(&pixa); }
};

// Otsu's split of the page's grey levels: the dark class (ink) and the light one.
struct Split {
  int threshold = 128;  // levels below are ink
  float darkLevel = 0, lightLevel = 255;
  float darkCount = 0, lightCount = 0;
  // The level of solid ink: a tenth of the dark class is darker. Small text has little
  // of it, so its dark class's mean is a grey far lighter than its ink.
  int solidInk = 0;

  bool bothClasses() const { return darkCount > 0 && lightCount > 0; }
  bool blurred() const {
    const float contrast = lightLevel - static_cast<float>(solidInk);
    return contrast > 0 && darkLevel - static_cast<float>(solidInk) >= kSoftEdges * contrast;
  }
};

bool splitLevels(PIX* pix, Split& split) {
  const double pixels = static_cast<double>(pixGetWidth(pix)) * pixGetHeight(pix);
  const int factor = std::max(1, static_cast<int>(std::sqrt(pixels / 4e6)));
  const std::vector<double> counts = greyHistogram(pix, factor);
  std::unique_ptr<NUMA, NumaDeleter> histogram(numaCreate(static_cast<l_int32>(counts.size())));
  if (counts.empty() || !histogram) return false;
  for (double count : counts) numaAddNumber(histogram.get(), static_cast<l_float32>(count));
  l_int32 index = 0;
  if (numaSplitDistribution(histogram.get(), 0.0f, &index, &split.darkLevel, &split.lightLevel,
                            &split.darkCount, &split.lightCount, nullptr) != 0) {
    return false;
  }
  // Halfway between the two classes' means: Otsu's split index itself can sit anywhere
  // in an empty stretch of levels (a page of pure black and white).
  split.threshold = static_cast<int>(std::lround((split.darkLevel + split.lightLevel) / 2));
  const float solid = split.darkCount / 10;
  float darker = 0;
  for (int level = 0; level < numaGetCount(histogram.get()); ++level) {
    l_float32 count = 0;
    numaGetFValue(histogram.get(), level, &count);
    darker += count;
    split.solidInk = level;
    if (darker >= solid) break;
  }
  return true;
}

struct Piece {
  l_int32 width = 0, height = 0;
};

// Whether cutting a component into `pieces` cuts off a small piece of a glyph: one under
// half the tallest piece's height, and more than a crumb of the cut.
bool cutsOffAPiece(const std::vector<Piece>& pieces) {
  l_int32 tallest = 0;
  for (const Piece& piece : pieces) tallest = std::max(tallest, piece.height);
  return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
    return 2 * piece.height < tallest && std::max(piece.width, piece.height) > kCrumb;
  });
}

// Small text read enlarged, or a blurred page: glyphs a pixel apart on the page are joined
// by the grey the enlargement or the blur spreads into the gap, and the page's threshold
// is light (its ink is mostly grey). A light valley across the ink narrower than `width`
// columns (a white top-hat deeper than `depthShare` of the contrast) is a gap where it is
// also within `lightnessShare` of the contrast from the paper; a hairline stroke, darker
// than its surroundings, is not. A component is cut at its gaps unless that cuts off a
// small piece (the ball of an r on a thin neck, a period run into its word): the component
// then stays whole.
void openGaps(PIX* ink, PIX* levelled, const Split& split, int width, float depthShare,
              float lightnessShare) {
  const float contrast = split.lightLevel - static_cast<float>(split.solidInk);
  const int depth = std::max(1, static_cast<int>(std::lround(contrast * depthShare)));
  const int dark = static_cast<int>(std::lround(split.lightLevel - contrast * lightnessShare));
  PixPtr valleys(pixTophat(levelled, width, 1, L_TOPHAT_WHITE));
  PixPtr gaps(valleys ? pixThresholdToBinary(valleys.get(), depth) : nullptr);  // 1: none
  valleys.reset();
  PixPtr solid(gaps ? pixThresholdToBinary(levelled, dark) : nullptr);
  if (!gaps || !solid) return;
  pixOr(gaps.get(), gaps.get(), solid.get());
  pixInvert(gaps.get(), gaps.get());
  pixAnd(gaps.get(), gaps.get(), ink);
  PIXA* parts = nullptr;
  std::unique_ptr<BOXA, BoxaDeleter> boxes(pixConnComp(ink, &parts, 8));
  std::unique_ptr<PIXA, PixaDeleter> owned(parts);
  if (!boxes || !parts) return;
  for (int i = 0; i < boxaGetCount(boxes.get()); ++i) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    boxaGetBoxGeometry(boxes.get(), i, &x, &y, &w, &h);
    std::unique_ptr<BOX, BoxDeleter> box(boxCreate(x, y, w, h));
    PixPtr cut(box ? pixClipRectangle(gaps.get(), box.get(), nullptr) : nullptr);
    PixPtr mask(pixaGetPix(parts, i, L_CLONE));
    if (!cut || !mask) continue;
    pixAnd(cut.get(), cut.get(), mask.get());  // this component's gap pixels alone
    l_int32 empty = 1;
    if (pixZero(cut.get(), &empty) != 0 || empty) continue;
    PixPtr pieces(pixSubtract(nullptr, mask.get(), cut.get()));
    std::unique_ptr<BOXA, BoxaDeleter> pieceBoxes(pieces ? pixConnCompBB(pieces.get(), 8)
                                                         : nullptr);
    if (!pieceBoxes) continue;
    const int count = boxaGetCount(pieceBoxes.get());
    std::vector<Piece> shapes(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
      l_int32 px = 0, py = 0;
      boxaGetBoxGeometry(pieceBoxes.get(), p, &px, &py, &shapes[p].width, &shapes[p].height);
    }
    if (cutsOffAPiece(shapes)) continue;
    pixRasterop(ink, x, y, w, h, PIX_DST & PIX_NOT(PIX_SRC), cut.get(), 0, 0);
  }
}

// Which thin gaps are cut open (openGaps); none when `width` is under 2.
struct GapRule {
  int width = 0;
  float depth = kGapDepth;
  float lightness = kGapLightness;
};

// The page's ink at the split's threshold, its thin gaps opened by `gaps`; `uncut`, when
// given, receives the ink before that.
PixPtr binarise(PIX* levelled, const Split& split, const GapRule& gaps, PixPtr* uncut = nullptr) {
  PixPtr ink(pixThresholdToBinary(levelled, split.threshold));
  if (ink && gaps.width > 1) {
    if (uncut != nullptr) uncut->reset(pixCopy(nullptr, ink.get()));
    openGaps(ink.get(), levelled, split, gaps.width, gaps.depth, gaps.lightness);
  }
  return ink;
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

PreparedPage preparePage(const GreyImage& page, int enlargement, bool keepOtherCuts) {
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
  PixPtr grey(greyToPix(page));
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
  // Gaps as wide as two of the original page's pixels; on a blurred page, as wide as the
  // blur fills.
  GapRule gaps;
  if (enlargement > 1) {
    gaps.width = 2 * enlargement + 1;
  } else if (split.blurred()) {
    gaps = {kBlurredGapWidth, kBlurredGapDepth, kBlurredGapLightness};
  }
  PixPtr uncut;
  PixPtr* keepUncut = keepOtherCuts && enlargement > 1 ? &uncut : nullptr;
  PixPtr ink = binarise(levelled.get(), split, gaps, keepUncut);
  if (!ink) return unprepared();

  PreparedPage prepared;
  prepared.blurred = split.blurred();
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
      PixPtr rotatedInk(rotated ? binarise(rotated.get(), split, gaps, keepUncut) : nullptr);
      if (!rotatedInk) return unprepared();
      levelled = std::move(rotated);
      ink = std::move(rotatedInk);
      prepared.skewDegrees = angle;
    }
  }
  if (uncut) {
    Split light = split;
    const float contrast = split.lightLevel - static_cast<float>(split.solidInk);
    light.threshold = static_cast<int>(std::lround(split.lightLevel - kLightCutShare * contrast));
    PixPtr lightInk = binarise(levelled.get(), light, gaps);
    if (lightInk) prepared.lightInk = pixToGrey(lightInk.get());
  }
  prepared.grey = pixToGrey(levelled.get());
  levelled.reset();
  prepared.ink = pixToGrey(ink.get());
  ink.reset();
  if (uncut) prepared.uncutInk = pixToGrey(uncut.get());
  return prepared;
}

GreyImage enlargePage(const GreyImage& page, int factor) {
  if (factor < 1 || page.empty()) return GreyImage();
  const std::int64_t width = std::int64_t{page.width()} * factor;
  const std::int64_t height = std::int64_t{page.height()} * factor;
  if (width > 65535 || height > 65535 || width * height > (std::int64_t{1} << 26)) {
    return GreyImage();
  }
  PixPtr pix(greyToPix(page));
  if (!pix) return GreyImage();
  PixPtr large(
      pixScaleGrayLI(pix.get(), static_cast<l_float32>(factor), static_cast<l_float32>(factor)));
  return large ? pixToGrey(large.get()) : GreyImage();
}

}  // namespace quillmark

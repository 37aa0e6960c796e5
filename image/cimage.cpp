#include "image/cimage.h"

#include <algorithm>
#include <utility>

#include "image/codec.h"

namespace quillmark {

// A drawing context is nothing but the image it selects.
class ImageDC {
 public:
  explicit ImageDC(CImage* image) : image_(image) {}
  CImage* image() const { return image_; }

 private:
  CImage* image_;
};

namespace {

constexpr ColorRef kColorMask = 0x00FFFFFF;

// Maps destination index i (0 <= i < destSize) on one axis to the half-open range of
// source indexes [first, last) that make it. Shrinking: the source splits into destSize
// consecutive runs, run i starting at floor(i * srcSize / destSize), so every source
// pixel lands in exactly one destination pixel. Growing or equal: the single source
// pixel floor(i * srcSize / destSize), so each source pixel repeats about
// destSize / srcSize times.
void sourceRange(int i, int destSize, int srcSize, int& first, int& last) {
  const std::int64_t d = destSize;
  const std::int64_t s = srcSize;
  first = static_cast<int>(i * s / d);
  last = srcSize > destSize ? static_cast<int>((i + 1) * s / d) : first + 1;
}

}  // namespace

CImage::CImage() {
  detail::codecAcquire();
}

CImage::~CImage() {
  Destroy();
  detail::codecRelease();
}

bool CImage::Load(const char* fileName) {
  Destroy();
  if (fileName == nullptr) return false;
  detail::Raster raster;
  if (!detail::decodeImageFile(fileName, raster)) return false;
  if (!detail::imageSizeAllowed(raster.width, raster.height) ||
      raster.rgb.size() != static_cast<std::size_t>(raster.width) * raster.height * 3) {
    return false;
  }
  width_ = raster.width;
  height_ = raster.height;
  rgb_ = std::move(raster.rgb);
  return true;
}

bool CImage::Create(int width, int height, int bitsPerPixel) {
  Destroy();
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  if (!detail::imageSizeAllowed(width, height)) return false;
  rgb_.assign(static_cast<std::size_t>(width) * height * 3, 0);
  width_ = width;
  height_ = height;
  return true;
}

void CImage::Destroy() {
  delete dc_;
  dc_ = nullptr;
  dcCount_ = 0;
  width_ = 0;
  height_ = 0;
  rgb_.clear();
  rgb_.shrink_to_fit();
}

bool CImage::IsNull() const {
  return width_ == 0;
}

int CImage::GetWidth() const {
  return width_;
}

int CImage::GetHeight() const {
  return height_;
}

ColorRef CImage::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidColor;
  const std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
  return ColorRef{p[0]} | (ColorRef{p[1]} << 8) | (ColorRef{p[2]} << 16);
}

const std::uint8_t* CImage::GetRow(int y) const {
  if (y < 0 || y >= height_) return nullptr;
  return &rgb_[static_cast<std::size_t>(y) * width_ * 3];
}

void CImage::SetPixel(int x, int y, ColorRef color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
  p[0] = static_cast<std::uint8_t>(color & 0xFF);
  p[1] = static_cast<std::uint8_t>((color >> 8) & 0xFF);
  p[2] = static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

ImageDC* CImage::GetDC() {
  if (IsNull()) return nullptr;
  if (dc_ == nullptr) dc_ = new ImageDC(this);
  ++dcCount_;
  return dc_;
}

void CImage::ReleaseDC() {
  if (dcCount_ == 0) return;
  if (--dcCount_ == 0) {
    delete dc_;
    dc_ = nullptr;
  }
}

bool CImage::StretchBlt(ImageDC* dest, int xDest, int yDest, int destWidth, int destHeight,
                        int xSrc, int ySrc, int srcWidth, int srcHeight, std::uint32_t rop) const {
  if (dest == nullptr || rop != kSrcCopy || IsNull()) return false;
  if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return false;
  CImage& target = *dest->image();
  if (target.IsNull()) return false;

  // Copying within one image reads from a snapshot of the source.
  std::vector<std::uint8_t> snapshot;
  const std::uint8_t* source = rgb_.data();
  if (&target == this) {
    snapshot = rgb_;
    source = snapshot.data();
  }

  // Only the destination columns inside the target are drawn; each one's source columns,
  // clipped to the source image, are worked out once for every row.
  const int iBegin = static_cast<int>(std::max<std::int64_t>(0, -std::int64_t{xDest}));
  const int iEnd =
      static_cast<int>(std::min<std::int64_t>(destWidth, std::int64_t{target.width_} - xDest));
  struct Span {
    std::int64_t begin;
    std::int64_t end;
  };
  std::vector<Span> columns;
  for (int i = iBegin; i < iEnd; ++i) {
    int x0, x1;
    sourceRange(i, destWidth, srcWidth, x0, x1);
    columns.push_back({std::max<std::int64_t>(std::int64_t{xSrc} + x0, 0),
                       std::min<std::int64_t>(std::int64_t{xSrc} + x1, width_)});
  }

  // Source pixels outside the source image take no part; a destination pixel none of
  // whose source pixels lies inside stays as it was.
  for (int j = 0; j < destHeight; ++j) {
    const std::int64_t ty = std::int64_t{yDest} + j;
    if (ty < 0 || ty >= target.height_) continue;
    int y0, y1;
    sourceRange(j, destHeight, srcHeight, y0, y1);
    const std::int64_t syBegin = std::max<std::int64_t>(std::int64_t{ySrc} + y0, 0);
    const std::int64_t syEnd = std::min<std::int64_t>(std::int64_t{ySrc} + y1, height_);
    if (syBegin >= syEnd) continue;
    for (int i = iBegin; i < iEnd; ++i) {
      const Span& span = columns[static_cast<std::size_t>(i - iBegin)];
      if (span.begin >= span.end) continue;
      ColorRef merged = kColorMask;
      for (std::int64_t sy = syBegin; sy < syEnd; ++sy) {
        const std::uint8_t* p = source + (static_cast<std::size_t>(sy) * width_ + span.begin) * 3;
        for (std::int64_t sx = span.begin; sx < span.end; ++sx, p += 3) {
          merged &= ColorRef{p[0]} | (ColorRef{p[1]} << 8) | (ColorRef{p[2]} << 16);
        }
      }
      target.SetPixel(static_cast<int>(std::int64_t{xDest} + i), static_cast<int>(ty), merged);
    }
  }
  return true;
}

bool CImage::Save(const char* fileName) const {
  if (fileName == nullptr || IsNull()) return false;
  detail::Raster raster;
  raster.width = width_;
  raster.height = height_;
  raster.rgb = rgb_;
  return detail::encodeImageFile(fileName, raster);
}

}  // namespace quillmark

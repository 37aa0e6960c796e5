// Image files through Leptonica (Linux builds).
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

#include "image/codec.h"
#include "image/image_header.h"

namespace quillmark {
namespace detail {

namespace {

// A file larger than this is refused unread: even an uncompressed 32-bit image at the
// pixel cap is 256 MB.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 30;

void discardMessage(const char*) {}

// Leptonica reports every failure on stderr unless told not to; libtiff's messages
// reach its handler too.
void silenceLeptonica() {
  setMsgSeverity(L_SEVERITY_NONE);
  leptSetStderrHandler(discardMessage);
}

bool readWholeFile(const char* path, std::string& bytes) {
  std::error_code ec;
  const std::filesystem::path p(path);
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec || size == 0 || size > kMaxFileBytes) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.read(&bytes[0], static_cast<std::streamsize>(size));
  return static_cast<std::uintmax_t>(in.gcount()) == size;
}

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};

int formatForName(const char* path) {
  const std::string ext = lowerExtension(path);
  if (ext == ".bmp") return IFF_BMP;
  if (ext == ".png") return IFF_PNG;
  if (ext == ".tif" || ext == ".tiff") return IFF_TIFF_ZIP;
  if (ext == ".pnm" || ext == ".ppm") return IFF_PNM;
  return IFF_UNKNOWN;
}

// Leptonica picks its reader from the same signature bytes; a disagreement would hand
// the file to a reader whose sizes were never checked.
bool leptonicaSees(ImageFormat format, const l_uint8* data, std::size_t size) {
  // It reads a fixed number of signature bytes whatever the buffer holds.
  l_uint8 head[16] = {};
  std::memcpy(head, data, std::min(size, sizeof head));
  l_int32 found = IFF_UNKNOWN;
  if (findFileFormatBuffer(head, &found) != 0) return false;
  switch (format) {
    case ImageFormat::kBmp:
      return found == IFF_BMP;
    case ImageFormat::kPng:
      return found == IFF_PNG;
    case ImageFormat::kJpeg:
      return found == IFF_JFIF_JPEG;
    case ImageFormat::kTiff:
      return L_FORMAT_IS_TIFF(found);
    case ImageFormat::kGif:
      return found == IFF_GIF;
    case ImageFormat::kPnm:
      return found == IFF_PNM;
    case ImageFormat::kWebp:
      return found == IFF_WEBP;
    case ImageFormat::kJp2:
      return found == IFF_JP2;
    case ImageFormat::kUnknown:
      break;
  }
  return false;
}

// The pixels as 32-bit RGB. A palette is applied first (the 1-bit conversion would
// otherwise read index 0 as white whatever the palette says), and an alpha channel is
// composited over white: black text drawn only as alpha reads as black on white.
PIX* opaqueRgb(PIX* pix) {
  std::unique_ptr<PIX, PixDeleter> unmapped;
  if (pixGetColormap(pix) != nullptr) {
    unmapped.reset(pixRemoveColormap(pix, REMOVE_CMAP_BASED_ON_SRC));
    if (!unmapped) return nullptr;
    pix = unmapped.get();
  }
  if (pixGetDepth(pix) == 32 && pixGetSpp(pix) != 4) return pixClone(pix);  // no copy
  std::unique_ptr<PIX, PixDeleter> rgb(pixConvertTo32(pix));
  if (!rgb) return nullptr;
  if (pixGetSpp(rgb.get()) == 4) return pixAlphaBlendUniform(rgb.get(), 0xFFFFFF00);
  return rgb.release();
}

// One row of 32-bit pixels as R, G, B bytes, what extractRGBValues gives without a library
// call per pixel; returns the end of what it wrote.
std::uint8_t* rgbRowBytes(const l_uint32* pixels, l_int32 from, l_int32 width, std::uint8_t* dst) {
  for (l_int32 x = from; x < width; ++x) {
    const l_uint32 pixel = pixels[x];
    *dst++ = static_cast<std::uint8_t>(pixel >> L_RED_SHIFT);
    *dst++ = static_cast<std::uint8_t>(pixel >> L_GREEN_SHIFT);
    *dst++ = static_cast<std::uint8_t>(pixel >> L_BLUE_SHIFT);
  }
  return dst;
}

#if defined(__x86_64__) || defined(__i386__)
#define QUILLMARK_RGB_SHUFFLE 1
// Four pixels a step, one byte shuffle each: a page's copy a byte at a time took as long as
// segmenting it. Each step stores 16 bytes of which the next overwrites the last 4, so the
// steps stop while two more pixels are left in the row.
__attribute__((target("ssse3"))) std::uint8_t* rgbRowShuffled(const l_uint32* pixels, l_int32 width,
                                                              std::uint8_t* dst) {
  const int r = 3 - L_RED_SHIFT / 8;  // the channels' bytes within a little-endian pixel
  const int g = 3 - L_GREEN_SHIFT / 8;
  const int b = 3 - L_BLUE_SHIFT / 8;
  const __m128i order =
      _mm_setr_epi8(static_cast<char>(3 - r), static_cast<char>(3 - g), static_cast<char>(3 - b),
                    static_cast<char>(7 - r), static_cast<char>(7 - g), static_cast<char>(7 - b),
                    static_cast<char>(11 - r), static_cast<char>(11 - g), static_cast<char>(11 - b),
                    static_cast<char>(15 - r), static_cast<char>(15 - g), static_cast<char>(15 - b),
                    -1, -1, -1, -1);
  l_int32 x = 0;
  for (; x + 6 <= width; x += 4, dst += 12) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(four, order));
  }
  return rgbRowBytes(pixels, x, width, dst);
}
#endif

std::uint8_t* rgbRow(const l_uint32* pixels, l_int32 width, std::uint8_t* dst) {
#if QUILLMARK_RGB_SHUFFLE
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) return rgbRowShuffled(pixels, width, dst);
#endif
  return rgbRowBytes(pixels, 0, width, dst);
}

}  // namespace

// Leptonica needs no start or stop, only its message settings, made once before the
// first image exists. No lock after that: every image made (a glyph's among them) would
// otherwise wait for the pages other threads decode.
void codecAcquire() {
  static std::once_flag silenced;
  std::call_once(silenced, silenceLeptonica);
}

void codecRelease() {}

bool decodeImageFile(const char* path, Raster& out) {
  if (path == nullptr || *path == '\0') return false;
  // Refuse oversized or malformed images on their headers, before the file is read
  // whole or anything is allocated for its pixels.
  if (!probeImageFile(path).ok()) return false;
  std::string bytes;
  if (!readWholeFile(path, bytes)) return false;
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  // The file may have changed since the probe: probe what is decoded.
  const ImageProbe probe = probeImage(data, bytes.size());
  if (!probe.ok() || !leptonicaSees(probe.format, data, bytes.size())) return false;
  std::unique_ptr<PIX, PixDeleter> rgb;
  {
    std::unique_ptr<PIX, PixDeleter> pix(pixReadMem(data, bytes.size()));
    std::string().swap(bytes);  // a page at the cap: 200 MB of file less at the peak
    if (pix) rgb.reset(opaqueRgb(pix.get()));
  }
  if (!rgb) return false;
  const l_int32 width = pixGetWidth(rgb.get());
  const l_int32 height = pixGetHeight(rgb.get());
  if (!imageSizeAllowed(width, height) || pixGetDepth(rgb.get()) != 32) return false;

  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  const l_uint32* row = pixGetData(rgb.get());
  const l_int32 wpl = pixGetWpl(rgb.get());
  std::uint8_t* dst = out.rgb.data();
  for (l_int32 y = 0; y < height; ++y, row += wpl) dst = rgbRow(row, width, dst);
  return true;
}

bool readImageFileBytes(const char* path, std::string& bytes) {
  return path != nullptr && *path != '\0' && readWholeFile(path, bytes);
}

bool encodeImageFile(const char* path, const Raster& in) {
  if (path == nullptr || *path == '\0') return false;
  const int format = formatForName(path);
  if (format == IFF_UNKNOWN) return false;
  if (!imageSizeAllowed(in.width, in.height) ||
      in.rgb.size() != static_cast<std::size_t>(in.width) * in.height * 3) {
    return false;
  }
  std::unique_ptr<PIX, PixDeleter> pix(pixCreate(in.width, in.height, 32));
  if (!pix) return false;
  pixSetSpp(pix.get(), 3);
  l_uint32* row = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  const std::uint8_t* src = in.rgb.data();
  for (int y = 0; y < in.height; ++y, row += wpl) {
    for (int x = 0; x < in.width; ++x, src += 3) {
      composeRGBPixel(src[0], src[1], src[2], &row[x]);
    }
  }

  l_uint8* encoded = nullptr;
  size_t size = 0;
  const int written = pixWriteMem(&encoded, &size, pix.get(), format);
  if (written != 0 || encoded == nullptr) {
    lept_free(encoded);
    return false;
  }
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  if (file) file.write(reinterpret_cast<const char*>(encoded), static_cast<std::streamsize>(size));
  lept_free(encoded);
  if (!file) return false;
  file.close();
  return !file.fail();
}

}  // namespace detail
}  // namespace quillmark

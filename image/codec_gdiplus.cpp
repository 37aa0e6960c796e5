// Image files through the GDI+ flat API (Windows builds).
#include <windows.h>
// objidl.h must precede gdiplus.h: GDI+ uses IStream.
#include <gdiplus.h>
#include <objidl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/codec.h"

namespace quillmark {
namespace detail {

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

SRWLOCK codecLock = SRWLOCK_INIT;
int liveImages = 0;
ULONG_PTR gdiplusToken = 0;
bool gdiplusStarted = false;

class CodecLockHold {
 public:
  CodecLockHold() { AcquireSRWLockExclusive(&codecLock); }
  ~CodecLockHold() { ReleaseSRWLockExclusive(&codecLock); }
  CodecLockHold(const CodecLockHold&) = delete;
  CodecLockHold& operator=(const CodecLockHold&) = delete;
};

// File names arrive in the ANSI code page, as the engine converts them: every name goes
// through here before anything looks at it (std::filesystem would read its bytes one by one).
bool widen(const char* path, std::wstring& wide) {
  int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return false;
  wide.assign(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length) != length) return false;
  wide.resize(static_cast<std::size_t>(length - 1));
  return true;
}

const wchar_t* mimeTypeFor(const std::wstring& path) {
  const std::string ext = lowerExtension(path);
  if (ext == ".bmp") return L"image/bmp";
  if (ext == ".png") return L"image/png";
  if (ext == ".tif" || ext == ".tiff") return L"image/tiff";
  return nullptr;
}

bool findEncoder(const wchar_t* mimeType, CLSID& clsid) {
  UINT count = 0;
  UINT bytes = 0;
  if (GdipGetImageEncodersSize(&count, &bytes) != Ok || count == 0 || bytes == 0) return false;
  std::vector<std::uint8_t> buffer(bytes);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  if (GdipGetImageEncoders(count, bytes, codecs) != Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType != nullptr && std::wcscmp(codecs[i].MimeType, mimeType) == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// Copies between our R,G,B rows and GDI+'s 24-bit rows, which hold B,G,R.
void copyRow(const std::uint8_t* from, std::uint8_t* to, int width) {
  for (int x = 0; x < width; ++x) {
    to[3 * x + 0] = from[3 * x + 2];
    to[3 * x + 1] = from[3 * x + 1];
    to[3 * x + 2] = from[3 * x + 0];
  }
}

struct BitmapHolder {
  GpBitmap* bitmap = nullptr;
  ~BitmapHolder() {
    if (bitmap != nullptr) GdipDisposeImage(bitmap);
  }
};

// GDI+ has no codec for binary PNM (P5 grey, P6 colour), which the Linux build reads
// and writes; these keep the two builds alike.
bool isPnmExtension(const std::wstring& path) {
  const std::string ext = lowerExtension(path);
  return ext == ".pnm" || ext == ".ppm";
}

bool readPnmNumber(const std::string& bytes, std::size_t& at, long& value) {
  for (;;) {  // white space and comments before the number
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at]))) return false;
  value = 0;
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    value = value * 10 + (bytes[at++] - '0');
    if (value > 1000000) return false;
  }
  return true;
}

// False when the file is no binary PNM or is damaged.
bool decodePnm(const std::string& bytes, Raster& out) {
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return false;
  const int channels = bytes[1] == '6' ? 3 : 1;
  std::size_t at = 2;
  long width = 0, height = 0, maxValue = 0;
  if (!readPnmNumber(bytes, at, width) || !readPnmNumber(bytes, at, height) ||
      !readPnmNumber(bytes, at, maxValue) || maxValue < 1 || maxValue > 255 ||
      !imageSizeAllowed(width, height) || at >= bytes.size() ||
      !std::isspace(static_cast<unsigned char>(bytes[at])))
    return false;
  ++at;  // the single white space before the samples
  const std::size_t samples = static_cast<std::size_t>(width) * height * channels;
  if (bytes.size() - at < samples) return false;
  Raster raster;
  raster.width = static_cast<int>(width);
  raster.height = static_cast<int>(height);
  raster.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < raster.rgb.size(); ++i) {
    const std::size_t source = channels == 3 ? i : i / 3;
    const long sample = static_cast<unsigned char>(bytes[at + source]);
    raster.rgb[i] = static_cast<std::uint8_t>(std::min(sample, maxValue) * 255 / maxValue);
  }
  out = std::move(raster);
  return true;
}

bool encodePnm(const std::wstring& path, const Raster& in) {
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << "P6\n" << in.width << ' ' << in.height << "\n255\n";
  file.write(reinterpret_cast<const char*>(in.rgb.data()),
             static_cast<std::streamsize>(in.rgb.size()));
  return static_cast<bool>(file.flush());
}

// True when the file begins like a binary PNM; `bytes` then holds the whole file, or
// nothing when it is too large to be one we accept.
bool startsLikePnm(const std::wstring& path, std::string& bytes) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  char magic[2] = {};
  if (!file.read(magic, 2) || magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6')) return false;
  // Samples of the largest allowed image plus a generous header; more is refused unread.
  constexpr std::uintmax_t kMaxPnmBytes = static_cast<std::uintmax_t>(kMaxImagePixels) * 3 + 4096;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), ec);
  if (ec || size > kMaxPnmBytes) return true;  // a PNM, but one we do not read
  file.seekg(0);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

bool decodeImageFile(const char* path, Raster& out) {
  if (path == nullptr || !gdiplusStarted) return false;
  std::wstring widePath;
  if (!widen(path, widePath)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(widePath), ec)) return false;
  std::string pnmBytes;
  if (startsLikePnm(widePath, pnmBytes)) return decodePnm(pnmBytes, out);

  BitmapHolder holder;
  if (GdipCreateBitmapFromFile(widePath.c_str(), &holder.bitmap) != Ok) return false;
  UINT width = 0;
  UINT height = 0;
  if (GdipGetImageWidth(holder.bitmap, &width) != Ok ||
      GdipGetImageHeight(holder.bitmap, &height) != Ok || !imageSizeAllowed(width, height))
    return false;

  GpRect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  BitmapData data = {};
  if (GdipBitmapLockBits(holder.bitmap, &rect, ImageLockModeRead, PixelFormat24bppRGB, &data) != Ok)
    return false;
  Raster raster;
  raster.width = static_cast<int>(width);
  raster.height = static_cast<int>(height);
  raster.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  const auto* scan0 = static_cast<const std::uint8_t*>(data.Scan0);
  for (int y = 0; y < raster.height; ++y) {
    copyRow(scan0 + static_cast<std::ptrdiff_t>(y) * data.Stride,
            &raster.rgb[static_cast<std::size_t>(y) * width * 3], raster.width);
  }
  GdipBitmapUnlockBits(holder.bitmap, &data);
  out = std::move(raster);
  return true;
}

bool encodeImageFile(const char* path, const Raster& in) {
  if (path == nullptr || !gdiplusStarted || !imageSizeAllowed(in.width, in.height) ||
      in.rgb.size() != static_cast<std::size_t>(in.width) * in.height * 3)
    return false;
  std::wstring widePath;
  if (!widen(path, widePath)) return false;
  if (isPnmExtension(widePath)) return encodePnm(widePath, in);
  const wchar_t* mimeType = mimeTypeFor(widePath);
  CLSID encoder;
  if (mimeType == nullptr || !findEncoder(mimeType, encoder)) return false;

  // GDI+ rows are padded to four bytes.
  const int stride = (in.width * 3 + 3) & ~3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * in.height);
  for (int y = 0; y < in.height; ++y) {
    copyRow(&in.rgb[static_cast<std::size_t>(y) * in.width * 3],
            &pixels[static_cast<std::size_t>(y) * stride], in.width);
  }
  BitmapHolder holder;
  if (GdipCreateBitmapFromScan0(in.width, in.height, stride, PixelFormat24bppRGB, pixels.data(),
                                &holder.bitmap) != Ok)
    return false;
  return GdipSaveImageToFile(holder.bitmap, widePath.c_str(), &encoder, nullptr) == Ok;
}

void codecAcquire() {
  CodecLockHold hold;
  if (liveImages++ == 0) {
    GdiplusStartupInput input;
    gdiplusStarted = GdiplusStartup(&gdiplusToken, &input, nullptr) == Ok;
  }
}

void codecRelease() {
  CodecLockHold hold;
  if (liveImages > 0 && --liveImages == 0 && gdiplusStarted) {
    GdiplusShutdown(gdiplusToken);
    gdiplusStarted = false;
  }
}

}  // namespace detail
}  // namespace quillmark

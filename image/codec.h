// Internal interface between the portable image code and the platform codec that
// reads and writes image files. Not part of the public image API.
#ifndef QUILLMARK_IMAGE_CODEC_H_
#define QUILLMARK_IMAGE_CODEC_H_

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace quillmark {
namespace detail {

// Largest image we hold: keeps every row and column brightness sum of a page inside
// 32 bits (255 x 65535) and an RGB raster below 200 MB.
constexpr int kMaxImageSide = 65535;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

inline bool imageSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// 24-bit RGB pixels: 3 bytes R, G, B per pixel, rows top-down, no padding.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// The extension of a file name in lower case, with its dot: it picks the format Save
// writes. Only ASCII counts; any other character becomes '?', which names no format.
inline std::string lowerExtension(const std::filesystem::path& path) {
  using Unit = std::make_unsigned_t<std::filesystem::path::value_type>;
  const std::filesystem::path extension = path.extension();
  std::string ext;
  for (const auto c : extension.native()) {
    const auto unit = static_cast<Unit>(c);
    ext += unit < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(unit))) : '?';
  }
  return ext;
}

// Reads any image file the codec understands into `out`. False on any failure,
// including images outside imageSizeAllowed (checked on the header where the
// format allows, so a lying header cannot make us allocate).
//
// Linux: any number of threads may decode and encode at once (Leptonica and the
// libraries under it keep no state between calls but the message settings, made once),
// and the process's descriptors are never touched. Leptonica's and libtiff's messages
// are silenced, and the header checks of image/image_header.h refuse damaged headers
// before libpng or libjpeg sees them, but a cut or corrupt compressed stream behind sound
// headers may still make libpng or libjpeg print a line on stderr (two such pages on two
// threads at once may mix their lines), and libpng warns about some sound files too (a
// known incorrect sRGB profile): Leptonica installs those libraries' default message
// handlers and offers no way to replace them.
bool decodeImageFile(const char* path, Raster& out);

// Writes `in` in the format chosen by the file name's extension. False on failure.
bool encodeImageFile(const char* path, const Raster& in);

#ifndef _WIN32
// Reads a whole image file (a regular file, not empty, at most 1 GB) into `bytes`.
// False on any failure.
bool readImageFileBytes(const char* path, std::string& bytes);
#endif

// Reference count of live images: the first acquire starts the codec library and the
// last release stops it (on Linux only the first acquire does anything, and takes no
// lock). Thread-safe.
void codecAcquire();
void codecRelease();

}  // namespace detail
}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_CODEC_H_

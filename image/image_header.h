// Reads what an image file claims about itself (format, size, page count) from its
// headers, without decoding any pixels, so that a hostile file is refused before a
// decoder allocates for it (Linux builds). Every format the Linux codec reads is known
// here: BMP, PNG, JPEG, TIFF (classic and BigTIFF, every page), GIF (the screen and every
// frame), PNM (P1-P7), WebP and JPEG 2000 (boxed or bare codestream).
//
// A probe reads at most a few bytes per header structure; walks that follow a chain
// through the file (TIFF pages, GIF blocks, JPEG markers, PNG chunks) are bounded in
// steps, and the probe allocates nothing that grows with the claimed image size. Where a
// decoder would complain on stderr about a damaged header (PNG chunks and checksums, JPEG
// marker segments as libjpeg reads them), the probe refuses the file instead.
// Nothing throws (beyond std::bad_alloc for the error text); nothing is printed.
// Thread-safe: no shared state.
#ifndef QUILLMARK_IMAGE_IMAGE_HEADER_H_
#define QUILLMARK_IMAGE_IMAGE_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillmark {

enum class ImageFormat { kUnknown, kBmp, kPng, kJpeg, kTiff, kGif, kPnm, kWebp, kJp2 };

// "BMP", "PNG", ... ("unknown" for kUnknown).
const char* imageFormatName(ImageFormat format);

struct ImageProbe {
  ImageFormat format = ImageFormat::kUnknown;  // set whenever the signature was recognised
  int width = 0;                               // of the first page
  int height = 0;
  int pages = 0;  // TIFF directories, GIF frames; 1 for the other formats
  // Empty when the file may be handed to a decoder: every page is inside the size cap
  // of image/codec.h and the structure the probe walked is whole. Otherwise one
  // sentence saying why not (no trailing period), e.g. "GIF frame 1 is 35889 x 43407
  // pixels, over the limit of ...".
  std::string error;

  bool ok() const { return error.empty(); }
};

// Probes `size` bytes at `data` (the whole file, e.g. read from standard input).
ImageProbe probeImage(const std::uint8_t* data, std::size_t size);

// Probes a file, reading only the parts of it the walk needs (not the whole file).
// A missing, unreadable or non-regular file gets an error.
ImageProbe probeImageFile(const char* path);

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_IMAGE_HEADER_H_

// Page images for the reading path: every page of an image file (all pages of a
// multi-page TIFF) decoded to 8-bit grey. Colour becomes luminance, a palette its grey
// levels, 16-bit samples their high byte, and transparency is laid over white.
//
// The functions own nothing beyond their call; the pages are values. They never throw
// beyond std::bad_alloc and print nothing: a file that is missing, unreadable, not an
// image, or holds a page beyond the size limit (65535 on a side, 2^26 pixels) gives false
// and leaves `pages` empty. Thread-safe: decoding takes the image layer's codec lock.
// Linux builds only.
#ifndef QUILLMARK_IMAGE_PAGE_IMAGES_H_
#define QUILLMARK_IMAGE_PAGE_IMAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/grey_image.h"

namespace quillmark {

bool loadPageImages(const std::string& path, std::vector<GreyImage>& pages);

// The same from the bytes of an image file already in memory (standard input, say).
bool decodePageImages(const std::uint8_t* data, std::size_t size, std::vector<GreyImage>& pages);

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_PAGE_IMAGES_H_

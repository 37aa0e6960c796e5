// A picture of how a page was read: the page with its lines and glyph boxes drawn over it,
// for a user who wants to see why a page reads as it does.
#ifndef QUILLMARK_CLI_BOX_OVERLAY_H_
#define QUILLMARK_CLI_BOX_OVERLAY_H_

#include <string>

#include "image/cimage.h"
#include "image/grey_image.h"
#include "reader/page_result.h"

namespace quillmark {
namespace cli {

// Image names the image layer saves (.bmp, .png, .tif, .tiff, .pnm, .ppm; any case).
bool savableImageName(const std::string& path);

// Makes `picture` a copy of `page` with a blue row just above and just below each line's
// box, a red frame just outside each glyph box and a green bar down the middle of each
// word gap. False when the copy cannot be made.
bool drawBoxOverlay(const CImage& page, const reader::PageResult& result, CImage& picture);

// The same over a grey page (the reading path's page as it was read).
bool drawBoxOverlay(const GreyImage& page, const reader::PageResult& result, CImage& picture);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_BOX_OVERLAY_H_

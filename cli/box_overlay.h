// A picture of how a page segments: the page with its line bands and glyph boxes drawn
// over it, for a user who wants to see why a page reads as it does.
#ifndef QUILLMARK_CLI_BOX_OVERLAY_H_
#define QUILLMARK_CLI_BOX_OVERLAY_H_

#include <string>

#include "image/cimage.h"

namespace quillmark {
namespace cli {

// Loads `pagePath`, segments it as recognition does, draws each line band's bounding blank
// rows in blue and a red frame just outside each glyph box into `picture`. False with
// `error` when the page does not load.
bool drawBoxOverlay(const std::string& pagePath, CImage& picture, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_BOX_OVERLAY_H_

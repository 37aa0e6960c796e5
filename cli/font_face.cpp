/*
 * Keeps one FreeType library, started on first use, across repeated opens, and replaces the face
 * each time, recording the size only once the face accepts it.
 */
#include "cli/font_face.h"

namespace quillmark {
namespace cli {

FontFace::~FontFace() {
  // The face goes first: FT_Done_FreeType also destroys the library's faces, so closing afterwards
  // would free it twice.
  close();
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

void FontFace::close() {
  if (face_ != nullptr) FT_Done_Face(face_);
  face_ = nullptr;
  pixelSize_ = 0;
}

bool FontFace::open(const std::string& fontPath, int pixelSize, std::string& error) {
  if (pixelSize < 4 || pixelSize > 1000) {
    error = "pixel size must be between 4 and 1000";
    return false;
  }
  if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    error = "cannot start FreeType";
    return false;
  }
  // From here the old face is gone, even if the new font fails.
  close();
  if (FT_New_Face(library_, fontPath.c_str(), 0, &face_) != 0) {
    face_ = nullptr;
    error = "cannot open font '" + fontPath + "'";
    return false;
  }
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    // A face left at another size would draw at a size nobody asked for.
    close();
    error = "font '" + fontPath + "' has no size " + std::to_string(pixelSize);
    return false;
  }
  pixelSize_ = pixelSize;
  return true;
}

}  // namespace cli
}  // namespace quillmark

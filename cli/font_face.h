// A font file opened with FreeType at one pixel size: the library and the face, owned
// together, for the tool's two ways of drawing text (TextRenderer, Typesetter).
//
// face() stays valid until the next open() or the FontFace's end. Not thread-safe (a
// FreeType face is not): use one per thread.
#ifndef QUILLMARK_CLI_FONT_FACE_H_
#define QUILLMARK_CLI_FONT_FACE_H_

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace quillmark {
namespace cli {

class FontFace {
 public:
  FontFace() = default;
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Opens a TrueType/OpenType/Type 1 font at `pixelSize` pixels per em (4 to 1000). A size
  // out of range changes nothing; any other failure leaves no face open.
  bool open(const std::string& fontPath, int pixelSize, std::string& error);

  FT_Face face() const { return face_; }  // nullptr while none is open
  int pixelSize() const { return pixelSize_; }

 private:
  void close();

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int pixelSize_ = 0;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_FONT_FACE_H_

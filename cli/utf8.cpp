/*
 * Decodes UTF-8 by taking each sequence's length from its lead byte, and resumes one byte further
 * on after an error. widenUtf8() makes one wchar_t of each decoded code.
 */
#include "cli/utf8.h"

namespace quillmark {
namespace cli {

std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
  std::vector<std::uint32_t> codes;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = -1;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      extra = 0;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      code = lead & 0x07;
    }
    // An extra of -1 marks a byte that cannot lead; a sequence cut off by the end fails too.
    bool valid = extra >= 0 && i + extra < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      // E2 82 AC grows from 0x2 through 0x82 to 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
      codes.push_back(0xFFFD);
      // Only the lead is passed over, so a cut-off E2 82 gives two U+FFFD.
      ++i;
    } else {
      codes.push_back(code);
      i += extra + 1;
    }
  }
  return codes;
}

std::wstring widenUtf8(const std::string& text) {
  std::wstring wide;
  for (std::uint32_t code : decodeUtf8(text)) wide += static_cast<wchar_t>(code);
  return wide;
}

}  // namespace cli
}  // namespace quillmark

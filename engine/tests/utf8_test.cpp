#include "engine/utf8.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// Each length's first and last code point, and the values that are no character.
TEST(EncodeUtf8Test, LengthBoundariesAndNonCharacters) {
  struct Case {
    std::uint32_t code;
    const char* bytes;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(encodeUtf8(c.code), c.bytes);
  }
  EXPECT_EQ(encodeUtf8(0), std::string(1, '\0'));
}

}  // namespace
}  // namespace quillmark

// UTF-8 text to code points, and to the wide strings the engine's file-name properties hold.
#ifndef QUILLMARK_CLI_UTF8_H_
#define QUILLMARK_CLI_UTF8_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/utf8.h"  // encodeUtf8, the other direction

namespace quillmark {
namespace cli {

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

// The engine turns a property back to UTF-8, so this round trip keeps a file name intact.
std::wstring widenUtf8(const std::string& text);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_UTF8_H_

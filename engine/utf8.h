// The UTF-8 bytes of one code point: the engine narrows its wide file names with it, and the
// tool writes characters with it. A plain function; thread-safe.
#ifndef QUILLMARK_ENGINE_UTF8_H_
#define QUILLMARK_ENGINE_UTF8_H_

#include <cstdint>
#include <string>

namespace quillmark {

// One to four bytes; a surrogate or a value past U+10FFFF becomes U+FFFD.
std::string encodeUtf8(std::uint32_t code);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_UTF8_H_

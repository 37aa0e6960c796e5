/*
 * Turns a nullable wide file name into the narrow string the engine passes to its file functions:
 * ANSI code page bytes on Windows, UTF-8 elsewhere. Null and empty names both give an empty
 * string.
 */
#include "engine/engine_state.h"
#include "engine/utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmark {

#ifdef _WIN32

std::string narrowFileName(const NullableWString& value) {
  if (!value || value->empty()) return std::string();
  const int length = static_cast<int>(value->size());
  // With a null buffer this call only measures. The explicit length keeps a terminator out of the
  // count, so `narrow` ends up exactly as long as the name.
  const int needed =
      WideCharToMultiByte(CP_ACP, 0, value->data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, value->data(), length, &narrow[0], needed, nullptr, nullptr);
  return narrow;
}

#else

std::string narrowFileName(const NullableWString& value) {
  std::string narrow;
  if (!value) return narrow;
  for (std::size_t i = 0; i < value->size(); ++i) {
    std::uint32_t c = static_cast<std::uint32_t>((*value)[i]);
    // wchar_t of 16 bits carries UTF-16: join surrogate pairs.
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < value->size()) {
      const std::uint32_t low = static_cast<std::uint32_t>((*value)[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra ++i skips the low
        // half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    narrow += encodeUtf8(c);
  }
  return narrow;
}

#endif

}  // namespace quillmark

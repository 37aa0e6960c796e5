// Test support: words beyond ASCII for file names, as the narrow-name functions receive
// them. "naïve-€" is code page 1252 (the euro sign is its byte 0x80); "表示ソ" is code page
// 932, where "表" and "ソ" end in the byte 0x5C, a backslash, so a name that is split or
// converted byte by byte breaks there. On Windows only the words the ANSI code page holds
// are given, as their ANSI bytes (Wine takes the code page from the locale it starts in:
// scripts/test-windows runs these tests under en_US and ja_JP); on Linux both, in UTF-8.
#ifndef QUILLMARK_TESTS_SUPPORT_NON_ASCII_NAMES_H_
#define QUILLMARK_TESTS_SUPPORT_NON_ASCII_NAMES_H_

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmark {
namespace testing_support {

struct NonAsciiWord {
  const char* what;
  std::wstring wide;
  std::string narrow;  // what a caller of the narrow functions passes
  // The path of prefix + word + suffix (prefix and suffix in ASCII), built without the
  // code under test.
  std::filesystem::path path(const std::string& suffix = "", const std::string& prefix = "") const {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(prefix.begin(), prefix.end()) + wide +
                                 std::wstring(suffix.begin(), suffix.end()));
#else
    return std::filesystem::path(prefix + narrow + suffix);
#endif
  }
  // The narrow name of the same.
  std::string name(const std::string& suffix = "", const std::string& prefix = "") const {
    return prefix + narrow + suffix;
  }
};

#ifdef _WIN32
// The ANSI bytes of `wide`; false when the code page lacks one of its characters.
inline bool ansiBytes(const std::wstring& wide, std::string& bytes) {
  BOOL lossy = FALSE;
  char buffer[64];
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          buffer, sizeof buffer, nullptr, &lossy);
  if (length <= 0 || lossy) return false;
  bytes.assign(buffer, static_cast<std::size_t>(length));
  return true;
}
#else
inline bool ansiBytes(const std::wstring& wide, std::string& bytes) {  // UTF-8
  bytes.clear();
  for (wchar_t wc : wide) {
    const auto c = static_cast<std::uint32_t>(wc);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}
#endif

// The whole content of a file named by a path.
inline std::string readPath(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<NonAsciiWord> nonAsciiWords() {
  const NonAsciiWord all[] = {
      {"code page 1252", L"na\u00EFve-\u20AC", ""},
      {"code page 932", L"\u8868\u793A\u30BD", ""},
  };
  std::vector<NonAsciiWord> held;
  for (NonAsciiWord word : all) {
    if (ansiBytes(word.wide, word.narrow)) held.push_back(word);
  }
  return held;
}

}  // namespace testing_support
}  // namespace quillmark

#endif  // QUILLMARK_TESTS_SUPPORT_NON_ASCII_NAMES_H_

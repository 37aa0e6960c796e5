#include "neuralnet/file_name.h"

#include <climits>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vadov {

#ifdef _WIN32

// Converts as the narrow Win32 calls do: the ANSI code page, no error flags.
std::filesystem::path pathFromFileName(const std::string& fileName) {
  if (fileName.empty() || fileName.size() > INT_MAX) return std::filesystem::path();
  const int length = static_cast<int>(fileName.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, fileName.data(), length, nullptr, 0);
  if (needed <= 0) return std::filesystem::path();
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, 0, fileName.data(), length, &wide[0], needed);
  return std::filesystem::path(std::move(wide));
}

bool fileNameFromPath(const std::filesystem::path& path, std::string& fileName) {
  const std::wstring& wide = path.native();
  if (wide.empty()) {
    fileName.clear();
    return true;
  }
  if (wide.size() > INT_MAX) return false;
  const int length = static_cast<int>(wide.size());
  // No best-fit mapping: a listed "ā" must not come back as "a", another file's name. A
  // UTF-8 code page holds every character but takes no lossy flag.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lossy = FALSE;
  BOOL* lossyFlag = utf8 ? nullptr : &lossy;
  const int needed =
      WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, nullptr, lossyFlag);
  if (needed <= 0 || lossy) return false;
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, wide.data(), length, &narrow[0], needed, nullptr,
                          lossyFlag) != needed ||
      lossy)
    return false;
  fileName = std::move(narrow);
  return true;
}

#else

std::filesystem::path pathFromFileName(const std::string& fileName) {
  return std::filesystem::path(fileName);
}

bool fileNameFromPath(const std::filesystem::path& path, std::string& fileName) {
  fileName = path.native();
  return true;
}

#endif

std::filesystem::path pathFromFileName(const char* fileName) {
  return fileName == nullptr ? std::filesystem::path() : pathFromFileName(std::string(fileName));
}

}  // namespace vadov

// How the library's narrow file names become paths, and back. On POSIX a narrow name is
// its bytes. On Windows it is text in the ANSI code page, as fopen and the narrow Win32
// calls read it; std::filesystem::path would take its bytes one by one (or as UTF-8)
// instead, so every narrow name the library opens goes through pathFromFileName.
// Nothing here throws for a name's contents; both functions are thread-safe.
#ifndef QUILLMARK_NEURALNET_FILE_NAME_H_
#define QUILLMARK_NEURALNET_FILE_NAME_H_

#include <filesystem>
#include <string>

namespace vadov {

// The file a narrow name names; null and "" give an empty path.
std::filesystem::path pathFromFileName(const char* fileName);
std::filesystem::path pathFromFileName(const std::string& fileName);

// The narrow name of a path (for names that came from a directory listing). False, with
// `fileName` unchanged, when the ANSI code page has no character for part of the path.
bool fileNameFromPath(const std::filesystem::path& path, std::string& fileName);

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_FILE_NAME_H_

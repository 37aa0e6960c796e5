// Result codes of the engine's operations, with their Windows values. On Windows they are
// the platform's own; elsewhere they live in namespace quillmark, so that a program using
// the library keeps these common names free.
#ifndef QUILLMARK_ENGINE_HRESULT_H_
#define QUILLMARK_ENGINE_HRESULT_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>

namespace quillmark {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);

constexpr bool SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
  return hr < 0;
}

}  // namespace quillmark
#endif

#endif  // QUILLMARK_ENGINE_HRESULT_H_

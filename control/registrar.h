// Writes and removes the registry entries of COCR and registers its type library.
#ifndef QUILLMARK_CONTROL_REGISTRAR_H_
#define QUILLMARK_CONTROL_REGISTRAR_H_

#include <windows.h>

namespace quillmark {

HRESULT RegisterServer();
HRESULT UnregisterServer();

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_REGISTRAR_H_

// The control's persisted state: its extent as "_cx" and "_cy", each VT_UI4, and nothing else.
#ifndef QUILLMARK_CONTROL_EXTENT_PERSISTENCE_H_
#define QUILLMARK_CONTROL_EXTENT_PERSISTENCE_H_

#include <objidl.h>
#include <windows.h>

namespace quillmark {

// Byte size of the saved state.
constexpr ULONG kSavedExtentSize = 2 * sizeof(ULONG);

HRESULT SaveExtent(IStream* stream, const SIZEL& extent);
// Leaves `extent` as it was when the stream ends early.
HRESULT LoadExtent(IStream* stream, SIZEL& extent);

// The stream that holds the state inside a storage.
extern const wchar_t kContentsStreamName[];

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_EXTENT_PERSISTENCE_H_

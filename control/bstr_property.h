// Copies between BSTR values at the interface and the engine state's nullable strings.
#ifndef QUILLMARK_CONTROL_BSTR_PROPERTY_H_
#define QUILLMARK_CONTROL_BSTR_PROPERTY_H_

#include <windows.h>
// oleauto.h needs the types of windows.h.
#include <oleauto.h>

#include "engine/engine_state.h"

namespace quillmark {

// *pVal receives a new BSTR holding the whole stored value, or null for a null value.
HRESULT GetBstrProperty(const NullableWString& stored, BSTR* pVal);
// Stores `value` up to its first null character; a null BSTR stores null. When the copy
// cannot be made the property is left null.
HRESULT PutBstrProperty(NullableWString& stored, BSTR value);

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_BSTR_PROPERTY_H_

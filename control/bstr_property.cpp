/*
 * Hands stored strings out as newly allocated BSTRs, which the caller must free, and copies
 * incoming ones, keeping null apart from the empty string both ways.
 */
#include "control/bstr_property.h"

#include <cwchar>
#include <new>

namespace quillmark {

HRESULT GetBstrProperty(const NullableWString& stored, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (!stored) return S_OK;
  *pVal = SysAllocStringLen(stored->data(), static_cast<UINT>(stored->size()));
  return *pVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutBstrProperty(NullableWString& stored, BSTR value) {
  stored.reset();
  if (value == nullptr) return S_OK;
  try {
    stored.emplace(value, std::wcslen(value));
  } catch (const std::bad_alloc&) {
    stored.reset();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace quillmark

/*
 * Saves and loads the control's size as raw 32-bit values. Both functions walk the same property
 * table, so its order fixes the stream layout; names and types are not written to the stream.
 */
#include "control/extent_persistence.h"

namespace quillmark {
namespace {

// The persisted properties, in stream order.
struct PersistedProperty {
  const wchar_t* name;
  VARTYPE type;
  LONG SIZEL::*member;
};
const PersistedProperty kProperties[] = {
    {L"_cx", VT_UI4, &SIZEL::cx},
    {L"_cy", VT_UI4, &SIZEL::cy},
};

}  // namespace

const wchar_t kContentsStreamName[] = L"Contents";

HRESULT SaveExtent(IStream* stream, const SIZEL& extent) {
  if (stream == nullptr) return E_POINTER;
  for (const PersistedProperty& property : kProperties) {
    ULONG value = static_cast<ULONG>(extent.*property.member);  // VT_UI4
    ULONG written = 0;
    HRESULT hr = stream->Write(&value, sizeof(value), &written);
    if (FAILED(hr)) return hr;
    // A short write can come with a success code, so the count is checked too.
    if (written != sizeof(value)) return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

HRESULT LoadExtent(IStream* stream, SIZEL& extent) {
  if (stream == nullptr) return E_POINTER;
  // Reads go into a copy: if 6 bytes remain, _cx loads, _cy gets 2 bytes and STG_E_READFAULT
  // returns with `extent` untouched.
  SIZEL loaded = extent;
  for (const PersistedProperty& property : kProperties) {
    ULONG value = 0;
    ULONG read = 0;
    HRESULT hr = stream->Read(&value, sizeof(value), &read);
    if (FAILED(hr)) return hr;
    if (read != sizeof(value)) return STG_E_READFAULT;
    loaded.*property.member = static_cast<LONG>(value);
  }
  extent = loaded;
  return S_OK;
}

}  // namespace quillmark

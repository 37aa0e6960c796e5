// IDispatch from the embedded type library, class information and error-information support.
#include "control/ocr_object.h"

#include <oleauto.h>

#include "control/module.h"

// Returns a counted type info for `guid`, loading it once per object. IID_IOCR uses one cache slot
// and every other GUID shares the second, so a further GUID would need a slot of its own.
HRESULT COCR::LoadTypeInfo(REFGUID guid, ITypeInfo** typeInfo) {
  ITypeInfo*& cached = IsEqualGUID(guid, IID_IOCR) ? dispatchTypeInfo_ : classTypeInfo_;
  if (cached == nullptr) {
    // The DLL's own type library, so late binding works whether or not it is registered.
    ITypeLib* typeLib = nullptr;
    HRESULT hr = LoadTypeLibEx(quillmark::ModulePath().c_str(), REGKIND_NONE, &typeLib);
    if (FAILED(hr)) return hr;
    // Writes straight into the member, since `cached` is a reference to it.
    hr = typeLib->GetTypeInfoOfGuid(guid, &cached);
    // The type info keeps its library loaded, so this reference can go.
    typeLib->Release();
    if (FAILED(hr)) {
      cached = nullptr;
      return hr;
    }
  }
  // One reference stays with the cache; this one is the caller's to release.
  cached->AddRef();
  *typeInfo = cached;
  return S_OK;
}

STDMETHODIMP COCR::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP COCR::GetTypeInfo(UINT index, LCID /*lcid*/, ITypeInfo** typeInfo) {
  if (typeInfo == nullptr) return E_POINTER;
  *typeInfo = nullptr;
  // GetTypeInfoCount reports 1, so index 0 is the one valid value.
  if (index != 0) return DISP_E_BADINDEX;
  return LoadTypeInfo(IID_IOCR, typeInfo);
}

STDMETHODIMP COCR::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID /*lcid*/,
                                 DISPID* ids) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* typeInfo = nullptr;
  HRESULT hr = LoadTypeInfo(IID_IOCR, &typeInfo);
  if (FAILED(hr)) return hr;
  hr = DispGetIDsOfNames(typeInfo, names, count, ids);
  typeInfo->Release();
  return hr;
}

STDMETHODIMP COCR::Invoke(DISPID id, REFIID riid, LCID /*lcid*/, WORD flags, DISPPARAMS* params,
                          VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* typeInfo = nullptr;
  HRESULT hr = LoadTypeInfo(IID_IOCR, &typeInfo);
  if (FAILED(hr)) return hr;
  // The parameter is a void*, so the cast picks the IOCR vtable that the type info describes.
  hr = typeInfo->Invoke(static_cast<IOCR*>(this), id, flags, params, result, exception, argError);
  typeInfo->Release();
  return hr;
}

STDMETHODIMP COCR::GetClassInfo(ITypeInfo** typeInfo) {
  if (typeInfo == nullptr) return E_POINTER;
  *typeInfo = nullptr;
  return LoadTypeInfo(CLSID_COCR, typeInfo);
}

// The control raises no events, so it has no default source interface.
STDMETHODIMP COCR::GetGUID(DWORD kind, GUID* guid) {
  if (guid == nullptr) return E_POINTER;
  // GUID_NULL and IID_NULL are the same all-zero value, so only the return code tells an unknown
  // kind from having no event interface.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = IID_NULL;
  return S_OK;
}

STDMETHODIMP COCR::InterfaceSupportsErrorInfo(REFIID riid) {
  return IsEqualIID(riid, IID_IOCR) ? S_OK : S_FALSE;
}

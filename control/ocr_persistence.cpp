// IPersist, IPersistStreamInit, IPersistStorage and IQuickActivate: only the extent
// is saved and loaded; the file-name properties always start from their defaults.
#include <cstddef>

#include "control/control_settings.h"
#include "control/extent_persistence.h"
#include "control/ocr_object.h"

STDMETHODIMP COCR::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_COCR;
  return S_OK;
}

// S_FALSE is a success code too, so a caller has to compare the result with S_OK; SUCCEEDED() is
// true in both cases.
STDMETHODIMP COCR::IsDirty() {
  return dirty_ ? S_OK : S_FALSE;
}

// The dirty flag is cleared only after a successful load, so a failed one leaves it as it was.
STDMETHODIMP COCR::Load(LPSTREAM stream) {
  HRESULT hr = quillmark::LoadExtent(stream, extent_);
  if (SUCCEEDED(hr)) SetDirty(false);
  return hr;
}

// With clearDirty FALSE the data is written but the object stays dirty, which lets a container
// write a copy without losing track of unsaved changes.
STDMETHODIMP COCR::Save(LPSTREAM stream, BOOL clearDirty) {
  HRESULT hr = quillmark::SaveExtent(stream, extent_);
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

STDMETHODIMP COCR::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  size->QuadPart = quillmark::kSavedExtentSize;
  return S_OK;
}

STDMETHODIMP COCR::InitNew() {
  SetDirty(false);
  return S_OK;
}

// The storage pointer is not kept, here or in Load and Save, so HandsOffStorage and SaveCompleted
// have nothing to release or reopen.
STDMETHODIMP COCR::InitNew(IStorage* /*storage*/) {
  return InitNew();
}

STDMETHODIMP COCR::Load(IStorage* storage) {
  if (storage == nullptr) return E_POINTER;
  IStream* stream = nullptr;
  // Structured storage requires STGM_SHARE_EXCLUSIVE for opening a stream inside a storage.
  HRESULT hr = storage->OpenStream(quillmark::kContentsStreamName, nullptr,
                                   STGM_DIRECT | STGM_SHARE_EXCLUSIVE | STGM_READ, 0, &stream);
  if (FAILED(hr)) return hr;
  hr = Load(stream);
  stream->Release();
  return hr;
}

STDMETHODIMP COCR::Save(IStorage* storage, BOOL /*sameAsLoad*/) {
  if (storage == nullptr) return E_POINTER;
  IStream* stream = nullptr;
  // STGM_CREATE replaces a stream of the same name; without it a second save into the same storage
  // would fail because the stream exists.
  HRESULT hr = storage->CreateStream(quillmark::kContentsStreamName,
                                     STGM_DIRECT | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_WRITE,
                                     0, 0, &stream);
  if (FAILED(hr)) return hr;
  hr = Save(stream, TRUE);
  stream->Release();
  return hr;
}

STDMETHODIMP COCR::SaveCompleted(IStorage* /*storage*/) {
  return S_OK;
}
STDMETHODIMP COCR::HandsOffStorage() {
  return S_OK;
}

STDMETHODIMP COCR::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (container == nullptr || control == nullptr) return E_POINTER;
  // Older containers pass shorter structures: only the fields used here must be present.
  if (container->cbSize < offsetof(QACONTAINER, pAdviseSink) + sizeof(container->pAdviseSink) ||
      control->cbSize < offsetof(QACONTROL, dwViewStatus) + sizeof(control->dwViewStatus))
    return E_INVALIDARG;
  // The site is set before control is touched, so if it is refused the caller's structure is
  // unchanged.
  HRESULT hr = SetClientSite(container->pClientSite);
  if (FAILED(hr)) return hr;
  if (container->pAdviseSink != nullptr) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  // The caller's size is kept aside because the zeroing wipes cbSize as well. Clearing stops at
  // the smaller of the two sizes: a shorter structure is not overrun, and a longer one is cleared
  // only as far as the QACONTROL known here.
  const ULONG size = control->cbSize;
  ZeroMemory(control, size < sizeof(QACONTROL) ? size : sizeof(QACONTROL));
  control->cbSize = size;
  control->dwMiscStatus = quillmark::kMiscStatus;
  control->dwViewStatus = quillmark::kViewStatus;
  return S_OK;
}

// GetExtent, GetNaturalExtent and both Save methods read this same extent_, so a change shows in
// all of them and has to mark the object dirty.
STDMETHODIMP COCR::SetContentExtent(LPSIZEL size) {
  if (size == nullptr) return E_POINTER;
  extent_ = *size;
  SetDirty(true);
  return S_OK;
}

STDMETHODIMP COCR::GetContentExtent(LPSIZEL size) {
  if (size == nullptr) return E_POINTER;
  *size = extent_;
  return S_OK;
}

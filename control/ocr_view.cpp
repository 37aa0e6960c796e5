// IViewObject, IViewObject2 and IViewObjectEx: drawing, extent and hit testing.
#include "control/caption_drawing.h"
#include "control/control_settings.h"
#include "control/ocr_object.h"

HRESULT COCR::DrawContent(HDC hdc, const RECT& bounds) {
  return quillmark::DrawCaption(hdc, bounds);
}

// Only the content aspect is drawn. Bounds may be null only for a control that is both in-place
// active and windowless, since only then does position_ say where to draw; otherwise null bounds
// are an invalid argument.
STDMETHODIMP COCR::Draw(DWORD aspect, LONG /*index*/, void* /*aspectInfo*/,
                        DVTARGETDEVICE* /*device*/, HDC /*targetDevice*/, HDC hdc, LPCRECTL bounds,
                        LPCRECTL /*windowBounds*/, BOOL(STDMETHODCALLTYPE* /*proceed*/)(ULONG_PTR),
                        ULONG_PTR /*proceedArg*/) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (hdc == nullptr) return E_INVALIDARG;
  RECT rect;
  if (bounds != nullptr) {
    rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
  } else if (inPlaceActive_ && windowless_) {
    rect = position_;  // a windowless control draws at its place in the container
  } else {
    return E_INVALIDARG;
  }
  return DrawContent(hdc, rect);
}

STDMETHODIMP COCR::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
  if (colors != nullptr) *colors = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COCR::Freeze(DWORD, LONG, void*, DWORD*) {
  return E_NOTIMPL;
}
STDMETHODIMP COCR::Unfreeze(DWORD) {
  return E_NOTIMPL;
}

// There is one view sink, held with one counted reference; a new one replaces the old, and null
// ends the connection. AddRef comes before Release because the caller may pass the sink already
// held, whose last reference could be the one released here.
STDMETHODIMP COCR::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  if (sink != nullptr) sink->AddRef();
  if (viewAdviseSink_ != nullptr) viewAdviseSink_->Release();
  viewAdviseSink_ = sink;
  viewAdviseAspects_ = aspects;
  viewAdviseFlags_ = flags;
  return S_OK;
}

// Each output is optional. A returned sink carries its own reference, which the caller must
// release.
STDMETHODIMP COCR::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects != nullptr) *aspects = viewAdviseAspects_;
  if (flags != nullptr) *flags = viewAdviseFlags_;
  if (sink != nullptr) {
    *sink = viewAdviseSink_;
    if (viewAdviseSink_ != nullptr) viewAdviseSink_->AddRef();
  }
  return S_OK;
}

void COCR::SendViewChange() {
  // The aspects are a bit mask. Content is 1 and icon is 4, so a sink registered for 5 is told (5
  // & 1 = 1), while one registered for 4 is not. The index -1 stands for the whole view.
  if (viewAdviseSink_ != nullptr && (viewAdviseAspects_ & DVASPECT_CONTENT) != 0)
    viewAdviseSink_->OnViewChange(DVASPECT_CONTENT, -1);
}

STDMETHODIMP COCR::GetExtent(DWORD aspect, LONG /*index*/, DVTARGETDEVICE* /*device*/,
                             LPSIZEL size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = extent_;
  return S_OK;
}

STDMETHODIMP COCR::GetRect(DWORD, LPRECTL) {
  return E_NOTIMPL;
}

// This must stay the same value that QuickActivate puts into dwViewStatus, because a container may
// use either way to learn it.
STDMETHODIMP COCR::GetViewStatus(DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = quillmark::kViewStatus;
  return S_OK;
}

// PtInRect counts the left and top edges as inside, the right and bottom edges as outside. With
// bounds 0,0,100,50 the point (99,49) is a hit and (100,10) is not. The close hint is ignored, so
// a near miss is reported as outside.
STDMETHODIMP COCR::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG /*closeHint*/,
                                 DWORD* hitResult) {
  if (hitResult == nullptr || bounds == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  *hitResult = PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

// Rectangles that only share an edge have an empty intersection and count as outside: 0,0,100,50
// and 100,0,120,50 do not hit. The overlap itself is not used.
STDMETHODIMP COCR::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG /*closeHint*/,
                                DWORD* hitResult) {
  if (hitResult == nullptr || bounds == nullptr || location == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  RECT overlap;
  *hitResult = IntersectRect(&overlap, bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

// Only content sizing is answered, with the current extent. Other modes, such as integral sizing,
// get E_NOTIMPL, and the size proposed in extentInfo is not looked at.
STDMETHODIMP COCR::GetNaturalExtent(DWORD aspect, LONG /*index*/, DVTARGETDEVICE* /*device*/,
                                    HDC /*targetDevice*/, DVEXTENTINFO* extentInfo, LPSIZEL size) {
  if (size == nullptr || extentInfo == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT || extentInfo->dwExtentMode != DVEXTENT_CONTENT) return E_NOTIMPL;
  *size = extent_;
  return S_OK;
}

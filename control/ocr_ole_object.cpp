// IOleControl and IOleObject: client site, verbs, extent, advise and status.
#include "control/control_settings.h"
#include "control/ocr_object.h"

STDMETHODIMP COCR::GetControlInfo(CONTROLINFO* info) {
  if (info == nullptr) return E_POINTER;
  return E_NOTIMPL;  // no mnemonics
}
STDMETHODIMP COCR::OnMnemonic(MSG*) {
  return E_NOTIMPL;
}
STDMETHODIMP COCR::OnAmbientPropertyChange(DISPID) {
  return S_OK;
}
STDMETHODIMP COCR::FreezeEvents(BOOL) {
  return S_OK;
}

STDMETHODIMP COCR::SetClientSite(IOleClientSite* site) {
  // AddRef comes before Release: if the container passes the site already held, releasing first
  // could destroy it.
  if (site != nullptr) site->AddRef();
  if (clientSite_ != nullptr) clientSite_->Release();
  clientSite_ = site;
  return S_OK;
}

STDMETHODIMP COCR::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) return E_POINTER;
  *site = clientSite_;
  if (clientSite_ != nullptr) clientSite_->AddRef();
  return S_OK;
}

STDMETHODIMP COCR::SetHostNames(LPCOLESTR, LPCOLESTR) {
  return S_OK;
}

// Leaves the in-place state, asks the site to save a dirty object, then sends the close notice
// whatever the save option. With OLECLOSE_NOSAVE the save step is skipped even if dirty_ is set.
STDMETHODIMP COCR::Close(DWORD saveOption) {
  if (inPlaceActive_) InPlaceDeactivate();
  // OLECLOSE_PROMPTSAVE is treated like OLECLOSE_SAVEIFDIRTY; no question is put to the user here.
  bool save = saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE;
  if (save && dirty_ && clientSite_ != nullptr) {
    clientSite_->SaveObject();
    // Sent after SaveObject so that sinks hear of the save once the site has been asked to do it.
    if (oleAdviseHolder_ != nullptr) oleAdviseHolder_->SendOnSave();
  }
  if (oleAdviseHolder_ != nullptr) oleAdviseHolder_->SendOnClose();
  return S_OK;
}

STDMETHODIMP COCR::SetMoniker(DWORD, IMoniker*) {
  return E_NOTIMPL;
}

STDMETHODIMP COCR::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker == nullptr) return E_POINTER;
  *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COCR::InitFromData(IDataObject*, BOOL, DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP COCR::GetClipboardData(DWORD, IDataObject** data) {
  if (data != nullptr) *data = nullptr;
  return E_NOTIMPL;
}

// Runs a verb against the stored client site; the site, parent and index arguments are not used.
// Activation verbs share InPlaceActivate, which treats only two of them as requests for UI
// activation.
STDMETHODIMP COCR::DoVerb(LONG verb, LPMSG /*msg*/, IOleClientSite* /*site*/, LONG /*index*/,
                          HWND /*parent*/, LPCRECT posRect) {
  // Kept for activation, but a fresh activation then asks the site through GetWindowContext, which
  // can replace it.
  if (posRect != nullptr) position_ = *posRect;
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      return InPlaceActivate(verb);
    case OLEIVERB_HIDE:
      // The control stays in-place active with its window hidden, so a later show verb needs only
      // ShowWindow.
      UIDeactivate();
      if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
      return S_OK;
    case OLEIVERB_OPEN:
    case OLEIVERB_DISCARDUNDOSTATE:
    case OLEIVERB_PROPERTIES:
      return E_NOTIMPL;
    default:
      // Verb 5 gets OLEOBJ_S_INVALIDVERB, a success code; an unlisted negative verb such as -20
      // gets E_NOTIMPL.
      return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
  }
}

// No verbs are registered. Some OLE runtimes report the missing Verb key itself; the
// container is told OLEOBJ_E_NOVERBS either way.
STDMETHODIMP COCR::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs == nullptr) return E_POINTER;
  HRESULT hr = OleRegEnumVerbs(CLSID_COCR, verbs);
  return hr == REGDB_E_KEYMISSING ? OLEOBJ_E_NOVERBS : hr;
}

STDMETHODIMP COCR::Update() {
  return S_OK;
}
STDMETHODIMP COCR::IsUpToDate() {
  return S_OK;
}

STDMETHODIMP COCR::GetUserClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_COCR;
  return S_OK;
}

STDMETHODIMP COCR::GetUserType(DWORD form, LPOLESTR* userType) {
  if (userType == nullptr) return E_POINTER;
  // The string comes from the registry, in task memory that the caller frees.
  return OleRegGetUserType(CLSID_COCR, form, userType);
}

STDMETHODIMP COCR::SetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // Compared before the assignment below, or the change would be lost. Setting the same size again
  // neither marks the object dirty nor sends a view change.
  bool changed = size->cx != extent_.cx || size->cy != extent_.cy;
  extent_ = *size;
  if (changed) {
    SetDirty(true);
    SendViewChange();
  }
  return S_OK;
}

STDMETHODIMP COCR::GetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = extent_;
  return S_OK;
}

STDMETHODIMP COCR::Advise(IAdviseSink* sink, DWORD* connection) {
  if (connection == nullptr) return E_POINTER;
  *connection = 0;
  // Made on the first request, so an object nobody watches has no holder and Close sends nothing.
  if (oleAdviseHolder_ == nullptr) {
    HRESULT hr = CreateOleAdviseHolder(&oleAdviseHolder_);
    if (FAILED(hr)) return hr;
  }
  return oleAdviseHolder_->Advise(sink, connection);
}

STDMETHODIMP COCR::Unadvise(DWORD connection) {
  if (oleAdviseHolder_ == nullptr) return OLE_E_NOCONNECTION;
  return oleAdviseHolder_->Unadvise(connection);
}

STDMETHODIMP COCR::EnumAdvise(IEnumSTATDATA** advise) {
  if (advise == nullptr) return E_POINTER;
  *advise = nullptr;
  if (oleAdviseHolder_ == nullptr) return E_FAIL;
  return oleAdviseHolder_->EnumAdvise(advise);
}

// kMiscStatus applies to the content aspect; other aspects get 0, still with S_OK.
STDMETHODIMP COCR::GetMiscStatus(DWORD aspect, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = aspect == DVASPECT_CONTENT ? quillmark::kMiscStatus : 0;
  return S_OK;
}

STDMETHODIMP COCR::SetColorScheme(LOGPALETTE*) {
  return E_NOTIMPL;
}

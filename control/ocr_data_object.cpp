// IDataObject and ISpecifyPropertyPages: the control offers no data formats of its own,
// only data change notifications, and lists no property pages.
#include "control/ocr_object.h"

STDMETHODIMP COCR::GetPages(CAUUID* pages) {
  if (pages == nullptr) return E_POINTER;
  // An empty list with S_OK; the null array leaves the caller nothing to free.
  pages->cElems = 0;
  pages->pElems = nullptr;
  return S_OK;
}

STDMETHODIMP COCR::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (format == nullptr || medium == nullptr) return E_POINTER;
  return DV_E_FORMATETC;
}

STDMETHODIMP COCR::GetDataHere(FORMATETC*, STGMEDIUM*) {
  return E_NOTIMPL;
}

STDMETHODIMP COCR::QueryGetData(FORMATETC* format) {
  if (format == nullptr) return E_POINTER;
  return DV_E_FORMATETC;
}

STDMETHODIMP COCR::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  // The interface requires a null ptd on output even when the call fails, so the caller does not
  // free a stray pointer.
  if (out != nullptr) out->ptd = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COCR::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP COCR::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (formats != nullptr) *formats = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COCR::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) {
  if (connection == nullptr) return E_POINTER;
  *connection = 0;
  // The holder is made on the first DAdvise and kept for later ones; the destructor releases it.
  if (dataAdviseHolder_ == nullptr) {
    HRESULT hr = CreateDataAdviseHolder(&dataAdviseHolder_);
    if (FAILED(hr)) return hr;
  }
  return dataAdviseHolder_->Advise(static_cast<IDataObject*>(this), format, flags, sink,
                                   connection);
}

STDMETHODIMP COCR::DUnadvise(DWORD connection) {
  // Without a holder no connection was ever handed out, so no number can match.
  if (dataAdviseHolder_ == nullptr) return OLE_E_NOCONNECTION;
  return dataAdviseHolder_->Unadvise(connection);
}

STDMETHODIMP COCR::EnumDAdvise(IEnumSTATDATA** advise) {
  if (advise == nullptr) return E_POINTER;
  *advise = nullptr;
  // No holder means no connections to list: the caller gets E_FAIL and a null enumerator.
  if (dataAdviseHolder_ == nullptr) return E_FAIL;
  return dataAdviseHolder_->EnumAdvise(advise);
}

// The members of IOCR: three file-name properties and the engine's two passes.
#include "control/bstr_property.h"
#include "control/ocr_object.h"

STDMETHODIMP COCR::get_Filename(BSTR* pVal) {
  return quillmark::GetBstrProperty(engineState_.Filename, pVal);
}
STDMETHODIMP COCR::put_Filename(BSTR newVal) {
  return quillmark::PutBstrProperty(engineState_.Filename, newVal);
}
STDMETHODIMP COCR::get_TextFilename(BSTR* pVal) {
  return quillmark::GetBstrProperty(engineState_.TextFilename, pVal);
}
STDMETHODIMP COCR::put_TextFilename(BSTR newVal) {
  return quillmark::PutBstrProperty(engineState_.TextFilename, newVal);
}
STDMETHODIMP COCR::get_Engine(BSTR* pVal) {
  return quillmark::GetBstrProperty(engineState_.Engine, pVal);
}
STDMETHODIMP COCR::put_Engine(BSTR newVal) {
  return quillmark::PutBstrProperty(engineState_.Engine, newVal);
}

// No exception may cross the interface; the engine's own handlers already catch
// everything, this is the last guard.
STDMETHODIMP COCR::OCR() {
  try {
    return engineState_.OCR();
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COCR::Train() {
  try {
    return engineState_.Train();
  } catch (...) {
    return E_FAIL;
  }
}

// Nothing is recognised here and the caller's letter keeps its value.
STDMETHODIMP COCR::OCR2(CHAR* /*letter*/) {
  return S_OK;
}

// Recognises one page through Quillmark.dll as a host does: COCR from the class factory,
// the three file names set, then OCR. Usage: quillmark_ocr_page PAGE ENGINE TEXT
#include <objbase.h>

#include <cstdio>

#include "control/tests/dll_host.h"

namespace {

using quillmark_test::Bstr;
using quillmark_test::ComPtr;

HRESULT RecognisePage(const wchar_t* page, const wchar_t* engine, const wchar_t* text) {
  ComPtr<IOCR> ocr;
  HRESULT hr = quillmark_test::CreateOcr(IID_IOCR, ocr.outVoid());
  if (FAILED(hr)) return hr;
  const Bstr pageName(page), engineName(engine), textName(text);
  if (FAILED(hr = ocr->put_Filename(pageName.get()))) return hr;
  if (FAILED(hr = ocr->put_Engine(engineName.get()))) return hr;
  if (FAILED(hr = ocr->put_TextFilename(textName.get()))) return hr;
  return ocr->OCR();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quillmark_ocr_page PAGE ENGINE TEXT\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  const HRESULT hr = RecognisePage(argv[1], argv[2], argv[3]);
  CoUninitialize();
  if (hr != S_OK) {
    std::fprintf(stderr, "quillmark_ocr_page: OCR gave 0x%08lX\n", static_cast<unsigned long>(hr));
    return 1;
  }
  return 0;
}

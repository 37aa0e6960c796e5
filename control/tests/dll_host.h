// Loads Quillmark.dll as a COM host does and reaches COCR through its exports.
#ifndef QUILLMARK_CONTROL_TESTS_DLL_HOST_H_
#define QUILLMARK_CONTROL_TESTS_DLL_HOST_H_

#include <ole2.h>
#include <windows.h>

#include <string>

#include "control/quillmark_h.h"

namespace quillmark_test {

// The DLL's path: QUILLMARK_DLL, else Quillmark.dll in the folder above the test program.
std::wstring DllPath();

struct DllExports {
  HRESULT(STDAPICALLTYPE* canUnloadNow)();
  HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, void**);
  HRESULT(STDAPICALLTYPE* registerServer)();
  HRESULT(STDAPICALLTYPE* unregisterServer)();
};

// Loaded once and kept for the whole run; null members when the DLL is missing.
const DllExports& Dll();

// A new COCR through the class factory, asking for `riid`.
HRESULT CreateOcr(REFIID riid, void** ppv, IUnknown* outer = nullptr);

// A COM interface pointer released at scope end.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** out() {
    reset();
    return &p_;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }
  void reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

// A BSTR freed at scope end.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const wchar_t* text) : b_(SysAllocString(text)) {}
  Bstr(const wchar_t* text, UINT length) : b_(SysAllocStringLen(text, length)) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }
  BSTR* out() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  std::wstring str() const { return std::wstring(b_, SysStringLen(b_)); }

 private:
  BSTR b_ = nullptr;
};

}  // namespace quillmark_test

#endif  // QUILLMARK_CONTROL_TESTS_DLL_HOST_H_

/*
 * Finds and loads the DLL under test and creates objects straight from its exports, without using
 * the registry. The path comes from an environment variable or from the test program's location,
 * and the exports are looked up once and shared by the tests.
 */
#include "control/tests/dll_host.h"

#include <vector>

namespace quillmark_test {

std::wstring DllPath() {
  std::vector<wchar_t> value(32768);
  DWORD length =
      GetEnvironmentVariableW(L"QUILLMARK_DLL", value.data(), static_cast<DWORD>(value.size()));
  // On success the length excludes the null; for a buffer that is too small it is the required
  // size. Zero means unset or empty.
  if (length > 0 && length < value.size()) return std::wstring(value.data(), length);
  std::vector<wchar_t> exe(32768);
  length = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  std::wstring path(exe.data(), length);
  path = path.substr(0, path.find_last_of(L"\\/"));
  // From C:\out\tests\t.exe this gives C:\out\tests\..\Quillmark.dll, which is
  // C:\out\Quillmark.dll.
  return path + L"\\..\\Quillmark.dll";
}

const DllExports& Dll() {
  // Initialised on first use. The module is never freed, so the pointers stay valid.
  static DllExports exports = [] {
    DllExports found = {};
    HMODULE module = LoadLibraryW(DllPath().c_str());
    if (module == nullptr) return found;
    found.canUnloadNow = reinterpret_cast<decltype(found.canUnloadNow)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    found.getClassObject = reinterpret_cast<decltype(found.getClassObject)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    found.registerServer = reinterpret_cast<decltype(found.registerServer)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    found.unregisterServer = reinterpret_cast<decltype(found.unregisterServer)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    return found;
  }();
  return exports;
}

HRESULT CreateOcr(REFIID riid, void** ppv, IUnknown* outer) {
  if (Dll().getClassObject == nullptr) return E_FAIL;
  IClassFactory* factory = nullptr;
  HRESULT hr =
      Dll().getClassObject(CLSID_COCR, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, riid, ppv);
  // Releasing the factory leaves only the new object holding the DLL, which the lock count tests
  // rely on.
  factory->Release();
  return hr;
}

}  // namespace quillmark_test

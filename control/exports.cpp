// The five exports of Quillmark.dll (undecorated names come from quillmark.def).
#include <windows.h>

#include "control/class_factory.h"
#include "control/control_window.h"
#include "control/module.h"
#include "control/quillmark_h.h"
#include "control/registrar.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) return quillmark::ModuleStart(instance) ? TRUE : FALSE;
  // Cleaned up when the DLL is freed; at process exit the process takes everything with it.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    quillmark::ReleaseCachedClassFactory();
    quillmark::UnregisterControlWindowClass();
    quillmark::ModuleStop();
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() {
  return quillmark::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(rclsid, CLSID_COCR)) return CLASS_E_CLASSNOTAVAILABLE;
  return quillmark::GetCachedClassFactory(riid, ppv);
}

STDAPI DllRegisterServer() {
  return quillmark::RegisterServer();
}

STDAPI DllUnregisterServer() {
  return quillmark::UnregisterServer();
}

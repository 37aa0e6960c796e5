#include "control/class_factory.h"

#include <new>

#include "control/module.h"
#include "control/ocr_object.h"

namespace quillmark {
namespace {

ClassFactory* g_factory = nullptr;

}  // namespace

STDMETHODIMP ClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
  return InterlockedIncrement(&refCount_);
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
  LONG count = InterlockedDecrement(&refCount_);
  if (count == 0) delete this;
  return count;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  return COCR::Create(outer, riid, ppv);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  if (lock)
    ModuleLock();
  else
    ModuleUnlock();
  return S_OK;
}

HRESULT GetCachedClassFactory(REFIID riid, void** ppv) {
  ModuleGuard guard;
  if (g_factory == nullptr) {
    g_factory = new (std::nothrow) ClassFactory();
    if (g_factory == nullptr) return E_OUTOFMEMORY;
  }
  return g_factory->QueryInterface(riid, ppv);
}

void ReleaseCachedClassFactory() {
  ModuleGuard guard;
  if (g_factory != nullptr) {
    g_factory->Release();
    g_factory = nullptr;
  }
}

}  // namespace quillmark

/*
 * Keeps one class factory for the module and ties clients' references on it to the module lock.
 * The count starts at 1 for g_factory; the first client takes it to 2 and locks, a second to 3
 * with no further lock, and the last Release() back to 1 unlocks. ReleaseCachedClassFactory()
 * gives up that 1, which deletes the factory once no client holds it.
 */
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

// Going above the cache's own reference takes a module lock; coming back to it returns it.
STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
  const LONG count = InterlockedIncrement(&refCount_);
  if (count == 2) ModuleLock();
  return count;
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
  const LONG count = InterlockedDecrement(&refCount_);
  if (count == 1) ModuleUnlock();
  // The count is a local copy, so it can still be returned after the delete.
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
    // Cleared so that a later request makes a new factory.
    g_factory = nullptr;
  }
}

}  // namespace quillmark

// The class factory of COCR, cached by the module until the DLL unloads. The cache holds
// one reference; while anyone else holds one too, the factory holds a module lock, so the
// DLL is not unloaded under a client that keeps the factory without LockServer.
#ifndef QUILLMARK_CONTROL_CLASS_FACTORY_H_
#define QUILLMARK_CONTROL_CLASS_FACTORY_H_

#include <windows.h>

namespace quillmark {

class ClassFactory final : public IClassFactory {
 public:
  ClassFactory() = default;
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  ~ClassFactory() = default;
  volatile LONG refCount_ = 1;  // the cache's reference
};

// The cached factory (made on first use, one reference added for the caller), or null
// when it cannot be made.
HRESULT GetCachedClassFactory(REFIID riid, void** ppv);
// Drops the cache's reference at unload.
void ReleaseCachedClassFactory();

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_CLASS_FACTORY_H_

// Creation, lifetime, aggregation and the interface table of COCR.
#include "control/ocr_object.h"

#include <new>

#include "control/control_settings.h"
#include "control/module.h"

// Makes the object with a count of 0, takes a temporary reference, queries and lets go. For a
// supported interface on a plain object the count runs 0, 1, 2, 1; for an unsupported one 0, 1, 0,
// and the object is deleted.
HRESULT COCR::Create(IUnknown* outer, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // An aggregated object hands out only its own IUnknown first.
  if (outer != nullptr && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  COCR* object = nullptr;
  // No exception may cross the COM boundary; any thrown while constructing becomes E_OUTOFMEMORY.
  try {
    object = new COCR(outer);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  object->inner_.AddRef();
  HRESULT hr = object->inner_.QueryInterface(riid, ppv);
  object->inner_.Release();  // destroys the object when the interface is not supported
  return hr;
}

COCR::COCR(IUnknown* outer)
    : inner_(this), controllingUnknown_(outer != nullptr ? outer : &inner_) {
  extent_.cx = quillmark::kDefaultExtent;
  extent_.cy = quillmark::kDefaultExtent;
  // Paired with ModuleUnlock in the destructor, this keeps DllCanUnloadNow at S_FALSE while the
  // object lives.
  quillmark::ModuleLock();
}

COCR::~COCR() {
  // Comes before the site and holders are released, since ending activation calls back into the
  // container.
  if (inPlaceActive_) InPlaceDeactivate();
  if (viewAdviseSink_ != nullptr) viewAdviseSink_->Release();
  if (dataAdviseHolder_ != nullptr) dataAdviseHolder_->Release();
  if (oleAdviseHolder_ != nullptr) oleAdviseHolder_->Release();
  if (clientSite_ != nullptr) clientSite_->Release();
  if (classTypeInfo_ != nullptr) classTypeInfo_->Release();
  if (dispatchTypeInfo_ != nullptr) dispatchTypeInfo_->Release();
  quillmark::ModuleUnlock();
}

// When aggregated, this reaches the outer object, so the interfaces share its identity and
// lifetime; alone, it reaches inner_.
STDMETHODIMP COCR::QueryInterface(REFIID riid, void** ppv) {
  return controllingUnknown_->QueryInterface(riid, ppv);
}
STDMETHODIMP_(ULONG) COCR::AddRef() {
  return controllingUnknown_->AddRef();
}
STDMETHODIMP_(ULONG) COCR::Release() {
  return controllingUnknown_->Release();
}

// Returns an uncounted pointer, or null. Each cast selects the base whose vtable the caller
// expects; a bare `this` as void* would not adjust the address. A new interface needs a line here
// as well as a base class.
void* COCR::FindInterface(REFIID riid) {
  // Answered in this order; IUnknown is the inner unknown (see InnerUnknown).
  if (IsEqualIID(riid, IID_IOCR)) return static_cast<IOCR*>(this);
  if (IsEqualIID(riid, IID_IDispatch)) return static_cast<IDispatch*>(this);
  if (IsEqualIID(riid, IID_IPersistStreamInit)) return static_cast<IPersistStreamInit*>(this);
  // IPersistStorage derives from IPersist too, so the cast has to name one path.
  if (IsEqualIID(riid, IID_IPersist)) return static_cast<IPersistStreamInit*>(this);
  if (IsEqualIID(riid, IID_IOleControl)) return static_cast<IOleControl*>(this);
  if (IsEqualIID(riid, IID_IOleObject)) return static_cast<IOleObject*>(this);
  if (IsEqualIID(riid, IID_IOleInPlaceActiveObject))
    return static_cast<IOleInPlaceActiveObject*>(this);
  if (IsEqualIID(riid, IID_IOleWindow)) return static_cast<IOleInPlaceActiveObject*>(this);
  if (IsEqualIID(riid, IID_IViewObjectEx)) return static_cast<IViewObjectEx*>(this);
  if (IsEqualIID(riid, IID_IViewObject2)) return static_cast<IViewObjectEx*>(this);
  if (IsEqualIID(riid, IID_IViewObject)) return static_cast<IViewObjectEx*>(this);
  if (IsEqualIID(riid, IID_IOleInPlaceObjectWindowless))
    return static_cast<IOleInPlaceObjectWindowless*>(this);
  if (IsEqualIID(riid, IID_IOleInPlaceObject))
    return static_cast<IOleInPlaceObjectWindowless*>(this);
  if (IsEqualIID(riid, IID_IPersistStorage)) return static_cast<IPersistStorage*>(this);
  if (IsEqualIID(riid, IID_ISpecifyPropertyPages)) return static_cast<ISpecifyPropertyPages*>(this);
  if (IsEqualIID(riid, IID_IQuickActivate)) return static_cast<IQuickActivate*>(this);
  if (IsEqualIID(riid, IID_IDataObject)) return static_cast<IDataObject*>(this);
  if (IsEqualIID(riid, IID_IProvideClassInfo2)) return static_cast<IProvideClassInfo2*>(this);
  if (IsEqualIID(riid, IID_IProvideClassInfo)) return static_cast<IProvideClassInfo2*>(this);
  if (IsEqualIID(riid, IID_ISupportErrorInfo)) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

STDMETHODIMP COCR::InnerUnknown::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown)) {
    *ppv = static_cast<IUnknown*>(this);
    // Takes the inner count itself, not the outer's: this pointer is how an aggregator controls
    // the inner object's life.
    AddRef();
    return S_OK;
  }
  void* found = owner_->FindInterface(riid);
  *ppv = found;
  if (found == nullptr) return E_NOINTERFACE;
  owner_->AddRef();  // through the controlling unknown, as aggregation requires
  return S_OK;
}

STDMETHODIMP_(ULONG) COCR::InnerUnknown::AddRef() {
  return InterlockedIncrement(&refCount_);
}

STDMETHODIMP_(ULONG) COCR::InnerUnknown::Release() {
  LONG count = InterlockedDecrement(&refCount_);
  if (count == 0) {
    // An AddRef and Release pair made during the destructor then goes 1, 2, 1 and does not reach 0
    // again.
    refCount_ = 1;  // guards against re-entry during destruction
    delete owner_;
  }
  // `count` is a local, since this member is gone along with its owner.
  return count;
}

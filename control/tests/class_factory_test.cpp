// The exports, the class factory, the interface table, aggregation and the lock count.
#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

// When the DLL cannot be loaded all four pointers are null, so this test also shows a wrong DLL
// path.
TEST(Exports, AllFourComExportsResolveByName) {
  EXPECT_NE(Dll().canUnloadNow, nullptr);
  EXPECT_NE(Dll().getClassObject, nullptr);
  EXPECT_NE(Dll().registerServer, nullptr);
  EXPECT_NE(Dll().unregisterServer, nullptr);
}

TEST(ClassFactory, GivenOnlyForCocr) {
  ASSERT_NE(Dll().getClassObject, nullptr);
  // The pointer starts as a non-null dummy, so the check for null proves that the failing call
  // cleared it.
  void* out = reinterpret_cast<void*>(1);
  // An interface id serves here as a class id that the DLL does not know.
  EXPECT_EQ(Dll().getClassObject(IID_IOCR, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Dll().getClassObject(CLSID_COCR, IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ClassFactory, IsCachedAndAnswersItsInterfaces) {
  ASSERT_NE(Dll().getClassObject, nullptr);
  ComPtr<IClassFactory> first;
  ComPtr<IClassFactory> second;
  ASSERT_EQ(Dll().getClassObject(CLSID_COCR, IID_IClassFactory, first.outVoid()), S_OK);
  ASSERT_EQ(Dll().getClassObject(CLSID_COCR, IID_IClassFactory, second.outVoid()), S_OK);
  // Both requests must yield the same factory object, not merely an equivalent one.
  EXPECT_EQ(first.get(), second.get());
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(first->QueryInterface(IID_IUnknown, unknown.outVoid()), S_OK);
  ComPtr<IClassFactory2> licensed;
  EXPECT_EQ(first->QueryInterface(IID_IClassFactory2, licensed.outVoid()), E_NOINTERFACE);
}

// CreateOcr has released its factory by the time it returns, so S_OK at the end means that the
// object made for the refused request is gone as well.
TEST(ClassFactory, UnsupportedInterfaceDestroysTheNewObject) {
  ASSERT_EQ(Dll().canUnloadNow(), S_OK);
  ComPtr<IConnectionPointContainer> points;
  EXPECT_EQ(CreateOcr(IID_IConnectionPointContainer, points.outVoid()), E_NOINTERFACE);
  EXPECT_EQ(points.get(), nullptr);
  EXPECT_EQ(Dll().canUnloadNow(), S_OK);
}

// The S_OK at the start is a precondition: an object leaked by an earlier test in the same process
// would make the later checks meaningless.
TEST(LockCount, ObjectsAndServerLocksKeepTheDllLoaded) {
  ASSERT_EQ(Dll().canUnloadNow(), S_OK);
  {
    ComPtr<IOCR> ocr;
    ASSERT_EQ(CreateOcr(IID_IOCR, ocr.outVoid()), S_OK);
    EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);
    ComPtr<IDispatch> second;
    ASSERT_EQ(ocr->QueryInterface(IID_IDispatch, second.outVoid()), S_OK);
    // Two interfaces of one object are held, so dropping the first must not destroy it.
    ocr.reset();
    EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);  // the last reference is still held
  }
  EXPECT_EQ(Dll().canUnloadNow(), S_OK);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(Dll().getClassObject(CLSID_COCR, IID_IClassFactory, factory.outVoid()), S_OK);
  // LockServer and the reference to the factory hold the DLL separately. After LockServer(FALSE)
  // the reference alone still gives S_FALSE, and only releasing it brings S_OK.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);  // the factory itself is still held
  factory.reset();
  EXPECT_EQ(Dll().canUnloadNow(), S_OK);
}

// CoFreeUnusedLibraries would unload the DLL under a client that keeps the factory
// without LockServer, however it got its references.
TEST(LockCount, EveryOutsideReferenceToTheFactoryKeepsTheDllLoaded) {
  ASSERT_EQ(Dll().canUnloadNow(), S_OK);
  ComPtr<IClassFactory> first;
  ASSERT_EQ(Dll().getClassObject(CLSID_COCR, IID_IClassFactory, first.outVoid()), S_OK);
  EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);
  ComPtr<IUnknown> second;
  ASSERT_EQ(Dll().getClassObject(CLSID_COCR, IID_IUnknown, second.outVoid()), S_OK);
  ComPtr<IUnknown> third;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, third.outVoid()), S_OK);
  first.reset();
  second.reset();
  EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);
  third.reset();
  EXPECT_EQ(Dll().canUnloadNow(), S_OK);

  // A refused interface hands out no reference and takes no lock.
  void* licensed = reinterpret_cast<void*>(1);
  EXPECT_EQ(Dll().getClassObject(CLSID_COCR, IID_IClassFactory2, &licensed), E_NOINTERFACE);
  EXPECT_EQ(licensed, nullptr);
  EXPECT_EQ(Dll().canUnloadNow(), S_OK);
}

// Every interface of the object, in its QueryInterface order.
const IID* const kSupported[] = {
    &IID_IOCR,
    &IID_IDispatch,
    &IID_IPersistStreamInit,
    &IID_IPersist,
    &IID_IOleControl,
    &IID_IOleObject,
    &IID_IOleInPlaceActiveObject,
    &IID_IOleWindow,
    &IID_IViewObjectEx,
    &IID_IViewObject2,
    &IID_IViewObject,
    &IID_IOleInPlaceObjectWindowless,
    &IID_IOleInPlaceObject,
    &IID_IPersistStorage,
    &IID_ISpecifyPropertyPages,
    &IID_IQuickActivate,
    &IID_IDataObject,
    &IID_IProvideClassInfo2,
    &IID_IProvideClassInfo,
    &IID_ISupportErrorInfo,
};

// IPersistStream is refused although IPersistStreamInit is supported, because neither derives from
// the other; both derive from IPersist. IClassFactory belongs to the factory, not to the object.
const IID* const kUnsupported[] = {
    &IID_IConnectionPointContainer, &IID_IPersistPropertyBag, &IID_IPersistStream,
    &IID_IOleInPlaceSite,           &IID_IClassFactory,       &IID_IPropertyNotifySink,
};

// COM compares objects by their IUnknown pointer, so asking any interface for IUnknown must return
// the same address. Each pass releases its references through ComPtr before the next.
TEST(QueryInterface, AnswersEveryListedInterfaceWithOneIdentity) {
  ComPtr<IUnknown> object;
  ASSERT_EQ(CreateOcr(IID_IUnknown, object.outVoid()), S_OK);
  for (const IID* iid : kSupported) {
    ComPtr<IUnknown> answer;
    ASSERT_EQ(object->QueryInterface(*iid, answer.outVoid()), S_OK);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(answer->QueryInterface(IID_IUnknown, identity.outVoid()), S_OK);
    EXPECT_EQ(identity.get(), object.get());
  }
}

TEST(QueryInterface, RefusesEverythingElse) {
  ComPtr<IUnknown> object;
  ASSERT_EQ(CreateOcr(IID_IUnknown, object.outVoid()), S_OK);
  for (const IID* iid : kUnsupported) {
    // The dummy value shows that a refused query sets the output to null.
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(*iid, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
  }
  EXPECT_EQ(object->QueryInterface(IID_IOCR, nullptr), E_POINTER);
}

// A minimal outer object that aggregates COCR and counts its own references.
class Outer final : public IUnknown {
 public:
  // The outer object answers IUnknown itself, which makes it the identity of the aggregate, and
  // passes other requests to the inner object's own IUnknown.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner_ != nullptr ? inner_->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  // Nothing is deleted at zero, because the outer object lives on the test's stack.
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }
  // The initial 1 stands for the test's own reference.
  ULONG refs_ = 1;
  // Holds the inner object's non-delegating IUnknown, an owned reference that the test releases at
  // the end.
  IUnknown* inner_ = nullptr;
};

TEST(Aggregation, InnerObjectDelegatesToTheOuter) {
  Outer outer;
  // With an outer object only IUnknown may be requested, since the outer needs the non-delegating
  // pointer to control the inner object's lifetime.
  EXPECT_EQ(CreateOcr(IID_IOCR, reinterpret_cast<void**>(&outer.inner_), &outer),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(CreateOcr(IID_IUnknown, reinterpret_cast<void**>(&outer.inner_), &outer), S_OK);
  ASSERT_NE(outer.inner_, nullptr);
  // The inner object must not count its pointer to the outer; that would be a cycle in which
  // neither is ever freed.
  EXPECT_EQ(outer.refs_, 1u);

  IOCR* ocr = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_IOCR, reinterpret_cast<void**>(&ocr)), S_OK);
  EXPECT_EQ(outer.refs_, 2u);  // the reference is the outer object's
  IUnknown* identity = nullptr;
  // The query is delegated to the outer object and raises its count from 2 to 3; the Release of
  // identity brings it back to 2, and that of ocr to 1.
  ASSERT_EQ(ocr->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();

  Bstr engine;
  EXPECT_EQ(ocr->get_Engine(engine.out()), S_OK);
  EXPECT_EQ(engine.str(), L"c:\\fontfiles\\blah.net");
  ocr->Release();
  EXPECT_EQ(outer.refs_, 1u);

  EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);
  // This goes to the inner object's own count, not the outer's. Zero means that it was destroyed,
  // which the next check confirms through the lock count.
  EXPECT_EQ(outer.inner_->Release(), 0u);
  EXPECT_EQ(Dll().canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace quillmark_test

// COCR: the OCR control object. IOCR wraps the engine state; the OLE control
// interfaces show and size the control. The members are split by area across the
// ocr_*.cpp files.
#ifndef QUILLMARK_CONTROL_OCR_OBJECT_H_
#define QUILLMARK_CONTROL_OCR_OBJECT_H_

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include "control/quillmark_h.h"
#include "engine/engine_state.h"

// One object serves the container through many interfaces, each a base with its own vtable, while
// a single override serves a method that several bases share. QueryInterface, AddRef and Release
// go to controllingUnknown_; inner_ holds the object's own count and answers from the interface
// table. A container usually sets the client site, then activates by DoVerb, which fills the
// in-place fields until InPlaceDeactivate empties them.
class COCR final : public IOCR,
                   public IPersistStreamInit,
                   public IOleControl,
                   public IOleObject,
                   public IOleInPlaceActiveObject,
                   public IViewObjectEx,
                   public IOleInPlaceObjectWindowless,
                   public IPersistStorage,
                   public ISpecifyPropertyPages,
                   public IQuickActivate,
                   public IDataObject,
                   public IProvideClassInfo2,
                   public ISupportErrorInfo {
 public:
  // The class factory's creation: alone, or aggregated when `outer` is given.
  static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

  // A copy would duplicate counted pointers without AddRef and release them twice.
  COCR(const COCR&) = delete;
  COCR& operator=(const COCR&) = delete;

  // IUnknown, delegating to the controlling unknown.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch (ocr_dispatch.cpp)
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  // The caller releases the type info; only index 0 is accepted and lcid is ignored.
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

  // IOCR (ocr_properties.cpp)
  STDMETHODIMP get_Filename(BSTR* pVal) override;
  STDMETHODIMP put_Filename(BSTR newVal) override;
  STDMETHODIMP OCR() override;
  STDMETHODIMP get_TextFilename(BSTR* pVal) override;
  STDMETHODIMP put_TextFilename(BSTR newVal) override;
  STDMETHODIMP get_Engine(BSTR* pVal) override;
  STDMETHODIMP put_Engine(BSTR newVal) override;
  STDMETHODIMP Train() override;
  STDMETHODIMP OCR2(CHAR* letter) override;

  // IPersist, IPersistStreamInit, IPersistStorage, IQuickActivate (ocr_persistence.cpp)
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(LPSTREAM stream) override;
  STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  STDMETHODIMP InitNew() override;
  // IPersistStorage's form, set apart from IPersistStreamInit's by its parameter; the same holds
  // for Load and Save.
  STDMETHODIMP InitNew(IStorage* storage) override;
  STDMETHODIMP Load(IStorage* storage) override;
  STDMETHODIMP Save(IStorage* storage, BOOL sameAsLoad) override;
  STDMETHODIMP SaveCompleted(IStorage* storage) override;
  STDMETHODIMP HandsOffStorage() override;
  STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  STDMETHODIMP SetContentExtent(LPSIZEL size) override;
  STDMETHODIMP GetContentExtent(LPSIZEL size) override;

  // IOleControl, IOleObject (ocr_ole_object.cpp)
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
  STDMETHODIMP OnMnemonic(MSG* msg) override;
  STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
  STDMETHODIMP FreezeEvents(BOOL freeze) override;
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  // Hands out a counted reference, or null with S_OK when no site is set.
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT posRect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
  STDMETHODIMP Update() override;
  STDMETHODIMP IsUpToDate() override;
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* userType) override;
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  // IOleObject's form; the four-parameter overload below belongs to IViewObject2.
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD connection) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

  // IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject (ocr_in_place.cpp)
  STDMETHODIMP GetWindow(HWND* window) override;
  // One override fills this slot for both bases that derive from IOleWindow, as GetWindow does.
  STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;
  // Also called by Close, the destructor and a failed activation; does nothing when the control is
  // not in place.
  STDMETHODIMP InPlaceDeactivate() override;
  // Gives up the active-object role but leaves the control in place with its window.
  STDMETHODIMP UIDeactivate() override;
  // Stores the position even with no window; the clip rectangle is ignored.
  STDMETHODIMP SetObjectRects(LPCRECT posRect, LPCRECT clipRect) override;
  STDMETHODIMP ReactivateAndUndo() override;
  STDMETHODIMP OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  STDMETHODIMP GetDropTarget(IDropTarget** target) override;
  STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
  STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
  STDMETHODIMP EnableModeless(BOOL enable) override;

  // IViewObject, IViewObject2, IViewObjectEx (ocr_view.cpp)
  STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                    HDC targetDevice, HDC hdc, LPCRECTL bounds, LPCRECTL windowBounds,
                    BOOL(STDMETHODCALLTYPE* proceed)(ULONG_PTR), ULONG_PTR proceedArg) override;
  STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                           HDC targetDevice, LOGPALETTE** colors) override;
  STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  STDMETHODIMP Unfreeze(DWORD freeze) override;
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;
  STDMETHODIMP GetRect(DWORD aspect, LPRECTL rect) override;
  STDMETHODIMP GetViewStatus(DWORD* status) override;
  STDMETHODIMP QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG closeHint,
                             DWORD* hitResult) override;
  STDMETHODIMP QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG closeHint,
                            DWORD* hitResult) override;
  STDMETHODIMP GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC targetDevice,
                                DVEXTENTINFO* extentInfo, LPSIZEL size) override;

  // ISpecifyPropertyPages, IDataObject (ocr_data_object.cpp)
  STDMETHODIMP GetPages(CAUUID* pages) override;
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP QueryGetData(FORMATETC* format) override;
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                       DWORD* connection) override;
  STDMETHODIMP DUnadvise(DWORD connection) override;
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA** advise) override;

  // IProvideClassInfo, IProvideClassInfo2, ISupportErrorInfo (ocr_dispatch.cpp)
  STDMETHODIMP GetClassInfo(ITypeInfo** typeInfo) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override;

  // The drawing of the control's picture, shared by IViewObject::Draw and the window.
  HRESULT DrawContent(HDC hdc, const RECT& bounds);

 private:
  // The object's own IUnknown: reference count and interface table.
  class InnerUnknown final : public IUnknown {
   public:
    // Only stores the pointer: the owner is still being constructed at this point.
    explicit InnerUnknown(COCR* owner) : owner_(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

   private:
    // Not counted: this object is a member of its owner and ends with it.
    COCR* owner_;
    // Starts at 0, so Create must take a reference before anything can call Release.
    volatile LONG refCount_ = 0;
  };

  // Private, so outside code has to go through Create, which checks the aggregation rule.
  explicit COCR(IUnknown* outer);
  // Private, so a caller cannot delete the object; InnerUnknown::Release does when the count
  // reaches 0.
  ~COCR();

  void* FindInterface(REFIID riid);
  // Expects IID_IOCR or CLSID_COCR; on success the caller owns one reference.
  HRESULT LoadTypeInfo(REFGUID guid, ITypeInfo** typeInfo);
  // `verb` decides only whether UI activation follows; the in-place part is the same for each.
  HRESULT InPlaceActivate(LONG verb);
  void SendViewChange();
  void SetDirty(bool dirty) { dirty_ = dirty; }

  // Handed out for IID_IUnknown, so its address is the object's identity when it stands alone.
  InnerUnknown inner_;
  // Held without AddRef: the outer object owns this one, and a counted pointer back would keep
  // both alive.
  IUnknown* controllingUnknown_;  // the outer object, or inner_

  quillmark::EngineState engineState_;

  // Both type infos are null until LoadTypeInfo first needs them, then hold one reference until
  // destruction.
  ITypeInfo* dispatchTypeInfo_ = nullptr;
  ITypeInfo* classTypeInfo_ = nullptr;

  // Starts at kDefaultExtent on both axes. One unit is 0.01 mm, so 2540 is one inch.
  SIZEL extent_;  // HIMETRIC
  // Set when SetExtent changes the size; Close reads it to decide whether to ask the site to save.
  bool dirty_ = false;

  // Counted; null until SetClientSite, and in-place activation does nothing while it is null.
  IOleClientSite* clientSite_ = nullptr;
  // The two holders are created by the first Advise or DAdvise, so each use has to check for null.
  IOleAdviseHolder* oleAdviseHolder_ = nullptr;
  IDataAdviseHolder* dataAdviseHolder_ = nullptr;
  IAdviseSink* viewAdviseSink_ = nullptr;
  DWORD viewAdviseAspects_ = 0;
  DWORD viewAdviseFlags_ = 0;

  // The next three are counted and held only during activation. The site is non-null whenever
  // inPlaceActive_ is true; the frame and UI window may be null even then.
  IOleInPlaceSite* inPlaceSite_ = nullptr;
  IOleInPlaceFrame* inPlaceFrame_ = nullptr;
  IOleInPlaceUIWindow* inPlaceUIWindow_ = nullptr;
  // uiActive_ is true only on top of this: InPlaceDeactivate ends UI activation first.
  bool inPlaceActive_ = false;
  bool uiActive_ = false;
  // While true, no child window is made and window_ stays null.
  bool windowless_ = false;
  // Null while inactive or windowless; InPlaceDeactivate destroys it.
  HWND window_ = nullptr;
  // In pixels, relative to the parent window's client area. DoVerb, GetWindowContext and
  // SetObjectRects write it, and the latest write wins.
  RECT position_ = {0, 0, 0, 0};
};

#endif  // QUILLMARK_CONTROL_OCR_OBJECT_H_

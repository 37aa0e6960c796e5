// In-place activation in a container: windowless when the site allows it, otherwise in
// a child window of the site's window.
#include <string>
#include <vector>

#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

// A container site that records what the control asks of it.
class FakeSite final : public IOleClientSite, public IOleInPlaceSiteWindowless {
 public:
  // A null window suits the windowless tests, since GetWindow then fails. The same position serves
  // both the placement and the clip rectangle reported to the control.
  FakeSite(bool offerWindowless, HWND window, RECT position)
      : offerWindowless_(offerWindowless), window_(window), position_(position) {}

  // Two bases each bring their own IUnknown, so identity queries go through the IOleClientSite
  // base and give one fixed pointer. The four window interfaces form a single inheritance chain,
  // so one IOleInPlaceSiteWindowless pointer answers for them all.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite)) {
      *ppv = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite) ||
               IsEqualIID(riid, IID_IOleInPlaceSiteEx) ||
               IsEqualIID(riid, IID_IOleInPlaceSiteWindowless)) {
      *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
    } else {
      *ppv = nullptr;
      // Leaves before AddRef, so a refused query does not disturb the count the tests check.
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // Counts without owning: the site is a local of the test, so Release must not delete it, even at
  // zero. The count exists for the tests to compare with its starting value.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceSite, IOleInPlaceSiteEx
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = window_;
    // Without a window to offer, the site fails the call as well as handing back null.
    return window_ != nullptr ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override {
    calls_.push_back("activate");
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override {
    calls_.push_back("ui activate");
    return S_OK;
  }
  // There is no frame or document window, so both come back null. Clip equals position, which
  // leaves the whole control visible.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
    *frame = nullptr;
    *document = nullptr;
    *position = position_;
    *clip = position_;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override {
    calls_.push_back("ui deactivate");
    return S_OK;
  }
  STDMETHODIMP OnInPlaceDeactivate() override {
    calls_.push_back("deactivate");
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
  // Takes either kind of activation and tells them apart by ACTIVATE_WINDOWLESS. A windowed
  // activation is recorded with the same word as in OnInPlaceActivate, so the tests accept either
  // call from the control.
  STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override {
    if (noRedraw != nullptr) *noRedraw = FALSE;
    calls_.push_back((flags & ACTIVATE_WINDOWLESS) != 0 ? "activate windowless" : "activate");
    return S_OK;
  }
  // Recorded with the same word as OnInPlaceDeactivate, so the expected lists do not depend on
  // which of the two the control uses.
  STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override {
    calls_.push_back("deactivate");
    return S_OK;
  }
  STDMETHODIMP RequestUIActivate() override { return S_OK; }

  // IOleInPlaceSiteWindowless
  STDMETHODIMP CanWindowlessActivate() override { return offerWindowless_ ? S_OK : S_FALSE; }
  STDMETHODIMP GetCapture() override { return S_FALSE; }
  STDMETHODIMP SetCapture(BOOL) override { return S_OK; }
  STDMETHODIMP GetFocus() override { return S_FALSE; }
  STDMETHODIMP SetFocus(BOOL) override { return S_OK; }
  STDMETHODIMP GetDC(LPCRECT, DWORD, HDC*) override { return E_NOTIMPL; }
  STDMETHODIMP ReleaseDC(HDC) override { return E_NOTIMPL; }
  STDMETHODIMP InvalidateRect(LPCRECT, BOOL) override { return S_OK; }
  STDMETHODIMP InvalidateRgn(HRGN, BOOL) override { return S_OK; }
  STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
  STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
  STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }

  // The notifications in the order they arrived; tests compare the whole list, so an extra or
  // repeated call fails them too.
  std::vector<std::string> calls_;
  // Starts at 1 for the test itself, so a control that has let go of the site leaves exactly 1.
  ULONG refs_ = 1;

 private:
  // Decides between S_OK and S_FALSE in CanWindowlessActivate. Both are success codes, so the
  // control has to compare with S_OK; a SUCCEEDED check would take the refusal for consent.
  bool offerWindowless_;
  HWND window_;
  RECT position_;
};

// Left, top, right, bottom: 130 - 30 = 100 wide and 70 - 20 = 50 high. Right and bottom are
// exclusive, so the last pixel inside is (129, 69).
const RECT kPosition = {30, 20, 130, 70};

// The control belongs to the fixture and outlives the site, a local of the test body. Each test
// therefore ends with SetClientSite(nullptr) while the site still exists.
class InPlace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateOcr(IID_IOleObject, ole_.outVoid()), S_OK); }
  // The site is set before the verb runs, because activation needs it. No parent window is passed
  // to DoVerb, so a windowed control has to get its parent from the site.
  HRESULT Activate(FakeSite& site, LONG verb) {
    HRESULT hr = ole_->SetClientSite(&site);
    if (FAILED(hr)) return hr;
    return ole_->DoVerb(verb, nullptr, &site, 0, nullptr, &kPosition);
  }
  ComPtr<IOleObject> ole_;
};

TEST_F(InPlace, WindowlessWhenTheSiteAllowsIt) {
  FakeSite site(true, nullptr, kPosition);
  ASSERT_EQ(Activate(site, OLEIVERB_INPLACEACTIVATE), S_OK);
  EXPECT_EQ(site.calls_, std::vector<std::string>{"activate windowless"});
  ComPtr<IOleInPlaceObjectWindowless> inPlace;
  ASSERT_EQ(ole_->QueryInterface(IID_IOleInPlaceObjectWindowless, inPlace.outVoid()), S_OK);
  // A non-null start value shows that GetWindow itself clears the result when it fails.
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
  EXPECT_EQ(window, nullptr);
  LRESULT result = 1;
  // S_FALSE says the control did not handle the click, leaving it to the container.
  EXPECT_EQ(inPlace->OnWindowMessage(WM_LBUTTONDOWN, 0, 0, &result), S_FALSE);

  // Without bounds a windowless control draws at its place in the container.
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory DC holds a monochrome bitmap, so this one is monochrome as well and the pixels
  // below can only be black or white. 200 x 100 leaves room around the control, which ends at
  // (130, 70).
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 100);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // Starts all white, so black pixels can come only from the control's outline.
  PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  ComPtr<IViewObject> view;
  ASSERT_EQ(ole_->QueryInterface(IID_IViewObject, view.outVoid()), S_OK);
  ASSERT_EQ(
      view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr, nullptr, 0),
      S_OK);
  // The outline's first and last corners, (30, 20) and (129, 69), then the pixel diagonally
  // outside the first one, which must stay white.
  EXPECT_EQ(GetPixel(dc, 30, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 129, 69), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 29, 19), RGB(255, 255, 255));
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);

  EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  EXPECT_EQ(site.calls_.back(), "deactivate");
  ASSERT_EQ(ole_->SetClientSite(nullptr), S_OK);
  EXPECT_EQ(site.refs_, 1u);  // every reference the control took is returned
}

TEST_F(InPlace, UiActivationTellsTheSite) {
  FakeSite site(true, nullptr, kPosition);
  // The verb goes through in-place activation first, so the site hears of two steps in this order.
  ASSERT_EQ(Activate(site, OLEIVERB_UIACTIVATE), S_OK);
  EXPECT_EQ(site.calls_, (std::vector<std::string>{"activate windowless", "ui activate"}));
  // Close alone has to undo both steps, in reverse: UI first, then in-place.
  ASSERT_EQ(ole_->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(site.calls_, (std::vector<std::string>{"activate windowless", "ui activate",
                                                   "ui deactivate", "deactivate"}));
  ASSERT_EQ(ole_->SetClientSite(nullptr), S_OK);
  EXPECT_EQ(site.refs_, 1u);
}

TEST_F(InPlace, WindowedInAChildOfTheSiteWindow) {
  // Created without WS_VISIBLE, so no window appears during the run.
  HWND parent = CreateWindowExW(0, L"STATIC", L"container", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  {
    // The inner block ends the site and the in-place pointer before the parent window is
    // destroyed.
    FakeSite site(false, parent, kPosition);
    ASSERT_EQ(Activate(site, OLEIVERB_INPLACEACTIVATE), S_OK);
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(ole_->QueryInterface(IID_IOleInPlaceObject, inPlace.outVoid()), S_OK);
    HWND window = nullptr;
    ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), parent);
    RECT client;
    GetClientRect(window, &client);
    // The client area has the full 100 x 50 of kPosition, so the child window has no border or
    // caption taking space from it.
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 50);

    // Another size as well as another place, so the checks below show that the child window was
    // really resized.
    const RECT moved = {0, 0, 60, 40};
    ASSERT_EQ(inPlace->SetObjectRects(&moved, &moved), S_OK);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 60);
    EXPECT_EQ(client.bottom, 40);

    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    // Deactivation itself must destroy the child window, while references to the control are still
    // held.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(site.calls_, (std::vector<std::string>{"activate", "deactivate"}));
    ASSERT_EQ(ole_->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(site.refs_, 1u);
  }
  DestroyWindow(parent);
}

}  // namespace
}  // namespace quillmark_test

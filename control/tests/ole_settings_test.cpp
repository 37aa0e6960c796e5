// The OLE control settings: view and misc status, extent, property pages and verbs.
#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

class OleSettings : public ::testing::Test {
 protected:
  // Asks for IUnknown only; each test fetches the interface it needs through Get, which checks on
  // the way that the control offers it.
  void SetUp() override { ASSERT_EQ(CreateOcr(IID_IUnknown, object_.outVoid()), S_OK); }
  // ASSERT_EQ works only in a function returning void, so the pointer comes back through `out`.
  template <typename T>
  void Get(REFIID riid, ComPtr<T>& out) {
    ASSERT_EQ(object_->QueryInterface(riid, out.outVoid()), S_OK);
  }
  ComPtr<IUnknown> object_;
};

TEST_F(OleSettings, ViewStatusIsOpaqueWithSolidBackground) {
  ComPtr<IViewObjectEx> view;
  Get(IID_IViewObjectEx, view);
  DWORD status = 0;
  ASSERT_EQ(view->GetViewStatus(&status), S_OK);
  // Two bits: VIEWSTATUS_OPAQUE (1) and VIEWSTATUS_SOLIDBKGND (2).
  EXPECT_EQ(status, 3u);
}

TEST_F(OleSettings, MiscStatus) {
  ComPtr<IOleObject> ole;
  Get(IID_IOleObject, ole);
  DWORD status = 0;
  ASSERT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  // 0x20191 as a set of OLEMISC bits; the quick activation test expects the same value in
  // dwMiscStatus, so the two change together.
  EXPECT_EQ(status, 131473u);
}

TEST_F(OleSettings, ExtentIsTwoInchesSquareInEveryView) {
  ComPtr<IViewObject2> view;
  Get(IID_IViewObject2, view);
  SIZEL size = {};
  ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
  // HIMETRIC units of 0.01 mm: an inch is 2540, so two inches are 5080.
  EXPECT_EQ(size.cx, 5080);
  EXPECT_EQ(size.cy, 5080);
  EXPECT_EQ(view->GetExtent(DVASPECT_ICON, -1, nullptr, &size), DV_E_DVASPECT);

  ComPtr<IOleObject> ole;
  Get(IID_IOleObject, ole);
  // Set through IOleObject and read back through IViewObject2, so both must work on one stored
  // extent.
  SIZEL changed = {100, 200};
  ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &changed), S_OK);
  ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
  EXPECT_EQ(size.cx, 100);
  EXPECT_EQ(size.cy, 200);
}

TEST_F(OleSettings, NoPropertyPages) {
  ComPtr<ISpecifyPropertyPages> pages;
  Get(IID_ISpecifyPropertyPages, pages);
  // Filled with junk so that the zero count and null pointer below prove GetPages wrote both
  // members.
  CAUUID list = {5, reinterpret_cast<GUID*>(1)};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  EXPECT_EQ(list.cElems, 0u);
  EXPECT_EQ(list.pElems, nullptr);
}

TEST_F(OleSettings, NoVerbsAreRegistered) {
  ComPtr<IOleObject> ole;
  Get(IID_IOleObject, ole);
  ComPtr<IEnumOLEVERB> verbs;
  // Only the listing is empty: DoVerb still takes the standard activation verbs.
  EXPECT_EQ(ole->EnumVerbs(verbs.out()), OLEOBJ_E_NOVERBS);
}

TEST_F(OleSettings, ClientSiteAndClassAreKept) {
  ComPtr<IOleObject> ole;
  Get(IID_IOleObject, ole);
  ComPtr<IOleClientSite> site;
  // Having no site is not an error: the call succeeds and gives null.
  ASSERT_EQ(ole->GetClientSite(site.out()), S_OK);
  EXPECT_EQ(site.get(), nullptr);
  CLSID clsid = {};
  ASSERT_EQ(ole->GetUserClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_COCR));
  // Without a client site there is nothing to activate in.
  EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  ComPtr<IOleWindow> window;
  Get(IID_IOleWindow, window);
  HWND hwnd = reinterpret_cast<HWND>(1);
  // DoVerb reported success above, yet no window may have come of it.
  EXPECT_EQ(window->GetWindow(&hwnd), E_FAIL);
  EXPECT_EQ(hwnd, nullptr);
}

TEST_F(OleSettings, HitTestingFollowsTheBounds) {
  ComPtr<IViewObjectEx> view;
  Get(IID_IViewObjectEx, view);
  const RECT bounds = {10, 10, 50, 50};
  DWORD hit = 99;
  ASSERT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, &bounds, {20, 20}, 0, &hit), S_OK);
  EXPECT_EQ(hit, static_cast<DWORD>(HITRESULT_HIT));
  // The right edge is exclusive: with bounds from 10 to 50, x = 20 hits and x = 50 is already
  // outside.
  ASSERT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, &bounds, {50, 20}, 0, &hit), S_OK);
  EXPECT_EQ(hit, static_cast<DWORD>(HITRESULT_OUTSIDE));
}

}  // namespace
}  // namespace quillmark_test

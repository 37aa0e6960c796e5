// The control's picture, drawn through IViewObject into a memory device context.
#include <algorithm>

#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 120;
constexpr COLORREF kBackground = RGB(0, 255, 0);  // neither the pen's nor the brush's colour

// A 32-bit top-down DIB selected into a memory DC with the DC's default pen, brush and font.
class MemoryCanvas {
 public:
  MemoryCanvas() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ =
        CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < kWidth * kHeight; ++i) bits_[i] = 0x0000FF00;  // green
  }
  ~MemoryCanvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  bool ready() const { return bits_ != nullptr; }
  COLORREF at(int x, int y) const {
    GdiFlush();
    DWORD pixel = bits_[y * kWidth + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  DWORD* bits_ = nullptr;
};

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(canvas_.ready());
    ASSERT_EQ(CreateOcr(IID_IViewObject, view_.outVoid()), S_OK);
  }
  HRESULT DrawAt(const RECTL& bounds) {
    return view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas_.dc(), &bounds,
                       nullptr, nullptr, 0);
  }
  MemoryCanvas canvas_;
  ComPtr<IViewObject> view_;
};

TEST_F(Drawing, RectangleOnTheBoundsWithTheCaptionCentredOnItsBaseline) {
  const RECTL bounds = {20, 10, 221, 101};  // odd sums: the centre rounds towards zero
  ASSERT_EQ(DrawAt(bounds), S_OK);

  // The default pen is black and one pixel wide; the default brush is white.
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF white = RGB(255, 255, 255);
  for (int x = 20; x <= 220; ++x) {
    EXPECT_EQ(canvas_.at(x, 10), black) << x;
    EXPECT_EQ(canvas_.at(x, 100), black) << x;
  }
  for (int y = 10; y <= 100; ++y) {
    EXPECT_EQ(canvas_.at(20, y), black) << y;
    EXPECT_EQ(canvas_.at(220, y), black) << y;
  }
  EXPECT_EQ(canvas_.at(22, 12), white);
  EXPECT_EQ(canvas_.at(218, 98), white);
  EXPECT_EQ(canvas_.at(19, 9), kBackground);
  EXPECT_EQ(canvas_.at(221, 101), kBackground);

  // The caption's ink: centred on x = 120, standing on the baseline y = 55.
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 11; y < 100; ++y) {
    for (int x = 21; x < 220; ++x) {
      if (canvas_.at(x, y) != white) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(right, left) << "no caption drawn";
  EXPECT_LE(std::abs((left + right) / 2 - 120), 3);
  EXPECT_GT(right - left, 40);  // a text line, not a dot
  EXPECT_LT(top, 55);
  EXPECT_LE(bottom, 55 + 4);  // only descenders reach below the baseline
  EXPECT_GE(bottom, 55 - 1);
}

TEST_F(Drawing, IsClippedToTheBoundsAndRestoresTheClipping) {
  // The caption is wider than these bounds: nothing may spill out of them.
  const RECTL bounds = {100, 40, 140, 80};
  ASSERT_EQ(DrawAt(bounds), S_OK);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool inside = x >= 100 && x < 140 && y >= 40 && y < 80;
      if (!inside) {
        ASSERT_EQ(canvas_.at(x, y), kBackground) << x << "," << y;
      }
    }
  }
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(canvas_.dc(), clip), 0);  // no clipping before, none after
  DeleteObject(clip);

  HRGN own = CreateRectRgn(0, 0, 50, 50);
  SelectClipRgn(canvas_.dc(), own);
  ASSERT_EQ(DrawAt(bounds), S_OK);
  RECT box;
  EXPECT_EQ(GetClipBox(canvas_.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.bottom, 50);
  DeleteObject(own);
}

TEST_F(Drawing, OnlyTheContentAspectWithBounds) {
  const RECTL bounds = {0, 0, 10, 10};
  EXPECT_EQ(view_->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, canvas_.dc(), &bounds,
                        nullptr, nullptr, 0),
            DV_E_DVASPECT);
  // Not active in place: there is no position to draw at.
  EXPECT_EQ(view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas_.dc(), nullptr,
                        nullptr, nullptr, 0),
            E_INVALIDARG);
  EXPECT_EQ(canvas_.at(5, 5), kBackground);
}

}  // namespace
}  // namespace quillmark_test

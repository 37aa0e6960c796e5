#include "control/caption_drawing.h"

namespace quillmark {
namespace {

const wchar_t kCaption[] = L"ATL 7.0 : OCR";
constexpr UINT kCentredOnBaseline = TA_CENTER | TA_BASELINE;  // 30

}  // namespace

HRESULT DrawCaption(HDC hdc, const RECT& bounds) {
  // Keep the caller's clipping: a copy of its region, or none when it had none.
  HRGN previous = CreateRectRgn(0, 0, 0, 0);
  if (previous != nullptr && GetClipRgn(hdc, previous) != 1) {
    DeleteObject(previous);
    previous = nullptr;
  }

  bool clipped = false;
  HRGN region = CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
  if (region != nullptr) clipped = SelectClipRgn(hdc, region) != ERROR;

  Rectangle(hdc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  SetTextAlign(hdc, kCentredOnBaseline);
  TextOutW(hdc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, kCaption,
           static_cast<int>(sizeof(kCaption) / sizeof(kCaption[0]) - 1));

  if (clipped) SelectClipRgn(hdc, previous);  // a null region removes the clipping
  if (region != nullptr) DeleteObject(region);
  if (previous != nullptr) DeleteObject(previous);
  return S_OK;
}

}  // namespace quillmark

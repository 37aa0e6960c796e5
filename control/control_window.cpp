/*
 * Gives a COCR object a child window that paints through its DrawContent(). CreateControlWindow()
 * registers the window class when needed and passes the object as the creation parameter. The
 * window procedure stores that pointer in the window's user data at WM_NCCREATE, reads it at each
 * WM_PAINT and clears it at WM_NCDESTROY. No reference is taken here, so the object must outlive
 * its window.
 */
#include "control/control_window.h"

#include "control/module.h"
#include "control/ocr_object.h"

namespace quillmark {
namespace {

const wchar_t kWindowClass[] = L"QuillmarkOCRControl";
bool g_classRegistered = false;

LRESULT CALLBACK ControlWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == WM_PAINT) {
    auto* control = reinterpret_cast<COCR*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    PAINTSTRUCT paint;
    // Called even with no control to draw: it validates the update region, without which Windows
    // would keep sending WM_PAINT.
    HDC hdc = BeginPaint(window, &paint);
    if (hdc != nullptr && control != nullptr) {
      RECT client;
      GetClientRect(window, &client);
      control->DrawContent(hdc, client);
    }
    EndPaint(window, &paint);
    return 0;
  } else if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  // WM_NCCREATE goes on to the default procedure too, whose result lets the creation continue.
  return DefWindowProcW(window, msg, wParam, lParam);
}

bool RegisterWindowClassOnce() {
  ModuleGuard guard;
  if (!g_classRegistered) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ControlWindowProc;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    // A failed registration leaves the flag false, so the next window tries again.
    g_classRegistered = RegisterClassExW(&windowClass) != 0;
  }
  return g_classRegistered;
}

}  // namespace

HWND CreateControlWindow(COCR* control, HWND parent, const RECT& position) {
  if (!RegisterWindowClassOnce()) return nullptr;
  return CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                         position.left, position.top, position.right - position.left,
                         position.bottom - position.top, parent, nullptr, ModuleInstance(),
                         control);
}

void UnregisterControlWindowClass() {
  if (g_classRegistered) {
    UnregisterClassW(kWindowClass, ModuleInstance());
    g_classRegistered = false;
  }
}

}  // namespace quillmark

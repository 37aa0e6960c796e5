// The child window of a windowed in-place activation; it paints the control's picture.
#ifndef QUILLMARK_CONTROL_CONTROL_WINDOW_H_
#define QUILLMARK_CONTROL_CONTROL_WINDOW_H_

#include <windows.h>

class COCR;

namespace quillmark {

// A visible child of `parent` at `position`, or null when it cannot be made.
HWND CreateControlWindow(COCR* control, HWND parent, const RECT& position);
// Called at unload: removes the window class when it was registered.
void UnregisterControlWindowClass();

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_CONTROL_WINDOW_H_

// The control's picture: a rectangle on the bounds with the caption at its centre.
#ifndef QUILLMARK_CONTROL_CAPTION_DRAWING_H_
#define QUILLMARK_CONTROL_CAPTION_DRAWING_H_

#include <windows.h>

namespace quillmark {

// Draws with the context's current pen, brush and font, clipped to `bounds`; the
// context's clipping is restored afterwards.
HRESULT DrawCaption(HDC hdc, const RECT& bounds);

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_CAPTION_DRAWING_H_

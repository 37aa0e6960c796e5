// The OLE control settings of COCR.
#ifndef QUILLMARK_CONTROL_CONTROL_SETTINGS_H_
#define QUILLMARK_CONTROL_CONTROL_SETTINGS_H_

#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>

namespace quillmark {

constexpr LONG kDefaultExtent = 5080;  // HIMETRIC, both sides: two inches square

constexpr DWORD kViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;  // 3

constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                              OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                              OLEMISC_SETCLIENTSITEFIRST;
static_assert(kMiscStatus == 131473, "the registered MiscStatus value");

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_CONTROL_SETTINGS_H_

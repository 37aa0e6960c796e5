// The GUIDs of the type library, the interface and the class, chosen once.
// Included by the IDL and by C++ code that needs them as registry strings.
#ifndef QUILLMARK_CONTROL_QUILLMARK_GUIDS_H_
#define QUILLMARK_CONTROL_QUILLMARK_GUIDS_H_

// clang-format off
#define QUILLMARK_LIBID 41D02308-4099-421F-9D8F-C03E88B12E51
#define QUILLMARK_IID_IOCR CC18F95C-FAB3-4963-89EB-37FC97A4AD61
#define QUILLMARK_CLSID_COCR F631576C-E477-433C-A72D-36D081CFE673
// clang-format on

#endif  // QUILLMARK_CONTROL_QUILLMARK_GUIDS_H_

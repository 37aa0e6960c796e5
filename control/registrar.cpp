/*
 * Registers and unregisters the COM class under HKEY_CLASSES_ROOT, together with the type library
 * embedded in the module. Registration walks a table of entries in order, writes each one and then
 * registers the type library. Unregistration deletes the three top-level keys that contain all of
 * those entries, then removes the type library by the identity read from the module. Both stop at
 * the first error and return it as an HRESULT, leaving the steps already done in place.
 */
#include "control/registrar.h"

#include <oleauto.h>

#include <string>
#include <vector>

#include "control/module.h"
#include "control/quillmark_guids.h"

// Two steps are needed so that the argument is expanded before # turns it into text.
// QUILLMARK_WIDEN(QUILLMARK_LIBID) gives L"41D02308-..."; a single macro would give
// L"QUILLMARK_LIBID".
#define QUILLMARK_WIDEN2(x) L## #x
#define QUILLMARK_WIDEN(x) QUILLMARK_WIDEN2(x)

namespace quillmark {
namespace {

const wchar_t kClsid[] = L"{" QUILLMARK_WIDEN(QUILLMARK_CLSID_COCR) L"}";
const wchar_t kLibid[] = L"{" QUILLMARK_WIDEN(QUILLMARK_LIBID) L"}";
const wchar_t kProgId[] = L"Quillmark.OCR.1";
const wchar_t kIndependentProgId[] = L"Quillmark.OCR";
const wchar_t kObjectName[] = L"COCR Object";

struct RegistryEntry {
  std::wstring key;
  const wchar_t* valueName;  // null: the default value
  std::wstring data;
  bool keyOnly;      // create the key, write no value
  bool removeFirst;  // delete an existing key with everything below before writing
};

// Order matters: the first clsidKey entry has removeFirst set and wipes the whole class key, so it
// must precede its subkeys. The later AppID entry names the same key and must leave removeFirst
// false, or it would delete what was just written.
std::vector<RegistryEntry> ClassEntries() {
  const std::wstring clsidKey = std::wstring(L"CLSID\\") + kClsid;
  const std::wstring modulePath = ModulePath();
  return {
      {kProgId, nullptr, kObjectName, false, false},
      {std::wstring(kProgId) + L"\\CLSID", nullptr, kClsid, false, false},
      {kIndependentProgId, nullptr, kObjectName, false, false},
      {std::wstring(kIndependentProgId) + L"\\CLSID", nullptr, kClsid, false, false},
      {std::wstring(kIndependentProgId) + L"\\CurVer", nullptr, kProgId, false, false},
      {clsidKey, nullptr, kObjectName, false, true},
      {clsidKey + L"\\ProgID", nullptr, kProgId, false, false},
      {clsidKey + L"\\VersionIndependentProgID", nullptr, kIndependentProgId, false, false},
      {clsidKey + L"\\InprocServer32", nullptr, modulePath, false, false},
      {clsidKey + L"\\InprocServer32", L"ThreadingModel", L"apartment", false, false},
      {clsidKey + L"\\Control", nullptr, L"", true, true},
      {clsidKey + L"\\ToolboxBitmap32", nullptr, modulePath + L", 1", false, true},
      {clsidKey + L"\\MiscStatus", nullptr, L"0", false, false},
      {clsidKey + L"\\MiscStatus\\1", nullptr, L"131473", false, false},
      {clsidKey, L"AppID", L"", false, false},
      {clsidKey + L"\\TypeLib", nullptr, kLibid, false, false},
      {clsidKey + L"\\Version", nullptr, L"1.0", false, false},
  };
}

// Deletes a key with everything below it; a missing key is no failure.
LONG DeleteKeyTree(const std::wstring& key) {
  LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  return status;
}

LONG WriteEntry(const RegistryEntry& entry) {
  if (entry.removeFirst) {
    LONG status = DeleteKeyTree(entry.key);
    if (status != ERROR_SUCCESS) return status;
  }
  // The call opens the key if it exists and creates missing parents, so several entries can add
  // values to one key.
  HKEY key = nullptr;
  LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  if (!entry.keyOnly) {
    const BYTE* data = reinterpret_cast<const BYTE*>(entry.data.c_str());
    // REG_SZ data is counted in bytes including the terminating null: "1.0" has 3 characters, so
    // (3 + 1) * 2 = 8 bytes.
    DWORD size = static_cast<DWORD>((entry.data.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(key, entry.valueName, 0, REG_SZ, data, size);
  }
  RegCloseKey(key);
  return status;
}

HRESULT LoadModuleTypeLib(ITypeLib** typeLib) {
  // REGKIND_NONE loads without registering; otherwise loading the library in order to unregister
  // it could register it again.
  return LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, typeLib);
}

HRESULT RegisterModuleTypeLib() {
  ITypeLib* typeLib = nullptr;
  HRESULT hr = LoadModuleTypeLib(&typeLib);
  if (FAILED(hr)) return hr;
  std::wstring path = ModulePath();
  std::wstring helpFolder = ModuleFolder();
  hr = RegisterTypeLib(typeLib, &path[0], &helpFolder[0]);
  typeLib->Release();
  return hr;
}

HRESULT UnregisterModuleTypeLib() {
  ITypeLib* typeLib = nullptr;
  HRESULT hr = LoadModuleTypeLib(&typeLib);
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  hr = typeLib->GetLibAttr(&attributes);
  if (SUCCEEDED(hr)) {
    hr = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                           attributes->lcid, attributes->syskind);
    // The attributes belong to the type library and must be given back before it is released.
    typeLib->ReleaseTLibAttr(attributes);
  }
  typeLib->Release();
  return hr;
}

}  // namespace

HRESULT RegisterServer() {
  // The temporary vector lives until the loop ends, so the reference to each entry stays valid.
  for (const RegistryEntry& entry : ClassEntries()) {
    LONG status = WriteEntry(entry);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  return RegisterModuleTypeLib();
}

HRESULT UnregisterServer() {
  // A new root key in ClassEntries must be added here too, or unregistering would leave it behind.
  const std::wstring keys[] = {kProgId, kIndependentProgId, std::wstring(L"CLSID\\") + kClsid};
  for (const std::wstring& key : keys) {
    LONG status = DeleteKeyTree(key);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  return UnregisterModuleTypeLib();
}

}  // namespace quillmark

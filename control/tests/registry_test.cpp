// The registry entries of Quillmark.dll after regsvr32, and after regsvr32 /u.
#include <string>
#include <vector>

#include "control/quillmark_guids.h"
#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

// The # operator does not expand its argument, so the outer macro first expands the GUID macro and
// this one turns the result into a wide literal.
#define QUILLMARK_WIDEN2(x) L## #x
#define QUILLMARK_WIDEN(x) QUILLMARK_WIDEN2(x)

namespace quillmark_test {
namespace {

const std::wstring kClsid = L"{" QUILLMARK_WIDEN(QUILLMARK_CLSID_COCR) L"}";
const std::wstring kLibid = L"{" QUILLMARK_WIDEN(QUILLMARK_LIBID) L"}";

// Any failure to open the key counts as absence, a refused access included.
bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

// The string value, or "<missing>".
std::wstring Value(const std::wstring& key, const wchar_t* name) {
  HKEY handle = nullptr;
  // An absent key gives a different text from an absent value, so a failed comparison shows which
  // of the two is missing.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return L"<missing key>";
  DWORD type = 0;
  DWORD size = 0;
  // This text also stands for a value of another type, such as REG_EXPAND_SZ, so a wrong type
  // fails the comparison too.
  std::wstring result = L"<missing>";
  if (RegQueryValueExW(handle, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    // The size is in bytes, and the registry may hold a string without its terminator, so one
    // zeroed element is added: "1.0" stored with its terminator takes 8 bytes and gets 8 / 2 + 1 =
    // 5 elements.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) == ERROR_SUCCESS)
      result = data.data();
  }
  RegCloseKey(handle);
  return result;
}

// Cuts at the last backslash, which is dropped: C:\a\b.dll gives C:\a. A path without a backslash
// comes back whole.
std::wstring Folder(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\'));
}

// One expected registry value below HKEY_CLASSES_ROOT; a null name means the key's default value.
struct Entry {
  std::wstring key;
  const wchar_t* name;
  std::wstring data;
};

// Both the registered and the unregistered tests walk this list, so a new row is checked for its
// data after registration and for the absence of its key after removal.
std::vector<Entry> Table() {
  const std::wstring clsid = L"CLSID\\" + kClsid;
  const std::wstring dll = DllPath();
  return {
      {L"Quillmark.OCR.1", nullptr, L"COCR Object"},
      {L"Quillmark.OCR.1\\CLSID", nullptr, kClsid},
      {L"Quillmark.OCR", nullptr, L"COCR Object"},
      {L"Quillmark.OCR\\CLSID", nullptr, kClsid},
      {L"Quillmark.OCR\\CurVer", nullptr, L"Quillmark.OCR.1"},
      {clsid, nullptr, L"COCR Object"},
      {clsid + L"\\ProgID", nullptr, L"Quillmark.OCR.1"},
      {clsid + L"\\VersionIndependentProgID", nullptr, L"Quillmark.OCR"},
      {clsid + L"\\InprocServer32", nullptr, dll},
      {clsid + L"\\InprocServer32", L"ThreadingModel", L"apartment"},
      {clsid + L"\\ToolboxBitmap32", nullptr, dll + L", 1"},
      {clsid + L"\\MiscStatus", nullptr, L"0"},
      {clsid + L"\\MiscStatus\\1", nullptr, L"131473"},
      {clsid, L"AppID", L""},
      {clsid + L"\\TypeLib", nullptr, kLibid},
      {clsid + L"\\Version", nullptr, L"1.0"},
  };
}

TEST(Registered, EveryEntryOfTheTable) {
  for (const Entry& entry : Table()) {
    EXPECT_EQ(Value(entry.key, entry.name), entry.data)
        << std::string(entry.key.begin(), entry.key.end());
  }
  // Control is checked for presence alone, as no row of the table covers it.
  EXPECT_TRUE(KeyExists(L"CLSID\\" + kClsid + L"\\Control"));
  EXPECT_FALSE(KeyExists(L"CLSID\\" + kClsid + L"\\Verb"));
}

// scripts/test-windows leaves these behind before registering: registration removes an
// existing class key with everything below it before writing.
TEST(Registered, OldClassKeyWasRemovedFirst) {
  // These checks prove something only if the stale entries existed before registration; the
  // Unrelated key expected below shows that the preparation ran.
  EXPECT_FALSE(KeyExists(L"CLSID\\" + kClsid + L"\\Stale"));
  EXPECT_FALSE(KeyExists(L"CLSID\\" + kClsid + L"\\Control\\Stale"));
  // Expecting "<missing>" and not "<missing key>" also requires that the class key itself exists.
  EXPECT_EQ(Value(L"CLSID\\" + kClsid, L"Stale"), L"<missing>");
  // Keys outside the class entries are left alone.
  EXPECT_TRUE(KeyExists(L"Quillmark.OCR\\Unrelated"));
}

TEST(Registered, RegisteringAgainGivesTheSameEntries) {
  // A fatal assertion, because the next line calls through this pointer.
  ASSERT_NE(Dll().registerServer, nullptr);
  ASSERT_EQ(Dll().registerServer(), S_OK);
  for (const Entry& entry : Table()) {
    EXPECT_EQ(Value(entry.key, entry.name), entry.data)
        << std::string(entry.key.begin(), entry.key.end());
  }
}

TEST(Registered, GuidStringsMatchTheTypeLibrary) {
  CLSID clsid = {};
  ASSERT_EQ(CLSIDFromString(kClsid.c_str(), &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_COCR));
  // CLSIDFromString parses any GUID in braces, and CLSID is the same type as GUID, so the library
  // id can share the variable.
  ASSERT_EQ(CLSIDFromString(kLibid.c_str(), &clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, LIBID_Quillmark));
}

TEST(Registered, ProgIdLeadsThroughCurVerToTheClass) {
  EXPECT_EQ(Value(L"Quillmark.OCR\\CurVer", nullptr), L"Quillmark.OCR.1");
  CLSID clsid = {};
  ASSERT_EQ(CLSIDFromProgID(L"Quillmark.OCR", &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_COCR));
  ASSERT_EQ(CLSIDFromProgID(L"Quillmark.OCR.1", &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_COCR));
}

TEST(Registered, TypeLibraryWithTheDllPathAndHelpFolder) {
  const std::wstring version = L"TypeLib\\" + kLibid + L"\\1.0";
  EXPECT_EQ(Value(version, nullptr), L"Quillmark 1.0 Type Library");
  EXPECT_EQ(Value(version + L"\\0\\win32", nullptr), DllPath());
  EXPECT_EQ(Value(version + L"\\HELPDIR", nullptr), Folder(DllPath()));
  ComPtr<ITypeLib> library;
  // Goes through the system's own lookup, which fails if the registered path does not lead to a
  // loadable library.
  EXPECT_EQ(LoadRegTypeLib(LIBID_Quillmark, 1, 0, 0, library.out()), S_OK);
}

TEST(Registered, CreatableByProgIdThroughCom) {
  CLSID clsid = {};
  ASSERT_EQ(CLSIDFromProgID(L"Quillmark.OCR", &clsid), S_OK);
  ComPtr<IOCR> ocr;
  // Needs COM initialised on this thread, which main does before it runs the tests.
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOCR, ocr.outVoid()), S_OK);
  Bstr text;
  ASSERT_EQ(ocr->get_TextFilename(text.out()), S_OK);
  EXPECT_EQ(text.str(), L"c:\\fontfiles\\blah.txt");
}

// Passes only after the DLL is unregistered, while the Registered tests need its entries, so the
// two groups cannot pass in the same registry state.
TEST(Unregistered, NoEntryRemainsButTheClsidKey) {
  for (const Entry& entry : Table()) {
    EXPECT_FALSE(KeyExists(entry.key)) << std::string(entry.key.begin(), entry.key.end());
  }
  // The parent key is shared by every COM class on the system, so removing this class must not
  // take it along.
  EXPECT_TRUE(KeyExists(L"CLSID"));
  EXPECT_FALSE(KeyExists(L"TypeLib\\" + kLibid + L"\\1.0"));
  CLSID clsid = {};
  EXPECT_NE(CLSIDFromProgID(L"Quillmark.OCR", &clsid), S_OK);
}

}  // namespace
}  // namespace quillmark_test

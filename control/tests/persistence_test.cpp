// Saving and loading the control: the extent "_cx"/"_cy" and nothing else.
#include <cstring>

#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

// Works from whichever interface the test holds. The size starts at -1 x -1, so a failed query
// cannot pass for one of the extents the tests expect.
SIZEL ExtentOf(IUnknown* object) {
  ComPtr<IOleObject> ole;
  SIZEL size = {-1, -1};
  if (SUCCEEDED(object->QueryInterface(IID_IOleObject, ole.outVoid())))
    ole->GetExtent(DVASPECT_CONTENT, &size);
  return size;
}

// The returned string is a copy, taken before `value` frees the BSTR.
std::wstring FilenameOf(IUnknown* object) {
  ComPtr<IOCR> ocr;
  Bstr value;
  if (SUCCEEDED(object->QueryInterface(IID_IOCR, ocr.outVoid()))) ocr->get_Filename(value.out());
  return value.str();
}

// An object with a changed extent and changed file names.
void MakeChangedObject(ComPtr<IUnknown>& object, SIZEL extent) {
  ASSERT_EQ(CreateOcr(IID_IUnknown, object.outVoid()), S_OK);
  ComPtr<IOleObject> ole;
  ASSERT_EQ(object->QueryInterface(IID_IOleObject, ole.outVoid()), S_OK);
  // The extent is the part that gets saved; the file names below are changed to show that they are
  // not.
  ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
  ComPtr<IOCR> ocr;
  ASSERT_EQ(object->QueryInterface(IID_IOCR, ocr.outVoid()), S_OK);
  Bstr page(L"C:\\page.bmp");
  ASSERT_EQ(ocr->put_Filename(page.get()), S_OK);
  // Null differs from a new object's Engine, so finding the default after a load proves that this
  // value did not travel.
  ASSERT_EQ(ocr->put_Engine(nullptr), S_OK);
}

// Load and Read start at the stream's current position, and a write or read leaves that behind its
// data. Each pass over the same bytes needs this first.
void Rewind(IStream* stream) {
  LARGE_INTEGER zero = {};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}

TEST(Persistence, NewObjectHasTheDefaultExtentAndIsClean) {
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(CreateOcr(IID_IPersistStreamInit, persist.outVoid()), S_OK);
  SIZEL extent = ExtentOf(persist.get());
  EXPECT_EQ(extent.cx, 5080);
  EXPECT_EQ(extent.cy, 5080);
  // S_FALSE means clean. It is a success code too, so the exact value has to be compared.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  CLSID clsid = {};
  ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_COCR));
}

TEST(Persistence, StreamHoldsTheExtentOnlyAndRestoresIt) {
  ComPtr<IUnknown> saved;
  MakeChangedObject(saved, {1234, 4321});
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(saved->QueryInterface(IID_IPersistStreamInit, persist.outVoid()), S_OK);
  // The changed extent must show as dirty here, or the clean state after Save would prove nothing.
  EXPECT_EQ(persist->IsDirty(), S_OK);
  ULARGE_INTEGER maxSize = {};
  ASSERT_EQ(persist->GetSizeMax(&maxSize), S_OK);

  ComPtr<IStream> stream;
  // TRUE ties the memory to the stream, so releasing the stream frees it.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()), S_OK);
  // TRUE asks Save to clear the dirty flag, which the next check relies on.
  ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  STATSTG stat = {};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  ASSERT_EQ(stat.cbSize.QuadPart, 8u);  // "_cx" and "_cy", VT_UI4 each
  // The announced maximum is exact, so a host may reserve just that many bytes.
  EXPECT_EQ(maxSize.QuadPart, stat.cbSize.QuadPart);
  Rewind(stream.get());
  // The layout is two bare 4-byte values, width then height, with no names or header: 1234 and
  // 4321 fill the 8 bytes. Changing the order or adding a field would break streams already saved.
  ULONG values[2] = {};
  ULONG read = 0;
  ASSERT_EQ(stream->Read(values, sizeof(values), &read), S_OK);
  EXPECT_EQ(values[0], 1234u);
  EXPECT_EQ(values[1], 4321u);

  ComPtr<IPersistStreamInit> loaded;
  ASSERT_EQ(CreateOcr(IID_IPersistStreamInit, loaded.outVoid()), S_OK);
  // The raw read above left the position at byte 8, where Load would find nothing.
  Rewind(stream.get());
  ASSERT_EQ(loaded->Load(stream.get()), S_OK);
  SIZEL extent = ExtentOf(loaded.get());
  EXPECT_EQ(extent.cx, 1234);
  EXPECT_EQ(extent.cy, 4321);
  EXPECT_EQ(FilenameOf(loaded.get()), L"");  // file names are not persisted
  ComPtr<IOCR> ocr;
  ASSERT_EQ(loaded->QueryInterface(IID_IOCR, ocr.outVoid()), S_OK);
  Bstr engine;
  ASSERT_EQ(ocr->get_Engine(engine.out()), S_OK);
  // The initial value of a new object, although the saved one had a null Engine.
  EXPECT_EQ(engine.str(), L"c:\\fontfiles\\blah.net");
}

TEST(Persistence, ShortStreamIsRefusedAndChangesNothing) {
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()), S_OK);
  // 4 of the 8 bytes: the width is there, the height is missing.
  ULONG onlyWidth = 99;
  ASSERT_EQ(stream->Write(&onlyWidth, sizeof(onlyWidth), nullptr), S_OK);
  Rewind(stream.get());
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(CreateOcr(IID_IPersistStreamInit, persist.outVoid()), S_OK);
  EXPECT_TRUE(FAILED(persist->Load(stream.get())));
  // Load must take both values or neither. Storing each as it is read would leave a width of 99
  // here.
  SIZEL extent = ExtentOf(persist.get());
  EXPECT_EQ(extent.cx, 5080);
  EXPECT_EQ(extent.cy, 5080);
}

TEST(Persistence, StorageRoundTrip) {
  ComPtr<ILockBytes> bytes;
  // The compound file lives in memory, so the test leaves nothing on disk.
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.out()), S_OK);
  ComPtr<IStorage> storage;
  ASSERT_EQ(StgCreateDocfileOnILockBytes(
                bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.out()),
            S_OK);

  ComPtr<IUnknown> saved;
  MakeChangedObject(saved, {700, 300});
  ComPtr<IPersistStorage> persist;
  ASSERT_EQ(saved->QueryInterface(IID_IPersistStorage, persist.outVoid()), S_OK);
  ASSERT_EQ(persist->Save(storage.get(), TRUE), S_OK);
  // Ends the save begun above; until then the object may not write to its storage. Null means
  // there is no new storage to switch to.
  ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);

  ComPtr<IPersistStorage> loaded;
  ASSERT_EQ(CreateOcr(IID_IPersistStorage, loaded.outVoid()), S_OK);
  // Reads from the storage object that is still open, so no commit or reopening comes between.
  ASSERT_EQ(loaded->Load(storage.get()), S_OK);
  SIZEL extent = ExtentOf(loaded.get());
  EXPECT_EQ(extent.cx, 700);
  EXPECT_EQ(extent.cy, 300);
  EXPECT_EQ(FilenameOf(loaded.get()), L"");
}

TEST(QuickActivation, ReportsTheSettingsAndCarriesTheExtent) {
  ComPtr<IQuickActivate> quick;
  ASSERT_EQ(CreateOcr(IID_IQuickActivate, quick.outVoid()), S_OK);
  QACONTAINER container = {};
  // The caller states the structure's size in cbSize, and QuickActivate checks it before filling
  // anything in.
  container.cbSize = sizeof(container);
  QACONTROL control = {};
  control.cbSize = sizeof(control);
  // All bits set beforehand, so the expected status can only have been written by the call.
  control.dwMiscStatus = 0xFFFFFFFF;
  QACONTAINER tooShort = {};
  // Room for the size field and nothing more, which must be refused even though the control
  // structure is valid.
  tooShort.cbSize = sizeof(ULONG);
  EXPECT_EQ(quick->QuickActivate(&tooShort, &control), E_INVALIDARG);
  ASSERT_EQ(quick->QuickActivate(&container, &control), S_OK);
  EXPECT_EQ(control.cbSize, sizeof(control));
  EXPECT_EQ(control.dwMiscStatus, 131473u);
  EXPECT_EQ(control.dwViewStatus, 3u);
  EXPECT_EQ(control.dwEventCookie, 0u);

  SIZEL size = {0, 0};
  ASSERT_EQ(quick->GetContentExtent(&size), S_OK);
  EXPECT_EQ(size.cx, 5080);
  SIZEL changed = {2540, 1270};
  ASSERT_EQ(quick->SetContentExtent(&changed), S_OK);
  // Set through IQuickActivate and read through IOleObject: both reach the same extent that
  // persistence saves.
  SIZEL extent = ExtentOf(quick.get());
  EXPECT_EQ(extent.cx, 2540);
  EXPECT_EQ(extent.cy, 1270);

  // Saved from the quick-activated control, reloaded into another one.
  ComPtr<IOCR> ocr;
  ASSERT_EQ(quick->QueryInterface(IID_IOCR, ocr.outVoid()), S_OK);
  Bstr page(L"C:\\page.bmp");
  ASSERT_EQ(ocr->put_Filename(page.get()), S_OK);
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(quick->QueryInterface(IID_IPersistStreamInit, persist.outVoid()), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()), S_OK);
  ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);

  ComPtr<IQuickActivate> other;
  ASSERT_EQ(CreateOcr(IID_IQuickActivate, other.outVoid()), S_OK);
  QACONTROL otherControl = {};
  otherControl.cbSize = sizeof(otherControl);
  // Quick activation comes before Load here, so the loaded extent has to replace the one the
  // control started with.
  ASSERT_EQ(other->QuickActivate(&container, &otherControl), S_OK);
  ComPtr<IPersistStreamInit> otherPersist;
  ASSERT_EQ(other->QueryInterface(IID_IPersistStreamInit, otherPersist.outVoid()), S_OK);
  Rewind(stream.get());
  ASSERT_EQ(otherPersist->Load(stream.get()), S_OK);
  // `size` still holds the width of 5080 read earlier, so 2540 shows a fresh result.
  ASSERT_EQ(other->GetContentExtent(&size), S_OK);
  EXPECT_EQ(size.cx, 2540);
  EXPECT_EQ(size.cy, 1270);
  EXPECT_EQ(FilenameOf(other.get()), L"");
}

}  // namespace
}  // namespace quillmark_test

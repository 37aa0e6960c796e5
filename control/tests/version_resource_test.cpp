// The DLL's version resource and toolbox bitmap.
#include <string>
#include <vector>

#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

class VersionResource : public ::testing::Test {
 protected:
  // Runs before each test of the fixture; a failed assertion here keeps the test body from running
  // on an empty block.
  void SetUp() override {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(DllPath().c_str(), &handle);
    ASSERT_GT(size, 0u);
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(DllPath().c_str(), 0, size, data_.data()));
  }
  std::wstring String(const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    // The block name joins a language and a code page in hexadecimal, so strings stored under
    // another pair read as missing.
    std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(data_.data(), key.c_str(), &value, &length) || length == 0)
      return L"<missing>";
    // The pointer leads into data_ and is not freed; the returned string is a copy.
    return static_cast<const wchar_t*>(value);
  }
  std::vector<BYTE> data_;
};

TEST_F(VersionResource, NamesAndVersions) {
  EXPECT_EQ(String(L"FileVersion"), L"1.0.0.1");
  EXPECT_EQ(String(L"ProductVersion"), L"1.0.0.1");
  EXPECT_EQ(String(L"InternalName"), L"Quillmark.dll");
  EXPECT_EQ(String(L"OriginalFilename"), L"Quillmark.dll");
  EXPECT_NE(String(L"FileDescription"), L"<missing>");
}

TEST_F(VersionResource, FixedFileInfoMatches) {
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\", reinterpret_cast<void**>(&info), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(info->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(info->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(info->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(info->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST(ToolboxBitmap, ResourceOneIsSixteenPixelsSquare) {
  // Mapping the DLL as a data file gives access to its resources without running its entry point.
  HMODULE module = LoadLibraryExW(DllPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  // Zero width and height without LR_DEFAULTSIZE keep the resource's own size, so the checks below
  // measure the stored bitmap and not a scaled one.
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info = {};
  ASSERT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 16);
  DeleteObject(bitmap);
  FreeLibrary(module);
}

}  // namespace
}  // namespace quillmark_test

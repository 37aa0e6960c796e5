// Late binding through IDispatch and the embedded type library.
#include <string>

#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

struct Member {
  const wchar_t* name;
  DISPID id;
  const wchar_t* help;
};

// Each row ties a name to its dispatch id and help string. The ids are used as plain numbers
// further down, 1 for Filename and 2 for OCR, so the rows and those calls must agree.
const Member kMembers[] = {
    {L"Filename", 1, L"property Filename"},
    {L"OCR", 2, L"method OCR"},
    {L"TextFilename", 3, L"property TextFilename"},
    {L"Engine", 4, L"property Engine"},
    {L"Train", 5, L"method Train"},
    {L"OCR2", 6, L"method OCR2"},
};

class Dispatch : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
  // dispatch_ without checking it. Each test gets a new object.
  void SetUp() override { ASSERT_EQ(CreateOcr(IID_IDispatch, dispatch_.outVoid()), S_OK); }

  DISPID IdOf(const wchar_t* name) {
    // The parameter type is not const, hence the cast; the name is only read.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // If the lookup fails, the caller receives DISPID_UNKNOWN, which matches no row of the table.
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    return id;
  }

  ComPtr<IDispatch> dispatch_;
};

TEST_F(Dispatch, NamesResolveToTheirDispatchIds) {
  for (const Member& member : kMembers) EXPECT_EQ(IdOf(member.name), member.id) << member.name;
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Recognise")};
  DISPID id = 0;
  EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNNAME);
}

TEST_F(Dispatch, TypeInfoDescribesIocrWithItsHelpStrings) {
  UINT count = 0;
  ASSERT_EQ(dispatch_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(dispatch_->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.out()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, IID_IOCR));
  // For a dual interface the type info obtained through IDispatch describes the dispatch half; the
  // flag marks that a vtable half exists.
  EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FDUAL, 0);
  info->ReleaseTypeAttr(attributes);
  // The vtable half of the dual interface is the automation-compatible IOCR.
  HREFTYPE vtableRef = 0;
  // The index -1 asks a dual dispinterface for its companion vtable interface.
  ASSERT_EQ(info->GetRefTypeOfImplType(-1, &vtableRef), S_OK);
  ComPtr<ITypeInfo> vtable;
  ASSERT_EQ(info->GetRefTypeInfo(vtableRef, vtable.out()), S_OK);
  ASSERT_EQ(vtable->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
  EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION, 0);
  // Three properties with a getter and a setter each make 6, and the methods OCR, Train and OCR2
  // make 9.
  EXPECT_EQ(attributes->cFuncs, 9);  // after the seven of IUnknown and IDispatch
  vtable->ReleaseTypeAttr(attributes);

  Bstr help;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, help.out(), nullptr, nullptr), S_OK);
  EXPECT_EQ(help.str(), L"IOCR Interface");
  for (const Member& member : kMembers) {
    ASSERT_EQ(info->GetDocumentation(member.id, nullptr, help.out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(help.str(), member.help);
  }
}

TEST_F(Dispatch, PropertiesGoThroughInvoke) {
  Bstr value(L"C:\\page.bmp");
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  // The variant only borrows the string that value owns, so it must not be cleared; that would
  // free the string twice.
  argument.bstrVal = value.get();
  // A property put must pass the new value as an argument named DISPID_PROPERTYPUT, which is why
  // both counts in put are 1.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put = {&argument, &named, 1, 1};
  ASSERT_EQ(dispatch_->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr,
                              nullptr, nullptr),
            S_OK);

  VARIANT result;
  VariantInit(&result);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  ASSERT_EQ(dispatch_->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                              &result, nullptr, nullptr),
            S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(result.bstrVal), L"C:\\page.bmp");
  // Unlike the argument, the returned string belongs to the caller and is freed here.
  VariantClear(&result);

  // The interface id parameter of Invoke is reserved and must be IID_NULL; even the object's own
  // IID is refused.
  EXPECT_EQ(dispatch_->Invoke(1, IID_IOCR, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                              &result, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

// Member 2 is OCR, called on a new object whose file names are still the defaults. Invoke does not
// return the method's E_FAIL directly: it returns DISP_E_EXCEPTION and puts the code into scode.
TEST_F(Dispatch, FailingMethodIsReportedAsAnException) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXCEPINFO exception = {};
  HRESULT hr = dispatch_->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                 &exception, nullptr);
  ASSERT_EQ(hr, DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_FAIL);
  // The caller owns the strings in EXCEPINFO. The structure was zeroed, and SysFreeString accepts
  // null, so strings that were not filled in do no harm.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
}

TEST(TypeLibrary, EmbeddedAsResourceOneWithItsNamesAndVersion) {
  ComPtr<ITypeLib> library;
  // The number after the path selects the type library resource with that id inside the DLL.
  ASSERT_EQ(LoadTypeLibEx((DllPath() + L"\\1").c_str(), REGKIND_NONE, library.out()), S_OK);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_Quillmark));
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  library->ReleaseTLibAttr(attributes);

  Bstr name;
  Bstr help;
  // The index -1 asks for the documentation of the library itself instead of one of its types.
  ASSERT_EQ(library->GetDocumentation(-1, name.out(), help.out(), nullptr, nullptr), S_OK);
  EXPECT_EQ(name.str(), L"Quillmark");
  EXPECT_EQ(help.str(), L"Quillmark 1.0 Type Library");

  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_COCR, coclass.out()), S_OK);
  ASSERT_EQ(coclass->GetDocumentation(MEMBERID_NIL, name.out(), help.out(), nullptr, nullptr),
            S_OK);
  EXPECT_EQ(name.str(), L"COCR");
  EXPECT_EQ(help.str(), L"OCR Class");
  TYPEATTR* classAttributes = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&classAttributes), S_OK);
  EXPECT_NE(classAttributes->wTypeFlags & TYPEFLAG_FCANCREATE, 0);
  // A single interface entry leaves no room for an event interface, and entry 0 must therefore be
  // the default one.
  EXPECT_EQ(classAttributes->cImplTypes, 1);
  coclass->ReleaseTypeAttr(classAttributes);
  INT flags = 0;
  ASSERT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
  EXPECT_NE(flags & IMPLTYPEFLAG_FDEFAULT, 0);
}

TEST(ClassInfo, ProvidesTheCoclassAndNoEventSource) {
  ComPtr<IProvideClassInfo2> provider;
  ASSERT_EQ(CreateOcr(IID_IProvideClassInfo2, provider.outVoid()), S_OK);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(provider->GetClassInfo(info.out()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, CLSID_COCR));
  EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
  info->ReleaseTypeAttr(attributes);
  // The variable starts with a different GUID, so finding IID_NULL proves that the call wrote it.
  // IID_NULL tells the client that there is no default event interface.
  GUID source = CLSID_COCR;
  ASSERT_EQ(provider->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_TRUE(IsEqualGUID(source, IID_NULL));
}

}  // namespace
}  // namespace quillmark_test

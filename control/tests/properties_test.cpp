// IOCR's file-name properties, OCR2, OCR on a missing page and error-information support.
#include <string>

#include "control/tests/dll_host.h"
#include "gtest/gtest.h"

namespace quillmark_test {
namespace {

class OcrObject : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateOcr(IID_IOCR, ocr_.outVoid()), S_OK); }
  ComPtr<IOCR> ocr_;
};

using Getter = HRESULT (STDMETHODCALLTYPE IOCR::*)(BSTR*);
using Putter = HRESULT (STDMETHODCALLTYPE IOCR::*)(BSTR);

// One row for each property. Pointers to the IOCR methods let a single test body run against all
// of them.
struct PropertyCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  Getter get;
  Putter put;
  // What a new object returns before any put; an empty text here still means a non-null BSTR.
  const wchar_t* initial;
};

const PropertyCase kProperties[] = {
    {"Filename", &IOCR::get_Filename, &IOCR::put_Filename, L""},
    {"TextFilename", &IOCR::get_TextFilename, &IOCR::put_TextFilename, L"c:\\fontfiles\\blah.txt"},
    {"Engine", &IOCR::get_Engine, &IOCR::put_Engine, L"c:\\fontfiles\\blah.net"},
};

// OcrObject already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Property : public OcrObject, public ::testing::WithParamInterface<PropertyCase> {
 protected:
  // out() frees the old string first, so one Bstr can take several results in a row.
  HRESULT Get(Bstr& value) { return (ocr_.get()->*GetParam().get)(value.out()); }
  HRESULT Put(BSTR value) { return (ocr_.get()->*GetParam().put)(value); }
};

TEST_P(Property, NewObjectHoldsTheInitialValueNotNull) {
  Bstr value;
  ASSERT_EQ(Get(value), S_OK);
  // A null BSTR and an empty one both have length 0, so the pointer needs its own check.
  ASSERT_NE(value.get(), nullptr);
  EXPECT_EQ(value.str(), GetParam().initial);
}

TEST_P(Property, PutThenGetGivesEqualIndependentCopies) {
  Bstr stored(L"C:\\pages\\scan one.bmp");
  ASSERT_EQ(Put(stored.get()), S_OK);
  Bstr first;
  Bstr second;
  ASSERT_EQ(Get(first), S_OK);
  ASSERT_EQ(Get(second), S_OK);
  EXPECT_EQ(first.str(), stored.str());
  EXPECT_EQ(second.str(), stored.str());
  // The caller frees each string it gets. If two results, or a result and the stored text, shared
  // memory, it would be freed twice.
  EXPECT_NE(first.get(), stored.get());
  EXPECT_NE(first.get(), second.get());
}

TEST_P(Property, NullStaysNullAndEmptyStaysEmpty) {
  ASSERT_EQ(Put(nullptr), S_OK);
  Bstr value;
  ASSERT_EQ(Get(value), S_OK);
  // The null must replace the non-null initial value and come back as null, not as an empty
  // string.
  EXPECT_EQ(value.get(), nullptr);

  Bstr empty(L"");
  ASSERT_EQ(Put(empty.get()), S_OK);
  ASSERT_EQ(Get(value), S_OK);
  ASSERT_NE(value.get(), nullptr);
  EXPECT_EQ(SysStringLen(value.get()), 0u);
}

TEST_P(Property, PutStoresUpToTheFirstNullCharacter) {
  const wchar_t text[] = {L'a', L'b', L'\0', L'c', L'd'};
  // The length is given because a plain construction would already stop at the null character. The
  // BSTR holds 5 characters, of which the property keeps 2.
  Bstr embedded(text, 5);
  ASSERT_EQ(Put(embedded.get()), S_OK);
  Bstr value;
  ASSERT_EQ(Get(value), S_OK);
  EXPECT_EQ(value.str(), L"ab");
}

TEST_P(Property, NullResultPointerIsRefused) {
  // Called directly, since Get passes Bstr::out(), which is never null.
  EXPECT_EQ((ocr_.get()->*GetParam().get)(nullptr), E_POINTER);
}

INSTANTIATE_TEST_SUITE_P(Ocr, Property, ::testing::ValuesIn(kProperties),
                         [](const ::testing::TestParamInfo<PropertyCase>& info) {
                           // Names the runs by property, as in
                           // Ocr/Property.NullResultPointerIsRefused/Engine, instead of by index.
                           return std::string(info.param.name);
                         });

// Changes the middle property of the three and checks that the other two keep their initial
// values.
TEST_F(OcrObject, PropertiesAreIndependent) {
  Bstr text(L"out.txt");
  ASSERT_EQ(ocr_->put_TextFilename(text.get()), S_OK);
  Bstr filename;
  Bstr engine;
  ASSERT_EQ(ocr_->get_Filename(filename.out()), S_OK);
  ASSERT_EQ(ocr_->get_Engine(engine.out()), S_OK);
  EXPECT_EQ(filename.str(), L"");
  EXPECT_EQ(engine.str(), L"c:\\fontfiles\\blah.net");
}

TEST_F(OcrObject, Ocr2SucceedsAndLeavesTheLetterAlone) {
  // A letter, zero and a negative value, so neither a terminator nor the sign of CHAR makes a
  // difference.
  for (CHAR initial : {'q', '\0', static_cast<CHAR>(-7)}) {
    CHAR letter = initial;
    EXPECT_EQ(ocr_->OCR2(&letter), S_OK);
    EXPECT_EQ(letter, initial);
  }
}

TEST_F(OcrObject, OcrOfAMissingPageFails) {
  // The default Filename is empty: no page loads.
  EXPECT_EQ(ocr_->OCR(), E_FAIL);
  Bstr missing(L"C:\\no such folder\\page.bmp");
  // A well-formed name in a folder that does not exist must fail with the same code as the empty
  // name.
  ASSERT_EQ(ocr_->put_Filename(missing.get()), S_OK);
  EXPECT_EQ(ocr_->OCR(), E_FAIL);
}

TEST_F(OcrObject, ErrorInfoIsSupportedForIocrOnly) {
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(ocr_->QueryInterface(IID_ISupportErrorInfo, support.outVoid()), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOCR), S_OK);
  // S_FALSE is the refusal, and SUCCEEDED would accept it, so the exact value is checked.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE);
}

}  // namespace
}  // namespace quillmark_test

// EngineState's properties and the results of OCR on every failure.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/engine_state.h"
#include "engine/tests/test_support.h"
#include "neuralnet/two_layer_network.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmark {
namespace {

using testing_support::fillImage;
using testing_support::fillRect;
using testing_support::kBlack;
using testing_support::kLineEnd;
using testing_support::kWhite;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

TEST(EngineStateTest, DefaultsAreTheFixedNames) {
  EngineState state;
  // An assertion rather than an expectation, because the next line dereferences the value. A new
  // state's page name is empty, not null.
  ASSERT_TRUE(state.Filename.has_value());
  EXPECT_EQ(*state.Filename, L"");
  EXPECT_EQ(state.TextFilename, NullableWString(L"c:\\fontfiles\\blah.txt"));
  EXPECT_EQ(state.Engine, NullableWString(L"c:\\fontfiles\\blah.net"));
  EXPECT_TRUE(state.sampleImages.empty());
  EXPECT_TRUE(state.samplePaths.empty());
  EXPECT_EQ(state.lastError(), "");
  const EngineSettings control = EngineSettings::controlNames();
  EXPECT_EQ(control.sampleFolder, "C:\\fontfiles\\");
  EXPECT_EQ(control.trainingSetFile, "C:\\blahset.txt");
  EXPECT_EQ(control.dumpPrefix, "C:\\fontfiles\\output\\char");
#ifdef _WIN32
  // The control runs with the default settings: they are its fixed names.
  EXPECT_EQ(state.settings().sampleFolder, control.sampleFolder);
  EXPECT_EQ(state.settings().trainingSetFile, control.trainingSetFile);
  EXPECT_EQ(state.settings().dumpPrefix, control.dumpPrefix);
#endif
}

TEST(NarrowFileNameTest, NullEmptyAndAscii) {
  EXPECT_EQ(narrowFileName(std::nullopt), "");
  EXPECT_EQ(narrowFileName(std::wstring()), "");
  EXPECT_EQ(narrowFileName(std::wstring(L"c:\\fontfiles\\blah.txt")), "c:\\fontfiles\\blah.txt");
}

#ifdef _WIN32

// Windows narrows to the ANSI code page, which its narrow file functions expect.
TEST(NarrowFileNameTest, NonAsciiGoesToTheAnsiCodePage) {
  struct Case {
    const char* what;
    std::wstring wide;
    const char* in1252;  // the bytes in Windows-1252, where that is sure
  };
  const Case cases[] = {
      {"e-acute and euro sign", {L'x', wchar_t(0xE9), wchar_t(0x20AC)}, "x\xE9\x80"},
      {"U+1F600 as a surrogate pair", {L'x', wchar_t(0xD83D), wchar_t(0xDE00)}, nullptr},
      {"a lone surrogate", {wchar_t(0xD800)}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected bytes come from the same system conversion, as they depend on the machine's
    // code page. The literal bytes are compared only when that page is 1252.
    char bytes[64];
    const int length =
        WideCharToMultiByte(CP_ACP, 0, c.wide.data(), static_cast<int>(c.wide.size()), bytes,
                            sizeof bytes, nullptr, nullptr);
    // Stops the test before a failed conversion's length is used to build a string from `bytes`.
    ASSERT_GT(length, 0);
    const std::string narrow = narrowFileName(c.wide);
    EXPECT_EQ(narrow, std::string(bytes, static_cast<std::size_t>(length)));
    if (GetACP() == 1252 && c.in1252 != nullptr) {
      EXPECT_EQ(narrow, c.in1252);
    }
  }
}

#else

// Linux narrows to UTF-8, the code page of its file names.
TEST(NarrowFileNameTest, NonAsciiGoesToUtf8) {
  // e-acute (2 bytes), euro sign (3 bytes), U+1F600 (4 bytes).
  const std::wstring wide = {L'x', wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0x1F600)};
  // wchar_t has 32 bits here, so U+1F600 is a single element and is encoded without the surrogate
  // joining.
  EXPECT_EQ(narrowFileName(wide), "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A lone surrogate is no character.
  EXPECT_EQ(narrowFileName(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

#endif

// A temp folder with a one-glyph page, a network of 256 inputs and a settings value that
// dumps into "output/char" under the folder.
class OcrTest : public ::testing::Test {
 protected:
  // Writes the files a successful OCR needs; each failing test then spoils one of them or one
  // property. The fixture is built anew for each test, so files do not carry over.
  void SetUp() override {
    CImage page;
    fillImage(page, 20, 12, kWhite);
    // The rectangle must leave white rows below it and white columns to its right: the segmenter
    // drops a dark run that reaches the image's edge, and the page would then have no glyph.
    fillRect(page, 3, 3, 8, 9, kBlack);
    ASSERT_TRUE(page.Save(pagePath().c_str()));
    // 256 inputs match the 16 x 16 scaled glyph, and 80 outputs match the classes that
    // DecodeOutput looks at.
    vadov::TwoLayerNetwork network(256, 3, 80);
    network.connectAll();
    network.save(networkPath().c_str());
    // Saving a dump does not create its folder. Without this one the tests expecting no dump would
    // pass whatever OCR did.
    std::filesystem::create_directory(folder.path() / "output");
    settings.sampleFolder = folder.prefix();
    settings.trainingSetFile = folder.file("set.txt");
    settings.dumpPrefix = (folder.path() / "output" / "char").string();
  }

  std::string pagePath() const { return folder.file("page.bmp"); }
  std::string networkPath() const { return folder.file("net.txt"); }
  std::string textPath() const { return folder.file("text.txt"); }
  std::string dumpPath() const { return (folder.path() / "output" / "char0of0.bmp").string(); }

  // An engine state naming the fixture's files.
  void name(EngineState& state) const {
    // Sets all three names, so a test that wants a bad one must overwrite it after this call.
    state.Filename = wide(pagePath());
    state.Engine = wide(networkPath());
    state.TextFilename = wide(textPath());
  }

  // Widens byte by byte, which is right only for ASCII names.
  static std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  TempFolder folder;
  EngineSettings settings;
};

TEST_F(OcrTest, RunsToTheEnd) {
  EngineState state(settings);
  name(state);
  EXPECT_EQ(state.OCR(), S_OK);
  EXPECT_EQ(state.lastError(), "");
  // One glyph, whatever the random network makes of it, and the line end.
  const std::string text = readFile(textPath());
  // Checked first because substr(1) throws on an empty string. The size is exact: a decoded glyph
  // gives one character, '~' included, and spaces go only between two glyphs.
  ASSERT_EQ(text.size(), 1 + std::strlen(kLineEnd));
  EXPECT_EQ(text.substr(1), kLineEnd);
  EXPECT_TRUE(std::filesystem::exists(dumpPath()));
}

// The page is loaded before the text file is opened, so a page that fails must leave an earlier
// text untouched and produce no dump.
TEST_F(OcrTest, PageThatDoesNotLoad) {
  writeFile(folder.file("bad.bmp"), "BM not really a bitmap");
  struct Case {
    const char* what;
    NullableWString filename;
  };
  const Case cases[] = {
      {"missing", wide(folder.file("missing.bmp"))},
      {"malformed", wide(folder.file("bad.bmp"))},
      {"a folder", wide(folder.path().string())},
      {"empty", std::wstring()},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written again for each case, so that a truncated file would show up in that very case.
    writeFile(textPath(), "earlier text");
    EngineState state(settings);
    name(state);
    state.Filename = c.filename;
    EXPECT_EQ(state.OCR(), E_FAIL);
    // For the empty and the null name the message ends right after the colon and space.
    EXPECT_EQ(state.lastError(), "cannot load page image: " + narrowFileName(c.filename));
    EXPECT_EQ(readFile(textPath()), "earlier text");
    EXPECT_FALSE(std::filesystem::exists(dumpPath()));
  }
}

TEST_F(OcrTest, NewStateHasNoPage) {
  EngineState state(settings);
  EXPECT_EQ(state.OCR(), E_FAIL);
  EXPECT_EQ(state.lastError(), "cannot load page image: ");
}

// The page is good here, so OCR gets as far as opening the text file. The three names fail in
// different ways: a missing parent folder, a null that narrows to an empty name, and a path that
// is itself a folder.
TEST_F(OcrTest, TextFileThatCannotBeOpenedFailsBeforeRecognising) {
  for (const NullableWString& text :
       {NullableWString(wide(folder.file("no/such/folder.txt"))), NullableWString(std::nullopt),
        NullableWString(wide(folder.path().string()))}) {
    EngineState state(settings);
    name(state);
    state.TextFilename = text;
    EXPECT_EQ(state.OCR(), E_FAIL);
    EXPECT_EQ(state.lastError(), "cannot open text file: " + narrowFileName(text));
    EXPECT_FALSE(std::filesystem::exists(dumpPath()));
  }
}

// The text file is opened, and so truncated, before the network is read. Every failure from then
// on leaves it empty, and the start of the message tells which step gave up.
TEST_F(OcrTest, NetworkThatDoesNotReadLeavesAnEmptyTextFile) {
  // This file reads as a valid two-layer network and fails only when the first glyph's 256 values
  // are set as its input. The glyph has been dumped by then, so this test makes no claim about
  // dumps.
  vadov::TwoLayerNetwork wrongInputs(100, 3, 80);
  wrongInputs.connectAll();
  wrongInputs.save(folder.file("net100.txt").c_str());
  // A well-formed library file with one layer too many: the general reader accepts it and the
  // two-layer class turns it down.
  vadov::MultiLayerNetwork threeLayers(256);
  threeLayers.addLayer(2);
  threeLayers.addLayer(2);
  threeLayers.addLayer(80);
  threeLayers.save(folder.file("net3.txt").c_str());
  writeFile(folder.file("garbage.txt"), "not a network\n");
  struct Case {
    const char* what;
    NullableWString engine;
    const char* messageStart;
  };
  const Case cases[] = {
      {"missing", wide(folder.file("missing.net")), "MultiLayerNetwork::MultiLayerNetwork() - "},
      {"not a library file", wide(folder.file("garbage.txt")),
       "MultiLayerNetwork::MultiLayerNetwork() - "},
      {"three layers", wide(folder.file("net3.txt")), "TwoLayerNetwork::TwoLayerNetwork() - "},
      {"100 inputs", wide(folder.file("net100.txt")), "InputLayer::setInput() - "},
      {"null", std::nullopt, "MultiLayerNetwork::MultiLayerNetwork() - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(textPath(), "earlier text");
    EngineState state(settings);
    name(state);
    state.Engine = c.engine;
    EXPECT_EQ(state.OCR(), E_FAIL);
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(state.lastError().rfind(c.messageStart, 0), 0u) << state.lastError();
    EXPECT_EQ(readFile(textPath()), "");
  }
}

TEST_F(OcrTest, MissingDumpFolderLosesOnlyTheDumps) {
  // Nothing creates "nowhere", so saving the glyph fails. The pass ignores that result and still
  // writes the whole text.
  settings.dumpPrefix = folder.file("nowhere/char");
  EngineState state(settings);
  name(state);
  EXPECT_EQ(state.OCR(), S_OK);
  EXPECT_EQ(readFile(textPath()).size(), 1 + std::strlen(kLineEnd));
}

// The narrowed name opens the file the caller named, whatever the characters.
TEST_F(OcrTest, PageWithANonAsciiName) {
  const std::wstring wideName = wide(pagePath()) + L"-p\u00E9ge.bmp";
  const std::string narrowName = narrowFileName(wideName);
  // A character the code page lacks is usually replaced by '?', which cannot be part of a Windows
  // file name, so the page could not be created under that name.
  if (narrowName.find('?') != std::string::npos) GTEST_SKIP() << "the code page has no e-acute";
  // Made under the narrow name with the narrow file functions the engine itself uses.
  writeFile(narrowName, readFile(pagePath()));
  EngineState state(settings);
  name(state);
  state.Filename = wideName;
  EXPECT_EQ(state.OCR(), S_OK) << state.lastError();
  EXPECT_EQ(readFile(textPath()).size(), 1 + std::strlen(kLineEnd));
}

#ifndef _WIN32
// A library user who names the three files gets those files and nothing else: no
// Windows-named dumps or sets in the working folder.
TEST_F(OcrTest, DefaultSettingsWriteOnlyTheNamedFiles) {
  // An empty working folder acts as the detector: outside Windows a name such as "C:\\blahset.txt"
  // is an ordinary relative name, so a stray file would appear here.
  const std::filesystem::path work = folder.path() / "work";
  std::filesystem::create_directory(work);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  // Built without the fixture's settings on purpose; the checks below also confirm that the
  // fixture's dump folder and set file stay unused.
  EngineState state;
  name(state);
  const HRESULT ocr = state.OCR();
  // Renamed before Train, which saves its network under Engine, so the new file proves that
  // training wrote where it was told.
  state.Engine = wide(folder.file("trained.net"));
  TrainOptions oneEpoch;
  oneEpoch.epochs = 1;
  const HRESULT train = state.Train(oneEpoch);
  // The working folder belongs to the whole process, so it is put back before any result is
  // checked; until then the results are only stored.
  std::filesystem::current_path(before);
  EXPECT_EQ(ocr, S_OK) << state.lastError();
  EXPECT_EQ(train, S_OK) << state.lastError();
  // No sample is found, yet Train succeeds and still saves a network.
  EXPECT_TRUE(state.sampleImages.empty());
  EXPECT_TRUE(std::filesystem::is_empty(work));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "output"));
  EXPECT_FALSE(std::filesystem::exists(settings.trainingSetFile));
  EXPECT_TRUE(std::filesystem::exists(folder.file("trained.net")));
}
#endif

// An empty prefix switches dumping off altogether, while the recognition itself still runs to the
// end.
TEST_F(OcrTest, EmptyDumpPrefixDumpsNothing) {
  settings.dumpPrefix.clear();
  EngineState state(settings);
  name(state);
  EXPECT_EQ(state.OCR(), S_OK);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "output"));
}

}  // namespace
}  // namespace quillmark

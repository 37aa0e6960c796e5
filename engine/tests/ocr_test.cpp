// EngineState's properties and the results of OCR on every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine_state.h"
#include "engine/tests/test_support.h"
#include "neuralnet/two_layer_network.h"

namespace quillmark {
namespace {

using testing_support::fillImage;
using testing_support::fillRect;
using testing_support::kBlack;
using testing_support::kWhite;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

TEST(EngineStateTest, DefaultsAreTheFixedNames) {
  EngineState state;
  ASSERT_TRUE(state.Filename.has_value());
  EXPECT_EQ(*state.Filename, L"");
  EXPECT_EQ(state.TextFilename, NullableWString(L"c:\\fontfiles\\blah.txt"));
  EXPECT_EQ(state.Engine, NullableWString(L"c:\\fontfiles\\blah.net"));
  EXPECT_TRUE(state.sampleImages.empty());
  EXPECT_TRUE(state.samplePaths.empty());
  EXPECT_EQ(state.settings().sampleFolder, "C:\\fontfiles\\");
  EXPECT_EQ(state.settings().trainingSetFile, "C:\\blahset.txt");
  EXPECT_EQ(state.settings().dumpPrefix, "C:\\fontfiles\\output\\char");
  EXPECT_EQ(state.lastError(), "");
}

TEST(NarrowFileNameTest, NullEmptyAsciiAndUtf8) {
  EXPECT_EQ(narrowFileName(std::nullopt), "");
  EXPECT_EQ(narrowFileName(std::wstring()), "");
  EXPECT_EQ(narrowFileName(std::wstring(L"c:\\fontfiles\\blah.txt")), "c:\\fontfiles\\blah.txt");
  // e-acute (2 bytes), euro sign (3 bytes), U+1F600 (4 bytes).
  const std::wstring wide = {L'x', wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0x1F600)};
  EXPECT_EQ(narrowFileName(wide), "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A lone surrogate is no character.
  EXPECT_EQ(narrowFileName(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

// A temp folder with a one-glyph page, a network of 256 inputs and a settings value that
// dumps into "output/char" under the folder.
class OcrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CImage page;
    fillImage(page, 20, 12, kWhite);
    fillRect(page, 3, 3, 8, 9, kBlack);
    ASSERT_TRUE(page.Save(pagePath().c_str()));
    vadov::TwoLayerNetwork network(256, 3, 80);
    network.connectAll();
    network.save(networkPath().c_str());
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
    state.Filename = wide(pagePath());
    state.Engine = wide(networkPath());
    state.TextFilename = wide(textPath());
  }

  static std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  TempFolder folder;
  EngineSettings settings;
};

TEST_F(OcrTest, RunsToTheEnd) {
  EngineState state(settings);
  name(state);
  EXPECT_EQ(state.OCR(), S_OK);
  EXPECT_EQ(state.lastError(), "");
  const std::string text = readFile(textPath());
  ASSERT_EQ(text.size(), 2u);  // one glyph, whatever the random network makes of it
  EXPECT_EQ(text[1], '\n');
  EXPECT_TRUE(std::filesystem::exists(dumpPath()));
}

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
    writeFile(textPath(), "earlier text");
    EngineState state(settings);
    name(state);
    state.Filename = c.filename;
    EXPECT_EQ(state.OCR(), E_FAIL);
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

TEST_F(OcrTest, NetworkThatDoesNotReadLeavesAnEmptyTextFile) {
  vadov::TwoLayerNetwork wrongInputs(100, 3, 80);
  wrongInputs.connectAll();
  wrongInputs.save(folder.file("net100.txt").c_str());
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
    EXPECT_EQ(state.lastError().rfind(c.messageStart, 0), 0u) << state.lastError();
    EXPECT_EQ(readFile(textPath()), "");
  }
}

TEST_F(OcrTest, MissingDumpFolderLosesOnlyTheDumps) {
  settings.dumpPrefix = folder.file("nowhere/char");
  EngineState state(settings);
  name(state);
  EXPECT_EQ(state.OCR(), S_OK);
  EXPECT_EQ(readFile(textPath()).size(), 2u);
}

TEST_F(OcrTest, EmptyDumpPrefixDumpsNothing) {
  settings.dumpPrefix.clear();
  EngineState state(settings);
  name(state);
  EXPECT_EQ(state.OCR(), S_OK);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "output"));
}

}  // namespace
}  // namespace quillmark

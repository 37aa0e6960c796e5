#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov_test::messageOf;

class FileTest : public ::testing::Test {
 protected:
  // Writes `content` and opens it; the identification must pass.
  void openText(const std::string& content) {
    const std::string path = dir.file("reader.txt");
    vadov_test::writeFile(path, content);
    file.open(path.c_str());
  }
  std::string openFailure(const std::string& content) {
    const std::string path = dir.file("bad.txt");
    vadov_test::writeFile(path, content);
    vadov::File fresh;
    return messageOf([&] { fresh.open(path.c_str()); });
  }

  vadov_test::ScratchDir dir;
  vadov::File file;
};

TEST_F(FileTest, IdentificationMayBeSpreadOverCommentsAndLines) {
  for (const char* text : {"VADOV_FILE 1.0\nword", "# note\n\n  # more\nVADOV_FILE 1.0\nword",
                           "VADOV_FILE\n# between\n1.0\nword"}) {
    vadov::File reader;
    const std::string path = dir.file("ok.txt");
    vadov_test::writeFile(path, text);
    reader.open(path.c_str());
    EXPECT_EQ(reader.readWord(), "word") << text;
  }
}

TEST_F(FileTest, OpenFailures) {
  const std::string notOurs = "File::open() - The file doesn't appear to be an vadov file";
  const std::string wrongVersion =
      "File::open() - The file is vadov's file, but not the right version";
  struct Case {
    const char* content;
    std::string message;
  };
  const Case cases[] = {
      {"", notOurs},
      {"vadov_file 1.0\n", notOurs},
      {"VADOV_FILE_X 1.0\n", notOurs},
      {"# only a comment\n", notOurs},
      {"VADOV_FILE 1.00\n", wrongVersion},
      {"VADOV_FILE 1\n", wrongVersion},
      {"VADOV_FILE 2.0\n", wrongVersion},
      {"VADOV_FILE\n", wrongVersion},
  };
  for (const Case& c : cases) EXPECT_EQ(openFailure(c.content), c.message) << c.content;

  vadov::File missing;
  const std::string absent = dir.file("absent.txt");
  EXPECT_EQ(messageOf([&] { missing.open(absent.c_str()); }),
            "File::open() - Couldn't open the file for reading");
  const std::string folder = dir.path().string();
  EXPECT_EQ(messageOf([&] { missing.open(folder.c_str()); }),
            "File::open() - Couldn't open the file for reading");
}

TEST_F(FileTest, SecondOpenIsRefusedEvenAfterAFailedIdentification) {
  openText("VADOV_FILE 1.0\n");
  EXPECT_EQ(messageOf([&] { file.open(dir.file("reader.txt").c_str()); }),
            "File::open() - Another file is already open");
  vadov::File refused;
  const std::string bad = dir.file("bad.txt");
  vadov_test::writeFile(bad, "nothing\n");
  messageOf([&] { refused.open(bad.c_str()); });
  EXPECT_EQ(messageOf([&] { refused.open(bad.c_str()); }),
            "File::open() - Another file is already open");
  refused.close();
  vadov_test::writeFile(bad, "VADOV_FILE 1.0 again");
  refused.open(bad.c_str());
  EXPECT_EQ(refused.readWord(), "again");
}

TEST_F(FileTest, WordThenNumberThenCommentTail) {
  openText("VADOV_FILE 1.0\nMAX_LAYER_SIZE 1000 # upper bound\nINPUTS 2\n");
  EXPECT_EQ(file.readWord(), "MAX_LAYER_SIZE");
  EXPECT_EQ(file.readInt(), 1000);
  EXPECT_EQ(file.readWord(), "INPUTS");
  EXPECT_EQ(file.readInt(), 2);
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, NumbersStopAtTheFirstForeignCharacter) {
  openText("VADOV_FILE 1.0\n12,1005,0.5\n-7;+3:-1.5e-3 ab#c");
  EXPECT_EQ(file.readInt(), 12);
  EXPECT_EQ(file.readChar(), ',');
  EXPECT_EQ(file.readInt(), 1005);
  EXPECT_EQ(file.readChar(), ',');
  EXPECT_EQ(file.readDouble(), 0.5);
  EXPECT_EQ(file.readInt(), -7);
  EXPECT_EQ(file.readChar(), ';');
  EXPECT_EQ(file.readInt(), 3);
  EXPECT_EQ(file.readChar(), ':');
  EXPECT_EQ(file.readDouble(), -1.5e-3);
  // '#' inside a token belongs to it.
  EXPECT_EQ(file.readWord(), "ab#c");
  EXPECT_TRUE(file.eof());
  EXPECT_EQ(file.readWord(), "");
}

TEST_F(FileTest, DoubleForms) {
  openText("VADOV_FILE 1.0\n1e-05 -0 .25 3. 1E+2 2000000 -0.333333");
  EXPECT_EQ(file.readDouble(), 1e-05);
  EXPECT_EQ(file.readDouble(), 0.0);
  EXPECT_EQ(file.readDouble(), 0.25);
  EXPECT_EQ(file.readDouble(), 3.0);
  EXPECT_EQ(file.readDouble(), 100.0);
  EXPECT_EQ(file.readDouble(), 2e6);
  EXPECT_EQ(file.readDouble(), -0.333333);
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, NonFiniteDoubles) {
  openText("VADOV_FILE 1.0\ninf -inf nan -nan INF,infinity");
  EXPECT_EQ(file.readDouble(), HUGE_VAL);
  EXPECT_EQ(file.readDouble(), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(file.readDouble()));
  EXPECT_TRUE(std::isnan(file.readDouble()));
  EXPECT_EQ(file.readDouble(), HUGE_VAL);
  EXPECT_EQ(file.readChar(), ',');
  EXPECT_EQ(file.readDouble(), HUGE_VAL);
  EXPECT_TRUE(file.eof());
  vadov::File odd;
  const std::string path = dir.file("odd.txt");
  vadov_test::writeFile(path, "VADOV_FILE 1.0\nnothing 5");
  odd.open(path.c_str());
  EXPECT_EQ(odd.readDouble(), 0.0);
  EXPECT_TRUE(odd.eof());
}

TEST_F(FileTest, ABadNumberExhaustsTheReader) {
  struct Case {
    const char* text;
    bool asDouble;
  };
  for (const Case& c :
       {Case{"abc 5", false}, Case{"- 5", false}, Case{"99999999999 5", false}, Case{"abc 5", true},
        Case{". 5", true}, Case{"1e+ 5", true}, Case{"1e999 5", true}}) {
    vadov::File reader;
    const std::string path = dir.file("bad-number.txt");
    vadov_test::writeFile(path, std::string("VADOV_FILE 1.0\n") + c.text);
    reader.open(path.c_str());
    EXPECT_FALSE(reader.eof());
    if (c.asDouble) {
      EXPECT_EQ(reader.readDouble(), 0.0) << c.text;
    } else {
      EXPECT_EQ(reader.readInt(), 0) << c.text;
    }
    EXPECT_TRUE(reader.eof()) << c.text;
    EXPECT_EQ(reader.readInt(), 0) << c.text;
    EXPECT_EQ(reader.readWord(), "") << c.text;
    EXPECT_EQ(reader.readChar(), '\0') << c.text;
    EXPECT_EQ(reader.readLine(), "") << c.text;
  }
}

TEST_F(FileTest, IntegerLimits) {
  openText("VADOV_FILE 1.0\n2147483647 -2147483648 2147483648");
  EXPECT_EQ(file.readInt(), 2147483647);
  EXPECT_EQ(file.readInt(), -2147483647 - 1);
  EXPECT_EQ(file.readInt(), 0);
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, ReadLineKeepsTextBeforeTheHash) {
  openText("VADOV_FILE 1.0\n  meta text # note\n# a comment\nnext\nlast");
  EXPECT_EQ(file.readLine(), "meta text ");
  EXPECT_EQ(file.readLine(), "next");
  EXPECT_EQ(file.readLine(), "last");
  EXPECT_TRUE(file.eof());
  EXPECT_EQ(file.readLine(), "");
}

TEST_F(FileTest, TrailingCommentDelaysEof) {
  openText("VADOV_FILE 1.0\n7\n# after the last token\n");
  EXPECT_EQ(file.readInt(), 7);
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.readInt(), 0);
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, EofRightAfterTheLastTokenWhenBlanksFollow) {
  openText("VADOV_FILE 1.0\nlast \n\n");
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.readWord(), "last");
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, ReadCharDoesNotSkipBlanksAfterwards) {
  openText("VADOV_FILE 1.0\n  x \n");
  EXPECT_EQ(file.readChar(), 'x');
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.readWord(), "");
  EXPECT_TRUE(file.eof());
}

}  // namespace

/*
 * Writes short texts into a scratch directory, opens them with vadov::File and compares what each
 * read call returns and where the end of input is reported, also after a failed open or a bad
 * number. A body follows the identification "VADOV_FILE 1.0", because open() reads that first and
 * the read calls go on from there. The last tests take the field reads (readInt, readChar,
 * readDouble) as the reference and require the bulk and ahead reads to give the same records.
 * Separate File objects on one path are used for such comparisons, since a File carries its own
 * read position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov_test::messageOf;

// The members are destroyed in reverse order of declaration, so the reader goes before the
// directory object whose file it has open. Keep `dir` declared first.
class FileTest : public ::testing::Test {
 protected:
  // Writes `content` and opens it; the identification must pass.
  void openText(const std::string& content) {
    const std::string path = dir.file("reader.txt");
    vadov_test::writeFile(path, content);
    file.open(path.c_str());
  }
  // Gives the message thrown for this content. A new File is needed for each call because a failed
  // identification leaves the object occupied, and the next open() would then report that instead.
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
  // The two identification tokens may be split by blanks, line ends and comment lines. What
  // follows them on the next line must still be there for the first readWord().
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
  // The first token decides between the two messages: if it is not exactly VADOV_FILE, in that
  // case, the file is not ours. After that the version is compared as text and not as a number, so
  // 1.00 and 1 are refused although they equal 1.0. A file that ends after the first word counts
  // as a wrong version.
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
  // The same object is used again after a failed open. Had the first attempt left it occupied,
  // this would report another open file instead of the open failure expected for a directory.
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
  // The message is dropped here because only the state left behind matters: the file could be
  // opened but not identified, so the reader still holds it.
  messageOf([&] { refused.open(bad.c_str()); });
  EXPECT_EQ(messageOf([&] { refused.open(bad.c_str()); }),
            "File::open() - Another file is already open");
  // close() is what frees the object after a failed identification. The rewritten file then opens
  // through the same object, and its word is found on the identification's own line.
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
  // Reading a number also takes the blanks and line ends after it, so the end is known right after
  // the last token. The comment behind 1000 was skipped by the next readWord() in the same way as
  // blanks.
  EXPECT_TRUE(file.eof());
}

// A number ends at the first character that cannot belong to it, and that character stays for
// readChar(). In "12,1005" the first readInt() gives 12 and leaves the comma.
TEST_F(FileTest, NumbersStopAtTheFirstForeignCharacter) {
  openText("VADOV_FILE 1.0\n12,1005,0.5\n-7;+3:-1.5e-3 ab#c");
  EXPECT_EQ(file.readInt(), 12);
  EXPECT_EQ(file.readChar(), ',');
  EXPECT_EQ(file.readInt(), 1005);
  EXPECT_EQ(file.readChar(), ',');
  EXPECT_EQ(file.readDouble(), 0.5);
  // No readChar() comes between 0.5 and -7: the line end after 0.5 was consumed with the number,
  // so the next read starts at the minus sign.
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
  // The comparison treats -0.0 and 0.0 as equal, so this line says nothing about the sign. The
  // record tests further down compare bits and do cover it.
  EXPECT_EQ(file.readDouble(), 0.0);
  EXPECT_EQ(file.readDouble(), 0.25);
  EXPECT_EQ(file.readDouble(), 3.0);
  EXPECT_EQ(file.readDouble(), 100.0);
  EXPECT_EQ(file.readDouble(), 2e6);
  EXPECT_EQ(file.readDouble(), -0.333333);
  EXPECT_TRUE(file.eof());
}

// Names of non-finite values are read whatever their case, in the short and the long form, and end
// at a foreign character as digits do: "INF,infinity" gives infinity, a comma and infinity.
TEST_F(FileTest, NonFiniteDoubles) {
  openText("VADOV_FILE 1.0\ninf -inf nan -nan INF,infinity");
  EXPECT_EQ(file.readDouble(), HUGE_VAL);
  EXPECT_EQ(file.readDouble(), -HUGE_VAL);
  // NaN compares unequal to itself, so EXPECT_EQ cannot be used for it.
  EXPECT_TRUE(std::isnan(file.readDouble()));
  EXPECT_TRUE(std::isnan(file.readDouble()));
  EXPECT_EQ(file.readDouble(), HUGE_VAL);
  EXPECT_EQ(file.readChar(), ',');
  EXPECT_EQ(file.readDouble(), HUGE_VAL);
  EXPECT_TRUE(file.eof());
  vadov::File odd;
  const std::string path = dir.file("odd.txt");
  // The word starts with the same letter as "nan" but is no number. It gives 0.0 and exhausts the
  // reader, so the 5 behind it is out of reach.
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
  // The failures differ in kind: no digits at all, a lone sign or point, an exponent without
  // digits, and values too large for int or double. The 5 after each one would be returned by a
  // reader that went on with the next token.
  for (const Case& c :
       {Case{"abc 5", false}, Case{"- 5", false}, Case{"99999999999 5", false}, Case{"abc 5", true},
        Case{". 5", true}, Case{"1e+ 5", true}, Case{"1e999 5", true}}) {
    vadov::File reader;
    const std::string path = dir.file("bad-number.txt");
    vadov_test::writeFile(path, std::string("VADOV_FILE 1.0\n") + c.text);
    reader.open(path.c_str());
    // Checked before the read, so that the end of input seen afterwards must come from the bad
    // number and not from the text having run out.
    EXPECT_FALSE(reader.eof());
    if (c.asDouble) {
      EXPECT_EQ(reader.readDouble(), 0.0) << c.text;
    } else {
      EXPECT_EQ(reader.readInt(), 0) << c.text;
    }
    EXPECT_TRUE(reader.eof()) << c.text;
    // From here on each read gives its empty value and does not throw. Loops that run until eof()
    // depend on this to end on malformed text.
    EXPECT_EQ(reader.readInt(), 0) << c.text;
    EXPECT_EQ(reader.readWord(), "") << c.text;
    EXPECT_EQ(reader.readChar(), '\0') << c.text;
    EXPECT_EQ(reader.readLine(), "") << c.text;
  }
}

TEST_F(FileTest, IntegerLimits) {
  openText("VADOV_FILE 1.0\n2147483647 -2147483648 2147483648");
  EXPECT_EQ(file.readInt(), 2147483647);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so its
  // negation would have a wider type.
  EXPECT_EQ(file.readInt(), -2147483647 - 1);
  // One above the largest int is treated as a bad number: the result is 0, neither clamped nor
  // wrapped, and the reader is exhausted.
  EXPECT_EQ(file.readInt(), 0);
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, ReadLineKeepsTextBeforeTheHash) {
  openText("VADOV_FILE 1.0\n  meta text # note\n# a comment\nnext\nlast");
  // Leading blanks are skipped but the blank before '#' is kept, hence the space at the end. The
  // comment-only line after it yields no empty result; the next call goes straight on to "next".
  EXPECT_EQ(file.readLine(), "meta text ");
  EXPECT_EQ(file.readLine(), "next");
  EXPECT_EQ(file.readLine(), "last");
  EXPECT_TRUE(file.eof());
  EXPECT_EQ(file.readLine(), "");
}

TEST_F(FileTest, TrailingCommentDelaysEof) {
  openText("VADOV_FILE 1.0\n7\n# after the last token\n");
  EXPECT_EQ(file.readInt(), 7);
  // Blanks after a token are consumed with it, a comment is not. A loop on eof() therefore makes
  // one more read, which skips the comment, finds nothing and gives 0.
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.readInt(), 0);
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, EofRightAfterTheLastTokenWhenBlanksFollow) {
  openText("VADOV_FILE 1.0\nlast \n\n");
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.readWord(), "last");
  // The blank and both line ends went with the word, so no further read is needed to notice the
  // end. Compare the test above, where a comment stands in the way.
  EXPECT_TRUE(file.eof());
}

TEST_F(FileTest, ReadCharDoesNotSkipBlanksAfterwards) {
  openText("VADOV_FILE 1.0\n  x \n");
  EXPECT_EQ(file.readChar(), 'x');
  // readChar() takes just the one character after skipping leading blanks. The blank and line end
  // behind 'x' remain, so one empty read is needed before eof() turns true.
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.readWord(), "");
  EXPECT_TRUE(file.eof());
}

}  // namespace

namespace records {

struct Record {
  int source;
  int destination;
  double weight;
};

// One record read a field at a time, as the reader did before its quick ways.
Record readFields(vadov::File& file) {
  // Each read is a statement of its own, which fixes their order. The two separators are dropped
  // unchecked, so "3;1000:0.5" reads like "3,1000,0.5".
  Record r{};
  r.source = file.readInt();
  file.readChar();
  r.destination = file.readInt();
  file.readChar();
  r.weight = file.readDouble();
  return r;
}

bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Weights are compared by their bytes, since == would take -0 for 0 and would call two equal
    // NaN weights different.
    if (a[i].source != b[i].source || a[i].destination != b[i].destination ||
        std::memcmp(&a[i].weight, &b[i].weight, sizeof(double)) != 0) {
      return false;
    }
  }
  return true;
}

// The records of `file` as the network reader takes them: parsed ahead while they are taken
// (if `ahead`), then in bulk while it can, else one by one, else field by field.
std::vector<Record> readAsTheReaderDoes(vadov::File& file, bool ahead = false) {
  std::vector<Record> read;
  if (ahead) {
    // The taker may be called several times with batches of records, so it appends instead of
    // assigning. The call returns how many records it handed over in all; the loop below continues
    // with whatever is left.
    const std::size_t handed = file.readPlainLinesAhead(
        [&read](const vadov::File::Connection* records, std::size_t count) {
          for (std::size_t i = 0; i < count; ++i) {
            read.push_back({records[i].source, records[i].destination, records[i].weight});
          }
        });
    EXPECT_EQ(handed, read.size());
  }
  // A batch this small makes the bulk read stop and resume often, so its position between calls is
  // tested as well.
  vadov::File::Connection batch[3];
  while (!file.eof()) {
    const int count = file.readConnections(batch, 3);
    for (int i = 0; i < count; ++i) {
      read.push_back({batch[i].source, batch[i].destination, batch[i].weight});
    }
    // A count of zero means that the bulk read cannot take the next record, not that the text has
    // ended. The single-record read is then tried, and the field reads come last.
    if (count > 0) continue;
    Record r{};
    // The field reads start wherever a refusing readConnection() has left the position. The
    // results can only match if it leaves the record unread.
    if (!file.readConnection(r.source, r.destination, r.weight)) r = readFields(file);
    read.push_back(r);
  }
  return read;
}

// The reference result. It ends on malformed text too, because a bad number brings the reader to
// its end.
std::vector<Record> readFieldByField(vadov::File& file) {
  std::vector<Record> read;
  while (!file.eof()) read.push_back(readFields(file));
  return read;
}

}  // namespace records

// The quick ways through records give what the field reads give, for records of every shape:
// the writer's, and the others the field reads accept, each among writer-form records (where
// the bulk read meets it) and at the very end of the text (too near it for the bulk read).
TEST_F(FileTest, RecordsReadInBulkGiveWhatTheFieldReadsGive) {
  // Eight records with labels of one to seven digits and weights with and without a fraction,
  // among them -0. Each line has the plain form that save() writes for its records.
  const std::string writerForm =
      "0,1000,-0.498749\n12,1000,0.0635853\n255,1319,0.3\n1319,2079,-0.29696\n"
      "1234567,7654321,1234567.1234567\n7,1000,5\n8,1001,-0\n9,1002,0\n";
  const char* const odd[] = {
      "3,1000,5.\n",              // point without a fraction
      "3,1000,1e-05\n",           // exponents
      "3,1000,-2.5E+3\n",         //
      "3,1000,0.000123456\n",     // eight fraction digits and more
      "3,1000,12345678.5\n",      // eight digits before the point
      "12345678,1000,0.5\n",      // eight-digit labels
      "3,12345678,0.5\n",         //
      "123456789,1000,0.5\n",     // nine
      "+3,1000,0.5\n",            // signs the labels may carry
      "-3,1000,0.5\n",            //
      "3,1000,+0.5\n",            // and the weight
      "3,1000,.5\n",              // fraction alone
      "3,1000,-.5\n",             //
      "3,1000,0.5\r\n",           // another line end
      "3,1000,0.5 \n",            // a blank before it
      "3,1000,0.5\t4,1000,1\n",   // two records on a line
      "3,1000,0.5# note\n",       // a comment right after the weight
      "3,1000,0.5\n\n",           // a blank line
      "3,1000,0.5\n# between\n",  // a comment line
      "3;1000:0.5\n",             // other separators
      "3 , 1000 , 0.5\n",         // blanks around them
      "3,1000,0.5.5\n",           // a second point
      "3,1000,-0.5-\n",           // a second sign
      "3,1000,0,5\n",             // a third comma
      "3,,0.5\n",                 // an empty field
      "3,1000,inf\n",             // non-finite weights
      "3,1000,-nan\n",            //
      "99999999999,1000,0.5\n",   // labels out of range
      "3,1000,abc\n",             // no number at all
      "3,1000,\n",                //
      "3,1000,0.123456789012345678901\n",
  };
  for (const char* record : odd) {
    for (const std::string& body :
         {writerForm + record + writerForm, writerForm + writerForm + record}) {
      // PrintToString shows control characters as escapes, so a failure tells a carriage return or
      // a tab from a blank.
      SCOPED_TRACE(testing::PrintToString(body));
      vadov::File bulk;
      vadov::File fields;
      const std::string path = dir.file("records.txt");
      vadov_test::writeFile(path, "VADOV_FILE 1.0\n" + body);
      bulk.open(path.c_str());
      fields.open(path.c_str());
      // The expected list need not hold all lines of the text. With "3,1000,abc" in the middle it
      // has 9 records: the eight before it and {3, 1000, 0}, after which the reader is exhausted.
      // With "3,1000,0,5" it has 10, the last one all zeros because it starts at a comma.
      const std::vector<records::Record> expected = records::readFieldByField(fields);
      EXPECT_GE(expected.size(), 8u);  // the records before the odd one at least
      EXPECT_TRUE(records::sameRecords(records::readAsTheReaderDoes(bulk), expected));
      vadov::File ahead;
      ahead.open(path.c_str());
      EXPECT_TRUE(records::sameRecords(records::readAsTheReaderDoes(ahead, true), expected));
    }
  }
}

// A text long enough for the second thread: parsed ahead it gives what the field reads give,
// whatever odd line comes where; a taker that throws stops the parsing and its exception
// comes through.
TEST_F(FileTest, LongTextsParsedAheadGiveWhatTheFieldReadsGive) {
  std::string lines;
  for (int n = 0; n < 6000; ++n) {
    // Record 0 is "0,1000,-0.0" and record 700 is "0,1001,-0.43300". The product stays below 48
    // million, well within int.
    lines += std::to_string(n % 700) + "," + std::to_string(1000 + n / 700) + ",-0." +
             std::to_string(n * 7919 % 100000) + "\n";
  }
  // The empty string leaves the text as it is and so tests the plain lines alone.
  const char* const odd[] = {"", "3,1000,0.5 \n", "# note\n", "3,1000,1e-05\n", "3;1000;0.5\n"};
  // Moves from the middle of the text to the start of the next line, so that the odd line goes
  // between two records and does not split one.
  const std::size_t middle = lines.find('\n', lines.size() / 2) + 1;
  for (const char* record : odd) {
    for (std::size_t place : {std::size_t{0}, middle, lines.size()}) {
      SCOPED_TRACE(testing::PrintToString(record) + " at " + std::to_string(place));
      const std::string path = dir.file("long.txt");
      vadov_test::writeFile(
          path, "VADOV_FILE 1.0\n" + lines.substr(0, place) + record + lines.substr(place));
      vadov::File fields;
      fields.open(path.c_str());
      const std::vector<records::Record> expected = records::readFieldByField(fields);
      EXPECT_GE(expected.size(), 6000u);
      vadov::File ahead;
      ahead.open(path.c_str());
      EXPECT_TRUE(records::sameRecords(records::readAsTheReaderDoes(ahead, true), expected));
    }
  }
  const std::string path = dir.file("long.txt");
  vadov_test::writeFile(path, "VADOV_FILE 1.0\n" + lines);
  vadov::File file;
  file.open(path.c_str());
  std::size_t taken = 0;
  EXPECT_THROW(file.readPlainLinesAhead([&taken](const vadov::File::Connection*, std::size_t n) {
    // The count is raised before the throw, so a value above zero afterwards shows that the
    // exception came from a batch that had really been delivered.
    taken += n;
    throw std::runtime_error("taker gives up");
  }),
               std::runtime_error);
  EXPECT_GT(taken, 0u);
}

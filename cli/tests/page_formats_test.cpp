// TSV and hOCR written from a hand-made page, read back field by field; the hOCR through a
// small XML parser that refuses anything not well-formed.
#include "cli/page_formats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace quillmark {
namespace cli {
namespace {

using reader::Box;

// Boxes are given as left, top, right, bottom. Width is right minus left: 10 to 18 is 8 wide.
reader::Glyph glyph(const std::string& text, Box box, double confidence) {
  reader::Glyph g;
  g.text = text;
  g.box = box;
  g.confidence = confidence;
  return g;
}

// Two lines: "ab <&>" and "c'd"; the word "<&>" holds the characters XML must escape.
reader::PageResult twoLinePage() {
  reader::PageResult page;
  page.width = 200;
  page.height = 100;
  reader::Line first, second;
  reader::Word ab, markup, cd;
  // The boxes differ in top and the confidences differ, so the word's values show how they were
  // combined: the box is the union 10 18 28 30, and the confidence is the lowest glyph's, 0.7,
  // where the mean would be 0.8.
  ab.glyphs = {glyph("a", {10, 20, 18, 30}, 0.9), glyph("b", {20, 18, 28, 30}, 0.7)};
  markup.glyphs = {glyph("<", {40, 20, 46, 30}, 0.5), glyph("&", {48, 20, 55, 31}, 1.0),
                   glyph(">", {57, 20, 63, 30}, 0.8)};
  // The lowest confidence, 0.994, is written as 99. The mean, about 0.997, would round to 100.
  cd.glyphs = {glyph("c", {12, 50, 20, 60}, 0.994), glyph("'", {22, 50, 24, 53}, 1.0),
               glyph("d", {26, 48, 34, 60}, 0.996)};
  first.words = {ab, markup};
  second.words = {cd};
  page.lines = {first, second};
  // Only the glyphs have boxes so far; the words and lines get theirs from them here. It has to
  // run again after any glyph is moved, as the column test does.
  reader::settleBoxes(page);
  return page;
}

// Splits at each newline, then at each tab. Empty fields are kept, so a row can be compared column
// by column.
std::vector<std::vector<std::string>> tsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    // What follows the last tab is a field even when empty: a page row ends in "-1" and a tab, and
    // still gives 12 fields.
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

TEST(TsvTest, TesseractColumnsRowByRow) {
  const auto header = tsvRows(tsvHeader());
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(header[0], (std::vector<std::string>{"level", "page_num", "block_num", "par_num",
                                                 "line_num", "word_num", "left", "top", "width",
                                                 "height", "conf", "text"}));
  // The page number is the caller's 3, not the page's place in some list, and must appear in each
  // row.
  const auto rows = tsvRows(tsvPage(twoLinePage(), 3));
  using Row = std::vector<std::string>;
  // Levels 1 to 5 are page, block, paragraph, line and word, and each parent comes before its
  // children. Sizes are differences of the box edges: the block spans 10 18 to 63 60, so it is 53
  // by 42. Only words carry a confidence; the other rows have -1. Word numbers start again at 1 on
  // each line.
  const std::vector<Row> expected = {
      {"1", "3", "0", "0", "0", "0", "0", "0", "200", "100", "-1", ""},
      {"2", "3", "1", "0", "0", "0", "10", "18", "53", "42", "-1", ""},
      {"3", "3", "1", "1", "0", "0", "10", "18", "53", "42", "-1", ""},
      {"4", "3", "1", "1", "1", "0", "10", "18", "53", "13", "-1", ""},
      {"5", "3", "1", "1", "1", "1", "10", "18", "18", "12", "70", "ab"},
      {"5", "3", "1", "1", "1", "2", "40", "20", "23", "11", "50", "<&>"},
      {"4", "3", "1", "1", "2", "0", "12", "48", "22", "12", "-1", ""},
      {"5", "3", "1", "1", "2", "1", "12", "48", "22", "12", "99", "c'd"},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;
}

// A page read in two columns: each is a block of its own, its lines counted from 1.
TEST(TsvTest, EachColumnIsABlock) {
  reader::PageResult page = twoLinePage();
  // A copy of the second line, moved 100 to the right, makes the second column.
  page.lines.push_back(page.lines[1]);
  for (reader::Glyph& g : page.lines[2].words[0].glyphs) g.box.left += 100, g.box.right += 100;
  // Blocks count from 0 in the page but from 1 in the TSV, so block 1 here is block_num 2 below.
  page.lines[1].block = 0;
  page.lines[2].block = 1;
  reader::settleBoxes(page);
  const auto rows = tsvRows(tsvPage(page, 1));
  // Page number, box, confidence and text are left out, so a mismatch here is in the numbering
  // alone.
  std::vector<std::vector<std::string>> keys;  // level, block, paragraph, line, word
  for (const auto& row : rows) keys.push_back({row[0], row[2], row[3], row[4], row[5]});
  const std::vector<std::vector<std::string>> expected = {
      {"1", "0", "0", "0", "0"}, {"2", "1", "0", "0", "0"}, {"3", "1", "1", "0", "0"},
      {"4", "1", "1", "1", "0"}, {"5", "1", "1", "1", "1"}, {"5", "1", "1", "1", "2"},
      {"4", "1", "1", "2", "0"}, {"5", "1", "1", "2", "1"}, {"2", "2", "0", "0", "0"},
      {"3", "2", "1", "0", "0"}, {"4", "2", "1", "1", "0"}, {"5", "2", "1", "1", "1"},
  };
  EXPECT_EQ(keys, expected);
  // Row 8 is the second block's own row and column 6 is its left edge: 12 moved by 100. A box
  // taken over the whole page would start at 10.
  EXPECT_EQ(rows[8][6], "112") << "the second block's box is its column's";
}

TEST(TsvTest, EmptyPageAndTabsInText) {
  reader::PageResult empty;
  empty.width = 5;
  empty.height = 7;
  // With no lines there is no block or paragraph either, just the page row with the page's size.
  EXPECT_EQ(tsvRows(tsvPage(empty, 1)),
            (std::vector<std::vector<std::string>>{
                {"1", "1", "0", "0", "0", "0", "0", "0", "5", "7", "-1", ""}}));
  reader::PageResult page = empty;
  page.lines.resize(1);
  page.lines[0].words.resize(1);
  // A tab inside a word would split its field and make 13 columns; it has to come out as a space.
  page.lines[0].words[0].glyphs = {glyph("a\tb", {0, 0, 2, 2}, 0.0)};
  reader::settleBoxes(page);
  const auto rows = tsvRows(tsvPage(page, 1));
  // Page, block, paragraph, line and word make five rows, so row 4 is the word. Its confidence of
  // 0 is written as "0", distinct from the -1 of rows without one.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].size(), 12u);
  EXPECT_EQ(rows[4][10], "0");
  EXPECT_EQ(rows[4][11], "a b");
}

// A minimal XML reader: elements, attributes in either quote, text with the five entities
// and numeric references; skips the declaration and the DOCTYPE. Throws on anything
// unbalanced or malformed.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  // The parent owns its children, so the plain pointers byClass hands out last as long as the root
  // does.
  std::vector<std::unique_ptr<Element>> children;
  std::string text;  // all text directly inside, decoded
};

// A recursive descent over one cursor, at_: each reading method starts there and leaves it just
// past what it took. A failure throws, so no caller has to check a result, and a reader is good
// for one document.
class XmlReader {
 public:
  // Keeps a reference, not a copy, so the string must outlive the reader. A temporary lasts long
  // enough when document() is called in the same expression.
  explicit XmlReader(const std::string& xml) : s_(xml) {}

  std::unique_ptr<Element> document() {
    skipProlog();
    auto root = element();
    skipSpace();
    // Only space may follow the root; this is what refuses "<a/><b/>".
    if (at_ != s_.size()) fail("text after the root element");
    return root;
  }

 private:
  // The byte is the cursor's. While decode runs, that is the start of the text or attribute value,
  // not the offending character. Being noreturn, it lets callers carry on without an else.
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " at byte " + std::to_string(at_));
  }
  // compare clips at the end of the input, so a text that would run past it simply does not match.
  bool startsWith(const char* text) const { return s_.compare(at_, std::strlen(text), text) == 0; }
  void skipSpace() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  void skipPast(const char* end) {
    const std::size_t found = s_.find(end, at_);
    if (found == std::string::npos) fail(std::string("no ") + end);
    at_ = found + std::strlen(end);
  }
  void skipProlog() {
    for (;;) {
      skipSpace();
      if (startsWith("<?")) {
        skipPast("?>");
      } else if (startsWith("<!DOCTYPE")) {
        // Stops at the first '>', which suits a DOCTYPE without an internal subset.
        skipPast(">");
      } else {
        return;
      }
    }
  }
  std::string name() {
    const std::size_t start = at_;
    while (at_ < s_.size() &&
           (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_' || s_[at_] == '-' ||
            s_[at_] == ':' || s_[at_] == '.')) {
      ++at_;
    }
    // This also refuses a bare '<' in text: in "<a>1 < 2</a>" the '<' is taken as the start of an
    // element, and the space after it is no name.
    if (at_ == start) fail("expected a name");
    return s_.substr(start, at_ - start);
  }
  std::string decode(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Element text is cut at the next '<' before it comes here, so this can only trip on an
      // attribute value.
      if (raw[i] == '<') fail("'<' in text");
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      const std::size_t semi = raw.find(';', i);
      if (semi == std::string::npos) fail("unterminated entity");
      const std::string entity = raw.substr(i + 1, semi - i - 1);
      static const std::map<std::string, char> named = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
      if (named.count(entity)) {
        out += named.at(entity);
      } else if (entity.size() > 1 && entity[0] == '#') {
        // A decimal reference to a single byte: "#39" gives 39, the apostrophe.
        out += static_cast<char>(std::stoi(entity.substr(1)));
      } else {
        fail("unknown entity &" + entity + ";");
      }
      // Continues after the semicolon, once the loop has added one. The decoded character is not
      // looked at again, so "&amp;lt;" gives "&lt;" and not '<'.
      i = semi;
    }
    return out;
  }
  // Expects the cursor on '<' and returns with it just past "/>" or the end tag. Attributes are
  // read up to '>', then text and children in turn until the matching end tag.
  std::unique_ptr<Element> element() {
    if (!startsWith("<")) fail("expected an element");
    ++at_;
    auto e = std::make_unique<Element>();
    e->name = name();
    for (;;) {
      skipSpace();
      if (startsWith("/>")) {
        at_ += 2;
        return e;
      }
      if (startsWith(">")) {
        ++at_;
        break;
      }
      const std::string attribute = name();
      skipSpace();
      if (!startsWith("=")) fail("expected '='");
      ++at_;
      skipSpace();
      // At the end of the input this reads the string's terminating null, which is no quote, so a
      // cut-off tag fails here too.
      const char quote = s_[at_];
      if (quote != '"' && quote != '\'') fail("unquoted attribute");
      // Steps over the opening quote and looks for the same kind, so the other kind may stand
      // inside the value.
      const std::size_t end = s_.find(quote, ++at_);
      if (end == std::string::npos) fail("unterminated attribute");
      if (e->attributes.count(attribute)) fail("repeated attribute " + attribute);
      e->attributes[attribute] = decode(s_.substr(at_, end - at_));
      at_ = end + 1;
    }
    for (;;) {
      const std::size_t next = s_.find('<', at_);
      if (next == std::string::npos) fail("unclosed <" + e->name + ">");
      // Text before, between and after the children is joined into one string: "x<b/>y" gives
      // "xy".
      e->text += decode(s_.substr(at_, next - at_));
      at_ = next;
      if (startsWith("</")) {
        at_ += 2;
        // The innermost open element must close first; in "<a><b></a></b>" the b meets "</a>" and
        // fails.
        if (name() != e->name) fail("mismatched </...> for <" + e->name + ">");
        skipSpace();
        if (!startsWith(">")) fail("expected '>'");
        ++at_;
        return e;
      }
      e->children.push_back(element());
    }
  }

  const std::string& s_;
  std::size_t at_ = 0;
};

std::string classOf(const Element& e) {
  auto it = e.attributes.find("class");
  return it == e.attributes.end() ? "" : it->second;
}

// Parents come before their children, in document order, and the root itself can match. The whole
// class attribute has to be equal; a list of several classes would not match.
std::vector<const Element*> byClass(const Element& root, const std::string& cls) {
  std::vector<const Element*> found;
  if (classOf(root) == cls) found.push_back(&root);
  for (const auto& child : root.children) {
    for (const Element* e : byClass(*child, cls)) found.push_back(e);
  }
  return found;
}

// The hOCR test relies on this reader to refuse bad markup, so the reader is tested first: each
// input breaks one rule. The last check shows that both entity kinds and single-quoted attributes
// are accepted.
TEST(XmlReaderTest, RefusesWhatIsNotWellFormed) {
  for (const char* bad : {"<a><b></a></b>", "<a x='1' x='2'/>", "<a>&nbsp;</a>", "<a>1 < 2</a>",
                          "<a x=1/>", "<a>", "<a/><b/>"}) {
    EXPECT_THROW(XmlReader(bad).document(), std::runtime_error) << bad;
  }
  EXPECT_EQ(XmlReader("<a t='&lt;&#39;'>x&amp;y</a>").document()->text, "x&y");
}

TEST(HocrTest, PagesLinesAndWordsWithBoxesAndConfidences) {
  // The file name holds characters that must be escaped in an attribute, and the second page is
  // empty, with no size and no lines.
  const std::string html = hocrBegin() + hocrPage(twoLinePage(), 1, "scan <1>.png") +
                           hocrPage(reader::PageResult(), 2, "blank.png") + hocrEnd();
  std::unique_ptr<Element> root;
  ASSERT_NO_THROW(root = XmlReader(html).document()) << html;
  EXPECT_EQ(root->name, "html");

  const auto pages = byClass(*root, "ocr_page");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]->name, "div");
  EXPECT_EQ(pages[0]->attributes.at("id"), "page_1");
  // Read back through the parser, so the name appears unescaped. The id counts pages from 1 but
  // ppageno from 0.
  EXPECT_EQ(pages[0]->attributes.at("title"),
            "image \"scan <1>.png\"; bbox 0 0 200 100; ppageno 0");
  EXPECT_EQ(pages[1]->attributes.at("title"), "image \"blank.png\"; bbox 0 0 0 0; ppageno 1");
  EXPECT_TRUE(byClass(*pages[1], "ocr_line").empty());

  const auto lines = byClass(*pages[0], "ocr_line");
  ASSERT_EQ(lines.size(), 2u);
  // hOCR gives the right and bottom edges where TSV gives width and height: this line is 10 18 63
  // 31 here and 10 18 53 13 there.
  EXPECT_EQ(lines[0]->attributes.at("title"), "bbox 10 18 63 31");
  EXPECT_EQ(lines[1]->attributes.at("title"), "bbox 12 48 34 60");

  struct WordCase {
    std::size_t line;
    std::string title;
    std::string text;
  };
  const WordCase words[] = {
      {0, "bbox 10 18 28 30; x_wconf 70", "ab"},
      {0, "bbox 40 20 63 31; x_wconf 50", "<&>"},
      {1, "bbox 12 48 34 60; x_wconf 99", "c'd"},
  };
  std::vector<const Element*> found;
  // Runs parallel to found: the line each word was found under, so a word nested in the wrong line
  // is noticed.
  std::vector<std::size_t> foundLine;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (const Element* w : byClass(*lines[l], "ocrx_word")) {
      found.push_back(w);
      foundLine.push_back(l);
    }
  }
  // Has to stop the test on a mismatch, since the loop below indexes words by the position in
  // found.
  ASSERT_EQ(found.size(), std::size(words));
  std::set<std::string> ids;
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i]->name, "span");
    EXPECT_EQ(foundLine[i], words[i].line);
    EXPECT_EQ(found[i]->attributes.at("title"), words[i].title);
    EXPECT_EQ(found[i]->text, words[i].text);
    ids.insert(found[i]->attributes.at("id"));
  }
  // A set drops duplicates, so it is smaller than the list if an id was used twice.
  EXPECT_EQ(ids.size(), found.size()) << "word ids repeat";
}

TEST(HocrTest, EscapesWhatXmlCannotHold) {
  // Valid UTF-8 passes unchanged, a byte that is not UTF-8 becomes U+FFFD, and each control
  // character becomes a space. The last literal is split because "\x1Fb" would be read as one
  // longer hex escape.
  const std::pair<const char*, const char*> cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9.png", "caf\xEF\xBF\xBD.png"},  // Latin-1: no UTF-8
      {"a\x01\x1F"
       "b",
       "a  b"},
  };
  for (const auto& c : cases) EXPECT_EQ(xmlEscape(c.first), c.second) << c.first;
}

TEST(PageFormatTest, NamesAndExtensions) {
  const std::pair<const char*, const char*> known[] = {
      {"text", ".txt"}, {"tsv", ".tsv"}, {"hocr", ".hocr"}};
  for (const auto& c : known) {
    PageFormat format = PageFormat::kText;
    ASSERT_TRUE(parsePageFormat(c.first, format)) << c.first;
    EXPECT_STREQ(formatExtension(format), c.second);
  }
  PageFormat format = PageFormat::kTsv;
  // Names are matched exactly, including case, so "TSV" and "hOCR" are refused although "tsv" and
  // "hocr" are known.
  for (const char* name : {"", "TSV", "pdf", "hOCR"}) EXPECT_FALSE(parsePageFormat(name, format));
}

}  // namespace
}  // namespace cli
}  // namespace quillmark

#include "reader/look_alikes.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace reader {
namespace {

// A line of one glyph per character, words split at spaces, every glyph read with
// `margin` between its two best classes.
PageResult pageOf(const std::string& text, double margin = 0.0) {
  Line line;
  line.words.emplace_back();
  for (char c : text) {
    if (c == ' ') {
      line.words.emplace_back();
      continue;
    }
    Glyph glyph;
    glyph.text = std::string(1, c);
    glyph.margin = margin;
    line.words.back().glyphs.push_back(glyph);
  }
  PageResult page;
  page.lines.push_back(line);
  return page;
}

std::string textOf(const PageResult& page) {
  return page.lines[0].text();
}

TEST(LookAlikes, BarsAmongDigitsAreOnesAndOnesAmongLettersAreLs) {
  const struct {
    const char* read;
    const char* settled;
  } cases[] = {
      {"at l0:20 and $l8.40", "at 10:20 and $18.40"},
      {"0l23 l5% 20I4 l0am", "0123 15% 2014 10am"},
      {"Il:05. Il", "11:05. Il"},  // a run of bars in a number
      {"a1d usua1) fi1e", "ald usual) file"},
      {"1st A1 B12 a1 x12", "1st A1 B12 a1 x12"},    // a one that may be one stays
      {"usua1) l0am I2C l1", "usual) 10am 12C 11"},  // doubted: the likelier reading
      {"smal1 al1. wil1, v1.2 file1", "small all. will, v1.2 file1"},
      {"so ll It In ln", "so ll It In ln"},  // no digit, no one: as read
      {"6le al0 bl2", "6le al0 bl2"},        // a letter beside: as read
      {"2o24-o187, $1,25O.OO (o)2o 2o%", "2024-0187, $1,250.00 (0)20 20%"},
      {"#A-2O47 2O/OCT X-OO", "#A-2047 20/OCT X-OO"},  // each part of a word
      {"0pen 0ctober 0x1f 0xff 0b10 0k", "Open October 0x1f 0xff 0b10 0k"},
      {"of 2of oo No.2 Oslo lo 1o", "of 2of oo No.2 Oslo lo 10"},  // letters stay
      {"EBlTDA, VAT lD: XlV; Il ll lAb Al", "EBITDA, VAT ID: XIV; Il ll lAb AI"},
      {"All is well. All, Alll", "All is well. All, Alll"},                // a capital before ll
      {"INV0ICE T0TAL: L00K 0NE TOD0:", "INVOICE TOTAL: LOOK ONE TODO:"},  // zeros among capitals
      {"N0 0K G0 0'Brien", "NO OK GO O'Brien"},
      {"A0 B0, C0 GB0123 2 a0b 0'", "A0 B0, C0 GB0123 2 a0b 0'"},  // codes stay
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = pageOf(c.read);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

// A line of `text` standing on row 100 (x-height 20), each glyph 8 wide; a glyph whose
// character in `raised` is '^' (narrow, a tick) or '"' (as wide as tall) stands wholly
// above the middle of the x-height, 8 tall, the others on the baseline.
PageResult raisedPage(const std::string& text, const std::string& raised) {
  PageResult page = pageOf(text, 0.9);
  Line& line = page.lines[0];
  line.baseline = 100;
  line.xHeight = 20;
  std::size_t i = 0;
  int x = 0;
  for (Word& word : line.words) {
    for (Glyph& glyph : word.glyphs) {
      while (text[i] == ' ') ++i, x += 6;
      const char mark = i < raised.size() ? raised[i] : ' ';
      if (mark == '^' || mark == '"') {
        glyph.box = Box{x, 80, x + (mark == '"' ? 8 : 4), 88};
      } else {
        glyph.box = Box{x, 80, x + 8, 100};
      }
      ++i, x += 10;
    }
  }
  return page;
}

// Curly quotes read as letters or figures, up where no letter stands, are quotes.
TEST(LookAlikes, AGlyphWhollyAboveTheXHeightsMiddleIsAQuote) {
  const struct {
    const char* read;
    const char* raised;
    const char* settled;
  } cases[] = {
      {"It9s Anna?s we`ll", "  ^      ^    ^  ", "It's Anna's we'll"},  // apostrophes
      {"Gthe 4old? Gno", "\"    ^   ^ \"  ", "\"the 'old' \"no"},       // opening, closing
      {"fell8 x2 o", "    ^  ^ ^", "fell8 x2 o"},  // a footnote's figure, a ring stay
      {"- = +", "^ ^ ^", "- = +"},                 // dashes stand halfway up
      {"It9s", "    ", "It9s"},                    // on the baseline: as read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = raisedPage(c.read, c.raised);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

// A double quote whose two ticks were read apart is one; two quotes a monospaced cell
// apart (an empty string) stay two.
TEST(LookAlikes, TwoTicksCloseTogetherAreADoubleQuote) {
  const struct {
    const char* name;
    int gap;  // between the ticks, x-height 20
    const char* settled;
  } cases[] = {
      {"a double quote's ticks", 6, "said \"we"},
      {"at half an x-height", 10, "said \"we"},
      {"a cell apart", 16, "said ''we"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageResult page = raisedPage("said ''we", "     ^^  ");
    std::vector<Glyph>& glyphs = page.lines[0].words[1].glyphs;
    glyphs[1].box.left = glyphs[0].box.right + c.gap;
    glyphs[1].box.right = glyphs[1].box.left + 4;
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

// A line of figures and no letter but bars reads its bars as ones, even sure ones.
TEST(LookAlikes, BarsOnALineOfFiguresAreOnes) {
  const struct {
    const char* read;
    const char* settled;
  } cases[] = {
      {"+l (555) 010-2389", "+1 (555) 010-2389"},
      {"I 24.95 l 3.50", "1 24.95 1 3.50"},
      {"+l (555) 010-2389 ext", "+l (555) 010-2389 ext"},  // a word of letters: as read
      {"+l 2 5", "+l 2 5"},                                // too few figures to say
      {"I 10 100 1", "I 10 100 1"},                        // ones and zeros could be letters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = pageOf(c.read, 0.9);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

// Glyphs the network was sure of change only where their neighbours leave no doubt.
TEST(LookAlikes, ASureGlyphChangesOnlyInsideANumberOrAWord) {
  const struct {
    const char* read;
    const char* settled;
  } cases[] = {
      {"v1.2 file1 page1 x1 rev1 a1 b1.", "v1.2 file1 page1 x1 rev1 a1 b1."},
      {"usua1) fi1e, a1d; x1y", "usua1) file, ald; xly"},
      {"rea11y a11ow x11 v11.2 11am", "really allow x11 v11.2 11am"},
      {"l0:20 $l8.40 20I4 l5%", "10:20 $18.40 2014 15%"},
      {"2o24-o187 $1,25O.OO $l,250 (l)20", "2024-0187 $1,250.00 $1,250 (1)20"},
      {"I2C l0am l1 Il ll1", "I2C l0am l1 Il ll1"},  // a letter, or only ones, beside
      {"smal1 al1. vol12", "smal1 al1. vol12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = pageOf(c.read, 0.8);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

TEST(LookAlikes, AnLThatOpensAWordAloneOrASentenceBeforeAConsonantIsACapitalI) {
  const struct {
    const char* read;
    const char* settled;
  } cases[] = {
      {"l said: l'd go. lt was late; so lt is.", "I said: I'd go. It was late; so It is."},
      {"he said: \"lt's fine, lf so\" (ln ls lb)", "he said: \"It's fine, If so\" (ln ls lb)"},
      {"\"lt is,\" he said. (ln time) and l.", "\"It is,\" he said. (In time) and I."},
      {"the ll and lb. la lot? lo! ll", "the ll and lb. la lot? lo! ll"},  // vowels, ll stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = pageOf(c.read);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

// Glyphs standing on one baseline, `tall` ones 28 high and the others 20, on a line of
// x-height `xHeight`.
PageResult pageOfHeights(const std::string& text, const std::string& tall, int xHeight) {
  PageResult page = pageOf(text, 0.8);
  page.lines[0].xHeight = xHeight;
  page.lines[0].baseline = 100;
  for (Word& word : page.lines[0].words) {
    for (Glyph& glyph : word.glyphs) {
      const bool high = tall.find(glyph.text[0]) != std::string::npos;
      glyph.box = Box{0, high ? 72 : 80, 10, 100};
    }
  }
  return page;
}

TEST(LookAlikes, LettersAsTallAsTheLinesCapitalsAreCapitals) {
  const struct {
    const char* read;
    const char* tall;  // letters drawn as tall as capitals
    int xHeight;       // the line's, as measured
    const char* settled;
  } cases[] = {
      {"oK soUP oF THE DAY", "oKsUPFTHEDAY", 28, "OK SOUP OF THE DAY"},
      {"cosT zoo", "cosTz", 28, "COST ZOO"},
      {"lNvolcE", "lNvocE", 28, "INVOICE"},                    // its bars are capitals too
      {"SOUP of the day", "SOUPfthd", 20, "SOUP of the day"},  // the lower case is shorter
      {"Tower Ocean", "TO", 20, "Tower Ocean"},
      {"zoo cows", "", 20, "zoo cows"},                // no capital to measure by
      {"Tall sox", "Tll", 20, "Tall sox"},             // a line with lower case: as read
      {"Tall sOx", "Tllsx", 20, "Tall SOX"},           // but for letters as tall as its capitals
      {"open the desk", "ohdk", 20, "Open the desk"},  // or as its ascenders
      {"open the desk", "hdk", 20, "open the desk"},
      // a word of capitals on a line with lower case: its tall letters alike in both cases
      {"the vAT and INVoICE KxA", "thdvATINVoICEKA", 20, "the VAT and INVOICE KxA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = pageOfHeights(c.read, c.tall, c.xHeight);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

// A pair run together with a descender ('ap' read w) is as tall as a capital but hangs
// below the baseline: no capital.
TEST(LookAlikes, AGlyphBelowTheBaselineIsNoCapital) {
  PageResult page = pageOfHeights("The map", "Th", 20);
  page.lines[0].words[1].glyphs[1].text = "w";
  page.lines[0].words[1].glyphs[1].box = Box{0, 80, 10, 108};
  settleLookAlikes(page);
  EXPECT_EQ(textOf(page), "The mwp");
}

TEST(LookAlikes, OnlyGlyphTextsChange) {
  PageResult page = pageOf("l0");
  page.lines[0].words[0].glyphs[0].box = Box{3, 4, 5, 20};
  page.lines[0].words[0].glyphs[0].confidence = 0.7;
  page.lines[0].words[0].glyphs[0].margin = 0.1;
  settleLookAlikes(page);
  const Glyph& one = page.lines[0].words[0].glyphs[0];
  EXPECT_EQ(one.text, "1");
  EXPECT_EQ(one.box.left, 3);
  EXPECT_EQ(one.box.bottom, 20);
  EXPECT_DOUBLE_EQ(one.confidence, 0.7);
  EXPECT_DOUBLE_EQ(one.margin, 0.1);
  PageResult empty;
  settleLookAlikes(empty);
  EXPECT_TRUE(empty.lines.empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark

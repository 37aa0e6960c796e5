#include "reader/look_alikes.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace quillmark {
namespace reader {

namespace {

char single(const Glyph& glyph) {
  return glyph.text.size() == 1 ? glyph.text[0] : '\0';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isBar(char c) {
  return c == 'l' || c == 'I';
}
bool isRound(char c) {
  return c == 'o' || c == 'O';
}

// Whether the word holds a digit that cannot be a letter misread (neither a one nor a
// zero), and no letter but bars and rings.
bool isANumber(const std::vector<char>& read) {
  bool figure = false;
  for (char c : read) {
    if (isLetter(c) && !isBar(c) && !isRound(c)) return false;
    figure = figure || (isDigit(c) && c != '1' && c != '0');
  }
  return figure;
}

// Whether the word's letters, bars aside, are capitals, and there is one; a capital
// before two bars or more and no other letter is 'All' or 'Ill', not capitals.
bool isCapitalsOnly(const std::vector<char>& read) {
  std::size_t capitals = 0, bars = 0;
  bool capitalFirst = false;
  for (char c : read) {
    if (isLower(c) && !isBar(c)) return false;
    if (isBar(c)) {
      ++bars;
    } else if (isUpper(c)) {
      capitalFirst = capitalFirst || (capitals == 0 && bars == 0);
      ++capitals;
    }
  }
  return capitals > 0 && !(capitals == 1 && capitalFirst && bars >= 2);
}

// Whether the word holds a digit and no letter but bars and rings: a ring beside a one
// is a zero too ('1o').
bool holdsZeros(const std::vector<char>& read) {
  bool digit = false;
  for (char c : read) {
    if (isLetter(c) && !isBar(c) && !isRound(c)) return false;
    digit = digit || isDigit(c);
  }
  return digit;
}

// Whether the word is capitals with a zero among them and no other digit ('INV0ICE',
// 'T0TAL', 'N0TE', 'N0', '0K'): two capitals, or one that is no paper size's letter, so
// 'A0' and 'B0' stay.
bool isCapitalsWithZeros(const std::vector<char>& read) {
  std::size_t capitals = 0;
  char capital = '\0';
  for (char c : read) {
    if (isLower(c) || (isDigit(c) && c != '0')) return false;
    if (isUpper(c)) ++capitals, capital = c;
  }
  return capitals >= 2 || (capitals == 1 && capital != 'A' && capital != 'B' && capital != 'C');
}

bool among(char c, const char* set) {
  for (; *set != '\0'; ++set) {
    if (c == *set) return true;
  }
  return false;
}

// The first glyph before (`step` -1) or after (1) glyph `g` that is not a one.
char beside(const std::vector<char>& read, std::size_t g, int step) {
  for (std::size_t i = g + step; i < read.size(); i += step) {
    if (read[i] != '1') return read[i];
  }
  return '\0';
}

// A bar with no letter beside it is a one when the rest of the word is a number
// ('l0:20', '$l8.40', '$l,250'); a word with other letters ('I2C', 'l0am') or only ones beside it
// ('l1') changes only a bar the network doubted. A one between lower-case letters is an
// l ('a1d', 'fi1e'); one that ends a word's letters is an l only when doubted and not
// before a digit, a point or the word's end ('usua1)'), where a one is plausible
// ('file1', 'v1.2', 'rev1'), unless it doubles an l after letters ('smal1', 'al1.').
void settleWord(Word& word) {
  std::vector<char> read;
  for (const Glyph& glyph : word.glyphs) read.push_back(single(glyph));
  const bool number = isANumber(read);
  const bool capitals = isCapitalsOnly(read);
  // A zero and a ring differ by a pixel of width, or not at all: in a number a ring is a
  // zero ('2o24-o187', '$1,25O.OO', '1o').
  // So in each part of a word between hyphens and slashes ('#A-2O47', '2O/OCT').
  for (std::size_t from = 0; from < read.size();) {
    std::size_t to = from;
    while (to < read.size() && read[to] != '-' && read[to] != '/') ++to;
    const std::vector<char> part(read.begin() + from, read.begin() + to);
    if (holdsZeros(part)) {
      for (std::size_t g = from; g < to; ++g) {
        if (isRound(read[g])) word.glyphs[g].text = std::string(1, read[g] = '0');
      }
    }
    from = to + 1;
  }
  const bool hex = read.size() > 2 && read[0] == '0' && read[1] == 'x';  // '0x1f': as read
  // An Irish name's O ('0'Brien').
  if (read.size() >= 3 && read[0] == '0' && read[1] == '\'' && isUpper(read[2])) {
    word.glyphs[0].text = std::string(1, read[0] = 'O');
  }
  // A zero opening a word of lower case is a capital O ('0pen', '0ctober'); '0x1f', '0b10'
  // and '0o17' are numbers.
  if (read.size() >= 3 && read[0] == '0' && isLower(read[1]) && !among(read[1], "xbo")) {
    bool letters = true;
    for (std::size_t g = 1; g < read.size(); ++g) letters = letters && !isDigit(read[g]);
    if (letters) word.glyphs[0].text = std::string(1, read[0] = 'O');
  }
  // Among capitals a zero is an O: a monospaced face's narrow O is its zero's shape.
  if (isCapitalsWithZeros(read)) {
    for (std::size_t g = 0; g < read.size(); ++g) {
      if (read[g] != '0') continue;
      std::size_t end = g;  // a run of zeros ('L00K') takes the capitals around it
      while (end < read.size() && read[end] == '0') ++end;
      // Beside a capital, or at the word's letters' end ('TOD0:').
      const bool before = g == 0 || isUpper(read[g - 1]) || !isLetter(read[g - 1]);
      const bool after = end == read.size() || isUpper(read[end]) || !isLetter(read[end]);
      for (; g < end; ++g) {
        if (before && after) word.glyphs[g].text = std::string(1, read[g] = 'O');
      }
    }
  }
  for (std::size_t g = 0; g < read.size(); ++g) {
    const char before = g > 0 ? read[g - 1] : '\0';
    const char after = g + 1 < read.size() ? read[g + 1] : '\0';
    const bool doubted = word.glyphs[g].margin < kDoubtedMargin;
    const bool digitBeside = isDigit(before) || isDigit(after);
    // In a number a run of bars is ones all ('Il:05' for 11:05).
    const bool letterBefore = isLetter(before) && !(number && isBar(before));
    const bool letterAfter = isLetter(after) && !(number && isBar(after));
    if (isBar(read[g]) && !letterBefore && !letterAfter && (number || (digitBeside && doubted))) {
      word.glyphs[g].text = "1";
    } else if (read[g] == 'l' && capitals && (isUpper(before) || isUpper(after))) {
      word.glyphs[g].text = "I";  // among capitals ('EBlTDA', 'lD')
    } else if (read[g] == '1' && !hex && isLower(beside(read, g, -1)) &&
               isLower(beside(read, g, 1))) {
      word.glyphs[g].text = "l";  // ones between lower-case letters ('a1d', 'rea11y')
    } else if (read[g] == '1' && isLower(before)) {
      if (doubted && after != '\0' && !isDigit(after) && !isLetter(after) && after != '.' &&
          after != ',') {
        word.glyphs[g].text = "l";
      } else if (doubted && before == 'l' && g >= 2 && isLower(read[g - 2]) && !isDigit(after)) {
        word.glyphs[g].text = "l";
      }
    }
  }
}

// Whether the word ends a sentence: its last glyph before closing quotes and brackets is
// a full stop, a question or an exclamation mark.
bool endsSentence(const Word& word) {
  for (std::size_t g = word.glyphs.size(); g-- > 0;) {
    const char c = single(word.glyphs[g]);
    if (among(c, "\"')]}")) continue;
    return among(c, ".?!");
  }
  return false;
}

// A lower-case l opens no word alone or before an apostrophe, nor a sentence before a
// consonant, nor any word before a t or an f: there it is a capital I ('l'd', 'l',
// '. ln', '"lt's', 'lf'). Opening quotes and brackets before it are passed over.
void settleCapitalI(Word& word, bool sentenceStart) {
  std::size_t g = 0;
  while (g < word.glyphs.size() && among(single(word.glyphs[g]), "\"'([{")) ++g;
  if (g >= word.glyphs.size() || single(word.glyphs[g]) != 'l') return;
  const char next = g + 1 < word.glyphs.size() ? single(word.glyphs[g + 1]) : '\0';
  const bool alone = next == '\0' || among(next, ".,;:!?\"')]}");
  const bool consonant = isLower(next) && !among(next, "aeiouyl");
  const bool itOrIf = next == 't' || next == 'f';
  if (alone || next == '\'' || itOrIf || (sentenceStart && consonant)) {
    word.glyphs[g].text = "I";
  }
}

// Letters whose capital is their lower case enlarged, and capitals no lower-case letter
// looks like.
constexpr char kSameShapeInBothCases[] = "cosuvwxz";
constexpr char kOnlyCapitals[] = "ABDEFGHJKLMNPQRTY";

// A line of capitals alone measures its x-height on the capitals, so an O, S or C reads
// as lower case: on a line of capitals whose x-height is its unmistakable capitals'
// height, a glyph read as one of kSameShapeInBothCases as tall as they are is a capital
// ('oK', 'soUP').
void settleCase(Line& line) {
  std::vector<int> capitals;
  int letters = 0, lowerCase = 0;  // lower case that no capital looks like (an l may be I)
  for (const Word& word : line.words) {
    for (const Glyph& glyph : word.glyphs) {
      const char c = single(glyph);
      if (!isLetter(c)) continue;
      ++letters;
      if (among(c, kOnlyCapitals)) capitals.push_back(glyph.box.height());
      if (isLower(c) && !isBar(c) && !among(c, kSameShapeInBothCases)) ++lowerCase;
    }
  }
  // A line of capitals alone, but for a misread letter or two.
  if (capitals.empty() || 10 * lowerCase > letters) return;
  std::sort(capitals.begin(), capitals.end());
  const int capital = capitals[capitals.size() / 2];
  // Only where the line's x-height is its capitals' height (a line of capitals alone):
  // elsewhere the network has the lower case's height to go by.
  // (Small type's x-height is a pixel from its capitals' height, so this must be exact.)
  if (capital <= 0 || line.xHeight < capital) return;
  for (Word& word : line.words) {
    for (Glyph& glyph : word.glyphs) {
      const char c = single(glyph);
      if (c != '\0' && among(c, kSameShapeInBothCases) && glyph.box.height() >= capital - 1) {
        glyph.text = std::string(1, static_cast<char>(c - 'a' + 'A'));
      }
    }
  }
}

// On a line with lower case, a letter read as one of kSameShapeInBothCases as tall as the
// line's unmistakable capitals and a fifth taller than its x-height is a capital: a
// monospaced O read as o ('open the file', 'oK').
void settleTallLetters(Line& line) {
  std::vector<int> capitals, ascenders;
  for (const Word& word : line.words) {
    for (const Glyph& glyph : word.glyphs) {
      const char c = single(glyph);
      if (among(c, kOnlyCapitals)) capitals.push_back(glyph.box.height());
      if (c != '\0' && among(c, "bdhk")) ascenders.push_back(glyph.box.height());
    }
  }
  if (line.xHeight <= 0) return;
  // With no capital to measure by, a quarter taller than the x-height and no taller than
  // the ascenders ('Open the file').
  std::vector<int>& tall = capitals.empty() ? ascenders : capitals;
  if (tall.empty()) return;
  std::sort(tall.begin(), tall.end());
  const int capital = tall[tall.size() / 2];
  const int slack = std::max(1, capital / 12);
  const int least = capitals.empty() ? (5 * line.xHeight + 3) / 4 : capital - slack;
  for (Word& word : line.words) {
    for (Glyph& glyph : word.glyphs) {
      const char c = single(glyph);
      const int height = glyph.box.height();
      // Standing on the baseline: a merged pair with a descender ('ap' read w) is as tall.
      const bool standing = std::abs(glyph.box.bottom - line.baseline) <= slack;
      if (c != '\0' && among(c, kSameShapeInBothCases) && standing && height >= least &&
          height <= capital + slack && 10 * height >= 12 * line.xHeight) {
        glyph.text = std::string(1, static_cast<char>(c - 'a' + 'A'));
      }
    }
  }
}

// In a word of capitals on a line with lower case ('INVoICE', 'vAT ID'), a letter read as
// one of kSameShapeInBothCases as tall as the word's unmistakable capitals is a capital.
void settleWordCase(Word& word) {
  std::vector<int> capitals;
  for (const Glyph& glyph : word.glyphs) {
    const char c = single(glyph);
    if (isLower(c) && !isBar(c) && !among(c, kSameShapeInBothCases)) return;
    if (among(c, kOnlyCapitals)) capitals.push_back(glyph.box.height());
  }
  if (capitals.size() < 2) return;
  std::sort(capitals.begin(), capitals.end());
  const int capital = capitals[capitals.size() / 2];
  for (Glyph& glyph : word.glyphs) {
    const char c = single(glyph);
    if (c != '\0' && among(c, kSameShapeInBothCases) && glyph.box.height() >= capital - 1) {
      glyph.text = std::string(1, static_cast<char>(c - 'a' + 'A'));
    }
  }
}

}  // namespace

// A glyph standing wholly above the middle of the x-height is no letter: in a word it is
// a quote. Typeset text's quotes are curly, and the network, which learned straight ones,
// reads them as G, 4, k, 9 or ? (a comma's shape, up high): between two letters such a
// glyph is an apostrophe ('It's'), elsewhere a quote, double where it is about as wide as
// tall. A figure not before a letter stays: a footnote's ('fell by 8%1'); so does a ring,
// the upper one of a percent sign that broke apart.
constexpr char kHighMarks[] = "'\"`*^~";
constexpr char kDashes[] = "-=+";  // a dash stands halfway up the x-height

void settleRaisedMarks(Line& line) {
  if (line.xHeight <= 0) return;
  for (Word& word : line.words) {
    const std::size_t n = word.glyphs.size();
    for (std::size_t g = 0; g < n; ++g) {
      Glyph& glyph = word.glyphs[g];
      const char c = single(glyph);
      if (c == '\0' || among(c, kDashes) || glyph.box.empty()) continue;
      if (2 * glyph.box.bottom > 2 * line.baseline - line.xHeight) continue;
      const bool letterBefore = g > 0 && isLetter(single(word.glyphs[g - 1]));
      const bool letterAfter = g + 1 < n && isLetter(single(word.glyphs[g + 1]));
      // A backquote opens code too ('see `path`'), but never stands between two letters.
      if (among(c, kHighMarks) && !(c == '`' && letterBefore && letterAfter)) continue;
      if ((isDigit(c) && !letterAfter) || isRound(c)) continue;  // a percent sign's ring
      const bool apostrophe = letterBefore && letterAfter;
      const bool wide = 5 * glyph.box.width() >= 4 * glyph.box.height();
      glyph.text = !apostrophe && wide ? "\"" : "'";
    }
  }
}

// A double quote whose ticks the layout left apart reads as two single ones ('said, ''we'):
// two of them within half an x-height of each other are one. A monospaced face's two
// quotes stand a cell apart (code's empty string, '').
void joinTicks(Line& line) {
  if (line.xHeight <= 0) return;
  for (Word& word : line.words) {
    for (std::size_t g = 0; g + 1 < word.glyphs.size(); ++g) {
      Glyph &first = word.glyphs[g], &second = word.glyphs[g + 1];
      if (first.text != "'" || second.text != "'") continue;
      if (2 * (second.box.left - first.box.right) > line.xHeight) continue;
      first.text = "\"";
      first.box = unite(first.box, second.box);
      first.confidence = std::min(first.confidence, second.confidence);
      first.margin = std::min(first.margin, second.margin);
      word.glyphs.erase(word.glyphs.begin() + static_cast<std::ptrdiff_t>(g) + 1);
    }
  }
}

// A line of figures and no letter but bars ('+l (555) 010-2389', a column of amounts)
// reads its bars as ones: a sign and a bar make no word. So many figures, ones and zeros
// aside, tell such a line.
constexpr std::size_t kLeastLineFigures = 3;

void settleFigureLine(Line& line) {
  std::size_t figures = 0;
  for (const Word& word : line.words) {
    for (const Glyph& glyph : word.glyphs) {
      const char c = single(glyph);
      if (c == '\0' || (isLetter(c) && !isBar(c))) return;
      figures += isDigit(c) && c != '1' && c != '0';
    }
  }
  if (figures < kLeastLineFigures) return;
  for (Word& word : line.words) {
    for (Glyph& glyph : word.glyphs) {
      if (isBar(single(glyph))) glyph.text = "1";
    }
  }
}

void settleLookAlikes(PageResult& page, bool smallType) {
  bool sentenceStart = true;
  for (Line& line : page.lines) {
    settleRaisedMarks(line);
    joinTicks(line);
    settleFigureLine(line);
    settleCase(line);
    if (!smallType) settleTallLetters(line);
    for (Word& word : line.words) {
      settleWordCase(word);
      settleWord(word);
      settleCapitalI(word, sentenceStart);
      if (!word.glyphs.empty()) sentenceStart = endsSentence(word);
    }
  }
}

}  // namespace reader
}  // namespace quillmark

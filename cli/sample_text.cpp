/*
 * Builds lines of made-up text by drawing tokens at random from fixed tables, and can then swap
 * letter runs in a line for ligature characters. One generator is passed by reference into each
 * line builder and on into the helpers for words and numbers, so they share its state, and the
 * order of calls shapes what later calls yield. Lines grow token by token until they reach the
 * asked length, except the shuffle of the printable characters, which has no length to meet. The
 * ligature step draws nothing: it rewrites a finished line from a small table, which the
 * membership test also reads.
 */
#include "cli/sample_text.h"

#include <cstring>
#include <utility>
#include <vector>

namespace quillmark {
namespace cli {

namespace {

// Entries are picked by position with equal odds, so a word listed twice, such as "jump", "all" or
// "fill", comes up twice as often. The last rows bring in rare letters (j, q, v, x, z) and strings
// that mix l, I, 1, O and 0. Adding, removing or moving an entry changes the text a given seed
// produces.
const char* const kWords[] = {
    "the",        "of",         "and",        "to",          "in",         "is",       "was",
    "that",       "for",        "on",         "are",         "with",       "as",       "it",
    "his",        "they",       "be",         "at",          "one",        "have",     "this",
    "from",       "or",         "had",        "by",          "word",       "but",      "what",
    "some",       "we",         "can",        "out",         "other",      "were",     "all",
    "there",      "when",       "up",         "use",         "your",       "how",      "said",
    "an",         "each",       "she",        "which",       "do",         "their",    "time",
    "if",         "will",       "way",        "about",       "many",       "then",     "them",
    "write",      "would",      "like",       "so",          "these",      "her",      "long",
    "make",       "thing",      "see",        "him",         "two",        "has",      "look",
    "more",       "day",        "could",      "go",          "come",       "did",      "number",
    "sound",      "no",         "most",       "people",      "my",         "over",     "know",
    "water",      "than",       "call",       "first",       "who",        "may",      "down",
    "side",       "been",       "now",        "find",        "any",        "new",      "work",
    "part",       "take",       "get",        "place",       "made",       "live",     "where",
    "after",      "back",       "little",     "only",        "round",      "man",      "year",
    "came",       "show",       "every",      "good",        "me",         "give",     "our",
    "under",      "name",       "very",       "through",     "just",       "form",     "sentence",
    "great",      "think",      "say",        "help",        "low",        "line",     "differ",
    "turn",       "cause",      "much",       "mean",        "before",     "move",     "right",
    "boy",        "old",        "too",        "same",        "tell",       "does",     "set",
    "three",      "want",       "air",        "well",        "also",       "play",     "small",
    "end",        "put",        "home",       "read",        "hand",       "port",     "large",
    "spell",      "add",        "even",       "land",        "here",       "must",     "big",
    "high",       "such",       "follow",     "act",         "why",        "ask",      "men",
    "change",     "went",       "light",      "kind",        "off",        "need",     "house",
    "picture",    "try",        "us",         "again",       "animal",     "point",    "mother",
    "world",      "near",       "build",      "self",        "earth",      "father",   "head",
    "stand",      "own",        "page",       "should",      "country",    "found",    "answer",
    "school",     "grow",       "study",      "still",       "learn",      "plant",    "cover",
    "food",       "sun",        "four",       "between",     "state",      "keep",     "eye",
    "never",      "last",       "let",        "thought",     "city",       "tree",     "cross",
    "farm",       "hard",       "start",      "might",       "story",      "saw",      "far",
    "sea",        "draw",       "left",       "late",        "run",        "while",    "press",
    "close",      "night",      "real",       "life",        "few",        "north",    "open",
    "seem",       "together",   "next",       "white",       "children",   "begin",    "got",
    "walk",       "example",    "ease",       "paper",       "group",      "always",   "music",
    "those",      "both",       "mark",       "often",       "letter",     "until",    "mile",
    "river",      "car",        "feet",       "care",        "second",     "book",     "carry",
    "took",       "science",    "eat",        "room",        "friend",     "began",    "idea",
    "fish",       "mountain",   "stop",       "once",        "base",       "hear",     "horse",
    "cut",        "sure",       "watch",      "color",       "face",       "wood",     "main",
    "enough",     "plain",      "girl",       "usual",       "young",      "ready",    "above",
    "ever",       "red",        "list",       "though",      "feel",       "talk",     "bird",
    "soon",       "body",       "dog",        "family",      "direct",     "pose",     "leave",
    "song",       "measure",    "door",       "product",     "black",      "short",    "numeral",
    "class",      "wind",       "question",   "happen",      "complete",   "ship",     "area",
    "half",       "rock",       "order",      "fire",        "south",      "problem",  "piece",
    "told",       "knew",       "pass",       "since",       "top",        "whole",    "king",
    "space",      "heard",      "best",       "hour",        "better",     "true",     "during",
    "hundred",    "five",       "remember",   "step",        "early",      "hold",     "west",
    "ground",     "interest",   "reach",      "fast",        "verb",       "sing",     "listen",
    "six",        "table",      "travel",     "less",        "morning",    "ten",      "simple",
    "several",    "vowel",      "toward",     "war",         "lay",        "against",  "pattern",
    "slow",       "center",     "love",       "person",      "money",      "serve",    "appear",
    "road",       "map",        "rain",       "rule",        "govern",     "pull",     "cold",
    "notice",     "voice",      "unit",       "power",       "town",       "fine",     "certain",
    "fly",        "fall",       "lead",       "cry",         "dark",       "machine",  "note",
    "wait",       "plan",       "figure",     "star",        "box",        "noun",     "field",
    "rest",       "correct",    "able",       "pound",       "done",       "beauty",   "drive",
    "stood",      "contain",    "front",      "teach",       "week",       "final",    "gave",
    "green",      "oh",         "quick",      "develop",     "ocean",      "warm",     "free",
    "minute",     "strong",     "special",    "mind",        "behind",     "clear",    "tail",
    "produce",    "fact",       "street",     "inch",        "multiply",   "nothing",  "course",
    "stay",       "wheel",      "full",       "force",       "blue",       "object",   "decide",
    "surface",    "deep",       "moon",       "island",      "foot",       "system",   "busy",
    "test",       "record",     "boat",       "common",      "gold",       "possible", "plane",
    "stead",      "dry",        "wonder",     "laugh",       "thousand",   "ago",      "ran",
    "check",      "game",       "shape",      "equate",      "hot",        "miss",     "brought",
    "heat",       "snow",       "tire",       "bring",       "yes",        "distant",  "fill",
    "east",       "paint",      "language",   "among",       "grand",      "ball",     "yet",
    "wave",       "drop",       "heart",      "am",          "present",    "heavy",    "dance",
    "engine",     "position",   "arm",        "wide",        "sail",       "material", "size",
    "vary",       "settle",     "speak",      "weight",      "general",    "ice",      "matter",
    "circle",     "pair",       "include",    "divide",      "syllable",   "felt",     "perhaps",
    "pick",       "sudden",     "count",      "square",      "reason",     "length",   "represent",
    "art",        "subject",    "region",     "energy",      "hunt",       "probable", "bed",
    "brother",    "egg",        "ride",       "cell",        "believe",    "fraction", "forest",
    "sit",        "race",       "window",     "store",       "summer",     "train",    "sleep",
    "prove",      "lone",       "leg",        "exercise",    "wall",       "catch",    "mount",
    "wish",       "sky",        "board",      "joy",         "winter",     "sat",      "written",
    "wild",       "instrument", "kept",       "glass",       "grass",      "cow",      "job",
    "edge",       "sign",       "visit",      "past",        "soft",       "fun",      "bright",
    "gas",        "weather",    "month",      "million",     "bear",       "finish",   "happy",
    "hope",       "flower",     "clothe",     "strange",     "gone",       "jump",     "baby",
    "eight",      "village",    "meet",       "root",        "buy",        "raise",    "solve",
    "metal",      "whether",    "push",       "seven",       "paragraph",  "third",    "shall",
    "held",       "hair",       "describe",   "cook",        "floor",      "either",   "result",
    "burn",       "hill",       "safe",       "cat",         "century",    "consider", "type",
    "law",        "bit",        "coast",      "copy",        "phrase",     "silent",   "tall",
    "sand",       "soil",       "roll",       "temperature", "finger",     "industry", "value",
    "fight",      "lie",        "beat",       "excite",      "natural",    "view",     "sense",
    "ear",        "else",       "quite",      "broke",       "case",       "middle",   "kill",
    "son",        "lake",       "moment",     "scale",       "loud",       "spring",   "observe",
    "child",      "straight",   "consonant",  "nation",      "dictionary", "milk",     "speed",
    "method",     "organ",      "pay",        "age",         "section",    "dress",    "cloud",
    "surprise",   "quiet",      "stone",      "tiny",        "climb",      "cool",     "design",
    "poor",       "lot",        "experiment", "bottom",      "key",        "iron",     "single",
    "stick",      "flat",       "twenty",     "skin",        "smile",      "crease",   "hole",
    "trade",      "melody",     "trip",       "office",      "receive",    "row",      "mouth",
    "exact",      "symbol",     "die",        "least",       "trouble",    "shout",    "except",
    "wrote",      "seed",       "tone",       "join",        "suggest",    "clean",    "break",
    "lady",       "yard",       "rise",       "bad",         "blow",       "oil",      "blood",
    "touch",      "grew",       "cent",       "mix",         "team",       "wire",     "cost",
    "lost",       "brown",      "wear",       "garden",      "equal",      "sent",     "choose",
    "fell",       "fit",        "flow",       "fair",        "bank",       "collect",  "save",
    "control",    "decimal",    "gentle",     "woman",       "captain",    "practice", "separate",
    "difficult",  "doctor",     "please",     "protect",     "noon",       "whose",    "locate",
    "ring",       "character",  "insect",     "caught",      "period",     "indicate", "radio",
    "spoke",      "atom",       "human",      "history",     "effect",     "electric", "expect",
    "crop",       "modern",     "element",    "hit",         "student",    "corner",   "party",
    "supply",     "bone",       "rail",       "imagine",     "provide",    "agree",    "thus",
    "capital",    "chair",      "danger",     "fruit",       "rich",       "thick",    "soldier",
    "process",    "operate",    "guess",      "necessary",   "sharp",      "wing",     "create",
    "neighbor",   "wash",       "bat",        "rather",      "crowd",      "corn",     "compare",
    "poem",       "string",     "bell",       "depend",      "meat",       "rub",      "tube",
    "famous",     "dollar",     "stream",     "fear",        "sight",      "thin",     "triangle",
    "planet",     "hurry",      "chief",      "colony",      "clock",      "mine",     "tie",
    "enter",      "major",      "fresh",      "search",      "send",       "yellow",   "gun",
    "allow",      "print",      "dead",       "spot",        "desert",     "suit",     "current",
    "lift",       "rose",       "continue",   "block",       "chart",      "hat",      "sell",
    "success",    "company",    "subtract",   "event",       "particular", "deal",     "swim",
    "term",       "opposite",   "wife",       "shoe",        "shoulder",   "spread",   "arrange",
    "camp",       "invent",     "cotton",     "born",        "determine",  "quart",    "nine",
    "truck",      "noise",      "level",      "chance",      "gather",     "shop",     "stretch",
    "throw",      "shine",      "property",   "column",      "molecule",   "select",   "wrong",
    "gray",       "repeat",     "require",    "broad",       "prepare",    "salt",     "nose",
    "plural",     "anger",      "claim",      "continent",   "oxygen",     "sugar",    "death",
    "pretty",     "skill",      "women",      "season",      "solution",   "magnet",   "silver",
    "thank",      "branch",     "match",      "suffix",      "especially", "fig",      "afraid",
    "huge",       "sister",     "steel",      "discuss",     "forward",    "similar",  "guide",
    "experience", "score",      "apple",      "bought",      "led",        "pitch",    "coat",
    "mass",       "card",       "band",       "rope",        "slip",       "win",      "dream",
    "evening",    "condition",  "feed",       "tool",        "total",      "basic",    "smell",
    "valley",     "nor",        "double",     "seat",        "arrive",     "master",   "track",
    "parent",     "shore",      "division",   "sheet",       "substance",  "favor",    "connect",
    "post",       "spend",      "chord",      "fat",         "glad",       "original", "share",
    "station",    "dad",        "bread",      "charge",      "proper",     "bar",      "offer",
    "segment",    "slave",      "duck",       "instant",     "market",     "degree",   "populate",
    "chick",      "dear",       "enemy",      "reply",       "drink",      "occur",    "support",
    "speech",     "nature",     "range",      "steam",       "motion",     "path",     "liquid",
    "log",        "meant",      "quotient",   "teeth",       "shell",      "neck",     "jazz",
    "quiz",       "zebra",      "lazy",       "fox",         "jump",       "vex",      "wizard",
    "quartz",     "jinx",       "ivy",        "illicit",     "ill",        "lll",      "Illinois",
    "1l1",        "all",        "fill",       "pill",        "Ill",        "ILL",      "0O0"};

// Taken from the array itself, so a change to the word list needs no second edit. It is an int
// because that is what below() takes.
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Draws one to four digits and then picks a form to set them in. Each digit is drawn on its own,
// so leading zeros occur: a count of 3 with draws 0, 0 and 7 gives "007".
std::string number(SampleRandom& random) {
  std::string digits;
  const int count = 1 + random.below(4);
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random.below(10));
  // Eight equally likely outcomes. 0 to 4 each have their own form, while 5, 6 and 7 fall to the
  // default, so three numbers in eight stay bare digits. A new case would take its share from
  // those.
  switch (random.below(8)) {
    case 0:
      // Adding 10 to a draw of 0 to 89 gives 10 to 99, which is two digits without any padding.
      // With "42" and a draw of 5 the result is "$42.15".
      return "$" + digits + "." + std::to_string(10 + random.below(90));
    case 1:
      return digits + "%";
    case 2:
      // The same trick with 100 to 999 keeps three digits after the comma: "12" and a draw of 245
      // give "12,345". Up to four digits may stand before the comma, so "1234,567" can come out
      // too.
      return digits + "," + std::to_string(100 + random.below(900));
    case 3:
      return digits + "." + std::to_string(random.below(10));
    case 4:
      return "#" + digits;
    default:
      return digits;
  }
}

// Draws twice, first for the entry and then for its shape. A shape of 0.26 or more, about 74 words
// in 100, returns the entry as it is stored. The entry is copied into a string first, so changes
// of case never touch the shared table.
std::string word(SampleRandom& random) {
  std::string text = kWords[random.below(kWordCount)];
  const double shape = random.uniform();
  if (shape < 0.2) {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  } else if (shape < 0.26) {
    // Shapes from 0.2 up to 0.26, about 6 words in 100, are set in capitals. The range test leaves
    // digits and letters that are already capitals alone, so "1l1" becomes "1L1".
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

}  // namespace

// The state only ever moves by one fixed odd step, and unsigned arithmetic wraps, so it passes
// through all 2^64 values before it repeats. The shifts and multiplications work on the copy z and
// never feed back into the state. Changing any constant here changes all text made from a given
// seed.
std::uint64_t SampleRandom::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Dropping 11 of the 64 bits leaves 53, which a double holds exactly, and the divisor is 2^53. The
// largest result is therefore (2^53 - 1) / 2^53, just under 1, so a comparison such as uniform() <
// 1.0 is always true.
double SampleRandom::uniform() {
  return static_cast<double>(next() >> 11) / 9007199254740992.0;
}

// Stretches one draw over the span from low to high: a draw of 0.5 between 2 and 6 gives 4. Equal
// bounds give that bound back, but still use up a draw.
double SampleRandom::uniform(double low, double high) {
  return low + (high - low) * uniform();
}

// A count of 1 or less, zero and negatives included, returns 0 without drawing, so the state stays
// where it was. Otherwise the remainder of one draw is the result: 23 with a count of 10 gives 3.
// The remainder favours low values very slightly, which is negligible for counts as small as those
// used here.
int SampleRandom::below(int count) {
  return count <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(count));
}

// Adds whole tokens until the line is long enough, so the result usually runs a little past
// `length` and no token is cut. With a length of 10, "the water" has 9 characters and still gets
// another token. Zero or a negative length gives an empty line.
std::string proseLine(SampleRandom& random, int length) {
  static const char* const kAfter[] = {",", ".", ";", ":", "!", "?", "'s", "...", ")", "\"", "'"};
  // The opening and closing marks are stored as pairs, so one draw picks both and they belong
  // together. Some pairs use the same mark on both sides, and the backquote is closed by an
  // apostrophe.
  static const std::pair<const char*, const char*> kAround[] = {
      {"(", ")"}, {"[", "]"}, {"{", "}"}, {"\"", "\""}, {"'", "'"},
      {"<", ">"}, {"`", "'"}, {"*", "*"}, {"_", "_"}};
  // The hyphen is listed twice, so it joins two pairs of words in ten, while the other marks here
  // join one in ten.
  static const char* const kJoin[] = {"-", "/", "_", "'", "-", "--", "+", "=", "@", "."};
  static const char* const kAlone[] = {"&", "-", "+", "=", "*", "~", "|", "\\", "^",
                                       "#", "@", "%", "/", "<", ">", "$", "!",  "?"};
  std::string line;
  // The size is cast to int so that the comparison is signed. Compared as unsigned, a negative
  // length would turn into a huge number and the loop would run on and on.
  while (static_cast<int>(line.size()) < length) {
    // The space goes in before a token and not after it, so the line neither begins nor ends with
    // one.
    if (!line.empty()) line += ' ';
    // One draw is cut into bands whose widths are the shares: 0.12 for numbers, 0.04 for a lone
    // symbol, 0.08 for two words joined by a mark, and the remaining 0.76 for a single word. The
    // bounds add up, so widening one band means moving the ones after it: a draw of 0.14 gives a
    // lone symbol.
    const double kind = random.uniform();
    std::string token;
    if (kind < 0.12) {
      token = number(random);
    } else if (kind < 0.16) {
      token = kAlone[random.below(sizeof(kAlone) / sizeof(kAlone[0]))];
    } else if (kind < 0.24) {
      token = word(random) + kJoin[random.below(sizeof(kJoin) / sizeof(kJoin[0]))] + word(random);
    } else {
      token = word(random);
    }
    // Wrapping and trailing marks are decided by separate draws, so a token may get both, about
    // 1.8 in 100. Any kind of token can be wrapped, a number or lone symbol as well as a word.
    if (random.chance(0.08)) {
      const auto& around = kAround[random.below(sizeof(kAround) / sizeof(kAround[0]))];
      token = std::string(around.first) + token + around.second;
    }
    // Comes after the wrapping, so the mark lands outside the closing one: "word" wrapped in
    // parentheses and followed by a comma reads "(word),".
    if (random.chance(0.22)) token += kAfter[random.below(sizeof(kAfter) / sizeof(kAfter[0]))];
    line += token;
  }
  return line;
}

// Shuffles the 94 characters and then cuts the sequence into groups, so each one appears exactly
// once in a line. With the spaces the line has from 112 characters, when the groups are as long as
// they can be, to 187, when each character stands alone.
std::string everyClassLine(SampleRandom& random) {
  std::vector<char> characters;
  // '!' to '~' is 33 to 126, which leaves out the space, as that is the separator. The loop ends
  // when c reaches 127, which still fits a signed char.
  for (char c = '!'; c <= '~'; ++c) characters.push_back(c);
  // Works from the back: position i - 1 swaps with a random position from 0 to i - 1. The range
  // includes the position itself, so a character may stay put; leaving that out would rule out
  // some orders. At i = 1 nothing is left to swap with, so the loop stops before it.
  for (std::size_t i = characters.size(); i > 1; --i) {
    std::swap(characters[i - 1],
              characters[static_cast<std::size_t>(random.below(static_cast<int>(i)))]);
  }
  std::string line;
  int group = 0;
  for (char c : characters) {
    // `group` counts the characters still to come in the current group. The space must be tested
    // before the counter is refilled, as afterwards it is no longer 0 and no space would ever be
    // added. With a group of 3 the counter goes 3, 2, 1, 0, and the fourth character gets a space
    // before it. The last group may end early when the characters run out.
    if (group == 0 && !line.empty()) line += ' ';
    if (group == 0) group = 1 + random.below(5);
    line += c;
    --group;
  }
  return line;
}

namespace {

// One replacement: the ASCII letters to look for, the code point to ask the font about, and the
// bytes to write. `code` and `utf8` must name the same character, since the first decides whether
// the second is written.
struct Ligature {
  const char* letters;
  std::uint32_t code;
  const char* utf8;
};

// The search takes the first row that fits, so a row must stand before any row whose letters begin
// it. With "ff" ahead of "ffi", the word "office" would get the two-letter ligature and a loose i.
const Ligature kLigatures[] = {{"ffi", 0xFB03, "\xEF\xAC\x83"},
                               {"ffl", 0xFB04, "\xEF\xAC\x84"},
                               {"ff", 0xFB00, "\xEF\xAC\x80"},
                               {"fi", 0xFB01, "\xEF\xAC\x81"},
                               {"fl", 0xFB02, "\xEF\xAC\x82"}};

}  // namespace

// Walks the line once from the left and either replaces the letters at i or copies one byte.
// Matching is by exact case, so "FI" stays as it is. The result can be longer in bytes than the
// input, because "fi" takes two bytes and its ligature three.
std::string setLigatures(const std::string& line,
                         const std::function<bool(std::uint32_t)>& fontHas) {
  std::string set;
  for (std::size_t i = 0; i < line.size();) {
    const Ligature* found = nullptr;
    for (const Ligature& ligature : kLigatures) {
      // compare() stops at the end of the line, so an f in last place compares as "f" against
      // "ffi" and does not match. The font is asked only once the letters fit. If it lacks a
      // ligature the search goes on to shorter ones: without "ffi" but with "ff", "office" gets
      // "ff" and keeps its i.
      if (line.compare(i, std::strlen(ligature.letters), ligature.letters) == 0 &&
          fontHas(ligature.code)) {
        found = &ligature;
        break;
      }
    }
    if (found == nullptr) {
      // Moves on by one byte only, so a pair that begins at the second letter is still found. For
      // a font with just "fi", the first f of "office" is copied here and the next round replaces
      // "fi".
      set += line[i++];
    } else {
      set += found->utf8;
      // Skips by the length of the ASCII letters, not of the bytes written, since i counts
      // positions in the input.
      i += std::strlen(found->letters);
    }
  }
  return set;
}

// Reads the table that setLigatures uses, so a row added there is known here as well. It says
// nothing about whether a given font has the character.
bool isLigature(std::uint32_t code) {
  for (const Ligature& ligature : kLigatures) {
    if (ligature.code == code) return true;
  }
  return false;
}

// Picks whole tokens with equal odds and adds no marks of its own, so the punctuation comes from
// the tokens. The longest token has 8 characters, so for a positive length the line ends at most 8
// past it. With a length of 10, "little" and "all" make exactly 10 and the loop stops.
std::string lookalikeLine(SampleRandom& random, int length) {
  static const char* const kTokens[] = {
      "I",    "I'll", "I'm", "It",   "If",   "In",   "Is",     "Ill",    "Illinois", "Iowa",
      "Idle", "ill",  "all", "till", "list", "lily", "little", "filial", "lilt",     "jill",
      "1",    "11",   "1.1", "1,1",  "10",   "101",  "1l",     "l1",     "1I",       "I1",
      "lI",   "Il",   "|",   "||",   "a|b",  "l|I",  "i",      "j",      "ij",       "ji",
      "!",    "!!",   "i!",  "l!",   "1!",   "I!",   ":",      ";",      "l:",       "1;",
      "'l'",  "'I'",  "'1'", "'i'",  "l'",   "I'",   "1'",     "'s",     "it's",     "lil'",
      "l.",   "I.",   "1.",  "i.",   "l,",   "I,",   "1,",     "i,",     "...",      ".,",
      "(l)",  "(I)",  "(1)", "[1]",  "{l}",  "l/I",  "1/l",    "I-l",    "l-1",      "1:1"};
  constexpr int kCount = sizeof(kTokens) / sizeof(kTokens[0]);
  std::string line;
  while (static_cast<int>(line.size()) < length) {
    if (!line.empty()) line += ' ';
    line += kTokens[random.below(kCount)];
  }
  return line;
}

}  // namespace cli
}  // namespace quillmark

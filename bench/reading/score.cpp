// Scores a recognised text against its true text for the reading benchmark:
//   quillmark_reading_score TRUTH READ
// prints "chars N", "char_errors N", "words N", "word_errors N", then one line per edit,
// "edit TRUTH READ" with each side as its code point in hex (or "-" for none).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "text_alignment.h"

namespace {

bool readFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

std::string hexOf(const std::string& utf8) {
  if (utf8.empty()) return "-";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%x",
                static_cast<unsigned>(quillmark::bench::decodeUtf8(utf8)[0]));
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  std::string truth, read;
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillmark_reading_score TRUTH READ\n");
    return 2;
  }
  if (!readFile(argv[1], truth) || !readFile(argv[2], read)) {
    std::fprintf(stderr, "quillmark_reading_score: cannot read '%s'\n",
                 readFile(argv[1], truth) ? argv[2] : argv[1]);
    return 1;
  }
  const quillmark::bench::Alignment alignment = quillmark::bench::alignCharacters(truth, read);
  long words = 0;
  const long wordErrors = quillmark::bench::wordDistance(truth, read, &words);
  std::printf("chars %zu\nchar_errors %ld\nwords %ld\nword_errors %ld\n",
              quillmark::bench::decodeUtf8(truth).size(), alignment.distance, words, wordErrors);
  for (const quillmark::bench::Edit& edit : alignment.edits) {
    std::printf("edit %s %s\n", hexOf(edit.truth).c_str(), hexOf(edit.read).c_str());
  }
  return 0;
}

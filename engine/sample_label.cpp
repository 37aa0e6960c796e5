#include "engine/sample_label.h"

#include "engine/character_table.h"

namespace quillmark {

namespace {

// Erases from the front until no occurrence is left, so an occurrence formed by an
// earlier erasure goes too.
void removeAll(std::string& text, const std::string& what) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what)) {
    text.erase(at, what.size());
  }
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool sampleLabel(const std::string& path, const std::string& folder, int& label) {
  std::string name = path;
  removeAll(name, folder);
  removeAll(name, ".bmp");
  removeAll(name, "a");

  std::size_t i = 0;
  while (i < name.size() && isSpace(name[i])) ++i;
  bool negative = false;
  if (i < name.size() && (name[i] == '+' || name[i] == '-')) {
    negative = name[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    value = value * 10 + (name[i] - '0');
    if (value > kClassCount) return false;  // out of range already; stops any overflow
  }
  if (negative) value = -value;
  if (value < 0 || value >= kClassCount) return false;
  label = static_cast<int>(value);
  return true;
}

}  // namespace quillmark

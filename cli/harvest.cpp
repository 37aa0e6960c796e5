#include "cli/harvest.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "cli/character_index.h"
#include "cli/text_renderer.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

// The next free sample number of every label already in the folder, so harvesting a
// second page into the same folder adds to it instead of replacing samples.
std::map<int, int> nextSampleNumbers(const fs::path& folder) {
  std::map<int, int> next;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    int label = 0, number = 0, consumed = 0;
    if (std::sscanf(name.c_str(), "%d_%d.bmp%n", &label, &number, &consumed) == 2 &&
        consumed == static_cast<int>(name.size()) && number >= 0 && number < 1000000000) {
      int& slot = next[label];
      if (number + 1 > slot) slot = number + 1;
    }
  }
  return next;
}

std::string nonSpaceCharacters(const std::string& line) {
  std::string characters;
  for (char c : line) {
    if (c != ' ' && c != '\t') characters += c;
  }
  return characters;
}

std::string describe(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", u);
  return std::string("byte ") + code;
}

}  // namespace

std::string sampleFileName(int label, int number) {
  char name[48];
  std::snprintf(name, sizeof name, "%d_%04d.bmp", label, number);
  return name;
}

bool harvestPage(const std::string& pagePath, const std::string& truthText,
                 const std::string& folder, std::ostream& report, HarvestResult& result,
                 std::string& error) {
  result = HarvestResult();
  CImage page;
  if (!page.Load(pagePath.c_str())) {
    error = "cannot load page image '" + pagePath + "'";
    return false;
  }
  // Blank truth lines are dropped: a blank line of text leaves no text line on a page.
  std::vector<std::string> truthLines;
  std::vector<int> truthLineNumbers;
  const std::vector<std::string> allLines = splitLines(truthText);
  for (std::size_t i = 0; i < allLines.size(); ++i) {
    if (nonSpaceCharacters(allLines[i]).empty()) continue;
    truthLines.push_back(nonSpaceCharacters(allLines[i]));
    truthLineNumbers.push_back(static_cast<int>(i) + 1);
  }

  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  const std::vector<TextLine> lines = segmenter.getLines();
  if (lines.size() != truthLines.size()) {
    error = "the page has " + std::to_string(lines.size()) + " text lines, the truth has " +
            std::to_string(truthLines.size()) + " non-blank lines; nothing written";
    return false;
  }

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    error = "cannot make folder '" + folder + "'";
    return false;
  }
  std::map<int, int> next = nextSampleNumbers(folder);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<GlyphBox>& boxes = lines[i].boxes;
    const std::string& characters = truthLines[i];
    if (boxes.size() != characters.size()) {
      report << "line " << i + 1 << " (truth line " << truthLineNumbers[i] << "): " << boxes.size()
             << " glyphs on the page, " << characters.size()
             << " characters in the truth; nothing written for it\n";
      ++result.linesSkipped;
      continue;
    }
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      const int label = characterIndex(characters[j]);
      if (label < 0) {
        report << "line " << i + 1 << " (truth line " << truthLineNumbers[i]
               << "): " << describe(characters[j]) << " is not in the character table; skipped\n";
        ++result.charactersSkipped;
        continue;
      }
      CImage glyph;
      if (!scaleGlyph(page, boxes[j], glyph)) {
        error = "cannot scale glyph " + std::to_string(j + 1) + " of line " + std::to_string(i + 1);
        return false;
      }
      const std::string path = (fs::path(folder) / sampleFileName(label, next[label]++)).string();
      if (!glyph.Save(path.c_str())) {
        error = "cannot write '" + path + "'";
        return false;
      }
      ++result.samplesWritten;
    }
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark

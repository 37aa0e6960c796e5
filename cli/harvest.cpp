#include "cli/harvest.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "cli/character_index.h"
#include "cli/file_checks.h"
#include "cli/output_file.h"
#include "cli/page_input.h"
#include "cli/text_renderer.h"
#include "cli/utf8.h"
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

// The characters of a line, spaces and tabs left out, as code points.
std::vector<std::uint32_t> nonSpaceCharacters(const std::string& line) {
  std::vector<std::uint32_t> characters;
  for (std::uint32_t c : decodeUtf8(line)) {
    if (c != ' ' && c != '\t') characters.push_back(c);
  }
  return characters;
}

// "'a'" for a visible ASCII character; "U+00E9 'é'" for any other character, "U+0007"
// for a control character.
std::string describe(std::uint32_t c) {
  if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0xA0) return code;  // C0 and C1 controls, DEL
  return std::string(code) + " '" + encodeUtf8(c) + "'";
}

// Saves one sample under the first free number of its label from `next` on: the name is
// taken only if no file has it, so two harvests into one folder keep each other's samples.
bool saveSample(const CImage& glyph, const fs::path& folder, int label, int& next,
                std::string& error) {
  OutputFile file;
  if (!file.open((folder / sampleFileName(label, next)).string(), error, OutputMode::kCreateNew)) {
    return false;
  }
  if (!glyph.Save(file.temporaryPath().c_str())) {
    error = "cannot write '" + file.target() + "'";
    return false;
  }
  for (;;) {
    if (file.commit(error)) break;
    if (!file.nameTaken() || next >= 999999999) return false;
    file.retarget((folder / sampleFileName(label, ++next)).string());
  }
  ++next;
  return true;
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
  PrivateTempDir scratch;
  std::string staged;
  std::vector<std::unique_ptr<CImage>> pages;
  if (!stagePageInput(pagePath, 0, scratch, staged, error) ||
      !loadPageImages(pagePath, staged, pages, error)) {
    return false;
  }
  const CImage& page = *pages.front();
  // Blank truth lines are dropped: a blank line of text leaves no text line on a page.
  std::vector<std::vector<std::uint32_t>> truthLines;
  std::vector<int> truthLineNumbers;
  // A UTF-8 byte order mark is no character of the first line.
  const bool bom = truthText.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const std::vector<std::string> allLines = splitLines(bom ? truthText.substr(3) : truthText);
  for (std::size_t i = 0; i < allLines.size(); ++i) {
    std::vector<std::uint32_t> characters = nonSpaceCharacters(allLines[i]);
    if (characters.empty()) continue;
    truthLines.push_back(std::move(characters));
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

  if (!makeFolder(folder, error)) return false;
  std::map<int, int> next = nextSampleNumbers(folder);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<GlyphBox>& boxes = lines[i].boxes;
    const std::vector<std::uint32_t>& characters = truthLines[i];
    if (boxes.size() != characters.size()) {
      report << "line " << i + 1 << " (truth line " << truthLineNumbers[i] << "): " << boxes.size()
             << " glyphs on the page, " << characters.size()
             << " characters in the truth; nothing written for it\n";
      ++result.linesSkipped;
      continue;
    }
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      const int label =
          characters[j] < 0x80 ? characterIndex(static_cast<char>(characters[j])) : -1;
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
      if (!saveSample(glyph, folder, label, next[label], error)) return false;
      ++result.samplesWritten;
    }
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark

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
#include "image/page_preparation.h"
#include "reader/classic_glyph_model.h"
#include "reader/page_layout.h"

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

namespace {

// A page cut into lines of glyphs, each of which can be made into its 16 x 16 image.
class HarvestCut {
 public:
  virtual ~HarvestCut() = default;
  virtual std::vector<int> glyphsPerLine() const = 0;
  virtual bool glyphImage(int line, int glyph, CImage& image) const = 0;
};

class ClassicCut : public HarvestCut {
 public:
  explicit ClassicCut(std::unique_ptr<CImage> page) : page_(std::move(page)) {
    PageSegmenter segmenter;
    segmenter.image = page_.get();
    segmenter.segment();
    lines_ = segmenter.getLines();
  }
  std::vector<int> glyphsPerLine() const override {
    std::vector<int> counts;
    for (const TextLine& line : lines_) counts.push_back(static_cast<int>(line.boxes.size()));
    return counts;
  }
  bool glyphImage(int line, int glyph, CImage& image) const override {
    return scaleGlyph(*page_, lines_[line].boxes[glyph], image);
  }

 private:
  std::unique_ptr<CImage> page_;
  std::vector<TextLine> lines_;
};

// Without a network touching glyphs are not split: there is no reading to choose a cut by.
class ReadingCut : public HarvestCut {
 public:
  explicit ReadingCut(const GreyImage& page)
      : page_(preparePage(page)), layout_(reader::layoutPage(page_.ink)) {}
  std::vector<int> glyphsPerLine() const override {
    std::vector<int> counts;
    for (const reader::LayoutLine& line : layout_.lines) {
      counts.push_back(static_cast<int>(line.glyphs.size()));
    }
    return counts;
  }
  bool glyphImage(int line, int glyph, CImage& image) const override {
    const reader::GlyphCut& cut = layout_.lines[line].glyphs[glyph];
    const GreyImage own = reader::cutInk(layout_, cut);
    reader::GlyphView view;
    view.grey = &page_.grey;
    view.ink = &page_.ink;
    view.own = &own;
    view.box = cut.box;
    view.baseline = layout_.lines[line].baseline;
    view.xHeight = layout_.lines[line].xHeight;
    return reader::ClassicGlyphModel().glyphImage(view, image);
  }

 private:
  PreparedPage page_;
  reader::PageLayout layout_;
};

}  // namespace

bool harvestPage(const std::string& pagePath, const std::string& truthText,
                 const std::string& folder, std::ostream& report, HarvestResult& result,
                 std::string& error, bool classic) {
  result = HarvestResult();
  PrivateTempDir scratch;
  std::string staged;
  if (!stagePageInput(pagePath, 0, scratch, staged, error)) return false;
  std::unique_ptr<HarvestCut> page;
  if (classic) {
    std::vector<std::unique_ptr<CImage>> pages;
    if (!loadPageImages(pagePath, staged, pages, error)) return false;
    page.reset(new ClassicCut(std::move(pages.front())));
  } else {
    std::vector<GreyImage> pages;
    if (!loadGreyPages(pagePath, staged, pages, error)) return false;
    page.reset(new ReadingCut(pages.front()));
  }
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

  const std::vector<int> lines = page->glyphsPerLine();
  if (lines.size() != truthLines.size()) {
    error = "the page has " + std::to_string(lines.size()) + " text lines, the truth has " +
            std::to_string(truthLines.size()) + " non-blank lines; nothing written";
    return false;
  }

  if (!makeFolder(folder, error)) return false;
  std::map<int, int> next = nextSampleNumbers(folder);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t glyphs = static_cast<std::size_t>(lines[i]);
    const std::vector<std::uint32_t>& characters = truthLines[i];
    if (glyphs != characters.size()) {
      report << "line " << i + 1 << " (truth line " << truthLineNumbers[i] << "): " << glyphs
             << " glyphs on the page, " << characters.size()
             << " characters in the truth; nothing written for it\n";
      ++result.linesSkipped;
      continue;
    }
    for (std::size_t j = 0; j < glyphs; ++j) {
      const int label =
          characters[j] < 0x80 ? characterIndex(static_cast<char>(characters[j])) : -1;
      if (label < 0) {
        report << "line " << i + 1 << " (truth line " << truthLineNumbers[i]
               << "): " << describe(characters[j]) << " is not in the character table; skipped\n";
        ++result.charactersSkipped;
        continue;
      }
      CImage glyph;
      if (!page->glyphImage(static_cast<int>(i), static_cast<int>(j), glyph)) {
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

/*
 * Turns a page that has been read into TSV rows or hOCR markup, built as strings in memory. Both
 * walk the lines and words in the order the result holds them, and both pass confidences through
 * the same rounding to percent. TSV also groups the lines into blocks, which hOCR leaves out. An
 * hOCR output is the opening, then the pages, then the closing, because a page element is not a
 * document by itself.
 */
#include "cli/page_formats.h"

#include <cmath>
#include <cstdint>

#include "cli/utf8.h"

namespace quillmark {
namespace cli {

namespace {

using reader::Box;

// The negated test also sends NaN to 0, which `confidence <= 0.0` would let through to lround.
// 0.876 gives 88, and 1.0 or more gives 100.
int percent(double confidence) {
  if (!(confidence > 0.0)) return 0;
  return confidence >= 1.0 ? 100 : static_cast<int>(std::lround(confidence * 100.0));
}

std::string tsvRow(int level, int page, int block, int paragraph, int line, int word,
                   const Box& box, int confidence, const std::string& text) {
  std::string row;
  for (int value : {level, page, block, paragraph, line, word, box.left, box.top, box.width(),
                    box.height(), confidence}) {
    row += std::to_string(value) + '\t';
  }
  // Replacing byte by byte cannot split a UTF-8 character, since its multi-byte sequences hold no
  // ASCII values. A tab or line end left in would add a column or row.
  for (char c : text) row += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  return row + '\n';
}

// Gives the right and bottom edges, where the TSV rows give width and height.
std::string bbox(const Box& box) {
  return "bbox " + std::to_string(box.left) + " " + std::to_string(box.top) + " " +
         std::to_string(box.right) + " " + std::to_string(box.bottom);
}

}  // namespace

// An unknown name leaves `format` as the caller set it.
bool parsePageFormat(const std::string& name, PageFormat& format) {
  if (name == "text") {
    format = PageFormat::kText;
  } else if (name == "tsv") {
    format = PageFormat::kTsv;
  } else if (name == "hocr") {
    format = PageFormat::kHocr;
  } else {
    return false;
  }
  return true;
}

const char* formatExtension(PageFormat format) {
  switch (format) {
    case PageFormat::kTsv:
      return ".tsv";
    case PageFormat::kHocr:
      return ".hocr";
    case PageFormat::kText:
      break;
  }
  return ".txt";
}

std::string tsvHeader() {
  return "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf"
         "\ttext\n";
}

std::string tsvPage(const reader::PageResult& page, int pageNumber) {
  std::string rows = tsvRow(1, pageNumber, 0, 0, 0, 0, Box{0, 0, page.width, page.height}, -1, "");
  if (page.lines.empty()) return rows;
  // A block of text (the page, or a column of it) holds one paragraph; its lines count
  // from 1 within it.
  int block = 0;
  // A block is a run of neighbouring lines with the same `block` value, numbered by its place on
  // the page and not by that value: lines marked 0, 0, 1 give block 1 with two lines and block 2
  // with one. A value that came back after another would start a new block.
  for (std::size_t first = 0; first < page.lines.size();) {
    std::size_t end = first;
    Box all;
    while (end < page.lines.size() && page.lines[end].block == page.lines[first].block) {
      // Advances `end` too, so the loop leaves it one past the run's last line.
      all = reader::unite(all, page.lines[end++].box);
    }
    ++block;
    rows += tsvRow(2, pageNumber, block, 0, 0, 0, all, -1, "");
    rows += tsvRow(3, pageNumber, block, 1, 0, 0, all, -1, "");
    for (std::size_t l = first; l < end; ++l) {
      const reader::Line& line = page.lines[l];
      const int lineNumber = static_cast<int>(l - first) + 1;
      rows += tsvRow(4, pageNumber, block, 1, lineNumber, 0, line.box, -1, "");
      for (std::size_t w = 0; w < line.words.size(); ++w) {
        const reader::Word& word = line.words[w];
        rows += tsvRow(5, pageNumber, block, 1, lineNumber, static_cast<int>(w) + 1, word.box,
                       percent(word.confidence), word.text());
      }
    }
    first = end;
  }
  return rows;
}

// The result fits both element text and quoted attributes. The apostrophe is written as a number
// because HTML 4 does not define `&apos;`.
std::string xmlEscape(const std::string& text) {
  std::string escaped;
  // Through code points, so bytes that are no UTF-8 (a Latin-1 file name) become U+FFFD
  // instead of making the document unreadable.
  for (std::uint32_t c : decodeUtf8(text)) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        // Control characters have no place in XML 1.0.
        escaped += (c < 0x20 && c != '\t' && c != '\n') ? std::string(" ") : encodeUtf8(c);
    }
  }
  return escaped;
}

// Leaves html and body open for the pages; hocrEnd() closes them.
std::string hocrBegin() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
         "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
         " <head>\n"
         "  <title></title>\n"
         "  <meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/>\n"
         "  <meta name=\"ocr-system\" content=\"quillmark\"/>\n"
         "  <meta name=\"ocr-capabilities\" content=\"ocr_page ocr_line ocrx_word\"/>\n"
         " </head>\n"
         " <body>\n";
}

std::string hocrEnd() {
  return " </body>\n</html>\n";
}

// Ids are built from the page, line and word numbers, as in `word_2_3_1`, so page numbers must
// differ within one document. Lines count through the whole page here, while `ppageno` counts from
// 0. The quotes around the image name are escaped with it, or they would end the title attribute.
std::string hocrPage(const reader::PageResult& page, int pageNumber, const std::string& imageName) {
  const std::string p = std::to_string(pageNumber);
  std::string html = "  <div class=\"ocr_page\" id=\"page_" + p + "\" title=\"image " +
                     xmlEscape("\"" + imageName + "\"") + "; " +
                     bbox(Box{0, 0, page.width, page.height}) + "; ppageno " +
                     std::to_string(pageNumber - 1) + "\">\n";
  for (std::size_t l = 0; l < page.lines.size(); ++l) {
    const reader::Line& line = page.lines[l];
    const std::string lineId = p + "_" + std::to_string(l + 1);
    html += "   <span class=\"ocr_line\" id=\"line_" + lineId + "\" title=\"" + bbox(line.box) +
            "\">\n";
    for (std::size_t w = 0; w < line.words.size(); ++w) {
      const reader::Word& word = line.words[w];
      html += "    <span class=\"ocrx_word\" id=\"word_" + lineId + "_" + std::to_string(w + 1) +
              "\" title=\"" + bbox(word.box) + "; x_wconf " +
              std::to_string(percent(word.confidence)) + "\">" + xmlEscape(word.text()) +
              "</span>\n";
    }
    html += "   </span>\n";
  }
  return html + "  </div>\n";
}

}  // namespace cli
}  // namespace quillmark

// The output formats of `quillmark ocr`, written from a reader::PageResult:
// - text: the page's text, then a form feed, as Tesseract separates pages;
// - TSV: Tesseract's twelve columns, one row per page, block, paragraph, line and word;
// - hOCR: an XHTML document with ocr_page, ocr_line and ocrx_word elements carrying bbox
//   and x_wconf.
// Pure functions of their arguments; thread-safe.
#ifndef QUILLMARK_CLI_PAGE_FORMATS_H_
#define QUILLMARK_CLI_PAGE_FORMATS_H_

#include <string>

#include "reader/page_result.h"

namespace quillmark {
namespace cli {

enum class PageFormat { kText, kTsv, kHocr };

// "text", "tsv" or "hocr"; false for anything else.
bool parsePageFormat(const std::string& name, PageFormat& format);
// ".txt", ".tsv", ".hocr": the extension of --output-dir files.
const char* formatExtension(PageFormat format);

// The first row of a TSV output: the column names.
std::string tsvHeader();
// The rows of one page (`pageNumber` from 1). Confidence is -1 except on word rows, where
// it is the word's confidence in percent, rounded. Text is the word's, with tabs and line
// ends replaced by spaces.
std::string tsvPage(const reader::PageResult& page, int pageNumber);

// The document around the pages of an hOCR output.
std::string hocrBegin();
std::string hocrEnd();
// The ocr_page element of one page (`pageNumber` from 1) of the image `imageName`.
std::string hocrPage(const reader::PageResult& page, int pageNumber, const std::string& imageName);

// Text with &, <, >, " and ' written as XML entities, control characters as spaces and
// bytes that are no UTF-8 as U+FFFD.
std::string xmlEscape(const std::string& text);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_PAGE_FORMATS_H_

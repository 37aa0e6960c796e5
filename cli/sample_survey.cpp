/*
 * Sorts a folder's images into usable samples and warnings before training. The class is read from
 * the name first and the pixel size is tested last, so each rejected image gets one warning, for
 * the first rule it breaks.
 */
#include "cli/sample_survey.h"

#include <cctype>
#include <filesystem>

#include "cli/folder_files.h"
#include "engine/character_table.h"
#include "engine/glyph_scaler.h"
#include "engine/sample_label.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

int sampleClassOfName(const std::string& name) {
  // The engine's label, and whether the name holds a number at all where it reads one.
  std::string stripped = name;
  // The search restarts from the front after each removal, so text that joins up into a new match
  // is removed as well: ".b.bmpmp" shrinks to ".bmp" and then to nothing.
  for (const char* what : {".bmp", "a"}) {
    for (std::size_t at = stripped.find(what); at != std::string::npos; at = stripped.find(what)) {
      stripped.erase(at, std::string(what).size());
    }
  }
  std::size_t i = 0;
  while (i < stripped.size() && std::isspace(static_cast<unsigned char>(stripped[i]))) ++i;
  if (i < stripped.size() && (stripped[i] == '+' || stripped[i] == '-')) ++i;
  // Tells a name without a number from one whose number is no class: "hello.bmp" stops here with
  // -1, while "99_0000.bmp" goes on to sampleLabel and comes back as -2.
  if (i >= stripped.size() || !std::isdigit(static_cast<unsigned char>(stripped[i]))) return -1;
  int label = 0;
  return sampleLabel(name, "", label) ? label : -2;
}

bool surveySamples(const std::string& folder, SampleSurvey& survey, std::string& error) {
  survey = SampleSurvey();
  std::vector<std::string> names;
  if (!sortedFileNames(folder, names, error)) return false;
  for (const std::string& name : names) {
    CImage image;
    // Loading comes before the name is looked at, so a text file called "notes.txt" causes no
    // warning about its name.
    if (!image.Load((fs::path(folder) / name).c_str())) continue;
    const int label = sampleClassOfName(name);
    const std::string file = "'" + name + "'";
    if (label == -1) {
      survey.warnings.push_back("skipped " + file + ": its name does not start with a class index");
    } else if (label == -2) {
      survey.warnings.push_back("skipped " + file + ": its class is not one of 0 to " +
                                std::to_string(kClassCount - 1));
    } else if (image.GetWidth() != kGlyphSize || image.GetHeight() != kGlyphSize) {
      survey.warnings.push_back("skipped " + file + ": it is " + std::to_string(image.GetWidth()) +
                                " x " + std::to_string(image.GetHeight()) +
                                " pixels, samples are " + std::to_string(kGlyphSize) + " x " +
                                std::to_string(kGlyphSize));
    } else {
      survey.samples.push_back(name);
    }
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark

// Recognises the installed example page with the installed network.
#include <iostream>
#include <sstream>

#include "engine/character_table.h"
#include "engine/recognition_pass.h"
#include "image/cimage.h"
#include "neuralnet/vadov.h"

int main() {
  const std::string data = QUILLMARK_DATA_DIR;
  quillmark::CImage page;
  if (!page.Load((data + "/example.png").c_str())) {
    std::cerr << "consumer: cannot load the example page\n";
    return 1;
  }
  try {
    vadov::TwoLayerNetwork network((data + "/default.net").c_str());
    std::ostringstream text;
    quillmark::recognizePage(page, network, text, "");
    std::cout << text.str();
  } catch (const vadov::Exception& e) {
    std::cerr << "consumer: " << e.getMessage() << "\n";
    return 1;
  }
  std::cout << quillmark::CharacterTable(26) << "\n";
  return 0;
}

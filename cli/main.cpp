#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  quillmark::cli::Arguments args(argv + 1, argv + argc);
  return quillmark::cli::runTool(args, std::cout, std::cerr);
}

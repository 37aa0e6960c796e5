#include <exception>
#include <iostream>
#include <new>

#include "cli/commands.h"
#include "cli/signal_cleanup.h"
#include "neuralnet/exception.h"

int main(int argc, char** argv) {
  quillmark::cli::installSignalCleanup();
  quillmark::cli::setSignalNote("quillmark: interrupted");
  // A failure nobody caught still ends in one line and status 1, never in an abort.
  try {
    quillmark::cli::Arguments args(argv + 1, argv + argc);
    return quillmark::cli::runTool(args, std::cout, std::cerr);
  } catch (const vadov::Exception& e) {
    std::cerr << "quillmark: " << e.getMessage() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "quillmark: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "quillmark: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "quillmark: unexpected failure\n";
  }
  return quillmark::cli::kExitFailure;
}

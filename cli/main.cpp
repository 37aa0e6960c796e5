#include <exception>
#include <iostream>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/commands.h"
#include "cli/signal_cleanup.h"
#include "neuralnet/exception.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The heap grows 16 MB at a time rather than as little as each allocation needs: a
  // network's hundred thousand links and a page's pixels otherwise cost hundreds of
  // heap extensions, each of which makes the other threads' page faults wait. Memory
  // is taken only as it is touched.
  mallopt(M_TOP_PAD, 16 << 20);
#endif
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

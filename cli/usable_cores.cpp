/*
 * Counts the cores in the calling thread's affinity mask on Linux; elsewhere, or if that fails,
 * takes the library's count, raising its "unknown" 0 to 1.
 */
#include "cli/usable_cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace quillmark {
namespace cli {

int usableCores() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace cli
}  // namespace quillmark

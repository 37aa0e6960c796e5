// How many cores the tool may use: those its process may run on (a `taskset` or a batch
// system's limit), not every core of the machine. At least 1; thread-safe.
#ifndef QUILLMARK_CLI_USABLE_CORES_H_
#define QUILLMARK_CLI_USABLE_CORES_H_

namespace quillmark {
namespace cli {

int usableCores();

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_USABLE_CORES_H_

// The only exception type the vadov library throws.
#ifndef QUILLMARK_NEURALNET_EXCEPTION_H_
#define QUILLMARK_NEURALNET_EXCEPTION_H_

#include <string>

namespace vadov {

// Messages read "Class::operation() - text"; operations that wrap a caught failure put
// their own prefix in front of the caught message.
class Exception {
 public:
  explicit Exception(const char* message);
  explicit Exception(const std::string& message);

  std::string getMessage() const;

 private:
  std::string message_;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_EXCEPTION_H_

// The only exception type the vadov library throws, by value; catch it by reference, as
// vadov::Exception or as std::exception (what() returns the same text as getMessage()).
// Copying one may throw std::bad_alloc; its calls are safe from any thread.
#ifndef QUILLMARK_NEURALNET_EXCEPTION_H_
#define QUILLMARK_NEURALNET_EXCEPTION_H_

#include <exception>
#include <string>

namespace vadov {

// Messages read "Class::operation() - text"; operations that wrap a caught failure put
// their own prefix in front of the caught message.
class Exception : public std::exception {
 public:
  explicit Exception(const char* message);
  explicit Exception(const std::string& message);

  std::string getMessage() const;
  const char* what() const noexcept override;

 private:
  std::string message_;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_EXCEPTION_H_

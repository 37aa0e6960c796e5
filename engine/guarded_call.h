// Runs an engine operation so that no exception leaves it.
#ifndef QUILLMARK_ENGINE_GUARDED_CALL_H_
#define QUILLMARK_ENGINE_GUARDED_CALL_H_

#include <exception>
#include <new>
#include <string>

#include "engine/hresult.h"
#include "neuralnet/exception.h"

namespace quillmark {

// `body` returns the result; any exception gives E_FAIL with its message in `lastError`.
template <typename Body>
HRESULT guardedCall(std::string& lastError, Body&& body) {
  try {
    lastError.clear();
    return body();
  } catch (const vadov::Exception& e) {
    lastError = e.getMessage();
  } catch (const std::bad_alloc&) {
    lastError = "out of memory";
  } catch (const std::exception& e) {
    lastError = e.what();
  } catch (...) {
    lastError = "unknown failure";
  }
  return E_FAIL;
}

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_GUARDED_CALL_H_

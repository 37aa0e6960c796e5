// Ordered input/output pairs with a read cursor, and their text and binary files.
#ifndef QUILLMARK_NEURALNET_TRAINING_SET_H_
#define QUILLMARK_NEURALNET_TRAINING_SET_H_

#include <cstddef>
#include <ostream>
#include <vector>

#include "neuralnet/common.h"

namespace vadov {

// The declared widths are not enforced: a pair of other lengths is kept and written as is.
// The cursor starts past the end and goes back there when a pair is added, so
// initialize() must come before reading.
class TrainingSet {
 public:
  TrainingSet(int inputSize, int outputSize);
  virtual ~TrainingSet();

  void addIOpair(Vector input, Vector output);
  virtual void initialize();
  virtual bool epochOver() const;
  virtual int getSize() const;
  virtual int getInputSize() const;
  virtual int getOutputSize() const;
  // Copies the pair under the cursor and advances; throws past the last pair.
  virtual void getNextPair(Vector& input, Vector& output);
  // TEXT_FILE or BINARY_FILE.
  virtual void save(const char* fileName, int fileType) const;
  virtual const char* getClassName() const;

  void save_text(const char* fileName) const;
  void save_binary(const char* fileName) const;

  // The text body; comment lines only when `out` is neither std::cout nor std::cerr.
  friend std::ostream& operator<<(std::ostream& out, const TrainingSet& set);

 private:
  friend class FastPath;

  std::vector<Vector> inputs_;
  std::vector<Vector> outputs_;
  std::size_t cursor_ = 0;  // index of the next pair for both halves
  int inputSize_;
  int outputSize_;
};

std::ostream& operator<<(std::ostream& out, const TrainingSet& set);

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_TRAINING_SET_H_

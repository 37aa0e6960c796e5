// The abstract network: a fixed number of inputs and outputs, metadata, evaluation.
#ifndef QUILLMARK_NEURALNET_NETWORK_H_
#define QUILLMARK_NEURALNET_NETWORK_H_

#include <string>

#include "neuralnet/common.h"

namespace vadov {

class Network {
 public:
  Network(int inputs, int outputs);
  virtual ~Network();

  // Evaluates the first getInputCount() values of `input`.
  virtual Vector getOutput(const double* input);
  virtual Vector getOutput(const Vector& input) = 0;
  virtual void setMetaData(const std::string& metaData);
  virtual void setMetaData(const char* metaData);
  virtual std::string getMetaData() const;
  virtual int getInputCount() const;
  virtual int getOutputCount() const;
  virtual const char* getClassName() const = 0;
  virtual void save(const char* fileName) const = 0;

 protected:
  int inputCount_;
  int outputCount_;
  std::string metaData_;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_NETWORK_H_

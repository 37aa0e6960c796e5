/*
 * Keeps the counts and metadata of a network and passes raw input arrays on to the Vector
 * overload.
 */
#include "neuralnet/network.h"

namespace vadov {

Network::Network(int inputs, int outputs) : inputCount_(inputs), outputCount_(outputs) {}

Network::~Network() = default;

Vector Network::getOutput(const double* input) {
  return getOutput(Vector(input, input + getInputCount()));
}

void Network::setMetaData(const std::string& metaData) {
  metaData_ = metaData;
}

void Network::setMetaData(const char* metaData) {
  // Null becomes empty metadata, because assigning a null pointer to std::string is undefined.
  metaData_ = metaData ? metaData : "";
}

std::string Network::getMetaData() const {
  return metaData_;
}

int Network::getInputCount() const {
  return inputCount_;
}

int Network::getOutputCount() const {
  return outputCount_;
}

}  // namespace vadov

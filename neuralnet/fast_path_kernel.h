// Dense arithmetic behind FastPath: a network of the ordinary form packed into arrays.
// Every sum runs over the same terms in the same order as the neurons and links compute
// it; only independent neurons are computed side by side.
#ifndef QUILLMARK_NEURALNET_FAST_PATH_KERNEL_H_
#define QUILLMARK_NEURALNET_FAST_PATH_KERNEL_H_

#include <cstddef>
#include <new>
#include <vector>

#include "neuralnet/common.h"

namespace vadov {
namespace detail {

// Memory that starts on a cache line. The threads of a training team own whole strips of a
// layer, one line of each of its value arrays: none then writes a line another writes.
template <typename T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::size_t kLine = 64;

  CacheLineAllocator() = default;
  template <typename U>
  CacheLineAllocator(const CacheLineAllocator<U>&) {}

  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kLine)));
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(kLine)); }

  template <typename U>
  bool operator==(const CacheLineAllocator<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const CacheLineAllocator<U>&) const {
    return false;
  }
};
using LineVector = std::vector<double, CacheLineAllocator<double>>;

// One layer after the input layer. Links are kept in strips of up to 8 neighbouring
// neurons; within a strip, source by source, the strip's weights and then its previous
// changes. A sweep over a strip thus reads and writes memory in order, and one source's
// links to the strip's neurons lie side by side, to be computed together.
struct PackedLayer {
  static constexpr int kStrip = 8;

  int sources = 0;
  int size = 0;
  int stride = 0;  // size rounded up to even; the padding lanes are never read back
  ActivationFunction function = nullptr;
  ActivationFunction derivative = nullptr;
  std::vector<double> storage;  // the strips, from `offset` on (cache line aligned)
  std::size_t offset = 0;
  LineVector bias;                     // stride; 0 where the neuron has no bias
  std::vector<unsigned char> hasBias;  // size
  // The values of two presentations: the pair in hand and the next one, evaluated on the
  // moved weights in the same sweep.
  LineVector activation[2];
  LineVector output[2];
  LineVector error;      // stride, padding 0
  LineVector errorRate;  // error * learningRate (also the bias change)

  void resize(int sourceCount, int neuronCount);

  double* links() { return storage.data() + offset; }
  const double* links() const { return storage.data() + offset; }
  // [strip] where each strip's links live while they are kept apart from `storage` (a
  // training team's members each keep theirs in memory of their own); empty: in storage.
  std::vector<double*> home;
  double* stripStart(int j0) {
    return home.empty() ? links() + 2 * static_cast<std::size_t>(sources) * j0 : home[j0 / kStrip];
  }
  const double* stripStart(int j0) const {
    return home.empty() ? links() + 2 * static_cast<std::size_t>(sources) * j0 : home[j0 / kStrip];
  }
  int stripWidth(int j0) const { return stride - j0 < kStrip ? stride - j0 : kStrip; }
  // Source i's run in the strip beginning at neuron j0.
  double* run(int i, int j0) {
    return stripStart(j0) + 2 * static_cast<std::size_t>(i) * stripWidth(j0);
  }
  const double* run(int i, int j0) const {
    return stripStart(j0) + 2 * static_cast<std::size_t>(i) * stripWidth(j0);
  }
  double& weight(int i, int j) { return run(i, j - j % kStrip)[j % kStrip]; }
  double weight(int i, int j) const { return run(i, j - j % kStrip)[j % kStrip]; }
  double& previous(int i, int j) {
    const int j0 = j - j % kStrip;
    return run(i, j0)[stripWidth(j0) + j % kStrip];
  }
};

// Switches the four-lane sums and update sweep, where the processor has them, and returns
// the previous setting; the results are the same either way. On by default.
bool useWideLanes(bool enabled);
// Whether the four-lane forms are in use now.
bool wideLanesInUse();

// Neurons begin .. end - 1 of a layer. begin is a multiple of kStrip; end is one too, or the
// layer's size.
struct NeuronRange {
  int begin;
  int end;
};

class PackedNetwork {
 public:
  std::vector<PackedLayer> layers;  // layers[0] is the network's layer 1
  // The value set holding the pair in hand. A line of its own, away from `layers` (which the
  // threads of a training team read all the time) and from what follows a PackedNetwork.
  alignas(64) int current = 0;

  NeuronRange all(int layer) const { return {0, layers[layer].size}; }

  // Evaluates `input` on the present weights into value set `slot`.
  void forward(const double* input, int slot);
  // Error terms of the current pair for every layer, top down.
  void computeErrors(const double* desired);
  // Applies the changes of the current pair, whose input was `input`. With a `nextInput`,
  // evaluates it on the moved weights in the same sweep and makes it the current pair.
  void update(const double* input, const double* nextInput, double learningRate, double momentum);

  const double* outputOf(int layer) const { return layers[layer].output[current].data(); }

  // The same work a range of neurons at a time, `c` standing for `current`: every neuron's
  // values come out the same whichever range computes it. Ranges of one layer may run at once
  // on several threads; each call needs all ranges of what it reads to be complete:
  // forwardRange and updateRange (with a nextInput) the values of layer l - 1, hiddenErrors
  // the errors of layer l + 1; and updateRange of layer l may move layer l's weights only once
  // every hiddenErrors of layer l - 1 is done. None of them changes `current`. outputErrors
  // writes to `errors` instead of the top layer's errors, and hiddenErrors reads the layer
  // above's errors from `aboveErrors`, where given (stride doubles).
  void forwardRange(int layer, const double* input, int slot, NeuronRange range);
  void outputErrors(int c, const double* desired, NeuronRange range, double* errors = nullptr);
  void hiddenErrors(int c, int layer, NeuronRange range, const double* aboveErrors = nullptr);
  void updateRange(int c, int layer, const double* input, const double* nextInput,
                   double learningRate, double momentum, NeuronRange range);

  // A thread's own copy of the links from the neurons of `range` in `layer` to every neuron
  // of the layer above, laid out as a layer of its own whose neurons are the range's and
  // whose sources are the neurons above: the rows its hidden error sums read, kept where no
  // other thread writes.
  PackedLayer rowsAbove(int layer, NeuronRange range);
  // hiddenErrors of `range` summed over `rows` (from rowsAbove) instead of the layer above,
  // then `rows` moved exactly as updateRange will move those links of the layer above (the
  // same operations per link).
  void hiddenErrorsFromRows(int c, int layer, NeuronRange range, PackedLayer& rows,
                            const double* aboveErrors, double learningRate, double momentum);
  // The same in two parts: the hidden errors alone, leaving `rows` as they were, and later
  // (before anything moves the layer above again) the move of `rows` alone, with the same
  // aboveErrors. The results are those of the call above.
  void hiddenErrorsFromRowsOnly(int c, int layer, NeuronRange range, PackedLayer& rows,
                                const double* aboveErrors);
  static void moveRows(PackedLayer& rows, const double* aboveErrors, double learningRate,
                       double momentum);
};

}  // namespace detail
}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_FAST_PATH_KERNEL_H_

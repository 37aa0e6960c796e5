#include "neuralnet/fast_path_kernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "neuralnet/activation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// On x86-64 the sums and the update sweep also have a four-lane form, taken where the
// processor has AVX.
#if defined(__x86_64__) && defined(__GNUC__)
#define QUILLMARK_WIDE_LANES 1
#include <immintrin.h>
#else
#define QUILLMARK_WIDE_LANES 0
#endif

namespace vadov {
namespace detail {
namespace {

// Two neighbouring neurons computed side by side: plain IEEE multiplications and additions
// per lane, so each lane gets exactly the result of the scalar code.
#if defined(__SSE2__)
using Pair = __m128d;
inline Pair load(const double* p) {
  return _mm_loadu_pd(p);
}
inline void store(double* p, Pair v) {
  _mm_storeu_pd(p, v);
}
inline Pair broadcast(double x) {
  return _mm_set1_pd(x);
}
inline Pair make(double lo, double hi) {
  return _mm_set_pd(hi, lo);
}
inline Pair add(Pair a, Pair b) {
  return _mm_add_pd(a, b);
}
inline Pair mul(Pair a, Pair b) {
  return _mm_mul_pd(a, b);
}
inline Pair lows(Pair a, Pair b) {
  return _mm_unpacklo_pd(a, b);
}
inline Pair highs(Pair a, Pair b) {
  return _mm_unpackhi_pd(a, b);
}
#else
struct Pair {
  double lo, hi;
};
inline Pair load(const double* p) {
  return {p[0], p[1]};
}
inline void store(double* p, Pair v) {
  p[0] = v.lo;
  p[1] = v.hi;
}
inline Pair broadcast(double x) {
  return {x, x};
}
inline Pair make(double lo, double hi) {
  return {lo, hi};
}
inline Pair add(Pair a, Pair b) {
  return {a.lo + b.lo, a.hi + b.hi};
}
inline Pair mul(Pair a, Pair b) {
  return {a.lo * b.lo, a.hi * b.hi};
}
inline Pair lows(Pair a, Pair b) {
  return {a.lo, b.lo};
}
inline Pair highs(Pair a, Pair b) {
  return {a.hi, b.hi};
}
#endif

#if QUILLMARK_WIDE_LANES
bool processorHasAvx() {
  __builtin_cpu_init();  // may run before libgcc's own constructor has
  return __builtin_cpu_supports("avx");
}

bool wideLanes = processorHasAvx();

// SumStrip for one full strip, four neurons to a register: the same operations per lane.
// Raw pointers only, so that nothing shared with code built for plain x86-64 gets compiled
// for AVX here.
__attribute__((target("avx"))) void sumFullStripWide(const double* run, int sources,
                                                     const double* input, double* activation) {
  constexpr int kLanes = 4;
  constexpr int kHalves = PackedLayer::kStrip / kLanes;
  __m256d acc[kHalves];
  for (int v = 0; v < kHalves; ++v) acc[v] = _mm256_setzero_pd();
  for (int i = 0; i < sources; ++i, run += 2 * PackedLayer::kStrip) {
    const __m256d x = _mm256_set1_pd(input[i]);
    for (int v = 0; v < kHalves; ++v) {
      acc[v] = _mm256_add_pd(acc[v], _mm256_mul_pd(_mm256_loadu_pd(run + kLanes * v), x));
    }
  }
  for (int v = 0; v < kHalves; ++v) _mm256_storeu_pd(activation + kLanes * v, acc[v]);
}
#endif

// The lane loops below are unrolled so that the accumulators stay in registers.
// Columns j0 .. j0 + 2V - 1 of sum_i weight[i][j] * input[i], each lane summed in source
// order starting from 0, as SimpleNeuron::calculateOutput does.
template <int V>
struct SumStrip {
  static void run(int j0, const PackedLayer& layer, const double* input, double* activation) {
    Pair acc[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) acc[v] = broadcast(0.0);
    const double* run = layer.stripStart(j0);
    for (int i = 0; i < layer.sources; ++i, run += 4 * V) {
      const Pair x = broadcast(input[i]);
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) acc[v] = add(acc[v], mul(load(run + 2 * v), x));
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) store(activation + j0 + 2 * v, acc[v]);
  }
};

// Strips from neuron j0 up to `end` (a strip boundary or the stride).
template <template <int> class Strip, typename... Args>
void forEachStrip(int j0, int end, Args&&... args) {
  constexpr int kFull = PackedLayer::kStrip / 2;
  for (; j0 + 2 * kFull <= end; j0 += 2 * kFull) Strip<kFull>::run(j0, args...);
  switch ((end - j0) / 2) {
    case 3:
      Strip<3>::run(j0, args...);
      break;
    case 2:
      Strip<2>::run(j0, args...);
      break;
    case 1:
      Strip<1>::run(j0, args...);
      break;
    default:
      break;
  }
}

// The end of a range's strips: padding lanes belong to the last range.
int stripEnd(const PackedLayer& layer, NeuronRange range) {
  return range.end == layer.size ? layer.stride : range.end;
}

// Bias last, then the activation function, neuron by neuron.
void finishLayer(const PackedLayer& layer, NeuronRange range, double* activation, double* output) {
  for (int j = range.begin; j < range.end; ++j) {
    double a = activation[j];
    if (layer.hasBias[j]) a += layer.bias[j];
    activation[j] = a;
    output[j] = layer.function(a);
  }
}

// Hidden error sums: rows h .. h + 2A - 1 of sum_k weight[h][k] * error[k] over the layer
// above, k in order (the order of the neurons' output links). Two neighbouring sources' runs
// are turned into pairs of sources by unpacking.
template <int A>
void errorSums(const PackedLayer& above, const double* err, int h, double* sums) {
  Pair acc[A];
#pragma GCC unroll 8
  for (int a = 0; a < A; ++a) acc[a] = broadcast(0.0);
  for (int j0 = 0; j0 < above.size; j0 += PackedLayer::kStrip) {
    const int width = above.stripWidth(j0);
    const int lanes = above.size - j0 < width ? above.size - j0 : width;
    const double* base = above.run(h, j0);
    const std::size_t next = 2 * static_cast<std::size_t>(width);  // one source further
    int q = 0;
    for (; q + 2 <= lanes; q += 2) {
      const Pair d0 = broadcast(err[j0 + q]);
      const Pair d1 = broadcast(err[j0 + q + 1]);
#pragma GCC unroll 8
      for (int a = 0; a < A; ++a) {
        const double* first = base + 2 * a * next + q;
        const Pair one = load(first);
        const Pair two = load(first + next);
        acc[a] = add(acc[a], mul(lows(one, two), d0));
        acc[a] = add(acc[a], mul(highs(one, two), d1));
      }
    }
    if (q < lanes) {
      const Pair d = broadcast(err[j0 + q]);
#pragma GCC unroll 8
      for (int a = 0; a < A; ++a) {
        const double* first = base + 2 * a * next + q;
        acc[a] = add(acc[a], mul(make(first[0], first[next]), d));
      }
    }
  }
#pragma GCC unroll 8
  for (int a = 0; a < A; ++a) store(sums + h + 2 * a, acc[a]);
}

// What an update sweep also sums, lane by lane from 0 in source order: nothing, the next
// input over the moved weights (its evaluation), or the sources over the weights as they
// were (a team member's hidden error sums over its copy of the links above).
enum class Sweep { kUpdate, kUpdateThenSum, kSumThenUpdate };

// The changes of one strip, source by source: change = (x * error) * rate + momentum *
// previous, applied at once, with the sums of `S` formed in the same sweep. With Binary
// every source value is 1 or a zero, for which x * errorRate is exactly (x * error) * rate
// (the caller rules out an errorRate that overflowed): one multiplication instead of two. The
// strip's error terms stay in registers.
template <bool Binary, Sweep S>
struct UpdateStrips {
  static constexpr bool kSums = S != Sweep::kUpdate;
  template <int V>
  struct Strip {
    static void run(int j0, PackedLayer& layer, const double* input, const double* nextInput,
                    double learningRate, double momentum, double* nextActivation) {
      Pair acc[V];
      Pair coefficient[V];
      const double* source = (Binary ? layer.errorRate : layer.error).data() + j0;
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        acc[v] = broadcast(0.0);
        coefficient[v] = load(source + 2 * v);
      }
      const Pair rate = broadcast(learningRate);
      const Pair alpha = broadcast(momentum);
      double* run = layer.stripStart(j0);
      for (int i = 0; i < layer.sources; ++i, run += 4 * V) {
        const Pair x = broadcast(input[i]);
        const Pair next = broadcast(S == Sweep::kUpdateThenSum ? nextInput[i] : 0.0);
        double* w = run;
        double* p = run + 2 * V;
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
          const Pair term = Binary ? mul(x, coefficient[v]) : mul(mul(x, coefficient[v]), rate);
          const Pair change = add(term, mul(alpha, load(p + 2 * v)));
          const Pair old = load(w + 2 * v);
          const Pair moved = add(old, change);
          store(w + 2 * v, moved);
          store(p + 2 * v, change);
          if (S == Sweep::kUpdateThenSum) acc[v] = add(acc[v], mul(moved, next));
          if (S == Sweep::kSumThenUpdate) acc[v] = add(acc[v], mul(old, x));
        }
      }
      if (kSums) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) store(nextActivation + j0 + 2 * v, acc[v]);
      }
    }
  };
};

#if QUILLMARK_WIDE_LANES
// UpdateStrips for one full strip, four neurons to a register: the same operations per lane.
// Raw pointers only, so that nothing shared with code built for plain x86-64 gets compiled
// for AVX here.
template <bool Binary, Sweep S>
__attribute__((target("avx"))) void updateFullStripWide(
    double* run, int sources, const double* coefficients, const double* input,
    const double* nextInput, double learningRate, double momentum, double* nextActivation) {
  constexpr int kLanes = 4;
  constexpr int kHalves = PackedLayer::kStrip / kLanes;
  __m256d acc[kHalves];
  __m256d coefficient[kHalves];
  for (int v = 0; v < kHalves; ++v) {
    acc[v] = _mm256_setzero_pd();
    coefficient[v] = _mm256_loadu_pd(coefficients + kLanes * v);
  }
  const __m256d rate = _mm256_set1_pd(learningRate);
  const __m256d alpha = _mm256_set1_pd(momentum);
  for (int i = 0; i < sources; ++i, run += 2 * PackedLayer::kStrip) {
    const __m256d x = _mm256_set1_pd(input[i]);
    const __m256d next = _mm256_set1_pd(S == Sweep::kUpdateThenSum ? nextInput[i] : 0.0);
    double* w = run;
    double* p = run + PackedLayer::kStrip;
    for (int v = 0; v < kHalves; ++v) {
      const __m256d term = Binary ? _mm256_mul_pd(x, coefficient[v])
                                  : _mm256_mul_pd(_mm256_mul_pd(x, coefficient[v]), rate);
      const __m256d change =
          _mm256_add_pd(term, _mm256_mul_pd(alpha, _mm256_loadu_pd(p + kLanes * v)));
      const __m256d old = _mm256_loadu_pd(w + kLanes * v);
      const __m256d moved = _mm256_add_pd(old, change);
      _mm256_storeu_pd(w + kLanes * v, moved);
      _mm256_storeu_pd(p + kLanes * v, change);
      if (S == Sweep::kUpdateThenSum) acc[v] = _mm256_add_pd(acc[v], _mm256_mul_pd(moved, next));
      if (S == Sweep::kSumThenUpdate) acc[v] = _mm256_add_pd(acc[v], _mm256_mul_pd(old, x));
    }
  }
  if (S != Sweep::kUpdate) {
    for (int v = 0; v < kHalves; ++v) _mm256_storeu_pd(nextActivation + kLanes * v, acc[v]);
  }
}
#endif

template <bool Binary, Sweep S>
void updateLayer(PackedLayer& layer, NeuronRange range, const double* input,
                 const double* nextInput, double learningRate, double momentum,
                 double* nextActivation) {
  int j0 = range.begin;
  const int end = stripEnd(layer, range);
#if QUILLMARK_WIDE_LANES
  if (wideLanes) {
    const double* coefficients = (Binary ? layer.errorRate : layer.error).data();
    for (; j0 + PackedLayer::kStrip <= end; j0 += PackedLayer::kStrip) {
      updateFullStripWide<Binary, S>(layer.stripStart(j0), layer.sources, coefficients + j0, input,
                                     nextInput, learningRate, momentum, nextActivation + j0);
    }
  }
#endif
  forEachStrip<UpdateStrips<Binary, S>::template Strip>(j0, end, layer, input, nextInput,
                                                        learningRate, momentum, nextActivation);
}

// The slope derivative(activation) of neuron j. sigmoidDerivative is s * (1 - s) with
// s = sigmoid(activation), which is the neuron's output: the same operations on the same
// value, without a second exp.
double slopeOf(const PackedLayer& layer, int slot, int j) {
  if (layer.derivative == sigmoidDerivative && layer.function == sigmoid) {
    const double s = layer.output[slot][j];
    return s * (1.0 - s);
  }
  return layer.derivative(layer.activation[slot][j]);
}

// Each neuron's sum over its sources in order, from 0, into activation.
void sumLayer(const PackedLayer& layer, NeuronRange range, const double* in, double* activation) {
  int j0 = range.begin;
  const int end = stripEnd(layer, range);
#if QUILLMARK_WIDE_LANES
  if (wideLanes) {
    for (; j0 + PackedLayer::kStrip <= end; j0 += PackedLayer::kStrip) {
      sumFullStripWide(layer.stripStart(j0), layer.sources, in, activation + j0);
    }
  }
#endif
  forEachStrip<SumStrip>(j0, end, layer, in, activation);
}

}  // namespace

bool useWideLanes(bool enabled) {
#if QUILLMARK_WIDE_LANES
  const bool was = wideLanes;
  wideLanes = enabled && processorHasAvx();
  return was;
#else
  (void)enabled;
  return false;
#endif
}

bool wideLanesInUse() {
#if QUILLMARK_WIDE_LANES
  return wideLanes;
#else
  return false;
#endif
}

void PackedLayer::resize(int sourceCount, int neuronCount) {
  sources = sourceCount;
  size = neuronCount;
  stride = neuronCount + (neuronCount & 1);
  // Room to start the strips on a 64-byte boundary.
  constexpr std::size_t kAlign = 64 / sizeof(double);
  storage.assign(2 * static_cast<std::size_t>(sources) * stride + kAlign, 0.0);
  const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
  offset = ((64 - address % 64) % 64) / sizeof(double);
  bias.assign(stride, 0.0);
  hasBias.assign(size, 0);
  for (int slot = 0; slot < 2; ++slot) {
    activation[slot].assign(stride, 0.0);
    output[slot].assign(stride, 0.0);
  }
  error.assign(stride, 0.0);
  errorRate.assign(stride, 0.0);
}

void PackedNetwork::forward(const double* input, int slot) {
  for (int l = 0; l < static_cast<int>(layers.size()); ++l) forwardRange(l, input, slot, all(l));
}

void PackedNetwork::computeErrors(const double* desired) {
  outputErrors(current, desired, all(static_cast<int>(layers.size()) - 1));
  for (int l = static_cast<int>(layers.size()) - 2; l >= 0; --l) hiddenErrors(current, l, all(l));
}

void PackedNetwork::update(const double* input, const double* nextInput, double learningRate,
                           double momentum) {
  for (int l = 0; l < static_cast<int>(layers.size()); ++l) {
    updateRange(current, l, input, nextInput, learningRate, momentum, all(l));
  }
  if (nextInput) current = 1 - current;
}

void PackedNetwork::forwardRange(int l, const double* input, int slot, NeuronRange range) {
  PackedLayer& layer = layers[l];
  const double* in = l == 0 ? input : layers[l - 1].output[slot].data();
  double* activation = layer.activation[slot].data();
  sumLayer(layer, range, in, activation);
  finishLayer(layer, range, activation, layer.output[slot].data());
}

void PackedNetwork::outputErrors(int c, const double* desired, NeuronRange range, double* errors) {
  PackedLayer& top = layers.back();
  if (!errors) errors = top.error.data();
  for (int k = range.begin; k < range.end; ++k) {
    const double slope = slopeOf(top, c, k);
    errors[k] = (desired[k] - top.output[c][k]) * slope;
  }
}

void PackedNetwork::hiddenErrors(int c, int l, NeuronRange range, const double* aboveErrors) {
  PackedLayer& layer = layers[l];
  PackedLayer& above = layers[l + 1];
  const double* err = aboveErrors ? aboveErrors : above.error.data();
  double* sums = layer.error.data();
  int h = range.begin;
  for (; h + 16 <= range.end; h += 16) errorSums<8>(above, err, h, sums);
  for (; h + 2 <= range.end; h += 2) errorSums<1>(above, err, h, sums);
  if (h < range.end) {
    double sum = 0.0;
    for (int k = 0; k < above.size; ++k) sum += above.weight(h, k) * err[k];
    sums[h] = sum;
  }
  for (int j = range.begin; j < range.end; ++j) {
    sums[j] = slopeOf(layer, c, j) * sums[j];
  }
}

void PackedNetwork::updateRange(int c, int l, const double* input, const double* nextInput,
                                double learningRate, double momentum, NeuronRange range) {
  const int n = 1 - c;
  PackedLayer& layer = layers[l];
  const double* in = l == 0 ? input : layers[l - 1].output[c].data();
  const double* next = !nextInput ? nullptr : l == 0 ? nextInput : layers[l - 1].output[n].data();
  bool binary = true;
  for (int j = range.begin; j < range.end; ++j) {
    layer.errorRate[j] = layer.error[j] * learningRate;
    // 0 * errorRate would be NaN where (0 * error) * rate is a zero.
    if (std::isinf(layer.errorRate[j]) && std::isfinite(layer.error[j]) &&
        std::isfinite(learningRate)) {
      binary = false;
    }
  }
  for (int i = 0; i < layer.sources && binary; ++i) binary = in[i] == 1.0 || in[i] == 0.0;
  double* nextActivation = layer.activation[n].data();
  constexpr Sweep kFused = Sweep::kUpdateThenSum;
  constexpr Sweep kAlone = Sweep::kUpdate;
  if (binary) {
    if (next) {
      updateLayer<true, kFused>(layer, range, in, next, learningRate, momentum, nextActivation);
    } else {
      updateLayer<true, kAlone>(layer, range, in, next, learningRate, momentum, nextActivation);
    }
  } else if (next) {
    updateLayer<false, kFused>(layer, range, in, next, learningRate, momentum, nextActivation);
  } else {
    updateLayer<false, kAlone>(layer, range, in, next, learningRate, momentum, nextActivation);
  }
  for (int j = range.begin; j < range.end; ++j) {
    if (layer.hasBias[j]) layer.bias[j] += layer.errorRate[j];
  }
  if (next) finishLayer(layer, range, nextActivation, layer.output[n].data());
}

PackedLayer PackedNetwork::rowsAbove(int l, NeuronRange range) {
  PackedLayer& above = layers[l + 1];
  PackedLayer rows;
  rows.resize(above.size, range.end - range.begin);
  for (int j = 0; j < rows.size; ++j) {
    for (int k = 0; k < above.size; ++k) {
      rows.weight(k, j) = above.weight(range.begin + j, k);
      rows.previous(k, j) = above.previous(range.begin + j, k);
    }
  }
  return rows;
}

void PackedNetwork::hiddenErrorsFromRows(int c, int l, NeuronRange range, PackedLayer& rows,
                                         const double* aboveErrors, double learningRate,
                                         double momentum) {
  if (rows.size == 0) return;
  PackedLayer& layer = layers[l];
  for (int j = 0; j < rows.size; ++j) {
    rows.error[j] = layer.output[c][range.begin + j];  // the source value of the row's links
  }
  // change = (source * error) * rate + momentum * previous, with the source as the lane's
  // coefficient and the error as the broadcast value: the same product, factors swapped. The
  // sums in the same sweep, over the weights before they move: each row from 0 over the errors
  // above in order, as errorSums adds them.
  double* sums = rows.activation[0].data();
  updateLayer<false, Sweep::kSumThenUpdate>(rows, NeuronRange{0, rows.size}, aboveErrors, nullptr,
                                            learningRate, momentum, sums);
  for (int j = 0; j < rows.size; ++j) {
    const int h = range.begin + j;
    layer.error[h] = slopeOf(layer, c, h) * sums[j];
  }
}

void PackedNetwork::hiddenErrorsFromRowsOnly(int c, int l, NeuronRange range, PackedLayer& rows,
                                             const double* aboveErrors) {
  if (rows.size == 0) return;
  PackedLayer& layer = layers[l];
  for (int j = 0; j < rows.size; ++j) rows.error[j] = layer.output[c][range.begin + j];
  // x * weight is weight * x: the sums of the fused sweep, term for term.
  double* sums = rows.activation[0].data();
  sumLayer(rows, NeuronRange{0, rows.size}, aboveErrors, sums);
  for (int j = 0; j < rows.size; ++j) {
    const int h = range.begin + j;
    layer.error[h] = slopeOf(layer, c, h) * sums[j];
  }
}

void PackedNetwork::moveRows(PackedLayer& rows, const double* aboveErrors, double learningRate,
                             double momentum) {
  if (rows.size == 0) return;
  updateLayer<false, Sweep::kUpdate>(rows, NeuronRange{0, rows.size}, aboveErrors, nullptr,
                                     learningRate, momentum, nullptr);
}

}  // namespace detail
}  // namespace vadov

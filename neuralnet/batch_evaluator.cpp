#include "neuralnet/batch_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "neuralnet/activation.h"
#include "neuralnet/common.h"
#include "neuralnet/exception.h"
#include "neuralnet/fast_path.h"
#include "neuralnet/fast_path_kernel.h"
#include "neuralnet/multi_layer_network.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QUILLMARK_BATCH_WIDE 1
#include <immintrin.h>
#else
#define QUILLMARK_BATCH_WIDE 0
#endif

namespace vadov {
namespace {

// Neurons are kept in strips of 8; within a strip, source by source, the strip's 8 weights
// (one cache line). Row `sources` of every strip is zeros: the filler of the sparse sums.
constexpr int kStrip = 8;
// Rows computed together, sharing every weight they load.
constexpr int kGroup = 4;
// Rows taken through all layers before the next ones: their values stay in the caches.
constexpr int kBlock = 64;

struct PackedWeights {
  int sources = 0;
  int size = 0;
  int strips = 0;
  std::vector<double> storage;         // the strips from `offset` on, cache line aligned:
  std::size_t offset = 0;              // strips x (sources + 1) x kStrip
  std::vector<double> bias;            // strips x kStrip, 0 where there is none
  std::vector<unsigned char> hasBias;  // size
  ActivationFunction function = nullptr;
  bool finite = true;  // every weight finite: a zero input adds nothing to any sum

  std::size_t stripLength() const { return static_cast<std::size_t>(sources + 1) * kStrip; }
  const double* strip(int s) const { return storage.data() + offset + s * stripLength(); }
  double* strip(int s) { return storage.data() + offset + s * stripLength(); }
};

// Sums of R rows over one strip: sum_i weight[i] * x[r][i], each lane from 0 in source
// order, as SimpleNeuron::calculateOutput sums.
template <int R>
void denseSums(const double* w, int sources, const double* x, int xStride, double* sums,
               int sumStride) {
  double acc[R][kStrip] = {};
  for (int i = 0; i < sources; ++i, w += kStrip) {
    for (int r = 0; r < R; ++r) {
      const double v = x[r * xStride + i];
      for (int q = 0; q < kStrip; ++q) acc[r][q] = acc[r][q] + w[q] * v;
    }
  }
  for (int r = 0; r < R; ++r) std::copy(acc[r], acc[r] + kStrip, sums + r * sumStride);
}

// The same sums for rows of 0 and 1 over finite weights: w * 1 is w, and w * 0 a zero that
// leaves a sum (never -0, as it starts at +0) unchanged. `offsets` holds, for each row, the
// strip offsets of its sources of value 1 in order, filled up to `length` with the zero row.
template <int R>
void sparseSums(const double* w, const int* offsets, int length, double* sums, int sumStride) {
  double acc[R][kStrip] = {};
  for (int k = 0; k < length; ++k) {
    for (int r = 0; r < R; ++r) {
      const double* p = w + offsets[r * length + k];
      for (int q = 0; q < kStrip; ++q) acc[r][q] = acc[r][q] + p[q];
    }
  }
  for (int r = 0; r < R; ++r) std::copy(acc[r], acc[r] + kStrip, sums + r * sumStride);
}

#if QUILLMARK_BATCH_WIDE
// denseSums and sparseSums four lanes to a register: the same operations per lane. Raw
// pointers only, so that nothing shared with plain x86-64 code gets compiled for AVX.
template <int R>
__attribute__((target("avx"))) void denseSumsWide(const double* w, int sources, const double* x,
                                                  int xStride, double* sums, int sumStride) {
  __m256d lo[R], hi[R];
  for (int r = 0; r < R; ++r) lo[r] = hi[r] = _mm256_setzero_pd();
  for (int i = 0; i < sources; ++i, w += kStrip) {
    const __m256d w0 = _mm256_loadu_pd(w);
    const __m256d w1 = _mm256_loadu_pd(w + 4);
    for (int r = 0; r < R; ++r) {
      const __m256d v = _mm256_broadcast_sd(x + r * xStride + i);
      lo[r] = _mm256_add_pd(lo[r], _mm256_mul_pd(w0, v));
      hi[r] = _mm256_add_pd(hi[r], _mm256_mul_pd(w1, v));
    }
  }
  for (int r = 0; r < R; ++r) {
    _mm256_storeu_pd(sums + r * sumStride, lo[r]);
    _mm256_storeu_pd(sums + r * sumStride + 4, hi[r]);
  }
}

// denseSumsWide<4> with every sum in a register of its own: kept in arrays, the sums are
// written back to memory on every source.
template <>
__attribute__((target("avx"))) void denseSumsWide<4>(const double* w, int sources, const double* x,
                                                     int xStride, double* sums, int sumStride) {
  __m256d lo0 = _mm256_setzero_pd(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
  __m256d lo2 = lo0, hi2 = lo0, lo3 = lo0, hi3 = lo0;
  const double* x0 = x;
  const double* x1 = x + xStride;
  const double* x2 = x1 + xStride;
  const double* x3 = x2 + xStride;
  for (int i = 0; i < sources; ++i, w += kStrip) {
    const __m256d w0 = _mm256_loadu_pd(w);
    const __m256d w1 = _mm256_loadu_pd(w + 4);
    __m256d v = _mm256_broadcast_sd(x0 + i);
    lo0 = _mm256_add_pd(lo0, _mm256_mul_pd(w0, v));
    hi0 = _mm256_add_pd(hi0, _mm256_mul_pd(w1, v));
    v = _mm256_broadcast_sd(x1 + i);
    lo1 = _mm256_add_pd(lo1, _mm256_mul_pd(w0, v));
    hi1 = _mm256_add_pd(hi1, _mm256_mul_pd(w1, v));
    v = _mm256_broadcast_sd(x2 + i);
    lo2 = _mm256_add_pd(lo2, _mm256_mul_pd(w0, v));
    hi2 = _mm256_add_pd(hi2, _mm256_mul_pd(w1, v));
    v = _mm256_broadcast_sd(x3 + i);
    lo3 = _mm256_add_pd(lo3, _mm256_mul_pd(w0, v));
    hi3 = _mm256_add_pd(hi3, _mm256_mul_pd(w1, v));
  }
  _mm256_storeu_pd(sums, lo0);
  _mm256_storeu_pd(sums + 4, hi0);
  _mm256_storeu_pd(sums + sumStride, lo1);
  _mm256_storeu_pd(sums + sumStride + 4, hi1);
  _mm256_storeu_pd(sums + 2 * sumStride, lo2);
  _mm256_storeu_pd(sums + 2 * sumStride + 4, hi2);
  _mm256_storeu_pd(sums + 3 * sumStride, lo3);
  _mm256_storeu_pd(sums + 3 * sumStride + 4, hi3);
}

template <int R>
__attribute__((target("avx"))) void sparseSumsWide(const double* w, const int* offsets, int length,
                                                   double* sums, int sumStride) {
  __m256d lo[R], hi[R];
  for (int r = 0; r < R; ++r) lo[r] = hi[r] = _mm256_setzero_pd();
  for (int k = 0; k < length; ++k) {
    for (int r = 0; r < R; ++r) {
      const double* p = w + offsets[r * length + k];
      lo[r] = _mm256_add_pd(lo[r], _mm256_loadu_pd(p));
      hi[r] = _mm256_add_pd(hi[r], _mm256_loadu_pd(p + 4));
    }
  }
  for (int r = 0; r < R; ++r) {
    _mm256_storeu_pd(sums + r * sumStride, lo[r]);
    _mm256_storeu_pd(sums + r * sumStride + 4, hi[r]);
  }
}

// The logistic function of a row of `size` sums (`padded`, a multiple of 4, of them stored),
// each with its bias: four lanes for the additions, the negation and the division, the
// library's exp one value at a time (a wider exp would not give its bits). A neuron without a
// bias adds 0, which changes no sum (a sum that starts at +0 is never -0). The sums are
// overwritten.
__attribute__((target("avx"))) void logisticRowWide(double* sums, const double* bias, int size,
                                                    int padded, double* out) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  for (int j = 0; j < padded; j += 4) {
    const __m256d activation = _mm256_add_pd(_mm256_loadu_pd(sums + j), _mm256_loadu_pd(bias + j));
    _mm256_storeu_pd(sums + j, _mm256_xor_pd(activation, sign));
  }
  for (int j = 0; j < size; ++j) sums[j] = std::exp(sums[j]);
  const __m256d one = _mm256_set1_pd(1.0);
  int j = 0;
  for (; j + 4 <= size; j += 4) {
    _mm256_storeu_pd(out + j, _mm256_div_pd(one, _mm256_add_pd(one, _mm256_loadu_pd(sums + j))));
  }
  for (; j < size; ++j) out[j] = 1.0 / (1.0 + sums[j]);
}

// Whether each of `count` values is 1 or 0.
__attribute__((target("avx"))) bool onesAndZerosWide(const double* x, int count) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d zero = _mm256_setzero_pd();
  int i = 0;
  int all = 0xF;
  for (; i + 4 <= count; i += 4) {
    const __m256d v = _mm256_loadu_pd(x + i);
    all &= _mm256_movemask_pd(
        _mm256_or_pd(_mm256_cmp_pd(v, one, _CMP_EQ_OQ), _mm256_cmp_pd(v, zero, _CMP_EQ_OQ)));
    if (all != 0xF) return false;
  }
  for (; i < count; ++i) {
    if (x[i] != 1.0 && x[i] != 0.0) return false;
  }
  return true;
}
#endif

bool onesAndZeros(bool wide, const double* x, int count) {
#if QUILLMARK_BATCH_WIDE
  if (wide) return onesAndZerosWide(x, count);
#endif
  (void)wide;
  for (int i = 0; i < count; ++i) {
    if (x[i] != 1.0 && x[i] != 0.0) return false;
  }
  return true;
}

template <int R>
void denseGroup(bool wide, const double* w, int sources, const double* x, int xStride, double* sums,
                int sumStride) {
#if QUILLMARK_BATCH_WIDE
  if (wide) return denseSumsWide<R>(w, sources, x, xStride, sums, sumStride);
#endif
  (void)wide;
  denseSums<R>(w, sources, x, xStride, sums, sumStride);
}

template <int R>
void sparseGroup(bool wide, const double* w, const int* offsets, int length, double* sums,
                 int sumStride) {
#if QUILLMARK_BATCH_WIDE
  if (wide) return sparseSumsWide<R>(w, offsets, length, sums, sumStride);
#endif
  (void)wide;
  sparseSums<R>(w, offsets, length, sums, sumStride);
}

// Calls f.template operator()<R> for the group size R at run time (1 to kGroup).
template <typename F>
void withGroupSize(int rows, F&& f) {
  switch (rows) {
    case 4:
      f(std::integral_constant<int, 4>());
      break;
    case 3:
      f(std::integral_constant<int, 3>());
      break;
    case 2:
      f(std::integral_constant<int, 2>());
      break;
    default:
      f(std::integral_constant<int, 1>());
      break;
  }
}

// Strip offsets of the sources of value 1 of rows x[0 .. rows-1], each list filled up to the
// longest with the zero row; false when a row holds anything but 0 and 1.
bool sparseOffsets(const PackedWeights& layer, bool wide, const double* x, int rows,
                   std::vector<int>& offsets, int& length) {
  const int sources = layer.sources;
  std::vector<int> counts(rows, 0);
  offsets.assign(static_cast<std::size_t>(rows) * sources, sources * kStrip);
  for (int r = 0; r < rows; ++r) {
    const double* row = x + static_cast<std::size_t>(r) * sources;
    if (!onesAndZeros(wide, row, sources)) return false;
    // Every position written, the count moved on by the ones: no branch per input.
    int* list = offsets.data() + static_cast<std::size_t>(r) * sources;
    int count = 0;
    for (int i = 0; i < sources; ++i) {
      list[count] = i * kStrip;
      count += row[i] == 1.0;
    }
    // The position after the last one may hold a zero's offset: the zero row again.
    if (count < sources) list[count] = sources * kStrip;
    counts[r] = count;
  }
  length = *std::max_element(counts.begin(), counts.end());
  // Rows of `length` entries each, one after the other.
  for (int r = 1; r < rows; ++r) {
    std::copy(offsets.begin() + static_cast<std::size_t>(r) * sources,
              offsets.begin() + static_cast<std::size_t>(r) * sources + length,
              offsets.begin() + static_cast<std::size_t>(r) * length);
  }
  return true;
}

// Activations and outputs of `rows` rows of one layer: x holds their inputs (rows of
// xStride), out receives their outputs (rows of layer.size). Strip by strip, so that a strip's
// weights are loaded from memory once for all the rows.
void evaluateLayer(const PackedWeights& layer, bool wide, const double* x, int xStride, int rows,
                   double* out, std::vector<double>& sums, std::vector<int>& offsets) {
  const int sumStride = layer.strips * kStrip;
  sums.resize(static_cast<std::size_t>(rows) * sumStride);
  const int groups = (rows + kGroup - 1) / kGroup;
  // Per group: whether its rows take the sparse sums, and where its lists start and how long.
  std::vector<int> lengths(groups, -1);
  std::vector<std::size_t> starts(groups, 0);
  std::vector<int> lists;
  if (layer.finite) {
    offsets.clear();
    for (int g = 0; g < groups; ++g) {
      const int count = std::min(kGroup, rows - g * kGroup);
      int length = 0;
      if (sparseOffsets(layer, wide, x + static_cast<std::size_t>(g) * kGroup * xStride, count,
                        lists, length)) {
        starts[g] = offsets.size();
        lengths[g] = length;
        offsets.insert(offsets.end(), lists.begin(), lists.begin() + count * length);
      }
    }
  }
  // Sparse groups strip by strip: a strip's weights stay in the nearest cache while the groups'
  // short lists pass. Dense groups the other way round: a group's values stay there while the
  // strips pass (a layer's strips may not fit the next cache, a group's lists always do).
  const auto group = [&](int g, int s) {
    const int count = std::min(kGroup, rows - g * kGroup);
    const double* w = layer.strip(s);
    double* gs = sums.data() + static_cast<std::size_t>(g) * kGroup * sumStride + s * kStrip;
    withGroupSize(count, [&](auto size) {
      constexpr int R = decltype(size)::value;
      if (lengths[g] >= 0) {
        sparseGroup<R>(wide, w, offsets.data() + starts[g], lengths[g], gs, sumStride);
      } else {
        denseGroup<R>(wide, w, layer.sources, x + static_cast<std::size_t>(g) * kGroup * xStride,
                      xStride, gs, sumStride);
      }
    });
  };
  for (int s = 0; s < layer.strips; ++s) {
    for (int g = 0; g < groups; ++g) {
      if (lengths[g] >= 0) group(g, s);
    }
  }
  for (int g = 0; g < groups; ++g) {
    if (lengths[g] >= 0) continue;
    for (int s = 0; s < layer.strips; ++s) group(g, s);
  }
  // Bias last, then the activation function, as the neurons do; the library's sigmoid written
  // out here (the same operations), as calling it through a pointer costs more than its sum.
  const bool logistic = layer.function == sigmoid;
  for (int r = 0; r < rows; ++r) {
    double* a = sums.data() + static_cast<std::size_t>(r) * sumStride;
    double* o = out + static_cast<std::size_t>(r) * layer.size;
#if QUILLMARK_BATCH_WIDE
    if (wide && logistic) {
      logisticRowWide(a, layer.bias.data(), layer.size, sumStride, o);
      continue;
    }
#endif
    for (int j = 0; j < layer.size; ++j) {
      double activation = a[j];
      if (layer.hasBias[j]) activation += layer.bias[j];
      o[j] = logistic ? 1.0 / (1.0 + std::exp(-activation)) : layer.function(activation);
    }
  }
}

}  // namespace

struct BatchEvaluator::Snapshot {
  int inputs = 0;
  std::vector<PackedWeights> layers;
};

namespace {

detail::PackedNetwork packedOrRefused(const MultiLayerNetwork& network) {
  detail::PackedNetwork packed;
  if (!FastPath::pack(network, packed)) {
    throw Exception(
        "BatchEvaluator::BatchEvaluator() - The network is not fully connected layer by layer "
        "with one activation function per layer.");
  }
  return packed;
}

}  // namespace

BatchEvaluator::BatchEvaluator(const MultiLayerNetwork& network)
    : BatchEvaluator(packedOrRefused(network)) {}

BatchEvaluator::BatchEvaluator(const detail::PackedNetwork& packed) {
  auto snapshot = std::make_unique<Snapshot>();
  snapshot->inputs = packed.layers.front().sources;
  for (const detail::PackedLayer& from : packed.layers) {
    PackedWeights to;
    to.sources = from.sources;
    to.size = from.size;
    to.strips = (from.size + kStrip - 1) / kStrip;
    to.function = from.function;
    // A strip's rows of 8 weights on cache lines of their own: no load of 4 crosses two.
    constexpr std::size_t kLine = 64 / sizeof(double);
    to.storage.assign(to.strips * to.stripLength() + kLine, 0.0);
    const auto address = reinterpret_cast<std::uintptr_t>(to.storage.data());
    to.offset = (kLine - address / sizeof(double) % kLine) % kLine;
    for (int j = 0; j < to.size; ++j) {
      double* strip = to.strip(j / kStrip);
      for (int i = 0; i < to.sources; ++i) {
        const double w = from.weight(i, j);
        strip[i * kStrip + j % kStrip] = w;
        to.finite = to.finite && std::isfinite(w);
      }
    }
    to.bias.assign(static_cast<std::size_t>(to.strips) * kStrip, 0.0);
    for (int j = 0; j < to.size; ++j) {
      if (from.hasBias[j]) to.bias[j] = from.bias[j];
    }
    to.hasBias = from.hasBias;
    snapshot->layers.push_back(std::move(to));
  }
  snapshot_ = std::move(snapshot);
}

BatchEvaluator::~BatchEvaluator() = default;
BatchEvaluator::BatchEvaluator(BatchEvaluator&&) noexcept = default;
BatchEvaluator& BatchEvaluator::operator=(BatchEvaluator&&) noexcept = default;

int BatchEvaluator::inputCount() const {
  return snapshot_->inputs;
}

int BatchEvaluator::outputCount() const {
  return snapshot_->layers.back().size;
}

void BatchEvaluator::evaluate(const double* inputs, int rows, double* outputs) const {
  if (rows <= 0) return;
  const bool wide = detail::wideLanesInUse();
  const std::vector<PackedWeights>& layers = snapshot_->layers;
  const int last = static_cast<int>(layers.size()) - 1;
  std::vector<double> values[2];
  std::vector<double> sums;
  std::vector<int> offsets;
  for (int b = 0; b < rows; b += kBlock) {
    const int count = std::min(kBlock, rows - b);
    const double* x = inputs + static_cast<std::size_t>(b) * snapshot_->inputs;
    int xStride = snapshot_->inputs;
    for (int l = 0; l <= last; ++l) {
      const PackedWeights& layer = layers[l];
      double* out = outputs + static_cast<std::size_t>(b) * layer.size;
      if (l < last) {
        values[l % 2].resize(static_cast<std::size_t>(count) * layer.size);
        out = values[l % 2].data();
      }
      evaluateLayer(layer, wide, x, xStride, count, out, sums, offsets);
      x = out;
      xStride = layer.size;
    }
  }
}

}  // namespace vadov

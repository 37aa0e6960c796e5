#include "neuralnet/batch_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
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

// Neurons are kept in strips of kSub; within a strip, source by source, the strip's 8
// weights (one cache line). A dense pass sums one strip for up to kGroup rows, sharing every
// weight it loads. A sparse pass sums up to kWide strips of one row at once (ten registers
// of four lanes) over the sources of value 1 among kChunk sources (one mask word): the
// chunk's weights (20 KB) stay in the nearest cache while the rows of a block pass.
constexpr int kSub = 8;
constexpr int kWide = 5;
constexpr int kChunk = 64;
constexpr int kGroup = 6;
// Rows taken through all layers before the next ones: their values stay in the caches.
constexpr int kBlock = 64;
// Rows among which the same ones are found and evaluated once.
constexpr int kWindow = 4096;

struct PackedWeights {
  int sources = 0;
  int size = 0;
  int strips = 0;                      // of kSub neurons
  int padded = 0;                      // strips x kSub: the sums kept per row
  int chunks = 0;                      // of kChunk sources, at least one
  std::vector<double> storage;         // the strips from `offset` on, cache line aligned: strips x
  std::size_t offset = 0;              // sources x kSub, 0 for the neurons past `size`
  std::vector<double> bias;            // padded, 0 where there is none
  std::vector<unsigned char> hasBias;  // size
  ActivationFunction function = nullptr;
  bool finite = true;  // every weight finite: a zero input adds nothing to any sum

  std::size_t stripLength() const { return static_cast<std::size_t>(sources) * kSub; }
  const double* strip(int s) const { return storage.data() + offset + s * stripLength(); }
  double* strip(int s) { return storage.data() + offset + s * stripLength(); }
};

inline int lowestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int i = 0;
  while ((bits & 1) == 0) bits >>= 1, ++i;
  return i;
#endif
}

// Sums of R rows over one strip: sum_i weight[i] * x[r][i], each lane from 0 in source
// order, as SimpleNeuron::calculateOutput sums.
template <int R>
void denseSums(const double* w, int sources, const double* const* x, double* const* sums) {
  double acc[R][kSub] = {};
  for (int i = 0; i < sources; ++i, w += kSub) {
    for (int r = 0; r < R; ++r) {
      const double v = x[r][i];
      for (int q = 0; q < kSub; ++q) acc[r][q] = acc[r][q] + w[q] * v;
    }
  }
  for (int r = 0; r < R; ++r) std::copy(acc[r], acc[r] + kSub, sums[r]);
}

// The same sums for one row of 0s and 1s over finite weights, `count` strips `stride` apart
// and one chunk of sources (from w on): w * 1 is w, and w * 0 a zero that leaves a sum
// (never -0, as it starts at +0) unchanged, so only the sources whose bit is set are added,
// in order. The first chunk starts the sums at +0, the others go on from `sums`.
void sparseSums(const double* w, std::size_t stride, int count, std::uint64_t bits, bool first,
                double* sums) {
  if (first) std::fill(sums, sums + count * kSub, 0.0);
  while (bits != 0) {
    const double* p = w + static_cast<std::size_t>(lowestBit(bits)) * kSub;
    bits &= bits - 1;
    for (int b = 0; b < count; ++b) {
      for (int q = 0; q < kSub; ++q) sums[b * kSub + q] = sums[b * kSub + q] + p[b * stride + q];
    }
  }
}

#if QUILLMARK_BATCH_WIDE
// denseSums and sparseSums four lanes to a register: the same operations per lane. Raw
// pointers only, so that nothing shared with plain x86-64 code gets compiled for AVX.

// denseSums for sizeof...(R) rows, every register of four sums spelled out by the expansions
// so that all of them stay in registers across the loop (in arrays indexed by a loop, the
// sums were written back to memory on every source).
template <std::size_t... R>
__attribute__((target("avx"))) void denseSumsWide(const double* w, int sources,
                                                  const double* const* x, double* const* sums,
                                                  std::index_sequence<R...>) {
  const double* rows[] = {x[R]...};
  __m256d lo[sizeof...(R)], hi[sizeof...(R)];
  ((lo[R] = hi[R] = _mm256_setzero_pd()), ...);
  for (int i = 0; i < sources; ++i, w += kSub) {
    const __m256d w0 = _mm256_loadu_pd(w);
    const __m256d w1 = _mm256_loadu_pd(w + 4);
    __m256d v;
    ((v = _mm256_broadcast_sd(rows[R] + i), lo[R] = _mm256_add_pd(lo[R], _mm256_mul_pd(w0, v)),
      hi[R] = _mm256_add_pd(hi[R], _mm256_mul_pd(w1, v))),
     ...);
  }
  ((_mm256_storeu_pd(sums[R], lo[R]), _mm256_storeu_pd(sums[R] + 4, hi[R])), ...);
}

#endif

#if QUILLMARK_BATCH_WIDE
// sparseSums over sizeof...(B) strips for `rows` rows (row k's mask word at bits[k *
// bitsStride], its sums at sums + at[k] * sumStride), every register of four sums spelled out
// by the expansions so that all of them stay in registers across a row's loop.
template <std::size_t... B>
__attribute__((target("avx"))) void sparseSumsWide(const double* w, std::size_t stride,
                                                   const std::uint64_t* bits, int bitsStride,
                                                   int rows, const int* at, int sumStride,
                                                   bool first, double* sums,
                                                   std::index_sequence<B...>) {
  const double* strips[] = {(w + B * stride)...};
  for (int k = 0; k < rows; ++k) {
    std::uint64_t word = bits[static_cast<std::size_t>(k) * bitsStride];
    double* out = sums + static_cast<std::size_t>(at[k]) * sumStride;
    __m256d lo[sizeof...(B)], hi[sizeof...(B)];
    if (first) {
      ((lo[B] = hi[B] = _mm256_setzero_pd()), ...);
    } else {
      ((lo[B] = _mm256_loadu_pd(out + B * kSub), hi[B] = _mm256_loadu_pd(out + B * kSub + 4)), ...);
    }
    while (word != 0) {
      const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(word)) * kSub;
      word &= word - 1;
      ((lo[B] = _mm256_add_pd(lo[B], _mm256_loadu_pd(strips[B] + i)),
        hi[B] = _mm256_add_pd(hi[B], _mm256_loadu_pd(strips[B] + i + 4))),
       ...);
    }
    ((_mm256_storeu_pd(out + B * kSub, lo[B]), _mm256_storeu_pd(out + B * kSub + 4, hi[B])), ...);
  }
}

// masksOf four values at a time.
__attribute__((target("avx"))) bool masksOfWide(const double* x, int count, std::uint64_t* bits) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d zero = _mm256_setzero_pd();
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d v = _mm256_loadu_pd(x + i);
    const __m256d ones = _mm256_cmp_pd(v, one, _CMP_EQ_OQ);
    const __m256d known = _mm256_or_pd(ones, _mm256_cmp_pd(v, zero, _CMP_EQ_OQ));
    if (_mm256_movemask_pd(known) != 0xF) return false;
    bits[i / kChunk] |= static_cast<std::uint64_t>(_mm256_movemask_pd(ones)) << (i % kChunk);
  }
  for (; i < count; ++i) {
    if (x[i] != 1.0 && x[i] != 0.0) return false;
    bits[i / kChunk] |= static_cast<std::uint64_t>(x[i] == 1.0) << (i % kChunk);
  }
  return true;
}
#endif

// The sources of value 1 of a row, as bits of one word per chunk (`bits` cleared first);
// false when the row holds anything but 0 and 1.
bool masksOf(bool wide, const double* x, int count, int chunks, std::uint64_t* bits) {
  std::fill(bits, bits + chunks, 0);
#if QUILLMARK_BATCH_WIDE
  if (wide) return masksOfWide(x, count, bits);
#endif
  (void)wide;
  for (int i = 0; i < count; ++i) {
    if (x[i] != 1.0 && x[i] != 0.0) return false;
    bits[i / kChunk] |= static_cast<std::uint64_t>(x[i] == 1.0) << (i % kChunk);
  }
  return true;
}

template <int R>
void denseGroup(bool wide, const double* w, int sources, const double* const* x,
                double* const* sums) {
#if QUILLMARK_BATCH_WIDE
  if (wide) return denseSumsWide(w, sources, x, sums, std::make_index_sequence<R>());
#endif
  (void)wide;
  denseSums<R>(w, sources, x, sums);
}

// The sparse sums of `rows` rows over `count` strips from w on and one chunk of sources.
void sparseGroup(bool wide, const double* w, std::size_t stride, int count,
                 const std::uint64_t* bits, int bitsStride, int rows, const int* at, int sumStride,
                 bool first, double* sums) {
#if QUILLMARK_BATCH_WIDE
  if (wide) {
    const auto run = [&](auto strips) {
      sparseSumsWide(w, stride, bits, bitsStride, rows, at, sumStride, first, sums, strips);
    };
    switch (count) {
      case 5:
        return run(std::make_index_sequence<5>());
      case 4:
        return run(std::make_index_sequence<4>());
      case 3:
        return run(std::make_index_sequence<3>());
      case 2:
        return run(std::make_index_sequence<2>());
      default:
        return run(std::make_index_sequence<1>());
    }
  }
#endif
  (void)wide;
  for (int k = 0; k < rows; ++k) {
    sparseSums(w, stride, count, bits[static_cast<std::size_t>(k) * bitsStride], first,
               sums + static_cast<std::size_t>(at[k]) * sumStride);
  }
}

// Calls f.template operator()<R> for the group size R at run time (1 to kGroup).
template <typename F>
void withGroupSize(int rows, F&& f) {
  switch (rows) {
    case 6:
      f(std::integral_constant<int, 6>());
      break;
    case 5:
      f(std::integral_constant<int, 5>());
      break;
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

// The logistic function of a row of `size` sums, each with its bias, the library's exp one
// value at a time (a wider exp would not give its bits), four calls and then their four
// divisions: the processor overlaps calls that follow each other closely. A neuron without a
// bias adds 0, which changes no sum (a sum that starts at +0 is never -0). `out` may be `sums`.
void logisticRow(const double* sums, const double* bias, int size, double* out) {
  int j = 0;
  for (; j + 4 <= size; j += 4) {
    const double e0 = std::exp(-(sums[j] + bias[j]));
    const double e1 = std::exp(-(sums[j + 1] + bias[j + 1]));
    const double e2 = std::exp(-(sums[j + 2] + bias[j + 2]));
    const double e3 = std::exp(-(sums[j + 3] + bias[j + 3]));
    out[j] = 1.0 / (1.0 + e0);
    out[j + 1] = 1.0 / (1.0 + e1);
    out[j + 2] = 1.0 / (1.0 + e2);
    out[j + 3] = 1.0 / (1.0 + e3);
  }
  for (; j < size; ++j) out[j] = 1.0 / (1.0 + std::exp(-(sums[j] + bias[j])));
}

#if QUILLMARK_BATCH_WIDE
// logisticRow with the additions, negations and divisions four lanes at a time (the same
// operations per value).
__attribute__((target("avx"))) void logisticRowWide(const double* sums, const double* bias,
                                                    int size, double* out) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d one = _mm256_set1_pd(1.0);
  int j = 0;
  for (; j + 4 <= size; j += 4) {
    alignas(32) double x[4];
    const __m256d activation = _mm256_add_pd(_mm256_loadu_pd(sums + j), _mm256_loadu_pd(bias + j));
    _mm256_store_pd(x, _mm256_xor_pd(activation, sign));
    const double e0 = std::exp(x[0]);
    const double e1 = std::exp(x[1]);
    const double e2 = std::exp(x[2]);
    const double e3 = std::exp(x[3]);
    const __m256d e = _mm256_set_pd(e3, e2, e1, e0);
    _mm256_storeu_pd(out + j, _mm256_div_pd(one, _mm256_add_pd(one, e)));
  }
  for (; j < size; ++j) out[j] = 1.0 / (1.0 + std::exp(-(sums[j] + bias[j])));
}
#endif

// The masks of rows of 0s and 1s (row r's words at bits + r x words) and which rows are such
// rows, where they are known already.
struct RowMasks {
  const std::uint64_t* bits = nullptr;
  const unsigned char* binary = nullptr;
};

// Scratch space of one evaluate call.
struct Scratch {
  std::vector<std::uint64_t> bits;
  std::vector<int> sparseRows;
  std::vector<int> denseRows;
};

// Activations and outputs of `rows` rows of one layer: x holds their inputs (rows of
// xStride), sums receives their activations (rows of layer.padded) and out their outputs
// (rows of outStride); out may be sums, whose rows are then replaced by the outputs. `known` holds
// the inputs' masks if they were found before (one word per chunk of this layer's sources), or
// nothing.
void evaluateLayer(const PackedWeights& layer, bool wide, const double* x, int xStride, int rows,
                   const RowMasks& known, double* sums, double* out, int outStride,
                   Scratch& scratch) {
  const int sumStride = layer.padded;
  const auto input = [&](int r) { return x + static_cast<std::size_t>(r) * xStride; };
  const auto sumsOf = [&](int r) { return sums + static_cast<std::size_t>(r) * sumStride; };
  // Rows of 0s and 1s take the sparse sums, the others the dense ones.
  std::vector<std::uint64_t>& bits = scratch.bits;
  bits.resize(static_cast<std::size_t>(rows) * layer.chunks);
  std::vector<int>& sparse = scratch.sparseRows;
  std::vector<int>& dense = scratch.denseRows;
  sparse.clear();
  dense.clear();
  for (int r = 0; r < rows; ++r) {
    std::uint64_t* rowBits = bits.data() + static_cast<std::size_t>(sparse.size()) * layer.chunks;
    bool binary;
    if (!layer.finite) {
      binary = false;
    } else if (known.binary != nullptr) {
      binary = known.binary[r] != 0;
      const std::uint64_t* from = known.bits + static_cast<std::size_t>(r) * layer.chunks;
      if (binary) std::copy(from, from + layer.chunks, rowBits);
    } else {
      binary = masksOf(wide, input(r), layer.sources, layer.chunks, rowBits);
    }
    if (binary) {
      sparse.push_back(r);
    } else {
      dense.push_back(r);
    }
  }
  // Sparse rows chunk by chunk of kWide strips: their weights stay in the nearest cache while
  // the rows pass, and each row goes on from its sums of the chunks before. The processor's
  // own prefetching brings the next chunk's weights in (prefetch instructions here cost more
  // than they saved).
  for (int s = 0; s < layer.strips; s += kWide) {
    const int count = std::min(kWide, layer.strips - s);
    for (int c = 0; c < layer.chunks; ++c) {
      const double* w = layer.strip(s) + static_cast<std::size_t>(c) * kChunk * kSub;
      sparseGroup(wide, w, layer.stripLength(), count, bits.data() + c, layer.chunks,
                  static_cast<int>(sparse.size()), sparse.data(), sumStride, c == 0,
                  sums + s * kSub);
    }
  }
  // Dense rows a group at a time: a group's values stay in the nearest cache while the
  // strips pass.
  for (std::size_t g = 0; g < dense.size(); g += kGroup) {
    const int count = static_cast<int>(std::min<std::size_t>(kGroup, dense.size() - g));
    const double* xs[kGroup];
    double* ss[kGroup];
    for (int r = 0; r < count; ++r) xs[r] = input(dense[g + r]);
    for (int s = 0; s < layer.strips; ++s) {
      for (int r = 0; r < count; ++r) ss[r] = sumsOf(dense[g + r]) + s * kSub;
      withGroupSize(count, [&](auto size) {
        constexpr int R = decltype(size)::value;
        denseGroup<R>(wide, layer.strip(s), layer.sources, xs, ss);
      });
    }
  }
  // Bias last, then the activation function, as the neurons do; the library's sigmoid written
  // out here (the same operations), as calling it through a pointer costs more than its sum.
  const bool logistic = layer.function == sigmoid;
  for (int r = 0; r < rows; ++r) {
    double* a = sumsOf(r);
    double* o = out + static_cast<std::size_t>(r) * outStride;
    if (logistic) {
#if QUILLMARK_BATCH_WIDE
      if (wide) {
        logisticRowWide(a, layer.bias.data(), layer.size, o);
        continue;
      }
#endif
      logisticRow(a, layer.bias.data(), layer.size, o);
      continue;
    }
    for (int j = 0; j < layer.size; ++j) {
      double activation = a[j];
      if (layer.hasBias[j]) activation += layer.bias[j];
      o[j] = layer.function(activation);
    }
  }
}

// `rows` rows of `inputs` inputs each through every layer into `outputs`, kBlock rows at a
// time; `masks` are the rows' masks, one word per chunk of the first layer's sources.
void evaluateRows(const std::vector<PackedWeights>& layers, int inputs, bool wide, const double* in,
                  int rows, const RowMasks& masks, double* outputs) {
  const int last = static_cast<int>(layers.size()) - 1;
  // A layer's outputs take the place of its sums, which are the next layer's inputs: two
  // buffers, in turn.
  std::vector<double> values[2];
  Scratch scratch;
  for (int b = 0; b < rows; b += kBlock) {
    const int count = std::min(kBlock, rows - b);
    const double* x = in + static_cast<std::size_t>(b) * inputs;
    int xStride = inputs;
    for (int l = 0; l <= last; ++l) {
      const PackedWeights& layer = layers[l];
      std::vector<double>& sums = values[l % 2];
      sums.resize(static_cast<std::size_t>(count) * layer.padded);
      double* out = outputs + static_cast<std::size_t>(b) * layer.size;
      int outStride = layer.size;
      if (l < last) {
        out = sums.data();
        outStride = layer.padded;
      }
      RowMasks known;
      if (l == 0) {
        known.bits = masks.bits + static_cast<std::size_t>(b) * layer.chunks;
        known.binary = masks.binary + b;
      }
      evaluateLayer(layer, wide, x, xStride, count, known, sums.data(), out, outStride, scratch);
      x = out;
      xStride = outStride;
    }
  }
}

// For each row, the first row with the same inputs (itself for the first of its kind). Rows
// of 0s and 1s are known by the bits of their 1s: rows with the same bits differ at most in
// the sign of a zero, which changes no sum (a sum that starts at +0 is never -0, and 0 x inf
// is NaN either way), so they give the same outputs. Other rows must hold the same bytes.
// The rows' masks are kept for the first layer.
struct Kinds {
  std::vector<int> first;
  std::vector<std::uint64_t> bits;
  std::vector<unsigned char> binary;
};

Kinds firstOfKind(bool wide, const double* inputs, int inputCount, int rows) {
  const int words = std::max(1, (inputCount + kChunk - 1) / kChunk);
  Kinds kinds;
  std::vector<std::uint64_t>& bits = kinds.bits;
  std::vector<unsigned char>& binary = kinds.binary;
  bits.resize(static_cast<std::size_t>(rows) * words);
  binary.resize(rows);
  const auto row = [&](int r) { return inputs + static_cast<std::size_t>(r) * inputCount; };
  const auto bitsOf = [&](int r) { return bits.data() + static_cast<std::size_t>(r) * words; };
  const auto same = [&](int r, int o) {
    if (binary[r] != binary[o]) return false;
    if (binary[r]) return std::equal(bitsOf(r), bitsOf(r) + words, bitsOf(o));
    return std::memcmp(row(r), row(o), sizeof(double) * inputCount) == 0;
  };
  std::vector<int>& first = kinds.first;
  first.resize(rows);
  // Open addressing, at most half full.
  std::size_t slots = 2;
  while (slots < 2 * static_cast<std::size_t>(rows)) slots *= 2;
  std::vector<int> table(slots, -1);
  for (int r = 0; r < rows; ++r) {
    first[r] = r;
    binary[r] = masksOf(wide, row(r), inputCount, words, bitsOf(r));
    std::uint64_t hash = binary[r];
    if (binary[r]) {
      for (int k = 0; k < words; ++k) hash = (hash ^ bitsOf(r)[k]) * 0x9E3779B97F4A7C15u;
    } else {
      for (int i = 0; i < inputCount; ++i) {
        std::uint64_t value;
        std::memcpy(&value, row(r) + i, sizeof value);
        hash = (hash ^ value) * 0x9E3779B97F4A7C15u;
      }
    }
    for (std::size_t slot = (hash >> 32) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (table[slot] < 0) {
        table[slot] = r;
        break;
      }
      if (same(r, table[slot])) {
        first[r] = table[slot];
        break;
      }
    }
  }
  return kinds;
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
    to.strips = (from.size + kSub - 1) / kSub;
    to.padded = to.strips * kSub;
    to.chunks = std::max(1, (from.sources + kChunk - 1) / kChunk);
    to.function = from.function;
    // A strip's rows of 8 weights on cache lines of their own: no load of 4 crosses two.
    constexpr std::size_t kLine = 64 / sizeof(double);
    to.storage.assign(to.strips * to.stripLength() + kLine, 0.0);
    const auto address = reinterpret_cast<std::uintptr_t>(to.storage.data());
    to.offset = (kLine - address / sizeof(double) % kLine) % kLine;
    // The packed layer's strips are of kSub neurons too: a source's run of weights in a
    // strip is copied whole.
    static_assert(detail::PackedLayer::kStrip == kSub, "strips of the same width");
    for (int s = 0; s < to.strips; ++s) {
      const int j0 = s * kSub;
      const int width = std::min(kSub, to.size - j0);
      double* strip = to.strip(s);
      for (int i = 0; i < to.sources; ++i) {
        const double* run = from.run(i, j0);
        for (int q = 0; q < width; ++q) {
          strip[i * kSub + q] = run[q];
          to.finite = to.finite && std::isfinite(run[q]);
        }
      }
    }
    to.bias.assign(to.padded, 0.0);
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
  const bool wide = detail::wideLanesInUse();
  const int inputCount = snapshot_->inputs;
  const int outputCount = snapshot_->layers.back().size;
  // A page repeats its glyphs: rows of the same inputs are evaluated once, among kWindow rows
  // at a time so that the copies of the distinct ones stay small.
  const int words = snapshot_->layers.front().chunks;
  std::vector<double> in, out;
  std::vector<std::uint64_t> bits;
  std::vector<unsigned char> binary;
  for (int start = 0; start < rows; start += kWindow) {
    const int count = std::min(kWindow, rows - start);
    const double* x = inputs + static_cast<std::size_t>(start) * inputCount;
    double* y = outputs + static_cast<std::size_t>(start) * outputCount;
    const Kinds kinds = firstOfKind(wide, x, inputCount, count);
    const std::vector<int>& first = kinds.first;
    std::vector<int> slot(count, -1);
    int distinct = 0;
    for (int r = 0; r < count; ++r) {
      if (first[r] == r) slot[r] = distinct++;
    }
    if (distinct == count) {
      evaluateRows(snapshot_->layers, inputCount, wide, x, count,
                   RowMasks{kinds.bits.data(), kinds.binary.data()}, y);
      continue;
    }
    in.resize(static_cast<std::size_t>(distinct) * inputCount);
    bits.resize(static_cast<std::size_t>(distinct) * words);
    binary.resize(distinct);
    for (int r = 0; r < count; ++r) {
      if (slot[r] < 0) continue;
      std::copy_n(x + static_cast<std::size_t>(r) * inputCount, inputCount,
                  in.begin() + static_cast<std::size_t>(slot[r]) * inputCount);
      std::copy_n(kinds.bits.begin() + static_cast<std::size_t>(r) * words, words,
                  bits.begin() + static_cast<std::size_t>(slot[r]) * words);
      binary[slot[r]] = kinds.binary[r];
    }
    out.resize(static_cast<std::size_t>(distinct) * outputCount);
    evaluateRows(snapshot_->layers, inputCount, wide, in.data(), distinct,
                 RowMasks{bits.data(), binary.data()}, out.data());
    for (int r = 0; r < count; ++r) {
      std::copy_n(out.begin() + static_cast<std::size_t>(slot[first[r]]) * outputCount, outputCount,
                  y + static_cast<std::size_t>(r) * outputCount);
    }
  }
}

}  // namespace vadov

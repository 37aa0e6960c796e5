#include "neuralnet/file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "neuralnet/exception.h"
#include "neuralnet/file_name.h"

// The mingw win32 thread model has no std::thread: the reader stays on one thread there.
#if !defined(_WIN32)
#define QUILLMARK_READER_THREADS 1
#include <thread>
#else
#define QUILLMARK_READER_THREADS 0
#endif

namespace vadov {
namespace {

// The classic locale's space class.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNonFiniteStart(char c) {
  return c == 'i' || c == 'I' || c == 'n' || c == 'N';
}

// Exact powers of ten: an integer below 2^53 times or over one of them is the correctly
// rounded double, the value from_chars gives.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr std::uint64_t kExactPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
constexpr std::ptrdiff_t kMaxPlainDigits = 19;
constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53;

// The records of the writer's form are read a window of characters at a time: where the commas,
// the point and the line end are is found for the whole window at once, so that the fields are
// read side by side rather than one after the other. The words below hold the first character
// in their low byte: little-endian processors with SSE2 only.
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define QUILLMARK_RECORD_WINDOW 1
// The window, and the characters a record's reads may look at from its start: eight from any
// position in the window.
constexpr int kWindow = 32;
constexpr std::size_t kRecordReach = kWindow + 8;
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// A value that is not negative, negated when `negative` (0 gives -0, as negation does).
double withSign(double value, bool negative) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits |= static_cast<std::uint64_t>(negative) << 63;
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

std::uint64_t eightCharacters(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The value of the word's first `count` characters, all digits (count 1 to 8).
std::uint64_t digitsValue(std::uint64_t word, int count) {
  std::uint64_t v = (word & (kEveryByte * 0x0F)) << (8 * (8 - count));  // leading zeros
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;                        // pairs of digits
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;                      // groups of four
  return (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFu;                 // all eight
}

// Bit i set where the window's character i is c.
std::uint32_t positionsOf(__m128i low, __m128i high, char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  const auto lowBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, wanted)));
  const auto highBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, wanted)));
  return lowBits | highBits << 16;
}

// Bit i set where the window's character i is a decimal digit.
std::uint32_t digitPositions(__m128i low, __m128i high) {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const auto digits = [&](__m128i characters) {
    const __m128i value = _mm_sub_epi8(characters, zero);  // digits become 0 to 9
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(value, nine), value)));
  };
  return digits(low) | digits(high) << 16;
}
#else
#define QUILLMARK_RECORD_WINDOW 0
#endif

}  // namespace

File::File() = default;

File::~File() {
  close();
}

void File::open(const char* fileName) {
  if (open_) throw Exception("File::open() - Another file is already open");
  fileName_ = fileName ? fileName : "";

  std::error_code error;
  const std::filesystem::path path = pathFromFileName(fileName_);
  const bool isFolder = std::filesystem::is_directory(path, error);
  std::ifstream stream;
  if (!isFolder) stream.open(path);  // text mode, as the writers write
  if (isFolder || !stream) throw Exception("File::open() - Couldn't open the file for reading");
  // Network files are a few megabytes at most; holding the text makes every read a plain
  // walk over characters.
  text_.clear();
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size < (std::uintmax_t{1} << 30)) {
    // Straight into the text; in text mode fewer characters may come than the size says.
    text_.resize(static_cast<std::size_t>(size));
    stream.read(&text_[0], static_cast<std::streamsize>(size));
    text_.resize(static_cast<std::size_t>(stream.gcount()));
  }
  char chunk[1 << 16];  // whatever the size did not say
  while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
    text_.append(chunk, static_cast<std::size_t>(stream.gcount()));
  }
  if (stream.bad()) throw Exception("File::open() - Couldn't open the file for reading");
  position_ = 0;
  endOfInput_ = false;
  failed_ = false;
  open_ = true;

  if (readWord() != "VADOV_FILE") {
    throw Exception("File::open() - The file doesn't appear to be an vadov file");
  }
  if (readWord() != "1.0") {
    throw Exception("File::open() - The file is vadov's file, but not the right version");
  }
}

void File::close() {
  if (!open_) return;
  text_.clear();
  text_.shrink_to_fit();
  position_ = 0;
  open_ = false;
}

bool File::eof() {
  return endOfInput_ || failed_ || atEnd();
}

void File::skipBlanks() {
  while (!atEnd() && isBlank(text_[position_])) ++position_;
  if (atEnd()) endOfInput_ = true;
}

void File::skipComments() {
  if (failed_) return;
  skipBlanks();
  while (!atEnd() && text_[position_] == '#') {
    const std::size_t newline = text_.find('\n', position_);
    if (newline == std::string::npos) {
      position_ = text_.size();
      endOfInput_ = true;
      return;
    }
    position_ = newline + 1;
    skipBlanks();
  }
}

std::string File::readWord() {
  skipComments();
  if (failed_ || endOfInput_) return std::string();
  const std::size_t start = position_;
  while (!atEnd() && !isBlank(text_[position_])) ++position_;
  std::string word = text_.substr(start, position_ - start);
  skipBlanks();
  return word;
}

int File::readInt() {
  skipComments();
  if (failed_ || endOfInput_) return 0;
  std::size_t end = position_;
  bool negative = false;
  if (text_[end] == '+' || text_[end] == '-') negative = text_[end++] == '-';
  const std::size_t digits = end;
  while (end < text_.size() && isDigit(text_[end])) ++end;
  // Accumulated as negative so that INT_MIN fits; an overflow fails like any bad number.
  long long value = 0;
  bool overflow = false;
  for (std::size_t i = digits; i < end && !overflow; ++i) {
    value = value * 10 - (text_[i] - '0');
    overflow = value < static_cast<long long>(INT_MIN) - 1;
  }
  if (!negative) value = -value;
  if (end == digits || overflow || value > INT_MAX || value < INT_MIN) {
    failed_ = true;
    return 0;
  }
  position_ = end;
  skipBlanks();
  return static_cast<int>(value);
}

double File::readDouble() {
  skipComments();
  if (failed_ || endOfInput_) return 0.0;
  std::size_t end = position_;
  const char* start = text_.data() + position_;
  if (text_[end] == '+' || text_[end] == '-') ++end;
  const std::size_t mantissa = end;
  if (end < text_.size() && isNonFiniteStart(text_[end])) {
    // "inf", "nan" and their variants, as the writer's stream prints non-finite values.
    while (end < text_.size() && isLetter(text_[end])) ++end;
    return finishDouble(start, mantissa, end);
  }
  std::size_t mantissaDigits = 0;
  for (; end < text_.size() && isDigit(text_[end]); ++end) ++mantissaDigits;
  if (end < text_.size() && text_[end] == '.') {
    for (++end; end < text_.size() && isDigit(text_[end]); ++end) ++mantissaDigits;
  }
  bool valid = mantissaDigits > 0;
  if (valid && end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    const std::size_t exponentDigits = exponent;
    while (exponent < text_.size() && isDigit(text_[exponent])) ++exponent;
    valid = exponent > exponentDigits;
    end = exponent;
  }
  if (!valid) {
    failed_ = true;
    return 0.0;
  }
  return finishDouble(start, mantissa, end);
}

double File::finishDouble(const char* start, std::size_t mantissa, std::size_t end) {
  // from_chars takes no '+' and no locale: the sign and the shape are checked by the caller.
  double value = 0.0;
  const char* first = text_.data() + mantissa;
  const char* last = text_.data() + end;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last) {
    failed_ = true;
    return 0.0;
  }
  if (*start == '-') value = -value;
  position_ = end;
  skipBlanks();
  return value;
}

char File::readChar() {
  skipComments();
  if (failed_ || endOfInput_) return '\0';
  return text_[position_++];
}

std::string File::readLine() {
  skipComments();
  if (failed_) return std::string();
  if (endOfInput_) {
    // Nothing left to take: the read fails.
    failed_ = true;
    return std::string();
  }
  std::size_t newline = text_.find('\n', position_);
  std::size_t lineEnd = newline == std::string::npos ? text_.size() : newline;
  std::string line = text_.substr(position_, lineEnd - position_);
  if (newline == std::string::npos) {
    position_ = text_.size();
    endOfInput_ = true;
  } else {
    position_ = newline + 1;
  }
  const std::size_t hash = line.find('#');
  if (hash != std::string::npos) line.erase(hash);
  return line;
}

// Digits (at most 9, so no overflow) followed by a comma, which is consumed.
bool File::readPlainLabel(std::size_t& at, int& label) const {
  const char* p = text_.data() + at;
  const char* const end = text_.data() + text_.size();
  const char* const start = p;
  int value = 0;
  while (p < end && isDigit(*p) && p - start < 9) value = value * 10 + (*p++ - '0');
  if (p == start || p >= end || *p != ',') return false;
  at = static_cast<std::size_t>(p + 1 - text_.data());
  label = value;
  return true;
}

// readDouble's grammar, for numbers whose value one rounding gives: an optional '-', digits
// with an optional fraction (at most 19 and a value below 2^53), an optional exponent, a
// power of ten within the exact ones. False for anything else (left to readDouble).
bool File::readPlainNumber(std::size_t& at, double& value) const {
  const char* p = text_.data() + at;
  const char* const end = text_.data() + text_.size();
  const auto digitAt = [&p, end] { return p < end && static_cast<unsigned>(*p - '0') < 10u; };
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  const char* const whole = p;
  while (digitAt()) digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
  std::ptrdiff_t count = p - whole;
  int scale = 0;  // the power of ten the digits stand for
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    while (digitAt() && p - fraction < 20) {
      digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
    }
    if (digitAt()) return false;
    count += p - fraction;
    scale = -static_cast<int>(p - fraction);
  }
  // At most 19 digits cannot overflow; below 2^53 the digits are an exact double.
  if (count == 0 || count > kMaxPlainDigits || digits > kMaxExactInteger) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
    const char* const exponentStart = p;
    int exponent = 0;
    for (; digitAt(); ++p) {
      if (exponent > 1000) return false;
      exponent = exponent * 10 + (*p - '0');
    }
    if (p == exponentStart) return false;
    scale += negativeExponent ? -exponent : exponent;
  }
  if (scale < -kMaxExactPower || scale > kMaxExactPower) return false;
  const double magnitude = static_cast<double>(digits);
  value = scale < 0 ? magnitude / kPowersOfTen[-scale] : magnitude * kPowersOfTen[scale];
  if (negative) value = -value;
  at = static_cast<std::size_t>(p - text_.data());
  return true;
}

// readPlainLabel twice and readPlainNumber in one step for the usual record, a line
// "source,destination,weight" within one window: labels of 1 to 7 digits, an optional '-', 1 to
// 7 digits, and optionally a point and up to 7 more, then the line end. False for anything else
// (left to the other two), and near the end of the text.
bool File::recordAtATime(std::size_t& at, int& source, int& destination, double& weight) const {
#if QUILLMARK_RECORD_WINDOW
  if (text_.size() - at < kRecordReach) return false;
  const char* const p = text_.data() + at;
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const std::uint32_t lineEnds = positionsOf(low, high, '\n');
  if (lineEnds == 0) return false;
  const int end = __builtin_ctz(lineEnds);
  const std::uint32_t before = (std::uint32_t{1} << end) - 1;  // end is at most 31
  const std::uint32_t commas = positionsOf(low, high, ',') & before;
  const std::uint32_t laterCommas = commas & (commas - 1);
  if (commas == 0 || laterCommas == 0 || (laterCommas & (laterCommas - 1)) != 0) return false;
  const int first = __builtin_ctz(commas);
  const int second = __builtin_ctz(laterCommas);
  const bool negative = p[second + 1] == '-';
  const int start = second + 1 + negative;
  const std::uint32_t points = positionsOf(low, high, '.') & before & ~((2u << second) - 1);
  if ((points & (points - 1)) != 0) return false;
  // Everything before the line end a digit but the commas, the sign and the point.
  const std::uint32_t sign = negative ? 2u << second : 0u;
  if (((digitPositions(low, high) | commas | sign | points) & before) != before) return false;
  const int point = points != 0 ? __builtin_ctz(points) : end;
  const int wholeDigits = point - start;
  const int fractionDigits = points != 0 ? end - point - 1 : 0;
  const auto fits = [](int digits) { return digits >= 1 && digits <= 7; };
  if (!fits(first) || !fits(second - first - 1) || !fits(wholeDigits) || fractionDigits > 7) {
    return false;
  }
  std::uint64_t digits = digitsValue(eightCharacters(p + start), wholeDigits);
  if (fractionDigits > 0) {
    digits = digits * kExactPowersOfTen[fractionDigits] +
             digitsValue(eightCharacters(p + point + 1), fractionDigits);
  }
  // At most 14 digits: an exact double, scaled as readPlainNumber scales it (converted as a
  // signed number, which needs no test of the top bit).
  const double magnitude = static_cast<double>(static_cast<std::int64_t>(digits));
  double value =
      fractionDigits > 0 ? magnitude / kPowersOfTen[fractionDigits] : magnitude * kPowersOfTen[0];
  // The sign as a bit rather than a branch: signs come in no pattern a predictor can follow.
  value = withSign(value, negative);
  source = static_cast<int>(digitsValue(eightCharacters(p), first));
  destination = static_cast<int>(digitsValue(eightCharacters(p + first + 1), second - first - 1));
  weight = value;
  at += static_cast<std::size_t>(end);
  return true;
#else
  (void)at;
  (void)source;
  (void)destination;
  (void)weight;
  return false;
#endif
}

int File::readConnections(Connection* records, int capacity) {
  skipComments();  // what readConnection would skip first
  if (failed_ || endOfInput_) return 0;
  std::size_t at = position_;
  int count = 0;
  while (count < capacity) {
    Connection& record = records[count];
    if (!recordAtATime(at, record.source, record.destination, record.weight)) break;
    ++count;
    // Past the line end, whose next character the window's reach keeps within the text: what
    // readConnection's skipping would leave unless a blank or a comment follows.
    ++at;
    if (isBlank(text_[at]) || text_[at] == '#') break;
  }
  if (count > 0) {
    position_ = at;
    skipBlanks();
  }
  return count;
}

// One line at `at` that is one plain record ending in a line end: the record, and `at` moved
// past the line end. False (and `at` left) for any other line.
bool File::plainLine(std::size_t& at, Connection& connection) const {
  std::size_t end = at;
  if (!recordAtATime(end, connection.source, connection.destination, connection.weight) &&
      (!readPlainLabel(end, connection.source) || !readPlainLabel(end, connection.destination) ||
       !readPlainNumber(end, connection.weight))) {
    return false;
  }
  if (end >= text_.size() || text_[end] != '\n') return false;
  at = end + 1;
  return true;
}

// Lines [begin, end) of the text, `begin` a line's start and `end` just after a line end:
// line n of them handed to `record` as line firstLine + n. False at the first line that is
// not one plain record (or that `record` refuses).
bool File::plainLines(std::size_t begin, std::size_t end, std::size_t firstLine,
                      const std::function<bool(std::size_t, const Connection&)>& record) const {
  std::size_t line = firstLine;
  for (std::size_t at = begin; at < end; ++line) {
    Connection connection;
    if (!plainLine(at, connection) || at > end || !record(line, connection)) return false;
  }
  return true;
}

long long File::readPlainLines(
    int threads, const std::function<bool(std::size_t line, const Connection&)>& record) {
  skipComments();  // what readConnection would skip first
  if (failed_ || endOfInput_ || text_.back() != '\n') return -1;
  // Runs of whole lines of at least this many characters, one a thread.
  constexpr std::size_t kRunLength = std::size_t{256} << 10;
  const std::size_t begin = position_;
  const std::size_t length = text_.size() - begin;
  const std::size_t wanted = std::min<std::size_t>(
      threads > 1 ? static_cast<std::size_t>(threads) : 1, length / kRunLength);
  std::vector<std::size_t> starts{begin};
  for (std::size_t k = 1; k < wanted; ++k) {
    const std::size_t newline = text_.find('\n', begin + length * k / wanted);
    if (newline + 1 >= text_.size() || newline + 1 <= starts.back()) break;
    starts.push_back(newline + 1);
  }
  starts.push_back(text_.size());
  const std::size_t runs = starts.size() - 1;
  // Each run's first line, from the line ends before it.
  std::vector<std::size_t> firstLines{0};
  for (std::size_t k = 0; k + 1 < runs; ++k) {
    const auto from = text_.begin() + static_cast<std::ptrdiff_t>(starts[k]);
    const auto to = text_.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]);
    firstLines.push_back(firstLines.back() + static_cast<std::size_t>(std::count(from, to, '\n')));
  }
  std::vector<char> read(runs, 0);
  std::vector<std::exception_ptr> failures(runs);
  const auto parse = [&](std::size_t k) {
    try {
      read[k] = plainLines(starts[k], starts[k + 1], firstLines[k], record);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::size_t started = 1;
#if QUILLMARK_READER_THREADS
  std::vector<std::thread> helpers;
  helpers.reserve(runs);
  try {
    for (; started < runs; ++started) helpers.emplace_back(parse, started);
  } catch (...) {
    // Fewer threads than asked for (no thread, or no memory for one): this one reads the rest.
  }
#endif
  for (std::size_t k = started; k < runs; ++k) parse(k);
  parse(0);
#if QUILLMARK_READER_THREADS
  for (std::thread& helper : helpers) helper.join();
#endif
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  for (char whole : read) {
    if (!whole) return -1;
  }
  const std::size_t lines =
      firstLines.back() +
      static_cast<std::size_t>(std::count(
          text_.begin() + static_cast<std::ptrdiff_t>(starts[runs - 1]), text_.end(), '\n'));
  position_ = text_.size();  // where the reads leave a text whose last line they read
  endOfInput_ = true;
  return static_cast<long long>(lines);
}

std::size_t File::readPlainLinesAhead(
    const std::function<void(const Connection* records, std::size_t count)>& take) {
  skipComments();  // what readConnection would skip first
  if (failed_ || endOfInput_) return 0;
  // Stretches of whole lines, parsed by whichever thread claims one next (in order); this
  // thread hands them out in order, and parses the next unclaimed one rather than wait for
  // one the other thread is still parsing: where the other thread gets no processor, this one
  // does it all.
  constexpr std::size_t kStretch = std::size_t{64} << 10;
  const std::size_t begin = position_;
  std::vector<std::size_t> starts{begin};
  for (std::size_t at = begin + kStretch; at < text_.size(); at = starts.back() + kStretch) {
    const std::size_t newline = text_.find('\n', at);
    if (newline == std::string::npos || newline + 1 >= text_.size()) break;
    starts.push_back(newline + 1);
  }
  starts.push_back(text_.size());
  struct Stretch {
    std::vector<Connection> records;
    std::size_t stoppedAt = 0;  // where its first line that is not a plain record begins
    std::atomic<bool> done{false};
  };
  const std::size_t stretches = starts.size() - 1;
  std::unique_ptr<Stretch[]> parts(new Stretch[stretches]);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};  // a stretch ended early, or the taker threw
  const auto parseInto = [&](std::size_t k, Stretch& part) {
    std::size_t at = starts[k];
    try {
      part.records.reserve((starts[k + 1] - at) / 16 + 1);
      Connection record;
      std::size_t lineEnd = at;
      while (at < starts[k + 1] && !stop.load(std::memory_order_relaxed) &&
             plainLine(lineEnd, record)) {
        part.records.push_back(record);
        at = lineEnd;
      }
    } catch (...) {
      // No room for the records: the record by record reads take them from here.
    }
    part.stoppedAt = at;
  };
  const auto parseOne = [&](std::size_t k) {
    parseInto(k, parts[k]);
    parts[k].done.store(true, std::memory_order_release);
  };
  // Claims the next stretch and parses it; false when none is left.
  const auto parseNext = [&] {
    const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
    if (k >= stretches) return false;
    parseOne(k);
    return true;
  };
#if QUILLMARK_READER_THREADS
  std::thread parser;
  try {
    if (stretches > 1) {
      parser = std::thread([&] {
        while (!stop.load(std::memory_order_relaxed) && parseNext()) {
        }
      });
    }
  } catch (...) {
    // No thread to be had: this one parses every stretch.
  }
  // Stopped and joined however this call ends.
  struct Join {
    std::thread& thread;
    std::atomic<bool>& stop;
    ~Join() {
      stop.store(true, std::memory_order_relaxed);
      if (thread.joinable()) thread.join();
    }
  } join{parser, stop};
#endif
  std::size_t handed = 0;
  std::size_t at = begin;
  Stretch spare;
  for (std::size_t k = 0; k < stretches; ++k) {
    // The next stretch in order, when no thread has taken it yet: its records handed out a few
    // at a time as they are parsed, while they are in the nearest cache.
    std::size_t unclaimed = k;
    if (next.compare_exchange_strong(unclaimed, k + 1, std::memory_order_relaxed)) {
      constexpr int kBatch = 256;
      Connection batch[kBatch];
      int count = 0;
      std::size_t lineEnd = at;
      while (at < starts[k + 1] && plainLine(lineEnd, batch[count])) {
        at = lineEnd;
        if (++count == kBatch) {
          take(batch, count);
          handed += count;
          count = 0;
        }
      }
      if (count > 0) take(batch, count);
      handed += count;
      if (at != starts[k + 1]) break;
      continue;
    }
    Stretch* ready = &parts[k];
    // The other thread's stretch, once this one has no other left to parse: waited for about as
    // long as two stretches take, then parsed here too (the other thread may have lost its
    // processor to another program).
    auto since = std::chrono::steady_clock::now();
    while (!ready->done.load(std::memory_order_acquire)) {
      if (parseNext()) {
        since = std::chrono::steady_clock::now();
        continue;
      }
      if (std::chrono::steady_clock::now() - since > std::chrono::microseconds(200)) {
        spare.records.clear();
        parseInto(k, spare);
        ready = &spare;
        break;
      }
#if QUILLMARK_READER_THREADS
      std::this_thread::yield();
#endif
    }
    Stretch& part = *ready;
    if (!part.records.empty()) take(part.records.data(), part.records.size());
    handed += part.records.size();
    at = part.stoppedAt;
    if (at != starts[k + 1]) break;
    // Given back at once, so that the stretches still to come take memory already touched.
    if (ready != &spare) std::vector<Connection>().swap(part.records);
  }
  stop.store(true, std::memory_order_relaxed);
  position_ = at;
  skipBlanks();  // what reading the last record would have left
  return handed;
}

bool File::readConnection(int& source, int& destination, double& weight) {
  skipComments();  // what readInt would skip first
  if (failed_ || endOfInput_) return false;
  std::size_t at = position_;
  int a = 0;
  int b = 0;
  double w = 0.0;
  if (!recordAtATime(at, a, b, w) &&
      (!readPlainLabel(at, a) || !readPlainLabel(at, b) || !readPlainNumber(at, w))) {
    return false;
  }
  source = a;
  destination = b;
  weight = w;
  position_ = at;
  skipBlanks();
  return true;
}

}  // namespace vadov

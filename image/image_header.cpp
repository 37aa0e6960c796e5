// Header walks for every format the codec reads. Each walk reads through a Source, which
// serves small reads at any offset of a memory buffer or a file.
#include "image/image_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "image/codec.h"

namespace quillmark {

namespace {

// Walk bounds: generous for real files, small enough that a hostile chain of headers
// costs milliseconds.
constexpr int kMaxTiffPages = 10000;
constexpr int kMaxTiffEntries = 4096;
constexpr int kMaxGifFrames = 10000;
constexpr int kMaxJpegMarkers = 10000;
constexpr int kMaxJpegScans = 500;  // progressive files use about 10
constexpr int kMaxPngChunks = 1 << 20;
constexpr int kMaxBoxes = 1000;
constexpr std::size_t kMaxPnmHeader = 64 * 1024;
constexpr int kMaxChannels = 4;

class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() const = 0;
  // Copies `n` bytes at `offset` to `out`; false (nothing promised in `out`) if the
  // source ends first or cannot be read.
  virtual bool read(std::uint64_t offset, void* out, std::size_t n) = 0;
};

class MemorySource : public Source {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, void* out, std::size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    if (n > 0) std::memcpy(out, data_ + offset, n);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Reads through one cached window, so byte-wise walks cost one system call per window.
class FileSource : public Source {
 public:
  FileSource(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, void* out, std::size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    auto* dst = static_cast<std::uint8_t*>(out);
    while (n > 0) {
      if (offset < start_ || offset >= start_ + filled_) {
        if (!fill(offset)) return false;
      }
      const std::size_t at = static_cast<std::size_t>(offset - start_);
      const std::size_t take = std::min(n, filled_ - at);
      std::memcpy(dst, window_.data() + at, take);
      dst += take;
      offset += take;
      n -= take;
    }
    return true;
  }

 private:
  bool fill(std::uint64_t offset) {
    filled_ = 0;
    if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    filled_ = std::fread(window_.data(), 1, window_.size(), file_);
    start_ = offset;
    return filled_ > 0;
  }

  std::FILE* file_;
  std::uint64_t size_;
  std::array<std::uint8_t, 64 * 1024> window_{};
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

std::uint32_t be16(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 8 | p[1];
}
std::uint32_t le16(const std::uint8_t* p) {
  return std::uint32_t{p[1]} << 8 | p[0];
}
std::uint32_t be32(const std::uint8_t* p) {
  return be16(p) << 16 | be16(p + 2);
}
std::uint32_t le32(const std::uint8_t* p) {
  return le16(p + 2) << 16 | le16(p);
}
std::uint64_t be64(const std::uint8_t* p) {
  return std::uint64_t{be32(p)} << 32 | be32(p + 4);
}
std::uint64_t le64(const std::uint8_t* p) {
  return std::uint64_t{le32(p + 4)} << 32 | le32(p);
}

std::string sizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Empty when `what` (e.g. "GIF frame 3") may be decoded at this size.
std::string sizeError(const std::string& what, std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return what + " has no pixels (" + sizeText(width, height) + ")";
  if (detail::imageSizeAllowed(width, height)) return {};
  return what + " is " + sizeText(width, height) + ", over the limit of " +
         std::to_string(detail::kMaxImageSide) + " on a side and " +
         std::to_string(detail::kMaxImagePixels) + " pixels";
}

ImageProbe failed(ImageFormat format, std::string error) {
  ImageProbe probe;
  probe.format = format;
  probe.error = std::move(error);
  return probe;
}

ImageProbe single(ImageFormat format, std::int64_t width, std::int64_t height) {
  ImageProbe probe;
  probe.format = format;
  probe.error = sizeError(std::string(imageFormatName(format)) + " image", width, height);
  if (probe.ok()) {
    probe.width = static_cast<int>(width);
    probe.height = static_cast<int>(height);
    probe.pages = 1;
  }
  return probe;
}

std::string truncated(ImageFormat format) {
  return std::string(imageFormatName(format)) + " file ends inside its headers";
}

// ---- BMP: file header, then an info header whose first field is its own size.
ImageProbe probeBmp(Source& in) {
  std::uint8_t h[26];
  if (!in.read(0, h, sizeof h)) return failed(ImageFormat::kBmp, truncated(ImageFormat::kBmp));
  const std::uint32_t infoSize = le32(h + 14);
  if (infoSize == 12) return single(ImageFormat::kBmp, le16(h + 18), le16(h + 20));
  if (infoSize < 16) return failed(ImageFormat::kBmp, "BMP info header is malformed");
  const auto width = static_cast<std::int32_t>(le32(h + 18));
  const auto height = static_cast<std::int32_t>(le32(h + 22));
  // A negative height marks top-down rows.
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  return single(ImageFormat::kBmp, width, rows);
}

// ---- PNG: IHDR first; then every chunk is walked with its CRC up to IEND, so the
// decoder never meets a damaged or truncated chunk (it would complain on stderr).
// CRC-32 eight bytes at a time (slicing by eight): a page-sized PNG is walked at about
// the speed it is read.
std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  static const auto table = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
      for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
  }();
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t lo = crc ^ le32(p), hi = le32(p + 4);
    crc = table[7][lo & 0xFF] ^ table[6][(lo >> 8) & 0xFF] ^ table[5][(lo >> 16) & 0xFF] ^
          table[4][lo >> 24] ^ table[3][hi & 0xFF] ^ table[2][(hi >> 8) & 0xFF] ^
          table[1][(hi >> 16) & 0xFF] ^ table[0][hi >> 24];
  }
  for (; n > 0; --n, ++p) crc = table[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

ImageProbe probePng(Source& in) {
  const ImageFormat png = ImageFormat::kPng;
  std::uint8_t h[33];
  if (!in.read(0, h, sizeof h)) return failed(png, truncated(png));
  if (be32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0)
    return failed(png, "PNG file does not start with its image header");
  ImageProbe probe = single(png, be32(h + 16), be32(h + 20));
  if (!probe.ok()) return probe;
  // Bit depth, colour type, compression, filter, interlace: libpng complains on stderr
  // about any other combination.
  const int depth = h[24], colour = h[25];
  const bool depthFits =
      colour == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
      : colour == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                    : (colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16);
  if (!depthFits || h[26] != 0 || h[27] != 0 || h[28] > 1)
    return failed(png, "PNG image header is malformed");

  std::uint64_t at = 8;
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (int chunk = 0; chunk < kMaxPngChunks; ++chunk) {
    std::uint8_t head[8];
    if (!in.read(at, head, sizeof head)) return failed(png, "PNG file is truncated");
    const std::uint32_t length = be32(head);
    if (length > 0x7FFFFFFFu) return failed(png, "PNG chunk length is malformed");
    std::uint32_t crc = crc32Update(0xFFFFFFFFu, head + 4, 4);
    std::uint64_t left = length, from = at + 8;
    while (left > 0) {
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
      if (!in.read(from, buffer.data(), take)) return failed(png, "PNG file is truncated");
      crc = crc32Update(crc, buffer.data(), take);
      from += take;
      left -= take;
    }
    std::uint8_t stored[4];
    if (!in.read(from, stored, 4)) return failed(png, "PNG file is truncated");
    if ((crc ^ 0xFFFFFFFFu) != be32(stored)) {
      return failed(png, "PNG chunk " + std::to_string(chunk + 1) + " is damaged (bad checksum)");
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) return probe;
    at = from + 4;
  }
  return failed(png, "PNG file has too many chunks");
}

// ---- JPEG: markers up to the first frame header, then on through every scan (the
// entropy-coded data between markers is skipped byte by byte) to count scans.
// The code of the next marker at or after `at`, with `at` moved past it; -1 at the end.
// Entropy-coded bytes, stuffed FF 00, restart markers and fill bytes are passed over.
int nextJpegMarker(Source& in, std::uint64_t& at) {
  std::uint8_t block[4096];
  bool afterFF = false;
  while (at < in.size()) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, in.size() - at));
    if (!in.read(at, block, n)) return -1;
    for (std::size_t i = 0; i < n; ++i) {
      if (!afterFF) {
        const void* ff = std::memchr(block + i, 0xFF, n - i);
        if (ff == nullptr) break;
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - block);
        afterFF = true;
        continue;
      }
      const std::uint8_t b = block[i];
      if (b == 0xFF) continue;
      afterFF = false;
      if (b == 0x00 || (b >= 0xD0 && b <= 0xD7)) continue;
      at += i + 1;
      return b;
    }
    at += n;
  }
  return -1;
}

// Frame types libjpeg-turbo decodes: baseline, extended, progressive, and the last two
// with arithmetic coding.
bool isDecodableFrame(int m) {
  return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA;
}
bool isFrameMarker(int m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// What the segments read so far have defined.
struct JpegTables {
  std::string frameIds;                // component ids of the frame
  std::array<int, 256> quantOf{};      // quantisation table of each component id
  std::array<bool, 4> quantDefined{};  // tables seen so far
  bool sequential = false;             // baseline or extended, not progressive
  bool huffman = false;                // not arithmetic coding
  // Huffman tables seen so far, DC then AC; libjpeg-turbo supplies 0 and 1 of each
  // when a file (motion JPEG) leaves them out.
  std::array<bool, 8> huffmanDefined{true, true, false, false, true, true, false, false};
};

// libjpeg derives a decoding table from every Huffman table a scan uses and refuses one
// whose code lengths overflow, or a DC table with a symbol above 15.
bool huffmanTableDecodes(const std::uint8_t* counts, const std::uint8_t* symbols, std::size_t n,
                         bool dc) {
  std::uint32_t code = 0;
  bool started = false;
  int last = 0;
  for (int length = 16; length >= 1; --length)
    if (counts[length - 1] != 0 && last == 0) last = length;
  for (int length = 1; length <= last; ++length) {
    started = started || counts[length - 1] != 0;
    if (!started) continue;
    code += counts[length - 1];
    if (code >= (std::uint32_t{1} << length)) return false;
    code <<= 1;
  }
  if (dc) {
    for (std::size_t i = 0; i < n; ++i)
      if (symbols[i] > 15) return false;
  }
  return true;
}

// The checks libjpeg makes on each marker segment, each of which it reports on stderr;
// empty when the segment passes.
std::string jpegSegmentError(int marker, const std::vector<std::uint8_t>& seg, JpegTables& t) {
  const std::size_t n = seg.size();
  if (isFrameMarker(marker)) {
    if (!isDecodableFrame(marker)) return "JPEG coding process is not supported";
    if (n < 6 || n != 6 + 3 * std::size_t{seg[5]}) return "JPEG frame header is malformed";
    if (seg[0] != 8) return "JPEG sample precision is not 8 bits";
    t.sequential = marker == 0xC0 || marker == 0xC1;
    t.huffman = marker < 0xC8;
    t.frameIds.clear();
    for (std::size_t c = 0; c < seg[5]; ++c) {
      const std::uint8_t* component = seg.data() + 6 + 3 * c;
      const int h = component[1] >> 4, v = component[1] & 15;
      if (h < 1 || h > 4 || v < 1 || v > 4) return "JPEG sampling factors are malformed";
      t.frameIds += static_cast<char>(component[0]);
      t.quantOf[component[0]] = component[2];
    }
    return {};
  }
  if (marker == 0xC4) {  // Huffman tables
    std::size_t at = 0;
    while (n - at > 16) {
      const int index = seg[at];
      std::size_t count = 0;
      for (int i = 1; i <= 16; ++i) count += seg[at + i];
      if (count > 256 || count > n - at - 17 || (index & ~0x10) > 3 ||
          !huffmanTableDecodes(seg.data() + at + 1, seg.data() + at + 17, count,
                               (index & 0x10) == 0)) {
        return "JPEG Huffman table is malformed";
      }
      t.huffmanDefined[(index & 3) + ((index & 0x10) != 0 ? 4 : 0)] = true;
      at += 17 + count;
    }
    return at == n ? std::string() : "JPEG Huffman table is malformed";
  }
  if (marker == 0xDB) {  // quantisation tables
    for (std::size_t at = 0; at < n;) {
      if ((seg[at] & 15) > 3) return "JPEG quantisation table is malformed";
      t.quantDefined[seg[at] & 15] = true;
      const std::size_t bytes = (seg[at] >> 4) != 0 ? 128 : 64;
      at += 1 + std::min(bytes, n - at - 1);
    }
    return {};
  }
  if (marker == 0xDD && n != 2) return "JPEG restart interval is malformed";
  if (marker == 0xCC) {  // arithmetic coding conditioning
    if (n % 2 != 0) return "JPEG arithmetic coding table is malformed";
    for (std::size_t at = 0; at < n; at += 2) {
      const int index = seg[at], value = seg[at + 1];
      const bool ac = index >= 16;
      if (index >= 32 || (ac && value < 1) || (!ac && (value & 15) > (value >> 4)))
        return "JPEG arithmetic coding table is malformed";
    }
    return {};
  }
  if (marker == 0xDA) {  // scan header
    if (n < 1 || seg[0] < 1 || seg[0] > 4 || n != 4 + 2 * std::size_t{seg[0]})
      return "JPEG scan header is malformed";
    std::string seen;
    for (std::size_t c = 0; c < seg[0]; ++c) {
      const char id = static_cast<char>(seg[1 + 2 * c]);
      if (t.frameIds.find(id) == std::string::npos || seen.find(id) != std::string::npos)
        return "JPEG scan names a component the frame does not have";
      const int quant = t.quantOf[static_cast<std::uint8_t>(id)];
      if (quant > 3 || !t.quantDefined[quant]) return "JPEG scan uses an undefined table";
      seen += id;
    }
    const std::uint8_t* tail = seg.data() + n - 3;
    // The Huffman tables a scan decodes with: DC and AC in a sequential scan, DC in a
    // progressive first DC scan, AC in a progressive AC scan.
    const bool usesDc = t.sequential || (tail[0] == 0 && (tail[2] >> 4) == 0);
    const bool usesAc = t.sequential || tail[0] != 0;
    for (std::size_t c = 0; t.huffman && c < seg[0]; ++c) {
      const int tables = seg[2 + 2 * c];
      const int dc = tables >> 4, ac = tables & 15;
      if ((usesDc && (dc > 3 || !t.huffmanDefined[dc])) ||
          (usesAc && (ac > 3 || !t.huffmanDefined[4 + ac])))
        return "JPEG scan uses an undefined table";
    }
    if (t.sequential && (tail[0] != 0 || tail[1] != 63 || tail[2] != 0))
      return "JPEG scan parameters are malformed";
  }
  return {};
}

// libjpeg refuses every marker it does not know.
bool isKnownJpegMarker(int m) {
  return (m >= 0xC0 && m <= 0xCF) || (m >= 0xD9 && m <= 0xDD) || (m >= 0xE0 && m <= 0xEF) ||
         m == 0xFE || m == 0x01;
}

// Markers up to the first frame header, then on through every scan (the entropy-coded
// data between markers is skipped) to count scans. Each segment libjpeg reads is checked
// as libjpeg would, so that a damaged header is refused here, silently.
// The code of the marker right at `at` (fill bytes allowed before it), with `at` moved
// past it: between segments libjpeg expects nothing else. -1 at the end, -2 for any
// other byte.
int jpegMarkerAt(Source& in, std::uint64_t& at) {
  std::uint8_t b = 0;
  if (!in.read(at, &b, 1)) return -1;
  if (b != 0xFF) return -2;
  do {
    if (!in.read(++at, &b, 1)) return -1;
  } while (b == 0xFF);
  ++at;
  return b == 0x00 ? -2 : b;
}

ImageProbe probeJpeg(Source& in) {
  const ImageFormat jpeg = ImageFormat::kJpeg;
  constexpr int kMaxJpegSide = 65500;  // libjpeg's own limit
  ImageProbe probe;
  JpegTables tables;
  bool haveFrame = false;
  int scans = 0;
  bool singleScan = false;  // a sequential frame whose first scan held every component
  bool inScan = false;      // after a scan header: entropy-coded data up to the next marker
  std::uint64_t at = 2;
  std::vector<std::uint8_t> seg;
  for (int markers = 0; markers < kMaxJpegMarkers; ++markers) {
    const int marker = inScan ? nextJpegMarker(in, at) : jpegMarkerAt(in, at);
    if (marker == -2) return failed(jpeg, "JPEG file holds stray bytes between segments");
    if (marker < 0 || marker == 0xD9) break;  // end of data or end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (!isKnownJpegMarker(marker)) return failed(jpeg, "JPEG file holds an unknown marker");
    std::uint8_t len[2];
    if (!in.read(at, len, 2)) return failed(jpeg, truncated(jpeg));
    const std::uint32_t length = be16(len);
    if (length < 2) return failed(jpeg, "JPEG segment length is malformed");
    const bool checked = isFrameMarker(marker) || marker == 0xC4 || marker == 0xDB ||
                         marker == 0xDA || marker == 0xDD || marker == 0xCC;
    if (checked) {
      seg.resize(length - 2);
      if (!in.read(at + 2, seg.data(), seg.size())) return failed(jpeg, truncated(jpeg));
      if (isFrameMarker(marker) && haveFrame)
        return failed(jpeg, "JPEG file has two frame headers");
      if (marker == 0xDA && !haveFrame)
        return failed(jpeg, "JPEG scan comes before its frame header");
      const std::string e = jpegSegmentError(marker, seg, tables);
      if (!e.empty()) return failed(jpeg, e);
    }
    if (isFrameMarker(marker)) {
      probe = single(jpeg, be16(seg.data() + 3), be16(seg.data() + 1));
      if (!probe.ok()) return probe;
      if (probe.width > kMaxJpegSide || probe.height > kMaxJpegSide)
        return failed(jpeg, "JPEG image is over libjpeg's limit of 65500 on a side");
      if (seg[5] < 1 || seg[5] > kMaxChannels)
        return failed(jpeg, "JPEG image has " + std::to_string(seg[5]) + " components");
      haveFrame = true;
    } else if (marker == 0xDA) {
      // libjpeg takes a sequential frame whose first scan holds every component for
      // a single-scan image and refuses a second scan.
      if (singleScan) return failed(jpeg, "JPEG sequential image has a second scan");
      if (scans == 0) singleScan = tables.sequential && seg[0] == tables.frameIds.size();
      if (++scans > kMaxJpegScans)
        return failed(jpeg, "JPEG file has more than " + std::to_string(kMaxJpegScans) + " scans");
    }
    at += length;
    inScan = marker == 0xDA;
  }
  if (!haveFrame) return failed(jpeg, "JPEG file has no frame header");
  if (scans == 0) return failed(jpeg, "JPEG file has no image data");
  return probe;
}

// ---- TIFF: every image directory in the chain, classic (32-bit offsets) or BigTIFF.
ImageProbe probeTiff(Source& in) {
  const ImageFormat tiff = ImageFormat::kTiff;
  std::uint8_t h[16];
  if (!in.read(0, h, 8)) return failed(tiff, truncated(tiff));
  const bool little = h[0] == 'I';
  auto u16 = [little](const std::uint8_t* p) { return little ? le16(p) : be16(p); };
  auto u32 = [little](const std::uint8_t* p) { return little ? le32(p) : be32(p); };
  auto u64 = [little](const std::uint8_t* p) { return little ? le64(p) : be64(p); };
  const bool big = u16(h + 2) == 43;
  std::uint64_t next = 0;
  if (big) {
    if (!in.read(0, h, 16)) return failed(tiff, truncated(tiff));
    if (u16(h + 4) != 8 || u16(h + 6) != 0) return failed(tiff, "BigTIFF header is malformed");
    next = u64(h + 8);
  } else {
    next = u32(h + 4);
  }
  const std::size_t countSize = big ? 8 : 2, entrySize = big ? 20 : 12, offsetSize = big ? 8 : 4;

  ImageProbe probe;
  probe.format = tiff;
  std::set<std::uint64_t> seen;
  std::vector<std::uint8_t> entries;
  while (next != 0) {
    const int page = probe.pages + 1;
    const std::string what = "TIFF page " + std::to_string(page);
    if (page > kMaxTiffPages)
      return failed(tiff, "TIFF file has more than " + std::to_string(kMaxTiffPages) + " pages");
    if (!seen.insert(next).second) return failed(tiff, "TIFF page chain loops");
    std::uint8_t c[8];
    if (!in.read(next, c, countSize)) return failed(tiff, what + " is outside the file");
    const std::uint64_t count = big ? u64(c) : u16(c);
    if (count == 0 || count > kMaxTiffEntries)
      return failed(tiff, what + " has " + std::to_string(count) + " tags");
    entries.resize(static_cast<std::size_t>(count) * entrySize + offsetSize);
    if (!in.read(next + countSize, entries.data(), entries.size()))
      return failed(tiff, what + " is truncated");

    std::int64_t width = -1, height = -1, tileWidth = 0, tileHeight = 0;
    std::int64_t samples = 1, bits = 1;
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* e = entries.data() + i * entrySize;
      const std::uint32_t tag = u16(e), type = u16(e + 2);
      const std::uint64_t n = big ? u64(e + 4) : u32(e + 4);
      const std::uint8_t* value = e + (big ? 12 : 8);
      // Only single SHORT or LONG values matter here; BitsPerSample may be a list of
      // one value per sample, whose first entry sits in the field when it fits.
      std::int64_t v = -1;
      if (type == 3 && (n == 1 || (tag == 258 && n <= offsetSize / 2))) v = u16(value);
      if (type == 4 && n == 1) v = u32(value);
      if (type == 16 && n == 1) v = static_cast<std::int64_t>(u64(value) & 0x7FFFFFFFFFFFFFFF);
      switch (tag) {
        case 256:
          width = v;
          break;
        case 257:
          height = v;
          break;
        case 258:
          bits = v < 0 ? bits : v;
          break;
        case 277:
          samples = v;
          break;
        case 322:
          tileWidth = v;
          break;
        case 323:
          tileHeight = v;
          break;
        default:
          break;
      }
    }
    const std::string sizeProblem = sizeError(what, width, height);
    if (!sizeProblem.empty()) return failed(tiff, sizeProblem);
    if (samples < 1 || samples > kMaxChannels || bits < 1 || bits > 16)
      return failed(tiff, what + " has an unsupported sample layout");
    // A tile is allocated whole, whatever the image size.
    if (tileWidth != 0 || tileHeight != 0) {
      const std::string tileProblem = sizeError(what + " tile", tileWidth, tileHeight);
      if (!tileProblem.empty()) return failed(tiff, tileProblem);
    }
    if (page == 1) {
      probe.width = static_cast<int>(width);
      probe.height = static_cast<int>(height);
    }
    probe.pages = page;
    const std::uint8_t* tail = entries.data() + count * entrySize;
    next = big ? u64(tail) : u32(tail);
  }
  if (probe.pages == 0) return failed(tiff, "TIFF file has no pages");
  return probe;
}

// ---- GIF: logical screen, then every block; the frames' rasters are all held at once
// by the decoder, so their total area is capped too.
bool skipSubBlocks(Source& in, std::uint64_t& at) {
  for (;;) {
    std::uint8_t n = 0;
    if (!in.read(at++, &n, 1)) return false;
    if (n == 0) return true;
    at += n;
    if (at > in.size()) return false;
  }
}

ImageProbe probeGif(Source& in) {
  const ImageFormat gif = ImageFormat::kGif;
  std::uint8_t h[13];
  if (!in.read(0, h, sizeof h)) return failed(gif, truncated(gif));
  const std::uint32_t screenWidth = le16(h + 6), screenHeight = le16(h + 8);
  if (screenWidth != 0 && screenHeight != 0) {
    const std::string e = sizeError("GIF screen", screenWidth, screenHeight);
    if (!e.empty()) return failed(gif, e);
  }
  std::uint64_t at = 13;
  if (h[10] & 0x80) at += 3u << ((h[10] & 7) + 1);

  ImageProbe probe;
  probe.format = gif;
  std::int64_t totalPixels = 0;
  for (;;) {
    std::uint8_t block = 0;
    if (!in.read(at++, &block, 1)) break;  // a missing trailer is tolerated
    if (block == 0x3B) break;
    if (block == 0x21) {
      ++at;  // label
      if (!skipSubBlocks(in, at)) break;
      continue;
    }
    if (block != 0x2C) return failed(gif, "GIF file holds an unknown block");
    const std::string what = "GIF frame " + std::to_string(probe.pages + 1);
    if (probe.pages >= kMaxGifFrames)
      return failed(gif, "GIF file has more than " + std::to_string(kMaxGifFrames) + " frames");
    std::uint8_t d[9];
    if (!in.read(at, d, sizeof d)) return failed(gif, what + " is truncated");
    const std::uint32_t width = le16(d + 4), height = le16(d + 6);
    const std::string e = sizeError(what, width, height);
    if (!e.empty()) return failed(gif, e);
    totalPixels += std::int64_t{width} * height;
    if (totalPixels > detail::kMaxImagePixels)
      return failed(gif, "GIF frames together hold more than " +
                             std::to_string(detail::kMaxImagePixels) + " pixels");
    if (probe.pages == 0) {
      probe.width = static_cast<int>(width);
      probe.height = static_cast<int>(height);
    }
    ++probe.pages;
    at += sizeof d;
    if (d[8] & 0x80) at += 3u << ((d[8] & 7) + 1);
    ++at;  // LZW code size
    if (!skipSubBlocks(in, at)) break;
  }
  if (probe.pages == 0) return failed(gif, "GIF file has no frames");
  return probe;
}

// ---- PNM: the magic, then whitespace-separated numbers with # comments (P1-P6), or
// the PAM header's WIDTH and HEIGHT lines (P7).
ImageProbe probePnm(Source& in) {
  const ImageFormat pnm = ImageFormat::kPnm;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(in.size(), kMaxPnmHeader));
  std::string text(n, '\0');
  if (!in.read(0, &text[0], n)) return failed(pnm, truncated(pnm));
  std::size_t at = 2;
  // Next whitespace-separated word, skipping comments; empty at the end of the text.
  auto word = [&]() {
    for (;;) {
      while (at < n && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (at < n && text[at] == '#') {
        while (at < n && text[at] != '\n' && text[at] != '\r') ++at;
        continue;
      }
      break;
    }
    const std::size_t from = at;
    while (at < n && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return text.substr(from, at - from);
  };
  auto number = [](const std::string& s) -> std::int64_t {
    if (s.empty() || s.size() > 12) return -1;
    std::int64_t v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  std::int64_t width = -1, height = -1;
  if (text[1] == '7') {
    for (int words = 0; words < 64; ++words) {
      const std::string key = word();
      if (key.empty() || key == "ENDHDR") break;
      if (key == "WIDTH") width = number(word());
      if (key == "HEIGHT") height = number(word());
    }
  } else {
    width = number(word());
    height = number(word());
  }
  if (width < 0 || height < 0) return failed(pnm, "PNM header is malformed");
  return single(pnm, width, height);
}

// ---- WebP: a RIFF file whose first chunk is a lossy, lossless or extended header.
ImageProbe probeWebp(Source& in) {
  const ImageFormat webp = ImageFormat::kWebp;
  std::uint8_t h[30];
  if (!in.read(0, h, sizeof h)) return failed(webp, truncated(webp));
  if (std::memcmp(h + 12, "VP8 ", 4) == 0) {
    if (h[23] != 0x9D || h[24] != 0x01 || h[25] != 0x2A)
      return failed(webp, "WebP frame header is malformed");
    return single(webp, le16(h + 26) & 0x3FFF, le16(h + 28) & 0x3FFF);
  }
  if (std::memcmp(h + 12, "VP8L", 4) == 0) {
    if (h[20] != 0x2F) return failed(webp, "WebP lossless header is malformed");
    const std::uint32_t bits = le32(h + 21);
    return single(webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (std::memcmp(h + 12, "VP8X", 4) == 0) {
    const std::uint32_t width = (le16(h + 24) | std::uint32_t{h[26]} << 16) + 1;
    const std::uint32_t height = (le16(h + 27) | std::uint32_t{h[29]} << 16) + 1;
    return single(webp, width, height);
  }
  return failed(webp, "WebP file holds no image header");
}

// ---- JPEG 2000: the codestream's size segment decides what the decoder allocates;
// in a boxed file the header box must agree with it.
ImageProbe probeCodestream(Source& in, std::uint64_t at) {
  const ImageFormat jp2 = ImageFormat::kJp2;
  std::uint8_t s[42];
  if (!in.read(at, s, sizeof s)) return failed(jp2, truncated(jp2));
  if (be16(s) != 0xFF4F || be16(s + 2) != 0xFF51)
    return failed(jp2, "JPEG 2000 codestream is malformed");
  const std::int64_t xs = be32(s + 8), ys = be32(s + 12), x0 = be32(s + 16), y0 = be32(s + 20);
  const std::int64_t tw = be32(s + 24), th = be32(s + 28);
  const std::uint32_t components = be16(s + 40);
  ImageProbe probe = single(jp2, xs - x0, ys - y0);
  if (!probe.ok()) return probe;
  if (components < 1 || components > kMaxChannels)
    return failed(jp2, "JPEG 2000 image has " + std::to_string(components) + " components");
  const std::string tile = sizeError("JPEG 2000 tile", std::min(tw, xs), std::min(th, ys));
  if (!tile.empty()) return failed(jp2, tile);
  return probe;
}

ImageProbe probeJp2(Source& in) {
  const ImageFormat jp2 = ImageFormat::kJp2;
  std::uint8_t sig[4];
  if (!in.read(0, sig, 4)) return failed(jp2, truncated(jp2));
  if (be32(sig) == 0xFF4FFF51) return probeCodestream(in, 0);

  std::int64_t headerWidth = -1, headerHeight = -1;
  std::uint64_t at = 0, end = in.size();
  for (int boxes = 0; boxes < kMaxBoxes && at < end; ++boxes) {
    std::uint8_t b[16];
    if (!in.read(at, b, 8)) break;
    std::uint64_t length = be32(b), header = 8;
    if (length == 1) {
      if (!in.read(at + 8, b + 8, 8)) return failed(jp2, truncated(jp2));
      length = be64(b + 8);
      header = 16;
    } else if (length == 0) {
      length = end - at;
    }
    if (length < header || length > end - at) return failed(jp2, "JPEG 2000 box is malformed");
    if (std::memcmp(b + 4, "jp2h", 4) == 0) {
      // Descend: the image header box is inside.
      at += header;
      end = at + (length - header);
      continue;
    }
    if (std::memcmp(b + 4, "ihdr", 4) == 0) {
      std::uint8_t ih[8];
      if (!in.read(at + header, ih, 8)) return failed(jp2, truncated(jp2));
      headerHeight = be32(ih);
      headerWidth = be32(ih + 4);
    }
    if (std::memcmp(b + 4, "jp2c", 4) == 0) {
      ImageProbe probe = probeCodestream(in, at + header);
      if (probe.ok() && headerWidth >= 0 &&
          (headerWidth != probe.width || headerHeight != probe.height))
        return failed(jp2, "JPEG 2000 header and codestream disagree on the image size");
      return probe;
    }
    at += length;
    if (at >= end) end = in.size();  // left the header box
  }
  return failed(jp2, "JPEG 2000 file holds no codestream");
}

ImageFormat formatOf(Source& in) {
  std::uint8_t m[12] = {};
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(in.size(), sizeof m));
  if (!in.read(0, m, n)) return ImageFormat::kUnknown;
  if (n >= 2 && m[0] == 'B' && m[1] == 'M') return ImageFormat::kBmp;
  if (n >= 8 && std::memcmp(m, "\x89PNG\r\n\x1A\n", 8) == 0) return ImageFormat::kPng;
  if (n >= 3 && m[0] == 0xFF && m[1] == 0xD8 && m[2] == 0xFF) return ImageFormat::kJpeg;
  if (n >= 4 && (std::memcmp(m, "II*\0", 4) == 0 || std::memcmp(m, "MM\0*", 4) == 0 ||
                 std::memcmp(m, "II+\0", 4) == 0 || std::memcmp(m, "MM\0+", 4) == 0))
    return ImageFormat::kTiff;
  if (n >= 6 && (std::memcmp(m, "GIF87a", 6) == 0 || std::memcmp(m, "GIF89a", 6) == 0))
    return ImageFormat::kGif;
  if (n >= 2 && m[0] == 'P' && m[1] >= '1' && m[1] <= '7') return ImageFormat::kPnm;
  if (n >= 12 && std::memcmp(m, "RIFF", 4) == 0 && std::memcmp(m + 8, "WEBP", 4) == 0)
    return ImageFormat::kWebp;
  if (n >= 12 && std::memcmp(m, "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0) return ImageFormat::kJp2;
  if (n >= 4 && std::memcmp(m, "\xFF\x4F\xFF\x51", 4) == 0) return ImageFormat::kJp2;
  return ImageFormat::kUnknown;
}

ImageProbe probe(Source& in) {
  switch (formatOf(in)) {
    case ImageFormat::kBmp:
      return probeBmp(in);
    case ImageFormat::kPng:
      return probePng(in);
    case ImageFormat::kJpeg:
      return probeJpeg(in);
    case ImageFormat::kTiff:
      return probeTiff(in);
    case ImageFormat::kGif:
      return probeGif(in);
    case ImageFormat::kPnm:
      return probePnm(in);
    case ImageFormat::kWebp:
      return probeWebp(in);
    case ImageFormat::kJp2:
      return probeJp2(in);
    case ImageFormat::kUnknown:
      break;
  }
  return failed(ImageFormat::kUnknown,
                in.size() == 0 ? "file is empty" : "not an image file of a known format");
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

const char* imageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::kBmp:
      return "BMP";
    case ImageFormat::kPng:
      return "PNG";
    case ImageFormat::kJpeg:
      return "JPEG";
    case ImageFormat::kTiff:
      return "TIFF";
    case ImageFormat::kGif:
      return "GIF";
    case ImageFormat::kPnm:
      return "PNM";
    case ImageFormat::kWebp:
      return "WebP";
    case ImageFormat::kJp2:
      return "JPEG 2000";
    case ImageFormat::kUnknown:
      break;
  }
  return "unknown";
}

ImageProbe probeImage(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) size = 0;
  MemorySource in(data, size);
  return probe(in);
}

ImageProbe probeImageFile(const char* path) {
  if (path == nullptr || *path == '\0') return failed(ImageFormat::kUnknown, "no file name");
  // Non-blocking, so that a FIFO is refused rather than waited on.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(ImageFormat::kUnknown, "cannot open the file");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed(ImageFormat::kUnknown, "not a regular file");
  }
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return failed(ImageFormat::kUnknown, "cannot open the file");
  }
  FileSource in(file.get(), static_cast<std::uint64_t>(st.st_size));
  return probe(in);
}

}  // namespace quillmark

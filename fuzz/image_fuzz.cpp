// One image decoder (chosen at build time) on arbitrary bytes, asked what the
// program asks of it:
// - the header alone: a size within the limits, or a refusal with a message;
// - the whole picture (when small: a large one is only ever shown reduced):
//   the header's size, or a refusal; never a picture where the header was
//   refused;
// - reduced by 2, 4 and 8 (a large one by 8 only), as a board view asks
//   (and for JPEG 2000 over a part): a picture of the reduced size of the
//   header's, or a refusal; for PNG, whose reduction is the mean of each box
//   of pixels, exactly the box means of the whole decode, interlaced or not.
// The PNG target mutates inputs with their chunk checksums mostly set right
// and, half the time, the picture's rows inflated, mutated and deflated
// again, so that mutations reach the rows rather than stop at a checksum.
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/image_codec.h"

namespace {
namespace codec = pf::codec;

// Pictures up to this size are also decoded whole; larger ones only
// reduced (the decode limit and the fuzzer's pace both ask it).
constexpr int64_t kWholeUpTo = 1'000'000;
constexpr int64_t kFewTileComponents = 4096;
constexpr int64_t kMaxFuzzedTileComponents = 65536;

int64_t Ceil(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The mean of each used x used box of `whole`, rounded as the reduced PNG
// decode rounds, compared with `reduced`.
bool BoxMeans(const QImage& whole, const QImage& reduced, int used) {
  for (int oy = 0; oy < reduced.height(); ++oy)
    for (int ox = 0; ox < reduced.width(); ++ox) {
      uint32_t sum[4] = {}, n = 0;
      for (int y = oy * used; y < std::min(whole.height(), (oy + 1) * used); ++y) {
        const unsigned char* row = whole.constScanLine(y);
        for (int x = ox * used; x < std::min(whole.width(), (ox + 1) * used); ++x, ++n)
          for (int c = 0; c < 4; ++c) sum[c] += row[x * 4 + c];
      }
      const unsigned char* got = reduced.constScanLine(oy) + ox * 4;
      for (int c = 0; c < 4; ++c)
        if (got[c] != (sum[c] + n / 2) / n) return false;
    }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;

  codec::Reduction header;
  header.sizeOnly = true;
  QImage none;
  const bool sized = codec::YRM_FUZZ_DECODER(bytes, none, error, &header);
  Check(sized || !error.empty(), "header refused without a message");
  const int w = header.fullWidth, h = header.fullHeight;
  if (sized)
    Check(none.isNull() && w >= 1 && h >= 1 && w <= codec::kMaxSide && h <= codec::kMaxSide &&
              int64_t(w) * h <= codec::kMaxPixels,
          "header read gave a picture or a size out of bounds");

  QImage whole;
  bool wholeOk = false;
  if (!sized || int64_t(w) * h <= kWholeUpTo) {
    error.clear();
    wholeOk = codec::YRM_FUZZ_DECODER(bytes, whole, error, nullptr);
    Check(wholeOk || !error.empty(), "refused without a message");
    Check(!wholeOk || sized, "decoded a picture whose header was refused");
    if (wholeOk)
      Check(!whole.isNull() && whole.width() == w && whole.height() == h,
            "decoded picture not of the header's size");
  }
  if (!sized) return 0;
  // The decoder sets up every tile before it decodes any: an input of a few
  // bytes declaring the most tiles the header allows costs as much as
  // thousands of others, so beyond this only its header read is fuzzed.
  if (header.tileComponents > kMaxFuzzedTileComponents) return 0;

  // A large picture, or one cut into many tiles, is decoded reduced once:
  // each decode of it costs the fuzzer as much as hundreds of small ones.
  const bool heavy = int64_t(w) * h > kWholeUpTo || header.tileComponents > kFewTileComponents;
  for (const int r : {2, 4, 8}) {
    if (heavy && r != 8) continue;
    QImage reduced;
    codec::Reduction reduction;
    reduction.largest = [r](int, int) { return r; };
#ifndef YRM_FUZZ_PNG
    // JPEG 2000 decodes only the part a view needs: the middle of it here.
    if (r == 4)
      reduction.area = [](int pw, int ph) { return pf::ImageArea{pw / 4, ph / 4, pw - pw / 4, ph - ph / 4}; };
#endif
    error.clear();
    const bool ok = codec::YRM_FUZZ_DECODER(bytes, reduced, error, &reduction);
    Check(ok || !error.empty(), "reduced decode refused without a message");
    if (!ok) {
#ifdef YRM_FUZZ_PNG
      Check(!wholeOk, "reduced decode refused a picture the whole decode gave");
#endif
      continue;
    }
    const int used = reduction.used;
    const int finest = codec::FinestReduction(w, h);
    Check(reduction.fullWidth == w && reduction.fullHeight == h,
          "reduced decode's full size is not the header's");
    Check(used >= 1 && (used & (used - 1)) == 0 && used <= std::max(r, finest),
          "reduced decode took a reduction it was not allowed");
    const pf::ImageArea part = reduction.part.Empty() ? pf::ImageArea{0, 0, w, h} : reduction.part;
    Check(part.left >= 0 && part.top >= 0 && part.right <= w && part.bottom <= h,
          "decoded part outside the picture");
    const int64_t pw = part.right - part.left, ph = part.bottom - part.top;
    Check(!reduced.isNull() && reduced.width() >= 1 && reduced.height() >= 1 &&
              reduced.width() <= Ceil(pw, used) + 1 && reduced.height() <= Ceil(ph, used) + 1 &&
              int64_t(reduced.width()) * reduced.height() <= codec::kMaxDecodedPixels,
          "reduced picture out of bounds");
#ifdef YRM_FUZZ_PNG
    Check(used == std::min(std::max(r, finest), 64), "PNG reduced by other than it was asked");
    Check(reduced.width() == Ceil(w, used) && reduced.height() == Ceil(h, used),
          "PNG reduced to the wrong size");
    if (wholeOk) {
      Check(reduced.format() == whole.format(), "PNG reduced into another pixel format");
      Check(BoxMeans(whole, reduced, used), "PNG reduced is not the box means of the whole");
    }
#endif
  }
  return 0;
}

#ifdef YRM_FUZZ_PNG
#include <zlib.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {
uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void PutBe32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(v >> shift));
}

struct Chunk {
  std::string type, body;
};

// The chunks after the signature, as far as they are whole.
std::vector<Chunk> Chunks(const uint8_t* data, size_t size) {
  std::vector<Chunk> chunks;
  for (size_t pos = 8; pos + 12 <= size;) {
    const uint32_t length = Be32(data + pos);
    if (length > size - pos - 12) break;
    chunks.push_back({std::string(reinterpret_cast<const char*>(data + pos + 4), 4),
                      std::string(reinterpret_cast<const char*>(data + pos + 8), length)});
    pos += 12 + length;
  }
  return chunks;
}

std::string Png(const std::vector<Chunk>& chunks) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  for (const Chunk& c : chunks) {
    PutBe32(out, uint32_t(c.body.size()));
    const std::string typed = c.type + c.body;
    out += typed;
    PutBe32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  }
  return out;
}

// Sets every whole chunk's checksum right.
void FixChecksums(uint8_t* data, size_t size) {
  for (size_t pos = 8; pos + 12 <= size;) {
    const uint32_t length = Be32(data + pos);
    if (length > size - pos - 12) break;
    const uint32_t crc = uint32_t(crc32(0, data + pos + 4, uInt(length) + 4));
    for (int k = 0; k < 4; ++k) data[pos + 8 + length + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
    pos += 12 + length;
  }
}

// The picture data inflated (at most `limit` bytes), mutated and deflated
// into one IDAT chunk, or the header's fields mutated; 0 when the input has
// no picture data that inflates.
size_t MutateRows(uint8_t* data, size_t size, size_t maxSize, std::minstd_rand& rng) {
  constexpr size_t kLimit = 1 << 20;
  std::vector<Chunk> chunks = Chunks(data, size);
  std::string z;
  size_t first = chunks.size();
  for (size_t k = 0; k < chunks.size(); ++k)
    if (chunks[k].type == "IDAT") {
      first = std::min(first, k);
      z += chunks[k].body;
    }
  if (first == chunks.size() || chunks.empty() || chunks[0].type != "IHDR" || chunks[0].body.size() != 13)
    return 0;
  static std::vector<uint8_t> raw;  // kept: a megabyte zeroed at every mutation would slow the run
  raw.resize(kLimit);
  uLongf got = kLimit;
  const int inflated =
      uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(z.data()), uLong(z.size()));
  if (inflated != Z_OK && inflated != Z_BUF_ERROR) return 0;
  raw.resize(got);
  if (rng() % 4 == 0) {
    // Width, height, depth, colour type, interlacing.
    uint8_t ihdr[13];
    std::memcpy(ihdr, chunks[0].body.data(), 13);
    LLVMFuzzerMutate(ihdr, 13, 13);
    chunks[0].body.assign(reinterpret_cast<const char*>(ihdr), 13);
  } else {
    const size_t room = std::min(kLimit, raw.size() * 2 + 64);
    const size_t n = raw.size();
    raw.resize(room);
    raw.resize(LLVMFuzzerMutate(raw.data(), n, room));
  }
  uLongf zsize = compressBound(uLong(raw.size()));
  std::string deflated(zsize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &zsize, raw.data(), uLong(raw.size()), 1) != Z_OK)
    return 0;
  deflated.resize(zsize);
  std::vector<Chunk> rebuilt;
  for (size_t k = 0; k < chunks.size(); ++k) {
    if (chunks[k].type != "IDAT")
      rebuilt.push_back(chunks[k]);
    else if (k == first)
      rebuilt.push_back({"IDAT", deflated});
  }
  const std::string out = Png(rebuilt);
  if (out.size() > maxSize) return 0;
  std::memcpy(data, out.data(), out.size());
  return out.size();
}
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand rng(seed);
  if (rng() % 2 == 0)
    if (const size_t n = MutateRows(data, size, maxSize, rng)) return n;
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (rng() % 16 != 0) FixChecksums(data, size);  // now and then a wrong one stays
  return size;
}
#endif

#include "platform/render/cairo/row_deflate.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

namespace render {

namespace {

constexpr std::size_t kWindow = 32768;    // the farthest a match may reach back
constexpr std::size_t kLongest = 258;     // the longest match
constexpr std::size_t kShortest = 4;      // shorter repeats are cheaper as literals
constexpr std::size_t kBand = 64 * 1024;  // bytes matched between slides of the window
constexpr std::size_t kBlockTokens = 1 << 15;
constexpr int kHashBits = 15;

// The length and distance codes: their first values and extra bits.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code-length code's lengths are written in.
constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr int kLiteralCodes = 286, kDistanceCodes = 30, kEndOfBlock = 256;

constexpr auto kLengthCode = [] {
  std::array<std::uint8_t, kLongest + 1> table{};
  int code = 0;
  for (int length = 3; length <= 258; ++length) {
    while (code < 28 && kLengthBase[code + 1] <= length) ++code;
    table[length] = static_cast<std::uint8_t>(code);
  }
  return table;
}();

// Distances up to 256 one by one, the rest by 128s: every code past 256 starts at 128k + 1.
constexpr auto kDistanceCode = [] {
  std::array<std::uint8_t, 512> table{};
  const auto codeOf = [](int distance) {
    int code = 0;
    while (code < 29 && kDistanceBase[code + 1] <= distance) ++code;
    return static_cast<std::uint8_t>(code);
  };
  for (int d = 1; d <= 256; ++d) table[d - 1] = codeOf(d);
  for (int k = 2; k < 256; ++k) table[256 + k] = codeOf(128 * k + 1);
  return table;
}();

int distanceCode(int distance) {
  return distance <= 256 ? kDistanceCode[distance - 1] : kDistanceCode[256 + ((distance - 1) >> 7)];
}

// Lengths of at most `limit` bits for the symbols' frequencies: a Huffman tree's, then the codes
// past the limit brought back to it and shorter ones lengthened until the code is complete again
// (Kraft's sum exactly 1); the most frequent symbols keep the shortest codes. Every code made has
// at least two symbols, so that any inflater takes it.
void codeLengths(const std::uint32_t* frequency, int count, int limit, std::uint8_t* lengths) {
  std::vector<int> used;
  for (int s = 0; s < count; ++s) {
    lengths[s] = 0;
    if (frequency[s] > 0) used.push_back(s);
  }
  const int n = static_cast<int>(used.size());
  if (n == 0) return;
  std::vector<int> parent(2 * static_cast<std::size_t>(n), -1);
  using Weighed = std::pair<std::uint64_t, int>;
  std::priority_queue<Weighed, std::vector<Weighed>, std::greater<>> queue;
  for (int i = 0; i < n; ++i) queue.push({frequency[used[i]], i});
  int nodes = n;
  while (queue.size() > 1) {
    const Weighed a = queue.top();
    queue.pop();
    const Weighed b = queue.top();
    queue.pop();
    parent[a.second] = parent[b.second] = nodes;
    queue.push({a.first + b.first, nodes++});
  }
  std::vector<int> depth(static_cast<std::size_t>(nodes), 0);
  for (int node = nodes - 2; node >= 0; --node) depth[node] = depth[parent[node]] + 1;
  std::array<int, 64> perLength{};
  for (int i = 0; i < n; ++i) ++perLength[std::clamp(depth[i], 1, limit)];
  std::uint64_t kraft = 0;  // in units of 2^-limit
  for (int l = 1; l <= limit; ++l) kraft += std::uint64_t(perLength[l]) << (limit - l);
  while (kraft > (std::uint64_t{1} << limit)) {
    // One code at the limit fewer; a shorter one split into two a bit longer.
    --perLength[limit];
    for (int l = limit - 1; l > 0; --l) {
      if (perLength[l] > 0) {
        --perLength[l];
        perLength[l + 1] += 2;
        break;
      }
    }
    --kraft;
  }
  std::sort(used.begin(), used.end(), [&](int a, int b) {
    return frequency[a] != frequency[b] ? frequency[a] > frequency[b] : a < b;
  });
  std::size_t next = 0;
  for (int l = 1; l <= limit; ++l) {
    for (int k = 0; k < perLength[l]; ++k) lengths[used[next++]] = static_cast<std::uint8_t>(l);
  }
}

// Canonical codes for the lengths, bit-reversed: deflate writes a code from its first bit on,
// into the low end of each byte.
void canonicalCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
  std::array<int, 16> perLength{};
  for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  std::array<int, 16> next{};
  for (int l = 1, code = 0; l < 16; ++l) {
    code = (code + perLength[l - 1]) << 1;
    next[l] = code;
  }
  for (int s = 0; s < count; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    int code = next[length]++, reversed = 0;
    for (int b = 0; b < length; ++b, code >>= 1) reversed = (reversed << 1) | (code & 1);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
}

// How many bytes from `a` on equal those from `b` on, up to `most`.
std::size_t sameBytes(const unsigned char* a, const unsigned char* b, std::size_t most) {
  std::size_t n = 0;
  for (; n + 8 <= most; n += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        return n + static_cast<std::size_t>(std::countr_zero(x ^ y) >> 3);
      } else {
        return n + static_cast<std::size_t>(std::countl_zero(x ^ y) >> 3);
      }
    }
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

std::uint32_t hashOfFour(const unsigned char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return (word * 2654435761u) >> (32 - kHashBits);
}

// A symbol of the code-length code, with its repeat count's extra bits.
struct LengthRun {
  int symbol;
  int extra;
  int extraBits;
};

// The code lengths of both codes, one after the other, as runs: 16 repeats the last length 3 to 6
// times, 17 writes 3 to 10 zeros, 18 writes 11 to 138.
std::vector<LengthRun> lengthRuns(const std::vector<std::uint8_t>& lengths) {
  std::vector<LengthRun> runs;
  for (std::size_t i = 0; i < lengths.size();) {
    const int length = lengths[i];
    std::size_t end = i + 1;
    while (end < lengths.size() && lengths[end] == length) ++end;
    int left = static_cast<int>(end - i);
    i = end;
    if (length == 0) {
      for (; left >= 11; left -= std::min(left, 138))
        runs.push_back({18, std::min(left, 138) - 11, 7});
      if (left >= 3) {
        runs.push_back({17, left - 3, 3});
        left = 0;
      }
    } else {
      runs.push_back({length, 0, 0});
      --left;
      for (; left >= 3; left -= std::min(left, 6)) runs.push_back({16, std::min(left, 6) - 3, 2});
    }
    for (; left > 0; --left) runs.push_back({length, 0, 0});
  }
  return runs;
}

}  // namespace

RowDeflater::RowDeflater(std::size_t rowBytes, std::string& out)
    : rowBytes_(rowBytes), out_(out), lastSeen_(std::size_t{1} << kHashBits, 0) {
  window_.reserve(kWindow + kBand + kLongest);
  tokens_.reserve(kBlockTokens);
}

void RowDeflater::add(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t room = kWindow + kBand + kLongest - window_.size();
    const std::size_t taken = std::min(room, size);
    window_.insert(window_.end(), bytes, bytes + taken);
    bytes += taken;
    size -= taken;
    // Matching stops the longest match short of the end, so that no match is cut by where the
    // bytes were split.
    if (window_.size() == kWindow + kBand + kLongest) {
      match(window_.size() - kLongest);
      slide();
    }
  }
}

void RowDeflater::finish() {
  match(window_.size());
  writeBlock(true);
  while (bitCount_ > 0) {
    out_.push_back(static_cast<char>(bits_ & 0xFF));
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  bits_ = 0;
  bitCount_ = 0;
}

void RowDeflater::match(std::size_t end) {
  const unsigned char* data = window_.data();
  const std::size_t size = window_.size();
  const bool rowsReachable = rowBytes_ <= kWindow;
  std::size_t i = next_;
  while (i < end) {
    const std::size_t most = std::min(kLongest, size - i);
    std::size_t best = 0, distance = 0;
    if (rowsReachable && i >= rowBytes_) {
      best = sameBytes(data + i, data + i - rowBytes_, most);
      distance = rowBytes_;
    }
    if (best < most && i >= 4) {
      const std::size_t run = sameBytes(data + i, data + i - 4, most);
      if (run > best) best = run, distance = 4;
    }
    // The last place these four bytes were seen, for what repeats elsewhere (the same glyph).
    if (best < 8 && i + 4 <= size) {
      std::uint32_t& seen = lastSeen_[hashOfFour(data + i)];
      const std::size_t here = i + dropped_ + 1;  // as places seen are counted
      if (seen > dropped_ && here - seen <= kWindow) {
        const std::size_t at = seen - 1 - dropped_;
        const std::size_t length = sameBytes(data + i, data + at, most);
        if (length > best) best = length, distance = i - at;
      }
      seen = static_cast<std::uint32_t>(here);
    }
    if (best >= kShortest) {
      tokens_.push_back({static_cast<std::uint16_t>(best), static_cast<std::uint16_t>(distance)});
      i += best;
    } else {
      tokens_.push_back({0, data[i]});
      ++i;
    }
    if (tokens_.size() == kBlockTokens) writeBlock(false);
  }
  next_ = i;
}

void RowDeflater::slide() {
  // Keep the window's 32 KiB behind the next byte.
  if (next_ <= kWindow) return;
  const std::size_t dropped = next_ - kWindow;
  window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(dropped));
  next_ -= dropped;
  dropped_ += dropped;
  // Places are counted from the last rebase, so that most slides leave the table alone.
  if (dropped_ > std::size_t{1} << 31) {
    for (std::uint32_t& seen : lastSeen_)
      seen = seen > dropped_ ? static_cast<std::uint32_t>(seen - dropped_) : 0;
    dropped_ = 0;
  }
}

void RowDeflater::writeBlock(bool last) {
  std::array<std::uint32_t, kLiteralCodes> literalCount{};
  std::array<std::uint32_t, kDistanceCodes> distanceCount{};
  for (const Token& t : tokens_) {
    if (t.length == 0) {
      ++literalCount[t.value];
    } else {
      ++literalCount[257 + kLengthCode[t.length]];
      ++distanceCount[distanceCode(t.value)];
    }
  }
  literalCount[kEndOfBlock] = 1;
  // At least two symbols in each code, so that each is complete.
  const auto inUse = [](const auto& counts) {
    return std::count_if(counts.begin(), counts.end(), [](std::uint32_t c) { return c > 0; });
  };
  if (inUse(literalCount) < 2) literalCount[0] |= 1;
  if (inUse(distanceCount) < 2) distanceCount[0] |= 1, distanceCount[1] |= 1;

  std::array<std::uint8_t, kLiteralCodes> literalLengths{};
  std::array<std::uint8_t, kDistanceCodes> distanceLengths{};
  codeLengths(literalCount.data(), kLiteralCodes, 15, literalLengths.data());
  codeLengths(distanceCount.data(), kDistanceCodes, 15, distanceLengths.data());
  int literals = kLiteralCodes;
  while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
  int distances = kDistanceCodes;
  while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;

  std::vector<std::uint8_t> lengths(literalLengths.begin(), literalLengths.begin() + literals);
  lengths.insert(lengths.end(), distanceLengths.begin(), distanceLengths.begin() + distances);
  const std::vector<LengthRun> runs = lengthRuns(lengths);
  std::array<std::uint32_t, 19> runCount{};
  for (const LengthRun& run : runs) ++runCount[run.symbol];
  if (inUse(runCount) < 2) runCount[runCount[0] > 0 ? 1 : 0] |= 1;
  std::array<std::uint8_t, 19> runLengths{};
  codeLengths(runCount.data(), 19, 7, runLengths.data());
  std::array<std::uint16_t, 19> runCodes{};
  canonicalCodes(runLengths.data(), 19, runCodes.data());
  int written = 19;
  while (written > 4 && runLengths[kCodeLengthOrder[written - 1]] == 0) --written;

  std::array<std::uint16_t, kLiteralCodes> literalCodes{};
  std::array<std::uint16_t, kDistanceCodes> distanceCodes{};
  canonicalCodes(literalLengths.data(), kLiteralCodes, literalCodes.data());
  canonicalCodes(distanceLengths.data(), kDistanceCodes, distanceCodes.data());

  const auto put = [this](std::uint32_t value, int count) {
    bits_ |= std::uint64_t{value} << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
      const char bytes[4] = {static_cast<char>(bits_), static_cast<char>(bits_ >> 8),
                             static_cast<char>(bits_ >> 16), static_cast<char>(bits_ >> 24)};
      out_.append(bytes, 4);
      bits_ >>= 32;
      bitCount_ -= 32;
    }
  };
  put(last ? 1 : 0, 1);
  put(2, 2);  // Huffman codes of the block's own
  put(static_cast<std::uint32_t>(literals - 257), 5);
  put(static_cast<std::uint32_t>(distances - 1), 5);
  put(static_cast<std::uint32_t>(written - 4), 4);
  for (int i = 0; i < written; ++i) put(runLengths[kCodeLengthOrder[i]], 3);
  for (const LengthRun& run : runs) {
    put(runCodes[run.symbol], runLengths[run.symbol]);
    if (run.extraBits > 0) put(static_cast<std::uint32_t>(run.extra), run.extraBits);
  }
  for (const Token& t : tokens_) {
    if (t.length == 0) {
      put(literalCodes[t.value], literalLengths[t.value]);
      continue;
    }
    const int code = kLengthCode[t.length];
    put(literalCodes[257 + code], literalLengths[257 + code]);
    if (kLengthExtra[code] > 0)
      put(static_cast<std::uint32_t>(t.length - kLengthBase[code]), kLengthExtra[code]);
    const int d = distanceCode(t.value);
    put(distanceCodes[d], distanceLengths[d]);
    if (kDistanceExtra[d] > 0)
      put(static_cast<std::uint32_t>(t.value - kDistanceBase[d]), kDistanceExtra[d]);
  }
  put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
  tokens_.clear();
}

}  // namespace render

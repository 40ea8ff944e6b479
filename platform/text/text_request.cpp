/*
 * Hashes a text request by folding every field that operator== compares into one seed, so equal
 * requests hash alike.
 */
#include "platform/text/text_request.hpp"

namespace {

// The shifts of the running seed make the order of fields count, so swapping two values changes
// the result.
void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t std::hash<text::TextRequest>::operator()(const text::TextRequest& r) const noexcept {
  std::size_t seed = std::hash<std::string>{}(r.text);
  // std::hash<double> hashes 0.0 and -0.0 alike, as operator== compares them.
  combine(seed, std::hash<double>{}(r.font.size));
  combine(seed, std::hash<int>{}(r.font.weight));
  combine(seed, (r.font.rounded ? 1u : 0u) | (r.font.monospacedDigits ? 2u : 0u));
  combine(seed, std::hash<double>{}(r.font.lineHeight));
  combine(seed, r.maxWidth ? std::hash<double>{}(*r.maxWidth) : 0x51ed27);
  combine(seed, r.lineLimit ? std::hash<int>{}(*r.lineLimit) : 0x1ce4e5);
  combine(seed, std::hash<double>{}(r.minimumScaleFactor));
  // Direction is 0 or 1, so each pair gets its own number: center with right to left is 1 * 3 + 1
  // = 4.
  combine(seed, static_cast<std::size_t>(r.alignment) * 3 + static_cast<std::size_t>(r.direction));
  return seed;
}

#pragma once

// The variants of an audit: for each presentation, the grid of its inputs' axes, and the variants
// a budget lets the audit lay out, sampled evenly with the corners of every axis in.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workbench/audit/audit_suite.hpp"

namespace host {

enum class AxisKind { textSize, locale, store, elapsed, device, scheme, systemVersion };

struct SpaceAxis {
  AxisKind kind;
  std::size_t storeAxis = 0;        // which of the store's axes, for AxisKind::store
  std::vector<std::size_t> values;  // indices into the AuditAxes list it draws from
  // Ordered axes have two corners, their ends; every value of the others is a corner.
  bool ordered = false;
};

// One presentation's grid. Its axes come in the order a case is shrunk: text size, locale, the
// store's axes (home) or the instant (Live Activity), then device, scheme and system version. A
// variant's index orders the grid by its axes, the first most significant, so of two variants
// the one with the lower index is the smaller case.
struct VariantSpace {
  std::size_t presentation = 0;  // into AuditAxes::presentations
  std::vector<SpaceAxis> axes;

  std::uint64_t size() const;
  // Each axis' position (into SpaceAxis::values) at `index`, and back.
  std::vector<std::size_t> coordinates(std::uint64_t index) const;
  std::uint64_t indexOf(const std::vector<std::size_t>& coordinates) const;
  // The corners in index order: every ordered axis at an end, the others anywhere.
  std::vector<std::uint64_t> corners() const;
};

// A variant of the audit: its space and its index there, in one number that sorts by both, so a
// sample of a million takes 8 MB.
class VariantKey {
 public:
  constexpr VariantKey() = default;
  constexpr VariantKey(std::uint32_t space, std::uint64_t index)
      : bits_((std::uint64_t{space} << kIndexBits) | index) {}

  constexpr std::uint32_t space() const { return static_cast<std::uint32_t>(bits_ >> kIndexBits); }
  constexpr std::uint64_t index() const { return bits_ & ((std::uint64_t{1} << kIndexBits) - 1); }
  constexpr std::uint64_t bits() const { return bits_; }

  friend constexpr auto operator<=>(const VariantKey&, const VariantKey&) = default;

 private:
  static constexpr int kIndexBits = 48;
  std::uint64_t bits_ = 0;
};

// The most variants a budget can ask for: what the audit keeps of each (its key and its faults,
// about 24 bytes) stays under 24 MB.
inline constexpr std::uint64_t mostAuditVariants = 1000000;

// One space for each presentation (a Dynamic Island presentation only over the devices that have
// one; none when no device does). Throws InputError when a space would hold more than 2^48
// variants, or there would be more than 65,535 spaces.
std::vector<VariantSpace> variantSpaces(const AuditAxes& axes);

// Every variant when `budget` covers the spaces, else `budget` of them in key order: each space
// its corners first, then a share of the rest in proportion to its size, placed by a
// low-discrepancy (Kronecker) sequence over the grid so that every axis' values come up evenly.
// A budget below the corners is spent on corners alone, evenly along each space's list of them,
// its first and last corner first.
std::vector<VariantKey> sampleVariants(const std::vector<VariantSpace>& spaces,
                                       std::uint64_t budget);

std::uint64_t totalVariants(const std::vector<VariantSpace>& spaces);

}  // namespace host

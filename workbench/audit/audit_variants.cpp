/*
 * Numbers every combination of inputs and picks which ones a limited budget tries. variantSpaces()
 * makes one grid per presentation, in which a single index stands for one value on each axis.
 * sampleVariants() divides the budget among the grids with shares(), and sampleSpace() then picks
 * that many indices in each: corners first, then points spread over the inside. Nothing is random,
 * so the same axes and budget give the same sample. Coordinates are positions in an axis'
 * `values`, and those in turn are indices into the lists of AuditAxes.
 */
#include "workbench/audit/audit_variants.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/host/errors.hpp"

namespace host {
namespace {

// Small enough that a grid's size is exact as a double, and that 65,535 grids of this size still
// add up within 64 bits.
constexpr std::uint64_t kLargestSpace = std::uint64_t{1} << 48;

// The values are 0 to count - 1, so position and value agree on these axes. The device axis is
// built by hand because it can have gaps.
SpaceAxis axisOf(AxisKind kind, std::size_t count, bool ordered, std::size_t storeAxis = 0) {
  SpaceAxis axis{kind, storeAxis, std::vector<std::size_t>(count), ordered};
  std::iota(axis.values.begin(), axis.values.end(), std::size_t{0});
  return axis;
}

// The positions an axis' corners take: its ends, or all of it.
std::vector<std::size_t> cornerChoices(const SpaceAxis& axis) {
  const std::size_t count = axis.values.size();
  // Without an order no value is an extreme, so all of them count. Up to two values are all ends
  // anyway, and a single one must not come out twice as {0, 0}. An ordered axis of 8 values gives
  // {0, 7}.
  if (!axis.ordered || count <= 2) {
    std::vector<std::size_t> all(count);
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
  }
  return {0, count - 1};
}

// The corners of a space as a grid of their own, in the space's index order.
struct CornerGrid {
  // One list per axis, in the order of the space's axes; at() depends on that to return
  // coordinates indexOf() can take.
  std::vector<std::vector<std::size_t>> choices;

  explicit CornerGrid(const VariantSpace& space) {
    for (const SpaceAxis& axis : space.axes) choices.push_back(cornerChoices(axis));
  }
  std::uint64_t size() const {
    std::uint64_t product = 1;
    for (const auto& axis : choices) product *= axis.size();
    return product;
  }
  // Reads k as a number whose last axis turns fastest, just as VariantSpace::coordinates() does.
  // With choices {0, 7} and {0, 1, 2}, k = 4 gives 4 % 3 = 1 on the second axis and leaves 1 for
  // the first: (7, 1). As the choices ascend, a larger k also means a larger index in the space.
  std::vector<std::size_t> at(std::uint64_t k) const {
    std::vector<std::size_t> coordinates(choices.size());
    for (std::size_t a = choices.size(); a-- > 0;) {
      coordinates[a] = choices[a][k % choices[a].size()];
      k /= choices[a].size();
    }
    return coordinates;
  }
};

// n of `count` things spread evenly from the first to the last.
std::uint64_t evenly(std::uint64_t k, std::uint64_t n, std::uint64_t count) {
  // Guards the division by n - 1. For n = 3 of 10 things the results are 0, 5 (4.5 rounded up) and
  // 9. With n no larger than `count` the steps are at least 1, so no thing is picked twice.
  if (n <= 1) return 0;
  return static_cast<std::uint64_t>(std::llround(
      static_cast<double>(k) * static_cast<double>(count - 1) / static_cast<double>(n - 1)));
}

// The additive recurrence of Roberts' R_d sequence: the d-th power of the root of
// x^(d+1) = x + 1 spreads points over a d-dimensional grid more evenly than any lattice stride.
std::vector<double> kroneckerSteps(std::size_t dimensions) {
  // Finds the root by repeating g = (1 + g)^(1/(d+1)), which settles well within 64 rounds. For
  // one dimension g is 1.618 and the step 0.618; for two, g is 1.325 and the steps are 0.755 and
  // 0.570.
  double g = 2;
  for (int i = 0; i < 64; ++i) g = std::pow(1 + g, 1.0 / static_cast<double>(dimensions + 1));
  std::vector<double> steps(dimensions);
  for (std::size_t d = 0; d < dimensions; ++d)
    steps[d] = std::fmod(std::pow(1 / g, static_cast<double>(d + 1)), 1.0);
  return steps;
}

// `n` indices of `space`, the corners first.
std::vector<std::uint64_t> sampleSpace(const VariantSpace& space, std::uint64_t n) {
  const std::uint64_t size = space.size();
  // The budget covers the whole grid, so every index is taken.
  if (n >= size) {
    std::vector<std::uint64_t> all(size);
    std::iota(all.begin(), all.end(), std::uint64_t{0});
    return all;
  }
  const CornerGrid corners(space);
  const std::uint64_t cornerCount = corners.size();
  std::vector<std::uint64_t> chosen;
  chosen.reserve(n);
  // Not all corners fit, so they are thinned evenly. One pick is the corner with every axis at its
  // first value; two picks add the one with every axis at its last.
  if (n <= cornerCount) {
    for (std::uint64_t k = 0; k < n; ++k)
      chosen.push_back(space.indexOf(corners.at(evenly(k, n, cornerCount))));
    return chosen;
  }
  for (std::uint64_t k = 0; k < cornerCount; ++k) chosen.push_back(space.indexOf(corners.at(k)));
  const std::vector<double> steps = kroneckerSteps(space.axes.size());
  std::vector<std::size_t> coordinates(space.axes.size());
  // Points of the sequence in batches of what is still missing, duplicates dropped after each;
  // past a few batches the sequence mostly lands on points already taken, and what is left is
  // taken in order (only for budgets close to the space). No set of taken points: a sorted list
  // is the only copy.
  std::uint64_t j = 0;
  // A batch draws exactly what is missing, so `chosen` cannot grow past n. `j` runs on from batch
  // to batch; starting again would draw the same points.
  for (int batch = 0; batch < 8 && chosen.size() < n; ++batch) {
    const std::uint64_t missing = n - chosen.size();
    for (std::uint64_t drawn = 0; drawn < missing; ++drawn, ++j) {
      for (std::size_t d = 0; d < steps.size(); ++d) {
        // The offset puts the first point, j = 0, in the middle of every axis: u = 0.5 on 8 values
        // gives position 4.
        const double u = std::fmod(0.5 + static_cast<double>(j) * steps[d], 1.0);
        const std::size_t count = space.axes[d].values.size();
        // u is below 1, but the product may round up to `count`, which would be one past the last
        // position.
        coordinates[d] =
            std::min(count - 1, static_cast<std::size_t>(u * static_cast<double>(count)));
      }
      chosen.push_back(space.indexOf(coordinates));
    }
    // Sorting brings equal indices together for unique(), which also drops points that fell on a
    // corner. The binary search below needs this order too.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  }
  for (std::uint64_t index = 0, before = chosen.size(); index < size && chosen.size() < n;
       ++index) {
    // Only the first `before` entries are searched, because the ones appended here follow a sorted
    // list without being merged into it. They need no check, as `index` only rises and cannot
    // repeat.
    if (!std::binary_search(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(before),
                            index)) {
      chosen.push_back(index);
    }
  }
  // The indices filled in last sit behind the sorted part, so the order is restored before
  // returning.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

std::vector<std::uint64_t> proportional(std::uint64_t total,
                                        const std::vector<std::uint64_t>& weights,
                                        const std::vector<std::uint64_t>& caps);

// `total` shared out in proportion to `weights`, each at most its `caps`, largest remainders
// first, so the shares add up to `total` exactly (when the caps allow). Each share starts at
// `least` (or its cap), as long as the total covers that for all.
std::vector<std::uint64_t> shares(std::uint64_t total, const std::vector<std::uint64_t>& weights,
                                  const std::vector<std::uint64_t>& caps, std::uint64_t least = 0) {
  std::vector<std::uint64_t> floor(weights.size(), 0);
  // All or nothing: with `least` 2, two spaces and a total of 3, no share gets a minimum and the
  // whole total goes by weight.
  if (least * weights.size() <= total) {
    for (std::size_t i = 0; i < weights.size(); ++i) floor[i] = std::min(least, caps[i]);
  }
  const std::uint64_t floors = std::accumulate(floor.begin(), floor.end(), std::uint64_t{0});
  std::vector<std::uint64_t> room(caps.size());
  // What each share may still take on top of its minimum. It cannot wrap below zero, as the
  // minimum was capped. For total 10, weights and caps {6, 18} and least 2, each starts with 2;
  // the other 6 split into 1.5 and 4.5, rounded to 2 and 4, which makes {4, 6}.
  for (std::size_t i = 0; i < caps.size(); ++i) room[i] = caps[i] - floor[i];
  std::vector<std::uint64_t> out = proportional(total - floors, weights, room);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += floor[i];
  return out;
}

std::vector<std::uint64_t> proportional(std::uint64_t total,
                                        const std::vector<std::uint64_t>& weights,
                                        const std::vector<std::uint64_t>& caps) {
  std::vector<std::uint64_t> out(weights.size(), 0);
  const double sum =
      std::accumulate(weights.begin(), weights.end(), 0.0,
                      [](double a, std::uint64_t w) { return a + static_cast<double>(w); });
  // No weight at all means nothing to share by, and the division below would be by zero.
  if (sum <= 0) return out;
  std::vector<std::pair<double, std::size_t>> remainders;
  std::uint64_t given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const double exact = static_cast<double>(total) * static_cast<double>(weights[i]) / sum;
    // Rounding down keeps the sum from passing `total`; what rounding and the caps hold back is
    // handed out below.
    out[i] = std::min(caps[i], static_cast<std::uint64_t>(std::floor(exact)));
    given += out[i];
    remainders.emplace_back(exact - std::floor(exact), i);
  }
  // Stable, so equal remainders favour the earlier entry and the result is the same on every run.
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // Hands out one at a time, and goes round again when full entries left some over. A round that
  // gives nothing means every cap is reached, and the loop ends with less than `total` given.
  for (bool progress = true; given < total && progress;) {
    progress = false;
    for (const auto& [remainder, i] : remainders) {
      if (given >= total) break;
      if (out[i] < caps[i]) {
        ++out[i];
        ++given;
        progress = true;
      }
    }
  }
  return out;
}

}  // namespace

std::uint64_t VariantSpace::size() const {
  std::uint64_t product = 1;
  for (const SpaceAxis& axis : axes) product *= axis.values.size();
  return product;
}

// Takes the index apart from the last axis, which turns fastest. With axes of 2, 3 and 4 values,
// index 17 gives 17 % 4 = 1, then 4 % 3 = 1, then 1: (1, 1, 1).
std::vector<std::size_t> VariantSpace::coordinates(std::uint64_t index) const {
  std::vector<std::size_t> at(axes.size());
  for (std::size_t a = axes.size(); a-- > 0;) {
    at[a] = static_cast<std::size_t>(index % axes[a].values.size());
    index /= axes[a].values.size();
  }
  return at;
}

// The inverse of coordinates(): (1, 1, 1) on axes of 2, 3 and 4 values gives (1 * 3 + 1) * 4 + 1 =
// 17. Index 0 has every axis at its first value.
std::uint64_t VariantSpace::indexOf(const std::vector<std::size_t>& at) const {
  std::uint64_t index = 0;
  for (std::size_t a = 0; a < axes.size(); ++a) index = index * axes[a].values.size() + at[a];
  return index;
}

std::vector<std::uint64_t> VariantSpace::corners() const {
  const CornerGrid grid(*this);
  std::vector<std::uint64_t> all;
  for (std::uint64_t k = 0; k < grid.size(); ++k) all.push_back(indexOf(grid.at(k)));
  return all;
}

// The order of the axes fixes what an index means, so the same order must be used wherever an
// index is read. Each space keeps its presentation's number, since its own place in the result can
// differ.
std::vector<VariantSpace> variantSpaces(const AuditAxes& axes) {
  std::vector<VariantSpace> spaces;
  for (std::size_t p = 0; p < axes.presentations.size(); ++p) {
    const AuditPresentation& presentation = axes.presentations[p];
    VariantSpace space{p, {}};
    space.axes.push_back(axisOf(AxisKind::textSize, axes.textSizes.size(), true));
    space.axes.push_back(axisOf(AxisKind::locale, axes.locales.size(), false));
    if (presentation.isHome()) {
      for (std::size_t s = 0; s < axes.store.size(); ++s)
        space.axes.push_back(axisOf(AxisKind::store, axes.store[s].values.size(), true, s));
    } else {
      space.axes.push_back(axisOf(AxisKind::elapsed, axes.elapsedTimes.size(), true));
    }
    SpaceAxis devices{AxisKind::device, 0, {}, false};
    for (std::size_t d = 0; d < axes.devices.size(); ++d) {
      // The expanded, compact and minimal presentations are laid out only for devices with a
      // Dynamic Island. The kept values are still indices into axes.devices, so they may skip
      // numbers.
      const bool shown = presentation.isHome() ||
                         presentation.activity == ActivityPresentation::lockScreen ||
                         axes.devices[d]->dynamicIsland.has_value();
      if (shown) devices.values.push_back(d);
    }
    space.axes.push_back(std::move(devices));
    space.axes.push_back(axisOf(AxisKind::scheme, axes.schemes.size(), false));
    space.axes.push_back(axisOf(AxisKind::systemVersion, axes.systemVersions.size(), false));
    // Multiplied as doubles, because an integer product could wrap around and slip under the limit
    // it is checked against.
    double size = 1;
    for (const SpaceAxis& axis : space.axes) size *= static_cast<double>(axis.values.size());
    // An axis without values leaves nothing to draw, as when no listed device has a Dynamic
    // Island. The presentation is dropped, which also keeps later code from dividing by an axis
    // size of zero.
    if (size == 0) continue;
    if (size > static_cast<double>(kLargestSpace)) {
      throw InputError("the " + presentation.name() +
                       " presentation's axes make more than 2^48 "
                       "variants");
    }
    spaces.push_back(std::move(space));
  }
  if (spaces.size() > 0xFFFF) throw InputError("the suite makes more than 65,535 presentations");
  return spaces;
}

std::uint64_t totalVariants(const std::vector<VariantSpace>& spaces) {
  std::uint64_t total = 0;
  for (const VariantSpace& space : spaces) total += space.size();
  return total;
}

// There are three cases: the budget covers everything, it does not go beyond the corners, or it
// takes all corners and shares the remainder among the other points. Each space's count stays
// within its size.
std::vector<VariantKey> sampleVariants(const std::vector<VariantSpace>& spaces,
                                       std::uint64_t budget) {
  std::vector<std::uint64_t> sizes, corners;
  for (const VariantSpace& space : spaces) {
    sizes.push_back(space.size());
    corners.push_back(std::min(space.size(), CornerGrid(space).size()));
  }
  const std::uint64_t cornerTotal =
      std::accumulate(corners.begin(), corners.end(), std::uint64_t{0});
  std::vector<std::uint64_t> counts;
  if (budget >= totalVariants(spaces)) {
    counts = sizes;
  } else if (budget <= cornerTotal) {
    // Every presentation is a value of an axis too: each gets its smallest and its largest case
    // when the budget has room for them.
    counts = shares(budget, corners, corners, budget >= 2 * spaces.size() ? 2 : 1);
  } else {
    std::vector<std::uint64_t> rest(spaces.size());
    // Weighing by the points that are not corners gives large grids more of the remainder. With 40
    // corners in all and a budget of 100, 60 are shared out this way and each space's own corners
    // are added back.
    for (std::size_t s = 0; s < spaces.size(); ++s) rest[s] = sizes[s] - corners[s];
    counts = shares(budget - cornerTotal, rest, rest);
    for (std::size_t s = 0; s < spaces.size(); ++s) counts[s] += corners[s];
  }
  std::vector<VariantKey> keys;
  keys.reserve(std::accumulate(counts.begin(), counts.end(), std::size_t{0}));
  for (std::size_t s = 0; s < spaces.size(); ++s) {
    for (const std::uint64_t index : sampleSpace(spaces[s], counts[s]))
      keys.push_back({static_cast<std::uint32_t>(s), index});
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace host

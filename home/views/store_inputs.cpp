#include "home/views/store_inputs.hpp"

#include <cstdint>
#include <limits>

#include "home/data/attendance_line.hpp"
#include "home/data/load_entry.hpp"

namespace toval {
namespace {

using foundation::PropertyListValue;
using Entries = decltype(widgetkit::StoreInputValue::entries);

widgetkit::StoreInputValue leave(std::string name, std::optional<std::int64_t> days) {
  return {std::move(name),
          {{std::string(leaveKey),
            days ? std::optional(PropertyListValue::integer(*days)) : std::nullopt}}};
}

widgetkit::StoreInputValue attendance(std::string name, std::optional<std::string_view> state,
                                      std::optional<std::string_view> time) {
  const auto text = [](std::optional<std::string_view> value) {
    return value ? std::optional(PropertyListValue::string(std::string(*value))) : std::nullopt;
  };
  return {std::move(name),
          Entries{{std::string(attStateKey), text(state)}, {std::string(attTimeKey), text(time)}}};
}

}  // namespace

widgetkit::StoreInputs storeInputs() {
  // The attendance line comes first, so a case is shrunk to its shortest text before its smallest
  // balance. Only "in" shows the time, so the other states take one value each; with neither a
  // state nor a balance the user counts as signed out.
  widgetkit::StoreInputAxis line{
      "attendance",
      {
          attendance("no state", std::nullopt, std::nullopt),
          attendance("not checked in", noAttState, std::nullopt),
          attendance("day complete", dayCompleteState, "16:05"),
          attendance("at work, empty time", atWorkState, ""),
          attendance("at work, usual time", atWorkState, "08:02"),
          // The app writes the time as the phone formats it, in the user's digits.
          attendance("at work, Arabic-Indic time", atWorkState, "٠٨:٠٢"),
          // The longest of the examples: a time with its day period and zone.
          attendance("at work, longest time", atWorkState, "08:02 صباحًا بتوقيت الرياض"),
      }};
  // By the width of the text shown: an absent balance shows one dash; the widest is the lowest
  // 64-bit integer, every digit and the minus sign.
  widgetkit::StoreInputAxis balance{"leave",
                                    {
                                        leave("absent", std::nullopt),
                                        leave("0", 0),
                                        leave("1", 1),
                                        leave("negative", -2),
                                        leave("two digits", 12),
                                        leave("three digits", 365),
                                        leave("four digits", 1250),
                                        leave("widest", std::numeric_limits<std::int64_t>::min()),
                                    }};
  return {std::string(storeSuiteName), {std::move(line), std::move(balance)}};
}

}  // namespace toval

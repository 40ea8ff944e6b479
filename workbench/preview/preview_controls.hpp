#pragma once

// What the page's controls range over, for the files of the site that read them.

#include <string_view>

namespace host {

// The Live Activity's timer runs 20 hours; the clock goes an hour past so that its stop shows.
inline constexpr double kClockRange = 21 * 3600.0;

inline constexpr std::string_view kSurfaces[] = {
    "small", "medium", "lock-screen", "expanded", "compact-leading", "compact-trailing", "minimal"};

}  // namespace host

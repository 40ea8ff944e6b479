#pragma once

// The host's use of address space. Under an address-space limit (`ulimit -v`) the font and drawing
// libraries fail in ways no caller can answer: GLib stops the process when it cannot start a
// thread, fontconfig dereferences a failed allocation, a font sort waits for a thread that never
// ran. So the host spends little address space where that is cheap, and refuses to draw, with
// one line, when the limit leaves less room than drawing needs.

#include <cstddef>
#include <optional>

namespace host {

// For the whole process, before any thread starts: one malloc arena per two threads at most and
// smaller thread stacks, which are most of a drawing thread's address space (64 MiB and 8 MiB of
// reservations by default), and GLib's slice allocator through malloc.
void spendLittleAddressSpace();

// How many bytes of address space the process may still map under its soft limit; nullopt when
// there is no limit.
std::optional<std::size_t> addressSpaceLeft();

// Throws RequestError naming the limit when less than `needed` bytes are left to map.
void requireAddressSpace(std::size_t needed, const char* forWhat);

// What drawing maps beyond what a run has mapped before it first draws, measured under a limit
// (so with the settings above): a widget render 27 MiB, a Live Activity 30 MiB (after the 36 MiB
// of the time formatter it loads first), the examples' gallery 81 MiB (formatter included). With
// a sixth more, so that a run either draws or says why it cannot at its start; below these the
// font libraries failed by signals or printed warnings and drew with missing fonts.
inline constexpr std::size_t drawingAddressSpace = 36u << 20;
inline constexpr std::size_t galleryAddressSpace = 96u << 20;

}  // namespace host

#!/usr/bin/env bash
# Whole-process figures of the host's command line, each beside its baseline, measured in the same
# run with /usr/bin/time -v:
#   - data requests (widgets, placeholder, snapshot, timeline) beside a C++ hello world on the
#     shared runtime, and an strace check that they open no font file and no fontconfig
#     configuration;
#   - a single render (small, medium) beside a program that only sets up the same fonts and writes
#     one blank PNG of the same size with the same encoder, and the medium widget beside the same
#     picture drawn by a Pango/Cairo program that places each text by hand (hand_placed_medium.cpp);
#   - the gallery of the examples, per image written, and its peak memory, and verifying the same
#     suite against references recorded from it.
#
# Usage: bench/process/measure.sh [BUILD_DIR] [ROUNDS] [BATCH]
#   BUILD_DIR  a configured and built tree holding bin/toval-widgets (default: ./build)
#   ROUNDS     rounds of batches; the median round is reported (default: 7)
#   BATCH      runs per batch of a render; time -v counts in hundredths of a second, so a
#              process is timed as part of a batch, and the millisecond ones (the hello world,
#              the data requests) in batches ten times as long (default: 20)
#
# Needs: c++, pkg-config and the -dev packages the build needs, /usr/bin/time (Debian package
# `time`), strace.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-7}
batch=${3:-20}
exe="$build/bin/toval-widgets"
[ -x "$exe" ] || { echo "measure: $exe is not built" >&2; exit 2; }
for tool in /usr/bin/time strace c++ pkg-config; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The baselines, built the way the product is (optimised, the same C++ standard).
flags=(-O2 -std=c++20 -I"$root")
c++ "${flags[@]}" "$root/bench/process/hello.cpp" -o "$work/hello"
# shellcheck disable=SC2046
c++ "${flags[@]}" "$root/bench/process/fonts_and_blank_png.cpp" \
  "$root/platform/text/font_faces.cpp" "$root/platform/render/cairo/png_writer.cpp" \
  "$root/platform/render/cairo/row_deflate.cpp" \
  "$root/workbench/output/atomic_file.cpp" -o "$work/fonts_and_blank_png" \
  $(pkg-config --cflags --libs pangocairo pangoft2 fontconfig cairo libpng zlib libdeflate)
# shellcheck disable=SC2046
c++ "${flags[@]}" "$root/bench/process/hand_placed_medium.cpp" -o "$work/hand_placed_medium" \
  $(pkg-config --cflags --libs pangocairo cairo)

store=(--containers "$root/examples/scenarios/at-work" --now 2026-12-18T09:30:00Z)
world=("${store[@]}" --time-zone Asia/Riyadh --locale ar)
# Pixel sizes of the default device's families at 3x.
small_px=(474 474)
medium_px=(1014 474)

# name|batch|command, one per line; each baseline is listed before what is measured against it.
fast=$((10 * batch))
commands=(
  "C++ hello world|$fast|$work/hello"
  "widgets|$fast|$exe ${world[*]} widgets"
  "placeholder|$fast|$exe ${world[*]} placeholder"
  "snapshot|$fast|$exe ${world[*]} snapshot"
  "timeline|$fast|$exe ${world[*]} timeline"
  "timeline, no locale or zone|$fast|$exe ${store[*]} timeline"
  "fonts + blank PNG ${small_px[0]}x${small_px[1]}|$batch|$work/fonts_and_blank_png ${small_px[*]} $work/blank-small.png"
  "render small|$batch|$exe ${world[*]} render --family small --out $work/small.png"
  "fonts + blank PNG ${medium_px[0]}x${medium_px[1]}|$batch|$work/fonts_and_blank_png ${medium_px[*]} $work/blank-medium.png"
  "render medium|$batch|$exe ${world[*]} render --family medium --out $work/medium.png"
  "medium placed by hand (Pango, Cairo)|$batch|$work/hand_placed_medium $work/hand.png"
  "render medium, no --locale|$batch|$exe ${store[*]} --time-zone Asia/Riyadh render --family medium --out $work/medium-env.png"
  "activity lock-screen|$batch|$exe ${world[*]} activity --check-in 2026-12-18T05:30:00Z --presentation lock-screen --out $work/lock.png"
)

# One batch of runs under time -v: per-run wall and CPU (user + system) in ms.
batch_figures() {
  local runs=$1 command=$2 report="$work/report"
  /usr/bin/time -v -o "$report" sh -c "i=0; while [ \$i -lt $runs ]; do $command >/dev/null 2>&1 || exit 1; i=\$((i+1)); done"
  awk -v n="$runs" -F': ' '
    /Elapsed \(wall clock\)/ { k = split($2, t, ":"); wall = 0; for (i = 1; i <= k; i++) wall = wall * 60 + t[i] }
    /User time/ { user = $2 } /System time/ { sys = $2 }
    END { printf "%.3f %.3f\n", 1000 * wall / n, 1000 * (user + sys) / n }' "$report"
}

# Peak resident memory of one run, in MiB.
peak_mib() {
  local report="$work/report"
  # shellcheck disable=SC2086
  /usr/bin/time -v -o "$report" $1 >/dev/null 2>&1
  awk -F': ' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' "$report"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A walls cpus
for ((round = 0; round < rounds; round++)); do
  # Interleaved, so that a change in the machine's load falls on every command alike.
  for entry in "${commands[@]}"; do
    IFS='|' read -r name runs command <<<"$entry"
    read -r wall cpu < <(batch_figures "$runs" "$command")
    walls[$name]+="$wall "
    cpus[$name]+="$cpu "
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }'; }

echo "Whole processes: median of $rounds rounds (ms per run), peak RSS of one run; ratios to the"
echo "baseline above each group. Machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %9s %9s %9s %11s %10s\n' "process" "wall ms" "CPU ms" "peak MiB" "wall ratio" "CPU ratio"
base_wall="" base_cpu=""
for entry in "${commands[@]}"; do
  IFS='|' read -r name runs command <<<"$entry"
  wall=$(tr ' ' '\n' <<<"${walls[$name]}" | grep . | median)
  cpu=$(tr ' ' '\n' <<<"${cpus[$name]}" | grep . | median)
  peak=$(peak_mib "$command")
  case $name in
    "C++ hello world" | "fonts + blank PNG"*)
      base_wall=$wall base_cpu=$cpu
      printf '%-28s %9s %9s %9s %11s %10s\n' "$name" "$wall" "$cpu" "$peak" baseline baseline ;;
    *)
      printf '%-28s %9s %9s %9s %11s %10s\n' "$name" "$wall" "$cpu" "$peak" \
        "$(ratio "$wall" "$base_wall")" "$(ratio "$cpu" "$base_cpu")" ;;
  esac
done

hand="medium placed by hand (Pango, Cairo)"
median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }
echo "render medium against the medium placed by hand: $(ratio "$(median_of "${walls[render medium]}")" \
  "$(median_of "${walls[$hand]}")") wall, $(ratio "$(median_of "${cpus[render medium]}")" \
  "$(median_of "${cpus[$hand]}")") CPU"

echo
echo "Data requests: font files, fontconfig configurations and engine libraries or modules opened"
echo "(strace -f -e trace=openat)"
for command in widgets placeholder snapshot timeline; do
  # shellcheck disable=SC2086
  strace -f -qq -e trace=openat,open -o "$work/trace" $exe ${world[*]} $command >/dev/null
  fonts=$(grep -v ENOENT "$work/trace" | grep -cE '\.(ttf|otf|ttc|pcf)|/fonts/|fontconfig/|fonts\.conf' || true)
  engine=$(grep -v ENOENT "$work/trace" |
    grep -oE 'lib(pango|harfbuzz|fontconfig|freetype|cairo|icu)[^/"]*\.so|toval-widgets/[a-z]+\.so' |
    sort -u | tr '\n' ' ' || true)
  printf '%-12s fonts/config opened: %s; engine libraries or modules mapped: %s\n' "$command" \
    "$fonts" "${engine:-none}"
done

echo
gallery="$work/gallery"
report="$work/report"
/usr/bin/time -v -o "$report" "$exe" "${world[@]}" gallery --out "$gallery" \
  --scenarios "$root/examples/scenarios" >/dev/null 2>&1
images=$(find "$gallery" -name '*.png' | wc -l)
awk -v n="$images" -F': ' '
  /Elapsed \(wall clock\)/ { k = split($2, t, ":"); wall = 0; for (i = 1; i <= k; i++) wall = wall * 60 + t[i] }
  /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { peak = $2 }
  END { printf "Gallery of the examples: %d images, %.2f ms wall and %.2f ms CPU per image, peak %.1f MiB\n",
               n, 1000 * wall / n, 1000 * (user + sys) / n, peak / 1024 }' "$report"

# Verifying the same suite against references recorded from it just now (every snapshot matches,
# so nothing is encoded), beside the gallery above.
references="$work/references"
"$exe" "${world[@]}" record --references "$references" --scenarios "$root/examples/scenarios" \
  --report "$work/verify-report" >/dev/null 2>&1
/usr/bin/time -v -o "$report" "$exe" "${world[@]}" verify --references "$references" \
  --scenarios "$root/examples/scenarios" --report "$work/verify-report" >/dev/null 2>&1
awk -v n="$images" -F': ' '
  /Elapsed \(wall clock\)/ { k = split($2, t, ":"); wall = 0; for (i = 1; i <= k; i++) wall = wall * 60 + t[i] }
  /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { peak = $2 }
  END { printf "Verify of the same suite: %d snapshots, %.2f ms wall and %.2f ms CPU per snapshot, peak %.1f MiB\n",
               n, 1000 * wall / n, 1000 * (user + sys) / n, peak / 1024 }' "$report"

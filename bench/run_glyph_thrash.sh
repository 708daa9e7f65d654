#!/bin/bash
# Glyph pages when one frame's text needs more than their budget, commits side by side: each commit is archived
# into a folder of its own and built (Release) with this checkout's bench/glyph_memory_bench.cpp; then every
# scenario of its "thrash" mode (a 1,200-character label, 70 fonts, measuring the label) runs RUNS times per commit,
# the commits' order reversed every other round, on all cores and pinned to two (taskset -c 0,1). The table gives
# the five frames' total and the median of frames two to five: median over the runs (min-max).
#   [RUNS=7] bench/run_glyph_thrash.sh BEFORE [AFTER=HEAD]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
RUNS=${RUNS:-7}
commits=("${1:?commit before}" "${2:-HEAD}")
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
work=$(mktemp -d /tmp/tarn-glyph-thrash-XXXXXX)
trap 'rm -rf "$work"' EXIT

for i in 0 1; do
  dir=$work/c$i launcher=()
  mkdir -p "$dir"
  git -C "$root" archive "${commits[i]}" | tar -x -C "$dir"
  cp "$here/glyph_memory_bench.cpp" "$dir/bench/glyph_memory_bench.cpp"
  command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  echo "building ${commits[i]}" >&2
  (cd "$dir" && export CCACHE_BASEDIR=$dir CCACHE_NOHASHDIR=1 &&
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARN_BENCH=ON -DTARN_TESTS=OFF "${launcher[@]}" > /dev/null &&
    ninja -C build -j"${JOBS:-3}" glyph_memory_bench > /dev/null)
done

# range: numbers in, "median (min-max)" out.
range() { sort -g | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.0f (%.0f-%.0f)", m, v[1], v[NR]}'; }

echo "# $(date -u +%FT%TZ) before=${commits[0]} after=${commits[1]} runs=$RUNS; ms, median (min-max)"
printf '%-6s %-8s | %-22s %-22s | %-22s %-22s\n' cpus scenario "before: five frames" "before: a later frame" \
  "after: five frames" "after: a later frame"
for cpus in all 0,1; do
  pin=()
  [ "$cpus" = all ] || pin=(taskset -c "$cpus")
  for scenario in label fonts measure; do
    out=("$work/out0" "$work/out1")
    : > "${out[0]}"
    : > "${out[1]}"
    for ((r = 0; r < RUNS; r++)); do
      order="0 1"
      ((r % 2)) && order="1 0"
      for i in $order; do
        "${pin[@]}" "$work/c$i/build/bench/glyph_memory_bench" thrash "$scenario" | grep '^BENCH' >> "${out[i]}"
      done
    done
    cells=()
    for i in 0 1; do
      cells+=("$(sed 's/.*total_ms=\([0-9.]*\).*/\1/' "${out[i]}" | range)")
      cells+=("$(sed 's/.*later_ms=\([0-9.]*\).*/\1/' "${out[i]}" | range)")
    done
    printf '%-6s %-8s | %-22s %-22s | %-22s %-22s\n' "$cpus" "$scenario" "${cells[@]}"
  done
done

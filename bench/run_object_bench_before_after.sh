#!/bin/bash
# The object namespace's cost in a populated dataset, commits side by side: each commit is archived into a folder of
# its own and built (Release, the benchmarks on) with this checkout's bench/object_bench.cpp, so every build runs the
# same scenarios; then object_bench runs RUNS times per commit, the commits' order reversed every other round so
# drifting machine load hits them alike, on all cores and pinned to two (taskset -c 0,1). Each run prints, per
# scenario, its median ratio to a bare C call over its own rounds; the table gives the median of those over the runs
# with their range, and each later commit's ratio to the first, taken run by run. The pairs made and destroyed in one
# frame, size after size, get a table of their own: each size's ratio to a bare call, to the first commit's and to the
# first size's, run by run. WORK names a folder that keeps the builds for the next run (a temporary one by default).
#   [RUNS=9] [ROUNDS=15] [POPULATION=10000] [WORK=dir] bench/run_object_bench_before_after.sh [BEFORE=22c1030] [AFTER=HEAD] [MORE...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
RUNS=${RUNS:-9}
ROUNDS=${ROUNDS:-15}
POPULATION=${POPULATION:-10000}
commits=("$@")
[ ${#commits[@]} -ge 1 ] || commits=(22c1030)
[ ${#commits[@]} -ge 2 ] || commits+=(HEAD)
scenarios=(create create_destroy create_destroy_one_frame)
sizes=(250 1000 4000 16000)
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/tarn-object-bench-XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# build COMMIT DIR: the commit's tree with this checkout's benchmark source, object_bench built in DIR/build.
build() {
  local commit=$1 dir=$2 launcher=()
  mkdir -p "$dir"
  git -C "$root" archive "$commit" | tar -x -C "$dir"
  cp "$here/object_bench.cpp" "$dir/bench/object_bench.cpp"
  command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  (cd "$dir" && export CCACHE_BASEDIR=$dir CCACHE_NOHASHDIR=1 &&
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARN_BENCH=ON -DTARN_TESTS=OFF "${launcher[@]}" > /dev/null &&
    ninja -C build -j"${JOBS:-3}" object_bench > /dev/null)
}

# stats: numbers in, "median min max" out.
stats() {
  sort -g | awk '{v[NR] = $1} END {printf "%.3f %.3f %.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR]}'
}
cell() { awk -v d="$2" '{printf "%." d "f (%." d "f–%." d "f)", $1, $2, $3}' <<< "$1"; }
# over KEY I: stats of commit I's ratios for KEY over the runs, on the cores of the current pass ($cpus).
over() { for ((r = 0; r < RUNS; r++)); do echo "${RATIO[$cpus, $1, $2, $r]}"; done | stats; }
# relative KEY I BASE_KEY BASE_I: stats of commit I's ratio for KEY over commit BASE_I's for BASE_KEY, run by run.
relative() {
  for ((r = 0; r < RUNS; r++)); do
    awk -v a="${RATIO[$cpus, $1, $2, $r]}" -v b="${RATIO[$cpus, $3, $4, $r]}" 'BEGIN {print a / b}'
  done | stats
}

names=()
for i in "${!commits[@]}"; do
  names[i]=$(git -C "$root" rev-parse --short "${commits[i]}")
  echo "building ${commits[i]} (${names[i]})" >&2
  build "${commits[i]}" "$work/c$i"
done

echo "# $(date -u +%FT%TZ) commits=${names[*]} runs=$RUNS rounds=$ROUNDS population=$POPULATION"
echo "# ratio: the scenario's time per call over a bare lua_CFunction call's, median over object_bench's rounds"
declare -A RATIO
for cpus in all 0,1; do
  pin=()
  [ "$cpus" = all ] || pin=(taskset -c "$cpus")
  n=${#commits[@]}
  for ((i = 0; i < n; i++)); do "${pin[@]}" "$work/c$i/build/bench/object_bench" 1 > /dev/null; done # warm-up
  for ((r = 0; r < RUNS; r++)); do
    order=$(seq 0 $((n - 1)))
    ((r % 2)) && order=$(seq $((n - 1)) -1 0)
    for i in $order; do
      out=$("${pin[@]}" "$work/c$i/build/bench/object_bench" "$ROUNDS")
      for s in "${scenarios[@]}"; do
        RATIO[$cpus, $s, $i, $r]=$(sed -n "s/^BENCH name=object_scale_${s} population=${POPULATION} .*bare_ratio_median=\([0-9.]*\).*/\1/p" <<< "$out")
        [ -n "${RATIO[$cpus, $s, $i, $r]}" ] || { echo "no object_scale_$s line from ${names[i]}" >&2; exit 1; }
      done
      for z in "${sizes[@]}"; do
        RATIO[$cpus, pairs$z, $i, $r]=$(sed -n "s/^BENCH name=object_frame_pairs pairs=${z} .*bare_ratio_median=\([0-9.]*\).*/\1/p" <<< "$out")
        [ -n "${RATIO[$cpus, pairs$z, $i, $r]}" ] || { echo "no object_frame_pairs line for $z from ${names[i]}" >&2; exit 1; }
      done
      RATIO[$cpus, frame_end, $i, $r]=$(sed -n "s/^BENCH name=object_frame_end .*bare_ratio_median=\([0-9.]*\).*/\1/p" <<< "$out")
      [ -n "${RATIO[$cpus, frame_end, $i, $r]}" ] || RATIO[$cpus, frame_end, $i, $r]=0
    done
  done
  echo
  echo "| scenario at $POPULATION objects | cores | commit | ratio to a bare call | / ${names[0]} |"
  echo "|---|---|---|---|---|"
  for s in "${scenarios[@]}"; do
    for ((i = 0; i < n; i++)); do
      mine=$(over "$s" "$i")
      against="—"
      ((i == 0)) || against=$(cell "$(relative "$s" "$i" "$s" 0)" 3)
      echo "| $s | $cpus | ${names[i]} | $(cell "$mine" 1) | $against |"
    done
  done
  echo
  echo "| pairs in one frame | retired before | cores | commit | ratio to a bare call | / ${names[0]} | / ${sizes[0]} pairs |"
  echo "|---|---|---|---|---|---|---|"
  before=0
  for z in "${sizes[@]}"; do
    for ((i = 0; i < n; i++)); do
      mine=$(over "pairs$z" "$i")
      against="—"
      ((i == 0)) || against=$(cell "$(relative "pairs$z" "$i" "pairs$z" 0)" 3)
      first=$(relative "pairs$z" "$i" "pairs${sizes[0]}" "$i")
      echo "| $z | $before | $cpus | ${names[i]} | $(cell "$mine" 1) | $against | $(cell "$first" 3) |"
    done
    before=$((before + z))
  done
  for ((i = 0; i < n; i++)); do
    mine=$(over frame_end "$i")
    echo "| the frame's end, per pair freed | — | $cpus | ${names[i]} | $(cell "$mine" 1) | | |"
  done
done

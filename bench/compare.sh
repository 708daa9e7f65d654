# Side-by-side runs of tarn and the peer, sourced by the bench/run_*_vs_peer.sh scripts.
# Env: CPUS=0,1   pin every run to these cores (taskset) and give llvmpipe that many threads
#      PAIRS=7    measured rounds after one warm-up run of each side (at least 7 are kept)
#      LOG=file   every run's BENCH line and peak RSS are appended here (default: a file in /tmp)
#      NEEDS_PEER_PROGRAM=0   for scripts that compare with something other than the peer program
#      PEER=dir   the folder of all the peer's benchmarks (default: shared/peers/love-bench beside the checkout)
# A side is a command line that prints a BENCH line with median_ms=...; each round runs every side once,
# the order reversed every other round, so drifting machine load hits both sides alike.
if [ -n "${CPUS:-}" ] && [ -z "${BENCH_PINNED:-}" ]; then # every child inherits the core set
  BENCH_PINNED=1 LP_NUM_THREADS=${LP_NUM_THREADS:-$(taskset -c "$CPUS" nproc)} exec taskset -c "$CPUS" "$0" "$@"
fi
PAIRS=${PAIRS:-7}
[ "$PAIRS" -ge 7 ] || { echo "PAIRS must be at least 7" >&2; exit 2; }
LOG=${LOG:-/tmp/tarn-bench-$(date -u +%Y%m%dT%H%M%S).log}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# glibc settings that stop it from handing freed memory back to the kernel every frame (the peer's own
# "malloc_tuned" variant)
MALLOC_TUNED="env MALLOC_TRIM_THRESHOLD_=268435456 MALLOC_MMAP_THRESHOLD_=33554432"
# Scripts whose other side is not the peer program (a bare library decode, say) set NEEDS_PEER_PROGRAM=0 first.
[ "${NEEDS_PEER_PROGRAM:-1}" = 0 ] || command -v love > /dev/null ||
  { echo "the peer program 'love' is not installed" >&2; exit 2; }
echo "# $(date -u +%FT%TZ) cpus=${CPUS:-all} llvmpipe_threads=${LP_NUM_THREADS:-default} pairs=$PAIRS log=$LOG" |
  tee -a "$LOG"

# peer_root: the folder of all the peer's benchmarks: PEER, or the shared folder beside the checkout (the main
# checkout sits one level higher than a worktree).
peer_root() {
  local d
  if [ -n "${PEER:-}" ]; then
    [ -d "$PEER" ] || { echo "PEER=$PEER is not a folder" >&2; exit 2; }
    (cd "$PEER" && pwd)
    return
  fi
  for d in "$here/../../shared/peers/love-bench" "$here/../../../shared/peers/love-bench"; do
    [ -d "$d" ] && { (cd "$d" && pwd); return; }
  done
  echo "no peer benchmark folder beside the checkout (set PEER)" >&2
  exit 2
}

# peer_dir NAME: the peer's benchmark NAME, a folder under peer_root.
peer_dir() {
  local root
  root=$(peer_root) || exit 2
  [ -f "$root/$1/main.lua" ] || { echo "no peer benchmark '$1' in $root" >&2; exit 2; }
  echo "$root/$1"
}

# one_run CMD: runs the command line once; prints "median_ms peak_rss_kb".
one_run() {
  local rss out ms
  rss=$(mktemp)
  out=$(eval "/usr/bin/time -f %M -o $rss $1" 2> /dev/null) || true
  ms=$(sed -n 's/^BENCH .* median_ms=\([0-9.]*\).*/\1/p' <<< "$out" | head -1) # not update_median_ms=
  echo "$(grep '^BENCH ' <<< "$out" | head -1) peak_rss_kb=$(tail -1 "$rss")" >> "$LOG"
  [ -n "$ms" ] || { echo "no BENCH line from: $1" >&2; exit 1; }
  echo "$ms $(tail -1 "$rss")"
  rm -f "$rss"
}

# stats: numbers in, "median min max" out.
stats() {
  sort -g | awk '{v[NR] = $1} END {printf "%.3f %.3f %.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR]}'
}

# ms_cell "median min max": "median (min–max)"
ms_cell() { awk '{printf "%.2f (%.2f–%.2f)", $1, $2, $3}' <<< "$1"; }

# header [LEFT RIGHT]: the table's head; the columns compare LEFT (default tarn) with RIGHT (default peer).
header() {
  local left=${1:-tarn} right=${2:-peer}
  echo "| case | cores | $left ms | $right ms | $left / $right | $left peak RSS MB | $right peak RSS MB |"
  echo "|---|---|---|---|---|---|---|"
}

# measure SIDE...: one warm-up run of every side, then PAIRS rounds of every side, alternating the order; the
# times and peak RSS land in MS[side, round] and RSS[side, round] for row.
declare -A MS RSS
measure() {
  local sides=("$@") n=$# i r order result
  for ((i = 0; i < n; i++)); do one_run "${sides[i]}" > /dev/null; done # warm-up: caches, shaders, page cache
  for ((r = 0; r < PAIRS; r++)); do
    order=$(seq 0 $((n - 1)))
    ((r % 2)) && order=$(seq $((n - 1)) -1 0)
    for i in $order; do
      result=$(one_run "${sides[i]}") || exit 1
      MS[$i, $r]=${result% *} RSS[$i, $r]=${result#* }
    done
  done
}

# row LABEL I J: a table row for side I against side J of the last measure (the ratio is taken round by round).
row() {
  local label=$1 a=$2 b=$3 r ours theirs ratio ourRss theirRss
  ours=$(for ((r = 0; r < PAIRS; r++)); do echo "${MS[$a, $r]}"; done | stats)
  ourRss=$(for ((r = 0; r < PAIRS; r++)); do echo "${RSS[$a, $r]}"; done | stats | awk '{printf "%.1f", $1 / 1024}')
  theirs=$(for ((r = 0; r < PAIRS; r++)); do echo "${MS[$b, $r]}"; done | stats)
  theirRss=$(for ((r = 0; r < PAIRS; r++)); do echo "${RSS[$b, $r]}"; done | stats | awk '{printf "%.1f", $1 / 1024}')
  ratio=$(for ((r = 0; r < PAIRS; r++)); do awk -v a="${MS[$a, $r]}" -v b="${MS[$b, $r]}" 'BEGIN {print a / b}'; done |
    stats | awk '{printf "%.3f (%.3f–%.3f)", $1, $2, $3}')
  echo "| $label | ${CPUS:-all} | $(ms_cell "$ours") | $(ms_cell "$theirs") | $ratio | $ourRss | $theirRss |" |
    tee -a "$LOG"
}

# compare LABEL TARN PEER [PEER...]: a table row for every peer command against the tarn command (the
# rows are told apart by the names in the array PEER_NAMES, when set).
compare() {
  local label=$1 i
  measure "${@:2}"
  for ((i = 1; i < $# - 1; i++)); do
    local name=$label
    [ -n "${PEER_NAMES[i - 1]:-}" ] && name="$label (peer ${PEER_NAMES[i - 1]})"
    row "$name" 0 "$i"
  done
}

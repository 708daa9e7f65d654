#!/bin/bash
# Runs the particle benchmark and the peer's particle benchmark side by side and prints two table rows: the
# frame (update + draw, one-pixel read-back) and the simulation update alone, medians with min–max of both
# sides, the pairwise ratio tarn / peer and peak resident memory.
#   [CPUS=0,1] [PAIRS=7] bench/run_particles_vs_peer.sh BUILD_DIR [N]
# Needs the peer program `love` (installed by hand; scripts/setup does not) and its benchmark scripts
# beside the repository (PEER=... names their folder elsewhere). See bench/compare.sh for the settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
n=${2:-10000}
peer=$(peer_dir particles)
# Both sides report the update alone as update_median_ms; this makes it the median the table reads.
update_only="sed -E 's/ median_ms=[0-9.]+//; s/update_median_ms=/median_ms=/'"
header
compare "particles N=$n update + draw" "$build/bench/particles_bench $n" "love $peer $n"
compare "particles N=$n update alone" "sh -c \"$build/bench/particles_bench $n | $update_only\"" \
  "sh -c \"love $peer $n | $update_only\""

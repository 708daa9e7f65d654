# How a game run of a real-server phase ended and what it logged, judged the same way by scripts/xserver-games,
# scripts/wayland-games and scripts/sound-games (sourced; a failure goes to the phase's own fail function).

# judge_end <check> <status> <expected status> <log> [text the log must hold]: the run ended as the phase asked.
judge_end() {
  local check=$1 status=$2 expected=$3 log=$4 text=${5:-}
  if [ "$status" != "$expected" ]; then
    fail "$check" "the game ended with status $status, not $expected; its log ends: $(tail -5 "$log" | tr '\n' ' ')"
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$log"; then
    fail "$check" "the game's log does not say \"$text\": $(tail -5 "$log" | tr '\n' ' ')"
  fi
}

# judge_terminated <check> <status> <log>: a run the phase ended with SIGTERM, as a desktop does, ends cleanly.
judge_terminated() { judge_end "$1" "$2" 0 "$3" "Quitting on SIGTERM"; }

# judge_log <check> <log> [expected line (an extended expression)...]: the log holds no WARNING or ERROR but the
# lines the phase expects of that run.
judge_log() {
  local check=$1 log=$2 expected=() line unexpected
  shift 2
  for line in "$@"; do expected+=(-e "$line"); done
  unexpected=$(grep -E 'WARNING|ERROR' "$log" | { if [ $# -gt 0 ]; then grep -vE "${expected[@]}"; else cat; fi; } |
    head -5 || true)
  [ -z "$unexpected" ] || fail "$check" "$(basename "$log") holds: $unexpected"
}

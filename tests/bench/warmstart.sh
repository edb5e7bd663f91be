#!/usr/bin/env bash
# A warm ./run.sh (everything built, nothing changed) against the program started alone: the time
# from the command to the main window shown, on a private X server, taking turns so that the
# machine's load falls on each alike. Prints each one's median and its ratio to the program's.
#   tests/bench/warmstart.sh [runs] [script...]   (after one ./run.sh has built and copied all;
#                                                  the scripts default to ./run.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-7}"
shift || true
scripts=("$@")
((${#scripts[@]})) || scripts=(./run.sh)
if [ -z "${WARMSTART_INNER:-}" ]; then
  exec env WARMSTART_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$runs" "${scripts[@]}"
fi
userdir="${XDG_DATA_HOME:-$HOME/.local/share}/velumo/system"
program=build/release/shell/velumo
[ -x "$program" ] && [ -d "$userdir" ] || { echo "Run ./run.sh once first." >&2; exit 1; }

# Seconds from the start of the command until its main window is mapped.
window() {
  local start end pid
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Advanced Velumo' >/dev/null 2>&1; do sleep 0.01; done
  end=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}
median() { tr -s ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times
for ((i = 0; i < runs; i++)); do
  times[alone]+="$(window "$program" "$userdir/") "
  for s in "${scripts[@]}"; do times[$s]+="$(window "$s") "; done
done
a=$(median <<<"${times[alone]}")
echo "program alone: ${times[alone]}(median $a s)"
for s in "${scripts[@]}"; do
  m=$(median <<<"${times[$s]}")
  echo "$s warm: ${times[$s]}(median $m s)"
  awk -v a="$a" -v m="$m" -v s="$s" 'BEGIN { printf "%s against the program alone: %.2f\n", s, m / a }'
done

#!/usr/bin/env bash
# Measures the editor on a real X server (Xvfb + openbox, QT_QPA_PLATFORM=xcb) in one run:
#  - start-up: from the start of the program to its first painted frame, the editor and a bare Qt Widgets
#    window (tests/window/bare_window.cpp) alternately, RUNS times each; the medians and their ratio.
#    The first painted frame is the first drawing that reaches one of the program's own top-level windows on
#    the X server, as the DAMAGE extension reports it (tests/window/first_frame.cpp).
#    With xtrace installed, also the round trips (replies) each program waits for before that frame.
#  - idle: the editor's CPU use (the run time of all its threads, /proc/PID/task/*/schedstat) and wake-ups
#    (context switches of all its threads) per second over IDLE seconds, once with the pointer away from the
#    window and once resting on a button, after the editor has settled for 3 s.
# Usage: scripts/window-bench.sh [--display N] [--runs N] [--idle SECONDS]
#   --display N: the X display to start (xtrace takes N + 1); by default the first free one from 90 on.
set -euo pipefail
cd "$(dirname "$0")/.."

display="" runs=15 idle=30
while [ $# -gt 0 ]; do
  case $1 in
    --display) display=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    *) echo "usage: $0 [--display N] [--runs N] [--idle SECONDS]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh program tests
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarnwick bare_window first_frame
editor=$PWD/$build/tarnwick bare=$PWD/$build/tests/bare_window watch=$PWD/$build/tests/first_frame

unused() { [ ! -e "/tmp/.X11-unix/X$1" ] && [ ! -e "/tmp/.X$1-lock" ]; }
if [ -z "$display" ]; then
  for n in $(seq 90 199); do
    unused "$n" && unused $((n + 1)) && { display=$n; break; }
  done
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids=($! "${pids[@]}")
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
openbox >"$work/openbox.log" 2>&1 &
pids=($! "${pids[@]}")
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
# A window mapped while openbox is still starting may never be managed (nor shown).
sleep 1
xdotool mousemove 1279 1023

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
frame() {
  "$watch" "$@" 2>"$work/programs.log" | awk '/^first-frame-ms/ { print $2 }' ||
    { echo "no first frame of $*:" >&2; tail -3 "$work/programs.log" >&2; exit 1; }
}

# One start of each first: the files come into the cache and the editor writes its settings.
frame "$bare" >/dev/null
frame "$editor" >/dev/null
: >"$work/bare" && : >"$work/editor"
for _ in $(seq "$runs"); do
  frame "$bare" >>"$work/bare"
  frame "$editor" >>"$work/editor"
done
b=$(median <"$work/bare") e=$(median <"$work/editor")
echo "start-up to the first painted frame, median of $runs: bare Qt window $b ms, editor $e ms," \
     "ratio $(awk -v e="$e" -v b="$b" 'BEGIN { printf "%.2f", e / b }')"

if command -v xtrace >/dev/null; then
  # Replies the program waits for before its first image reaches a window (MIT-SHM or a plain PutImage larger
  # than an icon), counted by xtrace between the program and the server on a second display number.
  fake=$((display + 1))
  trips() {
    rm -f "$work/xtrace.log"  # xtrace appends
    timeout 8 xtrace -d ":$display" -D ":$fake" -n -o "$work/xtrace.log" "$@" >/dev/null 2>&1 || true
    awk '/MIT-SHM-Request.*PutImage/ || (/Request\(72\): PutImage/ && !/ width=([0-9]|[1-4][0-9]) /) { exit }
         /:>:.*Reply to/ { n++ } END { print n + 0 }' "$work/xtrace.log"
  }
  echo "round trips before the first frame: bare Qt window $(trips "$bare"), editor $(trips "$editor")"
  rm -f "/tmp/.X11-unix/X$fake"  # xtrace, stopped, leaves its socket
fi

# CPU (ns) and context switches of all threads of a process.
sample() {
  local ns=0 cs=0 t
  for t in /proc/"$1"/task/*; do
    ns=$((ns + $(cut -d' ' -f1 "$t/schedstat")))
    cs=$((cs + $(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }' "$t/status")))
  done
  echo "$ns $cs"
}
idle_run() {
  local pid=$1 what=$2 a b
  sleep 3
  a=$(sample "$pid")
  sleep "$idle"
  b=$(sample "$pid")
  awk -v a="$a" -v b="$b" -v s="$idle" -v what="$what" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "idle, %s, over %d s: CPU %.3f %% of a core, %.1f wake-ups a second\n",
           what, s, (y[1] - x[1]) / (s * 1e7), (y[2] - x[2]) / s }'
}
"$editor" >/dev/null 2>&1 &
editor_pid=$!
pids=($editor_pid "${pids[@]}")
for _ in $(seq 100); do xdotool search --pid "$editor_pid" --onlyvisible >/dev/null 2>&1 && break; sleep 0.1; done
idle_run "$editor_pid" "pointer away"
# The close button is 40 px left of the window's right edge, in the caption bar.
window=$(xdotool search --pid "$editor_pid" --onlyvisible | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH - 30)) $((Y + 10))
idle_run "$editor_pid" "pointer resting on a button"

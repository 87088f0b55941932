#!/usr/bin/env bash
# Measures the editor on a real X server (Xvfb + openbox + trayer, QT_QPA_PLATFORM=xcb) in one run:
#  - start-up: from the start of the program to its first painted frame, the editor and a bare Qt Widgets
#    window (tests/window/bare_window.cpp) alternately, RUNS times each; the medians and their ratio.
#    The first painted frame is the first drawing that reaches one of the program's own top-level windows on
#    the X server, as the DAMAGE extension reports it (tests/window/first_frame.cpp).
#    With xtrace installed, also the round trips (replies) each program waits for before that frame.
#  - idle: the editor on a folder of three files, its CPU use in % of a core and its wake-ups (context
#    switches) a second over IDLE seconds, after it has settled for 3 s in each state: shown with the pointer
#    away, shown with the pointer resting on a button, minimised, and hidden in the tray. Every thread counts
#    but SDL's audio thread, which serves a sound that plays; the CPU is the threads' run time
#    (/proc/PID/task/*/schedstat) and, as a check at the clock tick's grain, their utime + stime
#    (/proc/PID/task/*/stat); the threads that took part are listed with their share.
#    --steady-memory runs the editor with a copy of /proc/meminfo taken at its start (its own mount
#    namespace: needs root and unshare): on a machine whose memory moves by gigabytes a second (parallel
#    builds), the memory gauge redraws as often as its fill or its percentage changes, and this shows what the
#    editor costs when nothing on its screen changes.
# Usage: scripts/window-bench.sh [--display N] [--runs N] [--idle SECONDS] [--steady-memory]
#   --display N: the X display to start (xtrace takes N + 1); by default the first free one from 90 on.
set -euo pipefail
cd "$(dirname "$0")/.."

display="" runs=15 idle=60 steady=0
while [ $# -gt 0 ]; do
  case $1 in
    --display) display=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --steady-memory) steady=1; shift ;;
    *) echo "usage: $0 [--display N] [--runs N] [--idle SECONDS] [--steady-memory]" >&2; exit 2 ;;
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

# Per thread of a process but SDL's audio thread: id, run time (ns), utime + stime (clock ticks), context
# switches, name.
sample() {
  local t stat name
  for t in /proc/"$1"/task/*; do
    stat=$(cat "$t/stat" 2>/dev/null) || continue
    name=${stat#*(} name=${name%)*} name=${name// /_}
    case $name in SDLAudio*) continue ;; esac
    set -- ${stat##*) }  # the fields after the name: utime and stime are the 12th and 13th
    echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat") $((${12} + ${13})) \
$(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }' "$t/status") $name"
  done
}
idle_run() {
  local pid=$1 what=$2
  sleep 3
  sample "$pid" | LC_ALL=C sort >"$work/a"
  sleep "$idle"
  sample "$pid" | LC_ALL=C sort >"$work/b"
  # A thread started meanwhile counts from nothing.
  LC_ALL=C join -a 2 -e 0 -o 2.1,1.2,1.3,1.4,2.2,2.3,2.4,2.5 "$work/a" "$work/b" |
    awk -v s="$idle" -v hz="$(getconf CLK_TCK)" -v what="$what" '
      { ns = $5 - $2; ticks += $6 - $3; cs += $7 - $4; total += ns
        if (ns > 0) by[$8] += ns }
      END { list = ""
            for (n in by) list = list sprintf(" %s %.3f", n, by[n] / (s * 1e7))
            printf "idle, %s, over %d s: CPU %.3f %% of a core (utime + stime %.2f %%), %.1f wake-ups a second;" \
                   " by thread:%s\n", what, s, total / (s * 1e7), ticks * 100 / (hz * s), cs / s, list }'
}
folder=$work/three
mkdir -p "$folder"
# Three small files: a 2 x 2 BMP twice and a twentieth of a second of silence as WAV.
printf 'BM\106\0\0\0\0\0\0\0\66\0\0\0\50\0\0\0\2\0\0\0\2\0\0\0\1\0\30\0\0\0\0\0\20\0\0\0\23\13\0\0\23\13\0\0%b' \
  '\0\0\0\0\0\0\0\0\377\0\0\0\377\0\0\0\0\0\377\377\377\377\0\0' >"$folder/a.bmp"
cp "$folder/a.bmp" "$folder/b.bmp"
{ printf 'RIFF\124\21\0\0WAVEfmt \20\0\0\0\1\0\1\0\104\254\0\0\210\130\1\0\2\0\20\0data\060\21\0\0'
  head -c 4400 /dev/zero; } >"$folder/c.wav"
if command -v trayer >/dev/null; then
  trayer --edge bottom --align right --widthtype pixel --width 100 --heighttype pixel --height 24 \
    >"$work/trayer.log" 2>&1 &
  pids=($! "${pids[@]}")
  sleep 1
fi
if [ "$steady" = 1 ]; then
  cp /proc/meminfo "$work/meminfo"
  unshare -m sh -c 'mount --bind "$1" /proc/meminfo && shift && exec "$@"' sh "$work/meminfo" "$editor" "$folder" \
    >/dev/null 2>&1 &
  echo "idle with /proc/meminfo as it was at the start"
else
  "$editor" "$folder" >/dev/null 2>&1 &
fi
editor_pid=$!
pids=($editor_pid "${pids[@]}")
for _ in $(seq 100); do xdotool search --pid "$editor_pid" --onlyvisible --name "QV Tarnwick" >/dev/null 2>&1 && break; sleep 0.1; done
window=$(xdotool search --pid "$editor_pid" --onlyvisible --name "QV Tarnwick" | head -1)
xdotool mousemove 1279 0
idle_run "$editor_pid" "shown, pointer away"
# The caption buttons from the window's right edge: hide to the tray 79 px, minimise 52, close 30.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH - 30)) $((Y + 14))
idle_run "$editor_pid" "shown, pointer resting on a button"
xdotool mousemove $((X + WIDTH - 52)) $((Y + 14)) click 1 mousemove 1279 0
idle_run "$editor_pid" "minimised"
xdotool windowactivate "$window"
sleep 1
xdotool mousemove $((X + WIDTH - 79)) $((Y + 14)) click 1 mousemove 1279 0
if xprop -id "$window" WM_STATE 2>/dev/null | grep -q Iconic; then
  echo "idle, hidden in the tray: no notification area (trayer), the window was minimised instead"
else
  idle_run "$editor_pid" "hidden in the tray"
fi

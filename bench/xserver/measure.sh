#!/usr/bin/env bash
# CPU time and peak memory of a running match in a real X server (Xvfb),
# side by side with a bare upload-and-present loop on the same display.
# Under Xvfb most of a frame's cost is Mesa's software presentation; the
# ratio takes it out.
#
# Usage: bench/xserver/measure.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
seconds=${2:-10}
display=:87
Xvfb $display -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
cpu_seconds() { # pid -> user+system seconds so far
    awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"
}

"$build/schlingora_bare_present" $((seconds + 2)) &
bare=$!
sleep 1
b0=$(cpu_seconds $bare); sleep "$seconds"; b1=$(cpu_seconds $bare)
bare_peak=$(awk '/VmHWM/ { print $2 }' "/proc/$bare/status")
wait $bare

(cd assets && exec "$build/schlingora") &
game=$!
for _ in $(seq 50); do xdotool search --name '^Schlingora$' > /dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.12; }
press 1; press Right; press v; press space
sleep 2.5
g0=$(cpu_seconds $game); sleep "$seconds"; g1=$(cpu_seconds $game)
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$game/status")
press Escape; press Escape
wait $game || true

awk -v b0="$b0" -v b1="$b1" -v g0="$g0" -v g1="$g1" -v s="$seconds" -v p="$peak" -v bp="$bare_peak" 'BEGIN {
    b = b1 - b0; g = g1 - g0
    printf "bare present loop: %.2f s CPU in %d s\n", b, s
    printf "running match:     %.2f s CPU in %d s\n", g, s
    printf "ratio:             %.2f\n", g / b
    printf "peak memory:       %.1f MB (bare loop %.1f MB)\n", p / 1024, bp / 1024
}'

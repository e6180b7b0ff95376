#!/usr/bin/env bash
# CPU time, peak memory and frame pacing of a running match in a real X
# server (Xvfb), side by side with a bare loop that uploads and presents one
# 1024 x 768 texture per refresh on the same display. Game and bare loop run
# in interleaved pairs, so that the shared machine's drift hits both alike;
# the medians of the pairs are reported. A preloaded shim timestamps every
# present of both programs.
#
# Usage: bench/xserver/measure.sh [BUILD_DIR] [SECONDS] [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
seconds=${2:-10}
pairs=${3:-3}
shim="$build/libschlingora_present_stamps.so"
work=$(mktemp -d)
exec {fd}> "$work/display"
Xvfb -displayfd $fd -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
cpu_seconds() { # pid -> user+system seconds so far
    awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"
}
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.12; }

# Interval median and p99 in ms of the presents between two times (seconds
# of the monotonic clock the shim uses).
intervals() { # file from to
    awk -v a="$2" -v b="$3" '$1 >= a && $1 <= b' "$1" | sort -n | awk '
        NR > 1 { d[n++] = ($1 - last) * 1000 } { last = $1 }
        END { if (n == 0) { print "nan nan"; exit }
              for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (d[j] < d[i]) { t = d[i]; d[i] = d[j]; d[j] = t }
              printf "%.2f %.2f\n", d[int(n / 2)], d[int(n * 0.99)] }'
}
monotonic() { python3 -c 'import time; print("%.6f" % time.monotonic())'; }

results="$work/results"
for pair in $(seq "$pairs"); do
    # The bare loop.
    PRESENT_STAMPS="$work/bare.$pair" LD_PRELOAD="$shim" "$build/schlingora_bare_present" $((seconds + 2)) &
    bare=$!
    sleep 1
    m0=$(monotonic); c0=$(cpu_seconds $bare); sleep "$seconds"; c1=$(cpu_seconds $bare); m1=$(monotonic)
    peak=$(peak_kb $bare)
    wait $bare
    echo "bare $pair $(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }') $peak $(intervals "$work/bare.$pair" "$m0" "$m1")" >> "$results"

    # A match of three players.
    (cd assets && PRESENT_STAMPS="$work/game.$pair" LD_PRELOAD="$shim" exec "$build/schlingora") &
    game=$!
    for _ in $(seq 50); do xdotool search --name '^Schlingora$' > /dev/null 2>&1 && break; sleep 0.1; done
    sleep 0.5
    press 1; press Right; press v; press space
    sleep 2.5
    m0=$(monotonic); c0=$(cpu_seconds $game); sleep "$seconds"; c1=$(cpu_seconds $game); m1=$(monotonic)
    peak=$(peak_kb $game)
    press Escape; press Escape
    wait $game || true
    echo "game $pair $(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }') $peak $(intervals "$work/game.$pair" "$m0" "$m1")" >> "$results"
done

cat "$results"
awk -v s="$seconds" '
    function median(a, n,   i, j, t) {
        for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
    }
    { k = $1; n[k]++; cpu[k, n[k] - 1] = $3; mem[k, n[k] - 1] = $4; med[k, n[k] - 1] = $5; p99[k, n[k] - 1] = $6 }
    END {
        for (k in n) {
            for (i = 0; i < n[k]; i++) { c[i] = cpu[k, i]; m[i] = mem[k, i]; a[i] = med[k, i]; b[i] = p99[k, i] }
            C[k] = median(c, n[k]); M[k] = median(m, n[k]); A[k] = median(a, n[k]); B[k] = median(b, n[k])
        }
        printf "medians of %d pairs, %d s each:\n", n["bare"], s
        printf "%-18s %10s %12s %16s %12s\n", "", "CPU", "peak memory", "interval median", "interval p99"
        printf "%-18s %8.2f s %9.1f MB %13.2f ms %9.2f ms\n", "bare present loop", C["bare"], M["bare"] / 1024, A["bare"], B["bare"]
        printf "%-18s %8.2f s %9.1f MB %13.2f ms %9.2f ms\n", "running match", C["game"], M["game"] / 1024, A["game"], B["game"]
        printf "%-18s %8.2f × %12s %13.2f × %9.2f ×\n", "ratio", C["game"] / C["bare"], "", A["game"] / A["bare"], B["game"] / B["bare"]
    }' "$results"

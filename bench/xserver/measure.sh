#!/usr/bin/env bash
# CPU time, peak memory and frame pacing of a running match in a real X
# server (Xvfb), side by side with a bare loop that uploads and presents one
# 1024 x 768 texture per refresh on the same display. Bare loop and matches
# run in interleaved rounds (bare loop, then a match of each size), so that
# the shared machine's drift hits all alike; the medians over the rounds are
# reported, with the ratios to the bare loop and the load average during
# each run. A preloaded shim timestamps every present; an interval is the
# time between the returns of two presents.
#
# Usage: bench/xserver/measure.sh [BUILD_DIR] [SECONDS] [ROUNDS] [PLAYERS...]
#   defaults: build 10 3 3 10  (three- and ten-player matches)
# MEASURE_KEEP=DIR keeps the raw stamps (per present: return, entry) there.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
seconds=${2:-10}
rounds=${3:-3}
shift $(($# < 3 ? $# : 3))
players=(3 10)
[ $# -gt 0 ] && players=("$@")
for n in "${players[@]}"; do
    [ "$n" = 3 ] || [ "$n" = 10 ] || { echo "players: 3 or 10, not $n" >&2; exit 2; }
done
for program in schlingora schlingora_bare_present libschlingora_present_stamps.so; do
    [ -e "$build/$program" ] || {
        echo "$build/$program is missing: cmake --build $build --target schlingora schlingora_bare_present schlingora_present_stamps" >&2
        exit 2
    }
done
shim="$build/libschlingora_present_stamps.so"
work=$(mktemp -d)
exec {fd}> "$work/display"
# -noreset: a server that resets when its last client leaves refuses the
# clients that connect meanwhile.
Xvfb -displayfd $fd -noreset -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
keep() { [ -n "${MEASURE_KEEP:-}" ] && mkdir -p "$MEASURE_KEEP" && cp "$work"/* "$MEASURE_KEEP"/; true; }
trap 'kill $xvfb 2> /dev/null; keep; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
cpu_seconds() { # pid -> user+system seconds so far
    awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"
}
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }
load() { cut -d' ' -f1 /proc/loadavg; }
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.12; }
monotonic() { python3 -c 'import time; print("%.6f" % time.monotonic())'; }
# Measures the running program $1 (pid) for $seconds; appends a result line
# "name round cpu peak_kb from to load_before load_after".
measure() { # pid name round
    local m0 m1 c0 c1 l0 l1 peak
    m0=$(monotonic); c0=$(cpu_seconds "$1"); l0=$(load)
    sleep "$seconds"
    c1=$(cpu_seconds "$1"); m1=$(monotonic); l1=$(load); peak=$(peak_kb "$1")
    echo "$2 $3 $(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }') $peak $m0 $m1 $l0 $l1" >> "$work/results"
}

for round in $(seq "$rounds"); do
    PRESENT_STAMPS="$work/bare.$round" LD_PRELOAD="$shim" "$build/schlingora_bare_present" $((seconds + 2)) &
    bare=$!
    sleep 1
    measure $bare bare "$round"
    wait $bare

    for n in "${players[@]}"; do
        (cd assets && PRESENT_STAMPS="$work/match$n.$round" LD_PRELOAD="$shim" exec "$build/schlingora" 2> /dev/null) &
        game=$!
        for _ in $(seq 50); do xdotool search --name '^Schlingora$' > /dev/null 2>&1 && break; sleep 0.1; done
        sleep 0.5
        if [ "$n" = 3 ]; then
            press 1; press Right; press v
        else # every slot's left control; the mouse's last
            for key in 1 4 7 F11 Control_L v comma Next Left; do press "$key"; done
            xdotool mousemove 512 384; sleep 0.1; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.12
        fi
        press space
        sleep 2.5
        measure $game "match$n" "$round"
        press Escape; press Escape
        wait $game || true
    done
done

python3 - "$work" "$seconds" "${players[@]}" << 'EOF'
import statistics, sys
work, seconds, players = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

def p99(values):
    values = sorted(values)
    return values[int(len(values) * 0.99)]

runs = {}
print(f"{'run':<10} {'round':>5} {'CPU':>8} {'peak':>10} {'median':>10} {'p99':>10} {'max':>10}   load average")
for line in open(f"{work}/results"):
    name, rnd, cpu, peak, start, end, load0, load1 = line.split()
    returns = sorted(float(row.split()[0]) for row in open(f"{work}/{name}.{rnd}"))
    returns = [t for t in returns if float(start) <= t <= float(end)]
    intervals = [(b - a) * 1000 for a, b in zip(returns, returns[1:])]
    run = dict(cpu=float(cpu), peak=int(peak) / 1024, median=statistics.median(intervals), p99=p99(intervals),
               max=max(intervals), load=(float(load0), float(load1)))
    runs.setdefault(name, []).append(run)
    print(f"{name:<10} {rnd:>5} {run['cpu']:6.2f} s {run['peak']:7.1f} MB {run['median']:7.2f} ms {run['p99']:7.2f} ms "
          f"{run['max']:7.2f} ms   {load0} -> {load1}")

def med(name, key):
    return statistics.median(run[key] for run in runs[name])

loads = [x for rs in runs.values() for r in rs for x in r["load"]]
print(f"\nmedians of {len(runs['bare'])} rounds, {seconds} s each; load average {min(loads):.1f} to {max(loads):.1f}")
print(f"{'':<22} {'CPU':>8} {'peak memory':>12} {'interval median':>16} {'p99':>10}")
labels = {"bare": "bare present loop"}
for name in ["bare"] + [f"match{n}" for n in players]:
    label = labels.get(name, f"match, {name[5:]} players")
    print(f"{label:<22} {med(name, 'cpu'):6.2f} s {med(name, 'peak'):9.1f} MB {med(name, 'median'):13.2f} ms "
          f"{med(name, 'p99'):7.2f} ms")
    if name == "bare":
        continue
    print(f"{'  ratio to bare':<22} {med(name, 'cpu') / med('bare', 'cpu'):6.2f} × {'':>12} "
          f"{med(name, 'median') / med('bare', 'median'):13.2f} × {med(name, 'p99') / med('bare', 'p99'):7.2f} ×")
    pairs = " ".join(f"{g['p99'] / b['p99']:.2f}" for g, b in zip(runs[name], runs["bare"]))
    print(f"{'  p99 ratio per round':<22} {pairs}")
spread = [r["p99"] for r in runs["bare"]]
print(f"bare loop's own p99 over the rounds: {min(spread):.2f} to {max(spread):.2f} ms")
print("goals: CPU ≤ 0.5 ×, peak ≤ 64 MB, interval median within 10 %, p99 ≤ 1.1 ×")
EOF

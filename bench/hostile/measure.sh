#!/usr/bin/env bash
# Measures start-up time, match-start time, peak and steady memory with the
# shipped pictures and with every one of the 23 pictures a hostile legal
# file: 1024 x 2048 (as many pixels as the loader takes) of noise under the
# slowest filter, or of one colour followed by 1 GiB of compressed zeros.
# Usage: bench/hostile/measure.sh BUILD_DIR
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
program="$build/schlingora_measure_pictures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 "$here/hostile_pictures.py" "$root/assets" "$work"
for set in shipped noise bomb; do
    folder="$root/assets"
    [ "$set" = shipped ] || folder="$work/$set"
    echo "== $set"
    /usr/bin/time -v "$program" "$folder" 2> "$work/time.txt"
    grep -E "Maximum resident|Elapsed" "$work/time.txt"
done

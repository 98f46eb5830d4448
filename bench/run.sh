#!/usr/bin/env bash
# Whole runs on generated input: for orders 10^5, 10^6 and 10^7 (the second polynomial half as
# long), the seconds, the nanoseconds per coefficient read and the peak memory of polynom, of the
# plain standard-stream build of the same dialogue and of the bare from_chars/to_chars loop.
#   bench/run.sh [ORDER ...]     (builds the bench preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset bench >/dev/null
bin=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
orders=("$@")
((${#orders[@]})) || orders=(100000 1000000 10000000)

printf '%-9s %-14s %9s %13s %11s %13s\n' order program seconds ns/coefficient "peak MiB" "budget MiB"
for order in "${orders[@]}"; do
    half=$((order / 2))
    "$bin/make_input" "$order" "$half" >"$work/in"
    coefficients=$((order + 1 + half + 1))
    # The coefficients' own storage: both polynomials, the result and the temporary.
    budget=$(((order + 1 + half + 1 + 2 * (order + 1)) * 8 / 1048576))
    for program in polynom bench/plain_polynom bench/bare_loop; do
        if [[ $program == bench/plain_polynom && $order -gt 1000000 ]]; then
            continue  # a minute or more; its cost per coefficient is the same at 10^6
        fi
        /usr/bin/time -f '%e %M' -o "$work/time" "$bin/$program" <"$work/in" >"$work/out.$(basename "$program")"
        read -r seconds kib <"$work/time"
        awk -v o="$order" -v p="$(basename "$program")" -v s="$seconds" -v c="$coefficients" \
            -v k="$kib" -v b="$budget" \
            'BEGIN { printf "%-9s %-14s %9.2f %13.0f %11.1f %13s\n", o, p, s, s * 1e9 / c, k / 1024, b }'
    done
    for other in "$work"/out.*; do
        cmp -s "$work/out.polynom" "$other" || echo "output differs: $other"
    done
    rm -f "$work"/out.*
done

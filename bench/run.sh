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

printf '%-9s %-14s %8s %7s %7s %15s %9s %16s\n' order program seconds "user s" "sys s" "ns/coefficient" "peak MiB" "coefficients MiB"
for order in "${orders[@]}"; do
    half=$((order / 2))
    "$bin/bench/make_input" "$order" "$half" >"$work/in"
    coefficients=$((order + 1 + half + 1))
    # The coefficients' own storage: both polynomials, the result and the temporary.
    budget=$(awk -v a=$((order + 1)) -v b=$((half + 1)) 'BEGIN { print (a + b + 2 * a) * 8 / 1048576 }')
    for program in polynom bench/plain_polynom bench/bare_loop; do
        if [[ $program == bench/plain_polynom && $order -gt 1000000 ]]; then
            continue  # a minute or more; its cost per coefficient is the same at 10^6
        fi
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$bin/$program" <"$work/in" >"$work/out.$(basename "$program")"
        read -r seconds user system kib <"$work/time"
        awk -v o="$order" -v p="$(basename "$program")" -v s="$seconds" -v u="$user" -v y="$system" \
            -v c="$coefficients" -v k="$kib" -v b="$budget" 'BEGIN {
                printf "%-9s %-14s %8.2f %7.2f %7.2f %15.0f %9.1f %16.1f\n", o, p, s, u, y, s * 1e9 / c, k / 1024, b }'
    done
    for other in "$work"/out.*; do
        cmp -s "$work/out.polynom" "$other" || echo "output differs: $other"
    done
    rm -f "$work"/out.*
done

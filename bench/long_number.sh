#!/usr/bin/env bash
# One long number, read from a file and from a pipe: the order 2, then a first coefficient of
# SIZE_MB megabytes of digits (its value out of range, so it is reported and its line skipped),
# then the rest of a run. A pipe hands the number over in many small reads; it should cost no
# more than twice what the file costs, at any size.
#   bench/long_number.sh [SIZE_MB ...]     (builds the bench preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset bench >/dev/null
program=build/bench/polynom
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=("$@")
((${#sizes[@]})) || sizes=(8 64)

printf '%-8s %12s %12s %8s\n' "size MB" "file s" "pipe s" "pipe/file"
for size in "${sizes[@]}"; do
    { printf '2\n'; head -c $((size * 1000000)) /dev/zero | tr '\0' '7'; printf '\n1 2 3\n2 1 1 1\n'; } >"$work/in"
    /usr/bin/time -f '%e' -o "$work/file" "$program" <"$work/in" >/dev/null 2>&1
    /usr/bin/time -f '%e' -o "$work/pipe" sh -c "cat '$work/in' | '$program' >/dev/null 2>&1"
    awk -v m="$size" -v f="$(cat "$work/file")" -v p="$(cat "$work/pipe")" \
        'BEGIN { printf "%-8s %12.2f %12.2f %8.1f\n", m, f, p, (f > 0 ? p / f : 0) }'
done

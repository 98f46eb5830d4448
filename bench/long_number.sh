#!/usr/bin/env bash
# One long number, read from a file and from a pipe: the order 2, then a first coefficient of
# SIZE_MB megabytes of digits (its value out of range, so it is reported and its line skipped),
# then the rest of a run. A pipe hands the number over in many small reads; it should cost no
# more than twice what the file costs, at any size. Each run writes its output to a new file, and
# each size has a new input file.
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
    in="$work/in.$size"
    { printf '2\n'; head -c $((size * 1000000)) /dev/zero | tr '\0' '7'; printf '\n1 2 3\n2 1 1 1\n'; } >"$in"
    /usr/bin/time -f '%e' -o "$work/file" "$program" <"$in" >"$work/out.file.$size" 2>&1
    /usr/bin/time -f '%e' -o "$work/pipe" sh -c 'cat "$1" | "$2" >"$3" 2>&1' pipe "$in" "$program" "$work/out.pipe.$size"
    awk -v m="$size" -v f="$(cat "$work/file")" -v p="$(cat "$work/pipe")" \
        'BEGIN { printf "%-8s %12.2f %12.2f %8.1f\n", m, f, p, (f > 0 ? p / f : 0) }'
    rm -f "$in" "$work"/out.*
done

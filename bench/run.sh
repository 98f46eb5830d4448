#!/usr/bin/env bash
# Whole runs on generated input: for orders 10^5, 10^6 and 10^7 (the second polynomial half as
# long), the seconds, the nanoseconds per coefficient read and the peak memory of polynom, of the
# plain standard-stream build of the same dialogue, of the bare from_chars/to_chars loop, and of
# copying the same bytes (`copy`: the input read to /dev/null and polynom's output written to a
# file, both with cat). `× copy` is each row's seconds over the copy's. Every run, the copy's
# too, writes a file of its own that did not exist before, as `polynom < in > out` does: a file
# truncated and written again is flushed by ext4 when it is closed, which the usual run never pays.
#   bench/run.sh [ORDER ...]     (builds the bench preset first)
#   RUNS=5 bench/run.sh 1000000  (each program RUNS times in turn; every figure the median)
#   ALSO="old=../old/build/bench/polynom" ONLY=1 RUNS=11 bench/run.sh 1000000
#     (other builds of polynom in the same turns, each a row of its own under its name, and its
#     output compared too; ONLY=1 leaves out plain_polynom and bare_loop; `pair × copy` is the
#     median of each turn's own ratio to the copy)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset bench >/dev/null
bin=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
orders=("$@")
((${#orders[@]})) || orders=(100000 1000000 10000000)
runs=${RUNS:-1}
declare -A also=()
for entry in ${ALSO:-}; do
    also[${entry%%=*}]=$(realpath "${entry#*=}")
done

# One run of a command with its input and output files: appends "wall user sys KiB" to a list.
measure() {
    local list=$1 in=$2 out=$3
    shift 3
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" <"$in" >"$out"
    local stop=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f", b - a }') $(cat "$work/time")" >>"$list"
}
# The median of each column of a list of runs.
median() {
    awk '{ for (i = 1; i <= NF; ++i) v[i, NR] = $i }
         END { for (i = 1; i <= NF; ++i) {
                   n = 0; for (r = 1; r <= NR; ++r) s[++n] = v[i, r]
                   for (a = 2; a <= n; ++a) for (b = a; b > 1 && s[b - 1] > s[b]; --b) {
                       t = s[b]; s[b] = s[b - 1]; s[b - 1] = t }
                   printf "%s%s", (n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2), (i < NF ? " " : "\n")
               } }' "$1"
}

# (× is two bytes, so its column is given one byte more.)
# The median of each turn's seconds over the copy's seconds of the same turn.
pair_median() {
    paste "$1" "$2" | awk '{ print $1 / $(NF / 2 + 1) }' | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

printf '%-9s %-14s %8s %8s %9s %7s %7s %15s %9s %16s\n' order program seconds "× copy" "pair × copy" "user s" "sys s" "ns/coefficient" "peak MiB" "coefficients MiB"
for order in "${orders[@]}"; do
    half=$((order / 2))
    "$bin/bench/make_input" "$order" "$half" >"$work/in"
    coefficients=$((order + 1 + half + 1))
    # The coefficients' own storage: both polynomials, the result and the temporary.
    budget=$(awk -v a=$((order + 1)) -v b=$((half + 1)) 'BEGIN { print (a + b + 2 * a) * 8 / 1048576 }')
    programs=(polynom bench/plain_polynom bench/bare_loop)
    if ((order > 1000000)); then
        programs=(polynom bench/bare_loop)  # plain_polynom: a minute or more, the same per coefficient
    fi
    if [[ ${ONLY:-0} == 1 ]]; then
        programs=(polynom)
    fi
    programs+=("${!also[@]}")
    rm -f "$work"/runs.*
    # A first run, not measured, whose output the copy copies and every run's is compared with.
    "$bin/polynom" <"$work/in" >"$work/expected"
    rows=("${programs[@]}" copy)
    for ((run = 0; run < runs; ++run)); do
        # Each turn starts one program further on, so that no program always runs first.
        for ((k = 0; k < ${#rows[@]}; ++k)); do
            program=${rows[(run + k) % ${#rows[@]}]}
            name=$(basename "$program")
            if [[ $name == copy ]]; then
                measure "$work/runs.copy" "$work/in" "$work/copied.$run" \
                    sh -c 'cat "$1" >/dev/null && exec cat "$2"' copy "$work/in" "$work/expected"
            else
                command=${also[$program]:-$bin/$program}
                measure "$work/runs.$name" "$work/in" "$work/out.$name.$run" "$command"
            fi
        done
        for other in "$work"/out.*."$run"; do
            cmp -s "$work/expected" "$other" || echo "output differs: ${other%.*}"
        done
        rm -f "$work"/out.*."$run" "$work/copied.$run"
    done
    rm -f "$work/expected"
    read -r copy_seconds _ <<<"$(median "$work/runs.copy")"
    for name in "${programs[@]##*/}" copy; do
        read -r seconds user system kib <<<"$(median "$work/runs.$name")"
        pair=$(pair_median "$work/runs.$name" "$work/runs.copy")
        awk -v o="$order" -v p="$name" -v s="$seconds" -v x="$copy_seconds" -v q="$pair" -v u="$user" \
            -v y="$system" -v c="$coefficients" -v k="$kib" -v b="$budget" 'BEGIN {
                printf "%-9s %-14s %8.3f %7.2f %10.2f %7.2f %7.2f %15.0f %9.1f %16.1f\n", o, p, s, s / x, q, u, y, s * 1e9 / c, k / 1024, b }'
    done
done

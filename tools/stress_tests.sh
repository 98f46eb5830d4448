#!/usr/bin/env bash
# Runs the tests that drive a program on a terminal (the labels console and injection: the
# pseudo-terminal tests, the line editor's, the injection tests and, in a Windows build, the Wine
# console test) many times over on a machine kept busy: pinned to a few cores with taskset, with
# loops spinning on the same cores, several tests at once. A test that fails once is a failure;
# the whole run is bounded in time.
#
#   tools/stress_tests.sh [-p PRESET] [-c CORES] [-n RUNS] [-j JOBS] [-s SPINNERS] [-t SECONDS]
#                         [-L LABELS]
#
#   -p  the test preset, whose build is build/PRESET           (default)
#   -c  the cores, as taskset -c takes them                    (the machine's last two)
#   -n  the runs of each test: until it fails, at most RUNS    (15)
#   -j  the tests run at once                                  (8)
#   -s  the loops that keep the cores busy                     (4)
#   -t  the time limit of the whole run, in seconds            (3600)
#   -L  the labels, as ctest -L takes them                     (console|injection)
#
# For example, the console tests on cores 13 and 14 of a busy machine, then the Wine console test:
#
#   tools/stress_tests.sh -c 13,14 -L console
#   tools/stress_tests.sh -p windows -c 13,14 -n 5 -L console
#
# Its last line says how many tests failed at least once, of how many, in what time; ctest's
# output is in build/PRESET/Testing/stress.*.log, which it names. Exit status: 0 when none failed.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
last=$(($(nproc --all) - 1))
cores=$((last > 0 ? last - 1 : 0)),$last
runs=15
jobs=8
spinners=4
seconds=3600
labels='console|injection'
while getopts p:c:n:j:s:t:L: option; do
    case $option in
        p) preset=$OPTARG ;;
        c) cores=$OPTARG ;;
        n) runs=$OPTARG ;;
        j) jobs=$OPTARG ;;
        s) spinners=$OPTARG ;;
        t) seconds=$OPTARG ;;
        L) labels=$OPTARG ;;
        *) sed -n '2,/^set /p' "$0" | sed '$d' >&2 && exit 2 ;;
    esac
done
build=build/$preset
[[ -f $build/CTestTestfile.cmake ]] || {
    echo "no tests in $build: build it first (cmake --workflow --preset $preset)" >&2
    exit 2
}

loops=()
stop_loops() {
    for pid in "${loops[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_loops EXIT
for ((i = 0; i < spinners; ++i)); do
    taskset -c "$cores" bash -c 'while :; do :; done' &
    loops+=($!)
done

tests=$(ctest --preset "$preset" -N -L "$labels" | sed -n 's/^Total Tests: //p')
printf 'tests labelled %s of the preset %s: %s, each run up to %s times, %s at once, on cores %s with %s loops spinning\n' \
    "$labels" "$preset" "$tests" "$runs" "$jobs" "$cores" "$spinners"
mkdir -p "$build/Testing"
log=$(mktemp "$build/Testing/stress.XXXXXX.log")
start=$SECONDS
status=0
timeout "$seconds" taskset -c "$cores" \
    ctest --preset "$preset" -L "$labels" -j "$jobs" --repeat "until-fail:$runs" \
    --output-on-failure --timeout 900 >"$log" 2>&1 || status=$?
elapsed=$((SECONDS - start))
failed=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -cE '^\s+[0-9]+ - ' || true)
if ((status == 124)); then
    tail -n 40 "$log"
    echo "ctest's output: $log"
    echo "stopped at the time limit of $seconds s; $failed failed by then"
    exit 124
fi
sed -n '/The following tests FAILED:/,$p' "$log"
echo "ctest's output: $log"
echo "$failed of $tests tests failed at least once in up to $runs runs each, in $elapsed s"
((status == 0 && failed == 0))

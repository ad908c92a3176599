#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ and runs each one (or those
# named) for SECONDS (default 10) on JOBS parallel workers (default 1), from a
# scratch copy of its committed seed corpus. Prints the executions each target
# made. Any finding (sanitizer report, broken promise, crash, timeout, running
# out of memory) makes it exit 1, keeping the run's folder with the inputs
# found.
#
#   tools/fuzz.sh [SECONDS] [JOBS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

all=(fuzz_map fuzz_check fuzz_image fuzz_document)
seconds=${1:-10}
jobs=${2:-1}
targets=("${@:3}")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
usage="usage: tools/fuzz.sh [SECONDS] [JOBS] [TARGET...], targets: ${all[*]}"
if ! [[ $seconds =~ ^[1-9][0-9]*$ && $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "$usage" >&2
    exit 2
fi
for target in "${targets[@]}"; do
    if ! [[ " ${all[*]} " == *" $target "* ]]; then
        echo "$usage" >&2
        exit 2
    fi
done
if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is missing (Debian packages clang and libclang-rt-14-dev)" >&2
    exit 2
fi

build=build-fuzz
declare -A dictionary=([fuzz_map]=map.dict [fuzz_check]=map.dict [fuzz_image]=png.dict
                       [fuzz_document]=map.dict)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSECTORWALK_FUZZ=ON -DSECTORWALK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

run=$(mktemp -d "$PWD/$build/run.XXXXXX")
failed=0
total=0
start=$SECONDS
for target in "${targets[@]}"; do
    dir=$run/$target
    mkdir -p "$dir/corpus" "$dir/findings"
    # The fuzzer adds every new input to its corpus folder: never the committed one.
    cp -rL "tests/fuzz/corpus/$target/." "$dir/corpus/"
    # A unit takes well under a second; the limits leave room for a loaded machine.
    options=(-max_total_time="$seconds" -timeout=30 -report_slow_units=30 -rss_limit_mb=2048
             -print_final_stats=1 -dict="$PWD/tests/fuzz/${dictionary[$target]}"
             -artifact_prefix="$dir/findings/")
    if [ "$jobs" -gt 1 ]; then
        # Each worker logs into fuzz-N.log in the folder it runs in; the main
        # log repeats each one as its job ends.
        options+=(-jobs="$jobs" -workers="$jobs")
    fi
    binary=$PWD/$build/tests/fuzz/$target
    status=0
    (cd "$dir" && "$binary" "${options[@]}" corpus >main.log 2>&1) || status=$?
    executions=$(awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "$dir/main.log")
    total=$((total + executions))
    findings=$(ls "$dir/findings")
    reports=$(grep -h -E '^SUMMARY: |ERROR: libFuzzer|runtime error:' "$dir/main.log" | sort -u || true)
    if [ "$status" -ne 0 ] || [ -n "$findings" ] || [ -n "$reports" ]; then
        failed=1
        echo "$target: $executions executions, FINDING (exit status $status):"
        [ -z "$reports" ] || echo "$reports" | sed 's/^/    /'
        [ -z "$findings" ] || echo "$findings" | sed "s|^|    $dir/findings/|"
    else
        echo "$target: $executions executions in $seconds s on $jobs worker(s), no finding"
    fi
done
echo "fuzz: $total executions in all, $((SECONDS - start)) s"
if [ "$failed" -ne 0 ]; then
    echo "fuzz: logs and inputs kept in $run"
    exit 1
fi
rm -rf "$run"

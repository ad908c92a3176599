#!/usr/bin/env bash
# The benchmark (tests/bench/bench.py): builds Release into build-bench/ (or
# $SECTORWALK_BENCH_BUILD), then prints the table of each figure beside its
# floor. Options go to bench.py: --rounds N, --frames N, --warmup N.
cd "$(dirname "$0")/.."
source tools/setup.sh
build=${SECTORWALK_BENCH_BUILD:-build-bench}
build_into "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
exec python3 tests/bench/bench.py --build "$build" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the GL
# tests and the end-to-end tests of the real programs (each under an Xvfb of
# its own, the soak among them), then one round of the benchmark to see that it
# still runs (its figures fail nothing), then all of them again against a
# build with AddressSanitizer and UndefinedBehaviorSanitizer
# (tests/sanitizer/README.md), and last a short run of each libFuzzer target.
cd "$(dirname "$0")"
source tools/setup.sh
install_missing_packages

jobs=$(nproc)
build_into build -DCMAKE_BUILD_TYPE=Release
(cd build && ctest --output-on-failure -j "$jobs")
SECTORWALK_BENCH_BUILD=build bash tools/bench.sh --rounds 1 --frames 120 --warmup 20

# E2E on by name: an older build-sanitize may still hold it off in its cache.
build_into build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSECTORWALK_SANITIZE=ON -DSECTORWALK_E2E_TESTS=ON
(cd build-sanitize && ctest --output-on-failure -j "$jobs")

# A short bounded run of every fuzz target (tests/fuzz/README.md for longer ones).
bash tools/fuzz.sh 10

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the GL
# tests and the end-to-end tests of the real viewer (each under an Xvfb of its
# own), then the unit and GL tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
cd "$(dirname "$0")"
source tools/setup.sh
install_missing_packages

jobs=$(nproc)
build_into build -DCMAKE_BUILD_TYPE=Release
(cd build && ctest --output-on-failure -j "$jobs")

build_into build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSECTORWALK_SANITIZE=ON -DSECTORWALK_E2E_TESTS=OFF
(cd build-sanitize && ctest --output-on-failure -j "$jobs")

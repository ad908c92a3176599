#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the bundled map.
cd "$(dirname "$0")"
source tools/setup.sh
install_missing_packages
build_into build -DCMAKE_BUILD_TYPE=Release
cd build
exec ./sectorwalk

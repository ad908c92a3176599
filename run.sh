#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the bundled map.
# With no display to open a window on, it renders the viewer's start view into
# build/preview.png instead, and exits with the renderer's status.
cd "$(dirname "$0")"
source tools/setup.sh

headless=false
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=true
    echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): rendering a picture instead of opening the viewer"
fi

install_missing_packages
build_into build -DCMAKE_BUILD_TYPE=Release

if $headless; then
    status=0
    build/sectormap shot map.txt -o build/preview.png || status=$?
    if [ "$status" -eq 0 ]; then
        echo "run: the start view is in $PWD/build/preview.png"
    fi
    exit "$status"
fi
cd build
exec ./sectorwalk

# Sourced by run.sh and test.sh: installs the Debian packages the build and the
# tests need (only the missing ones), then configures and builds into build/.
set -euo pipefail

SECTORWALK_PACKAGES=(
    cmake g++ make pkg-config python3
    libglfw3-dev libglm-dev libstb-dev python3-glad libgtest-dev libcli11-dev
    # GLFW opens these itself as it starts (the cursor, raw mouse motion), and
    # nothing else on the list brings them in.
    libxcursor1 libxi6
    zlib1g-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    xvfb xauth xdotool xclip imagemagick
    # A real window manager for the editor's end-to-end tests.
    openbox wmctrl
    clang libclang-rt-14-dev
    libbenchmark-dev
    libimgui-dev
    # The editor's glyphs for names the default font lacks, from the system's
    # fonts; a font with the CJK scripts for its test.
    libfontconfig-dev fonts-noto-cjk
    # sectormap's merge falls back to git merge-file; the tests drive git's
    # diff and merge drivers in scratch repositories.
    git
    # The Debian package: cpack's dependency list and the menu entry's check,
    # its manual pages, and the checks a maintainer makes of it (lintian,
    # hardening-check, the pages shown by man, the map type seen by GIO).
    dpkg-dev desktop-file-utils help2man lintian devscripts man-db
    libglib2.0-bin shared-mime-info
    # The web viewer (WebAssembly, with node for its tools) and the browser
    # its page is tested in.
    emscripten chromium
    # The float32 model of the mesh and the lookup (tests/model).
    python3-numpy
    # ctest's look at the checkout before and after the tests.
    git
)

install_missing_packages() {
    local missing=() package
    for package in "${SECTORWALK_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "setup: every package needed is installed"
        return
    fi
    echo "setup: installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# build_into DIR [cmake options...]
build_into() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
}

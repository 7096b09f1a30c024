#!/usr/bin/env bash
# Sets up Fellgard on a Debian machine: installs the packages the build needs, builds,
# and then plays or tests.
#   ./setup.sh play       build, make a game directory from the default world, play LOCAL
#   ./setup.sh test       build and run every test
#   ./setup.sh sanitize   build with AddressSanitizer + UBSan and run every test
#   ./setup.sh package    build the Debian package from this tree into build-package/ and
#                         check it with lintian
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config libncurses-dev libtelnet-dev
          libvterm-dev libgtest-dev libgmock-dev libbenchmark-dev tmux tzdata lrzsz
          groff-base man-db)

# Only the package's build needs these, so `test` and `play` stay as light as they were.
PACKAGE_TOOLS=(debhelper dpkg-dev fakeroot lintian)

install_packages() {  # install_packages [more packages]
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

build() {  # build DIR [extra cmake args]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

run_tests() {  # run_tests DIR
    ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

# The package is built from a copy of this tree (its build directories and git left
# out), so the tree itself gets no debian/ build files and the .deb lands in
# build-package/ and not beside the checkout. The tests are not run again in the
# package's build (`./setup.sh test` runs them) unless DEB_BUILD_OPTIONS asks for them
# without nocheck: FELLGARD_PACKAGE_CHECK=1 does.
build_package() {
    local out=build-package version
    version=$(dpkg-parsechangelog -l debian/changelog -S Version)
    rm -rf "$out"
    mkdir -p "$out/fellgard-$version"
    tar -c --exclude='./build*' --exclude=./.git --exclude=./play --exclude='./obj-*' . |
        tar -x -C "$out/fellgard-$version"
    if [ "${FELLGARD_PACKAGE_CHECK:-0}" = 1 ]; then
        export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}"
    else
        export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" DEB_BUILD_PROFILES=nocheck
    fi
    (cd "$out/fellgard-$version" && dpkg-buildpackage -b -us -uc)
    local deb
    deb=$(ls "$out"/fellgard_"$version"_*.deb)
    # Errors fail the build; warnings and the rest are shown.
    lintian --fail-on error --info "$out"/*.changes
    echo "Built $deb"
}

case "${1:-}" in
    play)
        install_packages
        build build
        exec scripts/play.sh build
        ;;
    test)
        install_packages
        build build
        run_tests build
        ;;
    sanitize)
        install_packages
        build build-sanitize -DFELLGARD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
        # Leaks are looked for in every program the tests run, the game's own included: a
        # program that leaves memory unreachable as it exits ends with code 23, which no
        # test expects (a plain 1 would pass where a test expects a start-up error).
        ASAN_OPTIONS=detect_leaks=1:exitcode=23 UBSAN_OPTIONS=print_stacktrace=1 \
            run_tests build-sanitize
        ;;
    package)
        install_packages "${PACKAGE_TOOLS[@]}"
        build_package
        ;;
    *)
        echo "usage: $0 play|test|sanitize|package" >&2
        exit 2
        ;;
esac

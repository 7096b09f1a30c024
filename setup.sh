#!/usr/bin/env bash
# Sets up Fellgard on a Debian machine: installs the packages the build needs, builds,
# and then plays or tests.
#   ./setup.sh play       build, make a game directory from the default world, play LOCAL
#   ./setup.sh test       build and run every test
#   ./setup.sh sanitize   build with AddressSanitizer + UBSan and run every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config libncurses-dev libtelnet-dev
          libvterm-dev libgtest-dev libgmock-dev libbenchmark-dev tmux tzdata lrzsz
          groff-base man-db)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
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
    *)
        echo "usage: $0 play|test|sanitize" >&2
        exit 2
        ;;
esac

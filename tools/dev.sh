#!/usr/bin/env bash
# Developer entry point on a Debian 12 machine (as root):
#   tools/dev.sh run    install what is missing, build the tool and the
#                       simulator, start the tool (against converter-sim when
#                       no converter is attached)
#   tools/dev.sh test   install what is missing, build the test tree, run
#                       every test
#   tools/dev.sh fuzz   build the fuzz targets in the test tree, run each for
#                       FUZZ_SECONDS (default 12) from an empty corpus
#   tools/dev.sh build  build the plain tree (benchmarks, or TARGETS)
#   tools/dev.sh build-tests  build the test tree without running it
#   tools/dev.sh package  build what is installed and the Debian package
#                       movrant_<version>_<arch>.deb into BUILD_DIR/package;
#                       prints its path
#   tools/dev.sh deps   install what every command above needs
# The plain tree (build/) is the tool as shipped: g++, optimised. The test
# tree (build-test/) is built with clang, without optimisation, under
# AddressSanitizer + UndefinedBehaviorSanitizer and with the fuzzers'
# coverage instrumentation, so that every test run also checks memory and
# undefined behaviour and the fuzz targets link against the same objects;
# clang compiles such a tree in less than half of g++'s time.
# Environment: BUILD_DIR (default build, or build-test for test, build-tests
# and fuzz), SANITIZE (the test tree's sanitizers, default address,undefined;
# thread for ThreadSanitizer), TARGETS (build only these), TESTS (a ctest -R
# pattern: run only those tests).
# Compiles go through ccache; its cache lives under /var/cache so that every
# build tree and checkout on the machine shares it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
plain_dir=${BUILD_DIR:-$root/build}
test_dir=${BUILD_DIR:-$root/build-test}
sanitize=${SANITIZE-address,undefined}
packages=(g++ cmake ninja-build git qtbase5-dev qttools5-dev qttools5-dev-tools libqt5serialport5-dev ser2net
          nlohmann-json3-dev libyaml-cpp-dev liblua5.3-dev libedit-dev pkg-config xauth xvfb ccache
          qttranslations5-l10n dpkg-dev desktop-file-utils man-db bash-completion xdotool libxcb1-dev
          libqt5sql5-sqlite libqt5sql5-psql postgresql procps lintian appstream mandoc)

# libmodbus and luac5.3 are the independent references the frame and Lua
# tests compare against; lua-penlight and lua-json ship the real scripts the
# Lua test reads.
test_packages=(clang libclang-rt-14-dev libmodbus-dev lua5.3 lua-penlight lua-json)
fuzz_targets=(fuzz_answer_text fuzz_pong fuzz_identity fuzz_block_records fuzz_table_walks)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

# Sets launcher to the cmake option that compiles through ccache, when it is there.
launcher=()
use_ccache() {
    command -v ccache >/dev/null || return 0
    if [ -z "${CCACHE_DIR:-}" ] && mkdir -p /var/cache/movrant-ccache 2>/dev/null \
            && [ -w /var/cache/movrant-ccache ]; then
        export CCACHE_DIR=/var/cache/movrant-ccache
    fi
    # Paths below the checkout are hashed relative to it, so another clone of
    # the project finds the same cache entries.
    export CCACHE_BASEDIR=$root
    # Sanitizer builds carry line tables; without this their build folder
    # would be part of every hash.
    export CCACHE_NOHASHDIR=true
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}

# Debian's flags for a package build, from the checkout's root (file names
# in the binaries are relative to it), with every hardening feature on.
deb_flags() {
    (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get "$1")
}

# The plain tree is built as a Debian package is (fortified functions, stack
# protector, read-only relocations bound at start), without the debugging
# information a package build would split off.
build_plain() {
    use_ccache
    local cxxflags ldflags
    cxxflags="$(deb_flags CPPFLAGS) $(deb_flags CXXFLAGS)"
    ldflags=$(deb_flags LDFLAGS)
    cmake -S "$root" -B "$plain_dir" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DMOVRANT_SANITIZE= -DMOVRANT_FUZZ=OFF \
        -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
        -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
        "${launcher[@]}" >/dev/null
    cmake --build "$plain_dir" "$@" -- --quiet
}

build_tests() {
    use_ccache
    local fuzz=OFF
    [[ $sanitize == *address* ]] && fuzz=ON
    cmake -S "$root" -B "$test_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMOVRANT_SANITIZE="$sanitize" \
        -DMOVRANT_FUZZ=$fuzz "${launcher[@]}" >/dev/null
    # shellcheck disable=SC2086 # TARGETS is a list of target names
    cmake --build "$test_dir" ${TARGETS:+--target $TARGETS} -- --quiet
}

sanitizer_options() {
    local supp=$root/tests/sanitizers
    # Allocation stacks by frame pointers: a tenth of the slow unwinder's cost
    # on every allocation. They stop at the first Qt frame; to see where in Qt
    # a freed or leaked block came from, run one test with
    # ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$supp/lsan.supp}
    export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$supp/tsan.supp halt_on_error=1}
}

run_tests() {
    sanitizer_options
    cd "$test_dir"
    # A test that fails is run once more before it counts as failed: a few
    # journeys through real X events and the simulator's line still fail now
    # and then on a busy machine. CTest's output shows every such second run.
    ctest --output-on-failure --timeout 300 -j "$(nproc)" --repeat until-pass:2 ${TESTS:+-R "$TESTS"}
}

fuzz() {
    [[ $sanitize == *address* ]] || { echo "fuzzing needs the address sanitizer" >&2; return 1; }
    TARGETS="${fuzz_targets[*]}" build_tests
    sanitizer_options
    local work
    work=$(mktemp -d)
    for target in "${fuzz_targets[@]}"; do
        mkdir -p "$work/$target"
        echo "fuzzing $target for ${FUZZ_SECONDS:-12} s"
        if ! "$test_dir/fuzz/$target" -max_total_time="${FUZZ_SECONDS:-12}" -artifact_prefix="$work/$target/" \
                "$work/$target" >"$work/$target.log" 2>&1; then
            tail -n 40 "$work/$target.log"
            echo "$target failed; the input that shows it is in $work/$target/" >&2
            return 1
        fi
    done
    rm -rf "$work"
}

# Only the installed targets are brought up to date.
package() {
    build_plain --target movrant-config movrant-cli converter-sim movrant_translations movrant_man_pages movrant_package_docs
    local out=$plain_dir/package log
    rm -f "$out"/movrant_*.deb
    log=$(mktemp)
    if ! (cd "$plain_dir" && cpack -G DEB -B "$out") >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
    ls "$out"/movrant_*.deb
}

case "${1:-}" in
    run) shift; install_missing
         build_plain --target movrant-config converter-sim luac-stand-in movrant_translations
         cd "$root"
         exec bash "$root/tools/run-tool.sh" "$plain_dir" "$@" ;;
    test) packages+=("${test_packages[@]}"); install_missing; build_tests; run_tests ;;
    build-tests) packages+=("${test_packages[@]}"); install_missing; build_tests ;;
    fuzz) packages+=("${test_packages[@]}"); install_missing; fuzz ;;
    build) install_missing
           # shellcheck disable=SC2086 # TARGETS is a list of target names
           build_plain ${TARGETS:+--target $TARGETS} ;;
    package) install_missing; package ;;
    deps) packages+=("${test_packages[@]}"); install_missing ;;
    *) echo "usage: $0 run|test|fuzz|build|build-tests|package|deps" >&2; exit 2 ;;
esac

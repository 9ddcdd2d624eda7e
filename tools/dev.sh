#!/usr/bin/env bash
# Developer entry point on a Debian 12 machine (as root):
#   tools/dev.sh run    install what is missing, build, start the tool
#                       (against converter-sim when no converter is attached)
#   tools/dev.sh test   install what is missing, build, run every test
#   tools/dev.sh fuzz   install clang too, build the fuzz targets under
#                       AddressSanitizer + UndefinedBehaviorSanitizer, run each
#                       for FUZZ_SECONDS (default 12) from an empty corpus
#   tools/dev.sh package  build what is installed and the Debian package
#                       movrant_<version>_<arch>.deb into BUILD_DIR/package;
#                       prints its path
# Environment: BUILD_DIR (default build; build-fuzz for fuzz), SANITIZE (e.g.
# address,undefined or thread), TARGETS (build only these), TESTS (a ctest -R
# pattern: run only those tests).
# Compiles go through ccache; its cache lives under /var/cache so that every
# build tree and checkout on the machine shares it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
packages=(g++ cmake ninja-build git qtbase5-dev qttools5-dev qttools5-dev-tools libqt5serialport5-dev ser2net
          nlohmann-json3-dev libyaml-cpp-dev liblua5.3-dev pkg-config xauth xvfb ccache
          qttranslations5-l10n dpkg-dev desktop-file-utils man-db bash-completion xdotool libxcb1-dev
          libqt5sql5-sqlite libqt5sql5-psql postgresql)

fuzz_packages=(clang libclang-rt-14-dev)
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

build() {
    use_ccache
    cmake -S "$root" -B "$build_dir" -G Ninja -DMOVRANT_SANITIZE="${SANITIZE:-}" "${launcher[@]}" >/dev/null
    # shellcheck disable=SC2086 # TARGETS is a list of target names
    cmake --build "$build_dir" ${TARGETS:+--target $TARGETS} -- --quiet
}

run_tests() {
    cd "$build_dir"
    ctest --output-on-failure --timeout 300 -j "$(nproc)" ${TESTS:+-R "$TESTS"}
}

fuzz() {
    local dir=${BUILD_DIR:-$root/build-fuzz}
    use_ccache
    CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DMOVRANT_FUZZ=ON -DMOVRANT_SANITIZE=address,undefined \
        "${launcher[@]}" >/dev/null
    cmake --build "$dir" --target "${fuzz_targets[@]}" -- --quiet
    local work
    work=$(mktemp -d)
    for target in "${fuzz_targets[@]}"; do
        mkdir -p "$work/$target"
        echo "fuzzing $target for ${FUZZ_SECONDS:-12} s"
        if ! "$dir/fuzz/$target" -max_total_time="${FUZZ_SECONDS:-12}" -artifact_prefix="$work/$target/" \
                "$work/$target" >"$work/$target.log" 2>&1; then
            tail -n 40 "$work/$target.log"
            echo "$target failed; the input that shows it is in $work/$target/" >&2
            return 1
        fi
    done
    rm -rf "$work"
}

# From the plain build tree as it is: only the installed targets are brought up to date.
package() {
    use_ccache
    cmake -S "$root" -B "$build_dir" -G Ninja -DMOVRANT_SANITIZE= "${launcher[@]}" >/dev/null
    cmake --build "$build_dir" --target movrant-config movrant-cli converter-sim movrant_translations \
        movrant_man_pages -- --quiet
    local out=$build_dir/package log
    rm -f "$out"/movrant_*.deb
    log=$(mktemp)
    if ! (cd "$build_dir" && cpack -G DEB -B "$out") >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
    ls "$out"/movrant_*.deb
}

run_tool() {
    local sim_pid="" stand_in=""
    cd "$root"
    if ! compgen -G "/dev/ttyUSB*" >/dev/null; then
        local link=/tmp/movrant-sim-tty
        "$build_dir/tools/converter-sim/converter-sim" --mode MBUS --link "$link" \
            --config "$root/tools/converter-sim/samples/mbus-sample.json" >/dev/null &
        sim_pid=$!
        # The simulator takes any bytecode: the stand-in compiler serves as the
        # Lua cross compiler for this run only, unless a real one is installed.
        if [ ! -e "$build_dir/src/luac_linux.cross" ]; then
            stand_in="$build_dir/src/luac_linux.cross"
            ln -s "$build_dir/tools/luac-stand-in/luac-stand-in" "$stand_in"
        fi
        trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; [ -n "$stand_in" ] && rm -f "$stand_in"' EXIT
        for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
        # The window offers this port first and has it chosen.
        export MOVRANT_PORT=$link
        echo "No converter attached: the simulator is running on $link (already chosen); press Connect."
    fi
    "$build_dir/src/movrant-config" "$@"
}

case "${1:-}" in
    run) shift; install_missing; build; run_tool "$@" ;;
    test) install_missing; build; run_tests ;;
    fuzz) packages+=("${fuzz_packages[@]}"); install_missing; fuzz ;;
    package) install_missing; package ;;
    *) echo "usage: $0 run|test|fuzz|package" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Starts the built tool: tools/run-tool.sh BUILD_DIR [tool options]
# (tools/dev.sh run builds BUILD_DIR first). When no converter is attached,
# converter-sim serves as one, its port already chosen in the window, and the
# stand-in Lua compiler serves as the cross compiler. What such a run needs
# lives in a folder of its own, removed when the run ends: by the tool's end,
# Ctrl-C, a closed terminal (SIGHUP) or SIGTERM alike. MOVRANT_ADAPTERS is
# where attached adapters are looked for (default /dev/ttyUSB*).
set -euo pipefail

build=$(cd "$1" && pwd)
shift
tool=$build/src/movrant-config
stand_in=$build/tools/luac-stand-in/luac-stand-in

# An earlier version of this script linked the stand-in beside the
# executable, where the tool would take it for the real compiler.
beside=$build/src/luac_linux.cross
if [ -L "$beside" ] && [ "$(readlink -f "$beside")" = "$(readlink -f "$stand_in")" ]; then
    rm -f "$beside"
fi

if compgen -G "${MOVRANT_ADAPTERS:-/dev/ttyUSB*}" >/dev/null; then
    exec "$tool" "$@"
fi

run=$(mktemp -d -t movrant-run.XXXXXX)
sim_pid=""
tool_pid=""
# shellcheck disable=SC2317 # called by the traps
end_run() {
    trap - EXIT HUP INT TERM
    local pid
    for pid in $tool_pid $sim_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$run"
}
trap end_run EXIT
trap 'end_run; exit 129' HUP
trap 'end_run; exit 130' INT
trap 'end_run; exit 143' TERM

"$build/tools/converter-sim/converter-sim" --mode MBUS --link "$run/sim-tty" \
    --config "$(dirname "$0")/converter-sim/samples/mbus-sample.json" >/dev/null &
sim_pid=$!
# The simulator takes any bytecode. Last on PATH, so that a real compiler
# beside the executable or in the user's data folder wins.
mkdir "$run/bin"
ln -s "$stand_in" "$run/bin/luac_linux.cross"
for _ in $(seq 50); do [ -e "$run/sim-tty" ] && break; sleep 0.1; done
echo "No converter attached: the simulator is running on $run/sim-tty (already chosen); press Connect."
# In the background, so that a signal to this script is served at once
# rather than once the tool has ended; the traps end the tool as well.
MOVRANT_PORT=$run/sim-tty PATH=$PATH:$run/bin "$tool" "$@" &
tool_pid=$!
status=0
wait "$tool_pid" || status=$?
tool_pid=""
exit "$status"

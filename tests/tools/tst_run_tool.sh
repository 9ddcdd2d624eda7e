#!/usr/bin/env bash
# tools/run-tool.sh against stand-ins for the built programs: ended by a
# closed terminal (SIGHUP) or SIGTERM, the tool and the
# simulator are ended and nothing of the run is left behind; the stand-in
# compiler is offered to the tool for that run only, and a stand-in left
# beside the executable by an older script is removed. (Ctrl-C cannot be
# shown this way: a script started in the background ignores SIGINT.)
#   tst_run_tool.sh PATH_TO_RUN_TOOL_SH
set -euo pipefail

run_tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

build=$work/build
mkdir -p "$build/src" "$build/tools/converter-sim" "$build/tools/luac-stand-in"
# The simulator makes its link, then waits to be ended.
cat >"$build/tools/converter-sim/converter-sim" <<'SIM'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do [ "$1" = --link ] && link=$2; shift; done
ln -s /dev/null "$link"
echo $$ >"$REPORT.sim"
exec sleep 300
SIM
# The tool reports its port and the compiler it would find on PATH.
cat >"$build/src/movrant-config" <<'TOOL'
#!/usr/bin/env bash
{ echo "$$"; echo "$MOVRANT_PORT"; command -v luac_linux.cross; } >"$REPORT.tool.part"
mv "$REPORT.tool.part" "$REPORT.tool"
exec sleep 300
TOOL
printf '#!/bin/sh\n' >"$build/tools/luac-stand-in/luac-stand-in"
chmod +x "$build"/src/movrant-config "$build"/tools/*/*

for signal in HUP TERM; do
    ln -sfn "$build/tools/luac-stand-in/luac-stand-in" "$build/src/luac_linux.cross"
    tmp=$work/tmp-$signal
    mkdir "$tmp"
    export REPORT=$work/report-$signal
    TMPDIR=$tmp MOVRANT_ADAPTERS="$work/no-such-adapter*" bash "$run_tool" "$build" >/dev/null &
    script=$!
    for _ in $(seq 100); do [ -e "$REPORT.tool" ] && break; sleep 0.1; done
    [ -e "$REPORT.tool" ] || fail "$signal: the tool did not start"
    mapfile -t seen <"$REPORT.tool"
    [ -e "${seen[1]}" ] || fail "$signal: the tool's port ${seen[1]} does not exist"
    [ "$(readlink -f "${seen[2]}")" = "$build/tools/luac-stand-in/luac-stand-in" ] \
        || fail "$signal: the tool finds ${seen[2]:-no compiler} instead of the stand-in"
    [ ! -e "$build/src/luac_linux.cross" ] || fail "$signal: the old stand-in beside the executable is still there"

    kill -s "$signal" "$script"
    status=0
    wait "$script" || status=$?
    case $signal in HUP) expected=129 ;; TERM) expected=143 ;; esac
    [ "$status" = "$expected" ] || fail "$signal: exit status $status, not $expected"
    for pid in "${seen[0]}" "$(cat "$REPORT.sim")"; do
        ! kill -0 "$pid" 2>/dev/null || fail "$signal: process $pid still runs"
    done
    [ -z "$(ls -A "$tmp")" ] || fail "$signal: left behind: $(ls -A "$tmp")"
    echo "PASS: $signal"
done

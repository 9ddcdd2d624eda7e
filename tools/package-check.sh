#!/usr/bin/env bash
# Builds the Debian package from the build tree (tools/dev.sh package), judges
# it as Debian does (lintian, AppStream's validator, the manual pages' lint),
# checks its desktop entry and version, installs it with apt as a technician
# would, runs the installed tools and removes the package again, checking
# that nothing of it stays under /usr.
#   tools/package-check.sh     (as root, on Debian 12; BUILD_DIR as for dev.sh)
# The installed window runs offscreen from the desktop entry's command in
# Czech, against the installed simulator: it connects, loads and closes
# itself (MOVRANT_TEST_CONNECT_LOAD_CLOSE). Quiet on success; on failure the
# reason on standard error and a non-zero exit status. The package is removed
# on every path.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    if dpkg-query -W -f='${Status}' movrant 2>/dev/null | grep -q "install ok installed"; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq movrant >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "package check: $*" >&2
    exit 1
}

deb=$(bash "$root/tools/dev.sh" package | tail -n 1)
[ -f "$deb" ] || fail "no package built"
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$' >"$work/files"

desktop-file-validate "$root/packaging/movrant-config.desktop" || fail "the desktop entry is not valid"

# The version grows with every commit (2019.12+<commits>-1) while the tool's
# version text stays 2019.12.
commits=$(git -C "$root" rev-list --count HEAD 2>/dev/null || echo 0)
version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "2019.12+$commits-1" ] || fail "package version $version, expected 2019.12+$commits-1"

# Any error or warning of lintian fails; so does any other tag not let
# through here with its reason. Tags the package overrides itself are in
# packaging/lintian-overrides, each with its reason.
lintian_let_through=()
status=0
lintian -EvIL +pedantic "$deb" >"$work/lintian.txt" 2>&1 || status=$?
# 1: it found errors (listed below); more: it could not check the package.
((status <= 1)) || { cat "$work/lintian.txt" >&2; fail "lintian could not check $deb"; }
while read -r kind _ tag _; do
    case $kind in
        E: | W:) fail "lintian: $(grep -m1 " $tag" "$work/lintian.txt")" ;;
        *) [[ " ${lintian_let_through[*]} " == *" $tag "* ]] ||
               fail "lintian: $(grep -m1 " $tag" "$work/lintian.txt")" ;;
    esac
done < <(grep -E '^[EWIPX]: ' "$work/lintian.txt")

# Software centres list the tool from its AppStream metadata.
#   cid-maybe-not-rdns: the id is the maker's domain reversed, and .example
#   is no top-level domain the validator knows.
appstream_let_through=(cid-maybe-not-rdns)
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
metainfo=("$work"/unpacked/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metainfo in the package"
for check in "validate --pedantic --no-net ${metainfo[0]}" "validate-tree --pedantic --no-net $work/unpacked"; do
    # shellcheck disable=SC2086 # the check's words
    appstreamcli $check >"$work/appstream.txt" 2>&1 ||
        { cat "$work/appstream.txt" >&2; fail "appstreamcli $check failed"; }
    while read -r _ _ tag _; do
        [[ " ${appstream_let_through[*]} " == *" $tag "* ]] ||
            { cat "$work/appstream.txt" >&2; fail "appstreamcli $check: $tag"; }
    done < <(grep -E '^ *[EWIP]: ' "$work/appstream.txt")
done

for page in "$work"/unpacked/usr/share/man/man1/*.1.gz; do
    faults=$(zcat "$page" | mandoc -T lint 2>&1 || true)
    [ -z "$faults" ] || fail "mandoc finds faults in $(basename "$page"): $faults"
    zcat "$page" | head -n 1 | grep -q '^\.TH [^ ]* 1 "[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}"' ||
        fail "$(basename "$page") carries no date"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt could not install $deb"; }

cd "$work"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"

movrant-cli --version | grep -q "^Movrant Configuration Tool 2019.12 (.*), package $version\$" ||
    fail "movrant-cli --version: $(movrant-cli --version)"
for page in movrant-config movrant-cli converter-sim; do
    man -w "$page" >/dev/null || fail "no manual page for $page"
    warnings=$(MANWIDTH=80 man --warnings -l "$(man -w "$page")" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page of $page has faults: $warnings"
done

# The completion as bash loads it for the command: commands first, then the files a command takes.
completions=$(bash -c 'source /usr/share/bash-completion/bash_completion
    source /usr/share/bash-completion/completions/movrant-cli
    COMP_WORDS=(movrant-cli lua ""); COMP_CWORD=2; COMP_LINE="movrant-cli lua "; COMP_POINT=${#COMP_LINE}
    _movrant_cli movrant-cli "" lua; echo "${COMPREPLY[*]}"')
[ "$completions" = "check upload" ] || fail "bash completion of 'movrant-cli lua': '$completions'"
mkdir completion && touch completion/devices.csv completion/site.cfg
completions=$(cd completion && bash -c 'source /usr/share/bash-completion/bash_completion
    source /usr/share/bash-completion/completions/movrant-cli
    COMP_WORDS=(movrant-cli lorawan-export -o ""); COMP_CWORD=3; COMP_LINE="movrant-cli lorawan-export -o "
    COMP_POINT=${#COMP_LINE}; _movrant_cli movrant-cli "" -o; echo "${COMPREPLY[*]}"')
[ "$completions" = "devices.csv" ] || fail "bash completion of 'movrant-cli lorawan-export -o': '$completions'"

cat >sample.lua <<'LUA'
function onStartup()
    api.loraSend(1, "started")
end
function onWake()
    api.loraSend(1, "awake")
end
LUA
movrant-cli --log-dir "$work/log" lua check sample.lua >check.txt 2>&1 || { cat check.txt >&2; fail "lua check of a good script"; }
printf 'function onWake(\n' >broken.lua
if movrant-cli --log-dir "$work/log" lua check broken.lua >check.txt 2>&1; then
    fail "lua check passed a broken script"
fi

# Serial servers' connections come from a module the programs load when they
# need it: a refused connection, not a missing module.
movrant-cli --log-dir "$work/log" --port tcp://127.0.0.1:9 info >tcp.txt 2>&1 || true
grep -q "Could not connect to 127.0.0.1:9" tcp.txt || { cat tcp.txt >&2; fail "movrant-cli cannot open network ports"; }

converter-sim --mode MBUS --config /usr/share/movrant/samples/mbus-sample.json --link "$work/tty" >sim.txt 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done
[ -e "$work/tty" ] || fail "the installed simulator did not start"

# The desktop entry's command, as the menu starts it: in the home folder, in Czech.
read -r -a command <<<"$(sed -n 's/^Exec=//p' /usr/share/applications/movrant-config.desktop)"
(cd "$HOME" && LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 QT_QPA_PLATFORM=offscreen MOVRANT_PORT=$work/tty \
    MOVRANT_TEST_CONNECT_LOAD_CLOSE=1 timeout 60 "${command[@]}") >window.txt 2>&1 ||
    { tail -n 30 window.txt >&2; fail "the installed window did not connect, load and close"; }
runlog=$(ls "$XDG_DATA_HOME"/movrant/log/*.txt 2>/dev/null | head -n 1 || true)
[ -n "$runlog" ] || fail "no run log in the user's data folder after a start from the menu"
for line in "Loaded locale file for: cs_CZ" "Loaded device info: "; do
    grep -q "^$line" "$runlog" || fail "the run log lacks \"$line\""
done
[ -z "$(ls -A "$HOME" | grep -v '^\.local$\|^\.config$')" ] || fail "a start from the menu left files in the home folder"

# The frame script's writer is a module too: a configuration read from the
# simulator, exported as a frame script.
movrant-cli --log-dir "$work/log" --port "$work/tty" read -o read.cfg >read.txt 2>&1 ||
    { cat read.txt >&2; fail "movrant-cli read from the installed simulator"; }
movrant-cli --log-dir "$work/log" export-yaml read.cfg -o read.yml --mode MBUS >yaml.txt 2>&1 ||
    { cat yaml.txt >&2; fail "movrant-cli export-yaml"; }
grep -q "^reset:" read.yml || fail "the exported frame script has no reset frame"

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null || true
sim_pid=""

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq movrant >/dev/null 2>&1 || fail "apt could not remove movrant"
while read -r file; do
    [ ! -e "$file" ] || fail "$file is left after removing the package"
done <"$work/files"
[ ! -e /usr/share/movrant ] || fail "/usr/share/movrant is left after removing the package"

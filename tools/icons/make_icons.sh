#!/bin/sh
# Redraws the tool's icons into src/ui/img/ from drawicons.cpp.
# Needs a C++ compiler, pkg-config and the Qt 5 Gui development files.
# Usage: tools/icons/make_icons.sh [output-dir]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../src/ui/img"}
mkdir -p "$out"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

${CXX:-c++} -std=c++17 -O1 -fPIC -Wall -Wextra \
    "$here/drawicons.cpp" -o "$tmp/drawicons" \
    $(pkg-config --cflags --libs Qt5Gui)

"$tmp/drawicons" "$out"
echo "icons written to $out"

#!/bin/sh
# Redraws the tool's icons into src/ui/img/ and the desktop menu's icon into
# packaging/icons/ (hicolor theme layout) from drawicons.cpp.
# Needs a C++ compiler, pkg-config and the Qt 5 Gui development files.
# Usage: tools/icons/make_icons.sh [output-dir [hicolor-dir]]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../src/ui/img"}
hicolor=${2:-"$here/../../packaging/icons"}
mkdir -p "$out" "$hicolor"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

${CXX:-c++} -std=c++17 -O1 -fPIC -Wall -Wextra \
    "$here/drawicons.cpp" -o "$tmp/drawicons" \
    $(pkg-config --cflags --libs Qt5Gui)

"$tmp/drawicons" "$out" "$hicolor"
echo "icons written to $out and $hicolor"

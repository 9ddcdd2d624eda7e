#!/usr/bin/env bash
# Refreshes the Czech and Croatian translation sources from the texts in src/:
# new texts arrive unfinished (translate them with linguist or in the XML),
# texts gone from the sources are dropped. Line numbers are not recorded, so
# moving code does not touch the files.
#   tools/update-translations.sh [file.ts ...]   (default: both files in src/ui/i18n)
# Environment: LUPDATE, the lupdate to run (default: lupdate from PATH).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if (($# == 0)); then
    set -- "$root/src/ui/i18n/cs_CZ.ts" "$root/src/ui/i18n/hr_HR.ts"
fi
# UiText::tr takes a text already marked with QT_TRANSLATE_NOOP: lupdate must
# not take it for QObject::tr, or it skips the marked text inside.
"${LUPDATE:-lupdate}" -silent -no-obsolete -locations none -tr-function-alias tr=movrantNoTrFunction \
    "$root/src" -ts "$@"

#!/bin/sh
# Opens a CSV export with LibreOffice headless (converted to .xlsx with a
# private profile) and reads it back with openpyxl: no cell may come back
# as a formula. Kept out of ctest because LibreOffice takes half a minute
# or more to start. Needs libreoffice-calc-nogui and python3-openpyxl.
# Usage: scripts/test-office-roundtrip.sh [build-dir]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
nice cmake --build "$build" --target widgets_tst_csvguard >/dev/null
test=$(find "$build" -type f -name widgets_tst_csvguard -perm -u+x | head -n 1)
[ -n "$test" ] || { echo "widgets_tst_csvguard not built" >&2; exit 1; }
TAMVO_OFFICE_ROUNDTRIP=1 QT_QPA_PLATFORM=offscreen "$test" officeRoundTrip

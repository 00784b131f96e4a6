#!/bin/sh
# Runs a Windows test program under Wine in the prefix ZARVO_WINEPREFIX names, with that prefix's
# display DPI set first (96 is 100 %), as a user who set the display scale does.
#   run-at-dpi.sh DPI WINE-RUNNER PROGRAM [ARGUMENT...]
set -e
dpi=$1
runner=$2
shift 2
"$runner" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
"$runner" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
WINEPREFIX="$ZARVO_WINEPREFIX" wineserver -w
exec "$runner" "$@"

#!/usr/bin/env bash
# Checks that Ardour 7 lists the plug-in's factory presets and that choosing one changes the
# parameters it shows: installs the Linux bundle into a throw-away home folder, lets Ardour's
# VST3 scanner index it and runs scripts/ardour-presets.lua in headless ardour7-lua.
# Usage: scripts/ardour-presets.sh [BUNDLE]   (default build/linux/ZarvoLimiter.vst3; needs the
# Debian package ardour and a bundle built without sanitizers)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bundle=${1:-$root/build/linux/ZarvoLimiter.vst3}
[ -d "$bundle" ] || { echo "ardour-presets: no bundle at $bundle" >&2; exit 2; }
command -v ardour7-lua >/dev/null || { echo "ardour-presets: ardour7-lua not installed" >&2; exit 2; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.vst3"
cp -r "$bundle" "$home/.vst3/"
# Ardour trusts its scan cache only when the module is older than the cache entry (whole seconds).
find "$home/.vst3" -type f -exec touch -d '-1 min' {} +

export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q \
  "$home/.vst3/$(basename "$bundle")"
set +e
ZARVO_ARDOUR_SESSION=$home/session ardour7-lua "$root/scripts/ardour-presets.lua" 2>&1 |
  grep -v -e "in new MIDI buffer" -e "Falling back to Reasonable Synth" -e "Butler drops"
exit "${PIPESTATUS[0]}"

#!/usr/bin/env bash
# Takes the README's picture of the plug-in's editor in an LV2 host: jalv.gtk3 on a JACK dummy
# server under Xvfb, with ZarvoLimiter at Threshold -24 dB and Attack 0 ms and JACK's sine
# client (a -14 dBFS sine) playing into it, so that the gain-reduction meter shows its 10 dB. After
# 4 s the host's window is captured.
# Usage: scripts/lv2-editor-shot.sh [LV2-BUNDLE-FOLDER] [OUT.png]   (default
# build/linux/lv2-bundles and docs/editor-lv2.png; needs the Debian packages jalv, jackd2, xvfb,
# x11-utils and imagemagick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bundles=$(realpath -m "${1:-$root/build/linux/lv2-bundles}")
out=$(realpath -m "${2:-$root/docs/editor-lv2.png}")
die() { echo "lv2-editor-shot: $*" >&2; exit 2; }
[ -d "$bundles/ZarvoLimiter.lv2" ] || die "no ZarvoLimiter.lv2 in $bundles"
# GTK locks up at start with the address sanitizer's runtime preloaded.
ldd "$bundles/ZarvoLimiter.lv2/ZarvoLimiter_ui.so" | grep -q libasan &&
  die "the bundle is built with sanitizers; take one of the linux preset"
for tool in jalv.gtk3 jackd jack_simple_client jack_connect xvfb-run xwininfo import; do
  command -v "$tool" >/dev/null || die "$tool not installed"
done

# Everything below needs an X display of its own: run again inside a new Xvfb server.
if [ -z "${ZARVO_SHOT_XVFB:-}" ]; then
  ZARVO_SHOT_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$bundles" "$out"
fi

# NO_AT_BRIDGE: no accessibility bus on this display, so GTK must not wait for one.
export JACK_DEFAULT_SERVER="zarvo-shot-$$" LV2_PATH="$bundles:/usr/lib/lv2" NO_AT_BRIDGE=1
log=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$log"
}
trap cleanup EXIT

jackd --no-realtime -d dummy -r 48000 -p 256 >"$log/jackd.txt" 2>&1 &
pids+=($!)
sleep 1
jalv.gtk3 -c threshold=-24 -c attack=0 urn:vostrel:zarvolimiter >"$log/jalv.txt" 2>&1 &
pids+=($!)
jack_simple_client >"$log/sine.txt" 2>&1 &
pids+=($!)
for _ in $(seq 60); do
  jack_lsp 2>/dev/null | grep -q '^ZarvoLimiter:in$' && break
  sleep 0.5
done
jack_connect jack_simple_client:output1 ZarvoLimiter:in ||
  { cat "$log"/*.txt >&2; die "no connection"; }
sleep 4
window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "ZarvoLimiter".*/\1/p' | head -n 1)
[ -n "$window" ] || { cat "$log/jalv.txt" >&2; die "no jalv window"; }
import -window "$window" "$out"
echo "lv2-editor-shot: $out"

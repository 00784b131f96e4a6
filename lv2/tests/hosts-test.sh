#!/usr/bin/env bash
# lv2/tests/hosts-test.sh LV2_PATH_DIR WORK_DIR
# The bundle in LV2_PATH_DIR as the LV2 tools and real hosts see it:
#   1. sord_validate: the bundle's Turtle against the installed LV2 schemas;
#   2. lv2info: the plug-in with its class, every port, the scale points, latency, presets, UI;
#   3. lv2apply renders a loud sine through it at Threshold -12 dB: the peak comes out near
#      -12 dBFS;
#   4. jalv (console) loads it on a JACK dummy server of the test's own, takes a control change
#      from its prompt and lists it back.
set -euo pipefail

path=$1
work=$2
bundle="$path/ZarvoLimiter.lv2"
uri=urn:vostrel:zarvolimiter
rm -rf "$work"
mkdir -p "$work"
export LV2_PATH="$path:/usr/lib/lv2"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A library built with the address sanitizer needs its runtime first in programs without it.
if ldd "$bundle/ZarvoLimiter.so" | grep -q libasan; then
  export LD_PRELOAD="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)"
  export ASAN_OPTIONS=detect_leaks=0
fi

echo "--- sord_validate"
mapfile -t schemas < <(find /usr/lib/lv2 -name '*.ttl')
sord_validate "${schemas[@]}" "$bundle"/*.ttl >"$work/validate.txt" 2>&1 || true
grep -q '^Found 0 errors' "$work/validate.txt" || { cat "$work/validate.txt"; fail "sord_validate"; }

echo "--- lv2info"
lv2info "$uri" >"$work/info.txt" 2>&1 || { cat "$work/info.txt"; fail "lv2info"; }
for expected in 'Name: *ZarvoLimiter' 'Class: *Limiter Plugin' 'Author: *Vostrel' \
  'Has latency: *yes, reported by port 11' 'ui#X11UI' 'hardRTCapable' 'state#interface' \
  '^[[:space:]]*Custom$' '^[[:space:]]*Brick wall limiter$' '0.0 = "Off"' '1.0 = "Sample peak"' \
  '2.0 = "True peak"' 'lv2core#enumeration' 'lv2core#enabled' 'lv2core#reportsLatency'; do
  grep -q -- "$expected" "$work/info.txt" || { cat "$work/info.txt"; fail "lv2info lacks $expected"; }
done
symbols=$(sed -n 's/^\t\tSymbol: *//p' "$work/info.txt" | tr '\n' ' ')
[ "$symbols" = "in out attack release threshold softness makeup_gain ceiling_mode ceiling gain_reduction enabled latency " ] ||
  fail "ports: $symbols"

echo "--- lv2apply"
python3 - "$work/in.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", int(32000 * math.sin(2 * math.pi * 1000 * i / 48000)))
                           for i in range(24000)))
PY
lv2apply -i "$work/in.wav" -o "$work/out.wav" -c threshold -12 -c attack 0 "$uri" ||
  fail "lv2apply"
python3 - "$work/out.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as w:
    frames = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
peak = max(abs(s) for s in samples[12000:]) / 32768.0
db = 20 * math.log10(peak)
print("lv2apply: output peak %.2f dBFS" % db)
sys.exit(0 if abs(db + 12.0) < 0.5 else 1)
PY

echo "--- jalv"
export JACK_DEFAULT_SERVER="zarvo-lv2-test-$$"
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.txt" 2>&1 &
jack=$!
trap 'kill "$jack" 2>/dev/null || true; wait "$jack" 2>/dev/null || true' EXIT
sleep 1
(sleep 2; echo "threshold = -6"; sleep 1; echo controls; sleep 1) |
  timeout 20 jalv "$uri" >"$work/jalv.txt" 2>&1 || true
grep -q '^JACK Name: *ZarvoLimiter' "$work/jalv.txt" || { cat "$work/jalv.txt"; fail "jalv did not load it"; }
grep -q 'threshold = -6.000000' "$work/jalv.txt" || { cat "$work/jalv.txt"; fail "jalv's control change"; }
echo "hosts: all passed"

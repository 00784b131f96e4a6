#!/usr/bin/env bash
# Times zarvo-render's --loudness against one plain render of the same file: a generated
# 4-minute stereo 48 kHz 24-bit WAV (a -20 dBFS two-tone body with 10 ms bursts at -3 dBFS four
# times a second, so the ceiling has peaks to take). Run after `cmake --build --preset linux`.
# Usage: scripts/bench-loudness.sh [build/linux] [runs]
set -euo pipefail
build=${1:-build/linux}
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/in.wav" <<'PY'
import array, math, sys, wave
rate, seconds = 48000, 240
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(3); w.setframerate(rate)
period = [0.0] * 12000  # one quarter second, repeated: 440 Hz and 660 Hz fit it whole
for i in range(12000):
    level = 0.7 if i < 480 else 0.1
    period[i] = level * 0.5 * (math.sin(2 * math.pi * 440 * i / rate) + math.sin(2 * math.pi * 660 * i / rate))
frames = bytearray()
for i in range(12000):
    for c in (0, 1):
        v = int(round(period[(i + 3000 * c) % 12000] * 8388607))
        frames += (v & 0xFFFFFF).to_bytes(3, "little")
for _ in range(seconds * 4):
    w.writeframes(frames)
w.close()
PY
render="$build/zarvo-render"
timed() {  # prints the wall seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
for ((r = 1; r <= runs; ++r)); do
  plain=$(timed "$render" --no-progress "$work/in.wav" "$work/out.wav")
  mastered=$(timed "$render" --no-progress --loudness -14 "$work/in.wav" "$work/out.wav")
  echo "run $r: plain render ${plain} s, --loudness -14 ${mastered} s, ratio $(echo "scale=2; $mastered / $plain" | bc)"
done
"$render" --no-progress --loudness -14 "$work/in.wav" "$work/out.wav" | tail -2

#!/usr/bin/env bash
# Draws the manual's pictures and the committed editor snapshots from the built plug-in:
#   resources/snapshots/<CID>_snapshot.png, _snapshot_2.0x.png  the editor (zarvo-editor-snapshot),
#                                                               copied into the Windows bundle
#   docs/render-demo.png     zarvo-render --plot of the demo through "Brick wall limiter" at -12 dB
#   docs/transfer-curve.png  output level against input level for four Softness values, measured
#                            by rendering steady sines through the plug-in (python3-matplotlib)
# Usage: scripts/make-docs.sh   (builds the linux preset first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset linux >/dev/null
cmake --build --preset linux -j 4 --target zarvo-render zarvo-editor-snapshot zarvo_module >/dev/null
build=build/linux
cid=F2AEE70D00DE4F4E566F735271383267

mkdir -p resources/snapshots docs
"$build/zarvo-editor-snapshot" "resources/snapshots/${cid}_snapshot.png"
"$build/zarvo-editor-snapshot" --scale 2 "resources/snapshots/${cid}_snapshot_2.0x.png"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zarvo-render" --no-progress --preset "Brick wall limiter" --set Threshold=-12 \
  --plot docs/render-demo.png --demo "$work/demo.wav" >/dev/null

# Debian's python3 (where python3-matplotlib lives), whatever python3 comes first in PATH.
/usr/bin/python3 - "$build/zarvo-render" "$work" docs/transfer-curve.png <<'PY'
import json, math, struct, subprocess, sys, wave
render, work, target = sys.argv[1:]
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt

def sine(path, db):
    # Half a second of 1 kHz at `db` dBFS, 48 kHz, 32-bit PCM.
    amplitude = 10 ** (db / 20)
    frames = b"".join(struct.pack("<i", int(round(amplitude * 2147483000 *
                      math.sin(2 * math.pi * 1000 * i / 48000)))) for i in range(24000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1); w.setsampwidth(4); w.setframerate(48000); w.writeframes(frames)

levels = list(range(-36, 1))
for db in levels:
    sine(f"{work}/in{db}.wav", db)
plt.figure(figsize=(8, 5.5), dpi=100)
for softness in (-4, -2, -1, 0):
    out = []
    for db in levels:
        report = json.loads(subprocess.run(
            [render, "--no-progress", "--json", "--preset", "Brick wall limiter",
             "--set", "Threshold=-12", "--set", f"Softness={softness}",
             f"{work}/in{db}.wav", f"{work}/out.wav"],
            check=True, capture_output=True, text=True).stdout)
        out.append(report["output_levels"]["peak_dbfs"])
    plt.plot(levels, out, label=f"Softness {softness}", linewidth=2)
plt.plot(levels, levels, color="0.7", linestyle="--", label="no limiting")
plt.axhline(-12, color="0.5", linewidth=0.8)
plt.text(-35.5, -11.4, "Threshold -12 dB", color="0.35")
plt.xlabel("input level (dBFS, steady sine peak)")
plt.ylabel("output level (dBFS)")
plt.title("ZarvoLimiter static transfer curve (Attack 0 ms, Threshold -12 dB)")
plt.xlim(-36, 0); plt.ylim(-38, 0)
plt.grid(True, color="0.9")
plt.legend(loc="lower right")
plt.tight_layout()
plt.savefig(target)
PY
echo "make-docs: wrote resources/snapshots/*.png, docs/render-demo.png, docs/transfer-curve.png"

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
# The knee, where the Softness settings differ, in fine steps.
knee = [round(-16 + 0.25 * i, 2) for i in range(33)]
for db in sorted(set(levels) | set(knee)):
    sine(f"{work}/in{db:.2f}.wav", db)

def measure(softness, dbs):
    out = []
    for db in dbs:
        report = json.loads(subprocess.run(
            [render, "--no-progress", "--json", "--preset", "Brick wall limiter",
             "--set", "Threshold=-12", "--set", f"Softness={softness}",
             f"{work}/in{db:.2f}.wav", f"{work}/out.wav"],
            check=True, capture_output=True, text=True).stdout)
        out.append(report["output_levels"]["peak_dbfs"])
    return out

fig, (whole, zoom) = plt.subplots(1, 2, figsize=(11, 5), dpi=100,
                                  gridspec_kw={"width_ratios": [3, 2]})
for softness in (-4, -2, -1, 0):
    whole.plot(levels, measure(softness, levels), label=f"Softness {softness}", linewidth=2)
    zoom.plot(knee, measure(softness, knee), label=f"Softness {softness}", linewidth=2)
for ax, (lo, hi) in ((whole, (-36, 0)), (zoom, (-16, -8))):
    ax.plot([lo, hi], [lo, hi], color="0.7", linestyle="--", label="no limiting")
    ax.axhline(-12, color="0.5", linewidth=0.8)
    ax.set_xlim(lo, hi)
    ax.set_xlabel("input level (dBFS, steady sine peak)")
    ax.grid(True, color="0.9")
whole.set_ylim(-38, 0)
whole.text(-35.5, -11.4, "Threshold -12 dB", color="0.35")
whole.set_ylabel("output level (dBFS)")
whole.set_title("static transfer curve (Attack 0 ms, Threshold -12 dB)")
whole.legend(loc="lower right")
zoom.set_ylim(-16, -11)
zoom.set_title("the knee around the threshold")
fig.tight_layout()
fig.savefig(target)
PY
echo "make-docs: wrote resources/snapshots/*.png, docs/render-demo.png, docs/transfer-curve.png"

#!/usr/bin/env bash
# Takes the README's picture of the plug-in's own editor in Ardour 7's plug-in window on Linux,
# as a user sees it while loud audio plays, so that the gain-reduction meter in the header band is
# lit: installs the Linux bundle into a throw-away home folder, lets Ardour's VST3 scanner index
# it, builds a session with scripts/ardour-editor-shot.lua in headless ardour7-lua (a mono track
# with ZarvoLimiter at Threshold -12 dB, Attack 0 ms), then opens that session in Ardour's GUI
# under Xvfb with the Dummy backend. Ardour reopens the plug-in's window because the session says
# it was open; a Lua hook of Ardour's GUI imports a 0 dBFS sine into the track and loops it. After
# 3 s of playback the screen is captured and cropped to the plug-in window and its frame.
# Usage: scripts/ardour-editor-shot.sh [BUNDLE] [OUT.png]   (default build/linux/ZarvoLimiter.vst3
# and docs/editor-linux.png; needs the Debian packages ardour, xvfb, x11-utils, xdotool, openbox
# and imagemagick, and a bundle built without sanitizers; ZARVO_SHOT_KEEP=DIR keeps the session,
# the logs and the whole screen there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bundle=$(realpath -m "${1:-$root/build/linux/ZarvoLimiter.vst3}")
out=$(realpath -m "${2:-$root/docs/editor-linux.png}")
die() { echo "ardour-editor-shot: $*" >&2; exit 2; }
[ -d "$bundle" ] || die "no bundle at $bundle"
for tool in ardour ardour7-lua xvfb-run xwininfo xdotool openbox import convert; do
  command -v "$tool" >/dev/null || die "$tool not installed"
done

# Everything below needs an X display of its own: run again inside a new Xvfb server.
if [ -z "${ZARVO_SHOT_XVFB:-}" ]; then
  ZARVO_SHOT_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$bundle" "$out"
fi

home=$(mktemp -d)
gui_pid='' wm_pid=''
cleanup() {
  for pid in $gui_pid $wm_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $gui_pid $wm_pid; do wait "$pid" 2>/dev/null || true; done
  if [ -n "${ZARVO_SHOT_KEEP:-}" ] && [ -d "$home/shot" ]; then
    mkdir -p "$ZARVO_SHOT_KEEP" && cp -r "$home/shot/." "$ZARVO_SHOT_KEEP/" &&
      cp -r "$home/.config/ardour7" "$ZARVO_SHOT_KEEP/config"
  fi
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache

# A copy of the bundle, so a rebuild while this runs changes nothing.
mkdir -p "$home/.vst3"
cp -r "$bundle" "$home/.vst3/"
# Ardour trusts its scan cache only when the module is older than the cache entry (whole seconds).
find "$home/.vst3" -type f -exec touch -d '-1 min' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q \
  "$home/.vst3/$(basename "$bundle")"

# The session, the sine and the GUI hook's state.
shot=$home/shot
mkdir -p "$shot"
ids=$(ZARVO_SHOT_DIR=$shot ardour7-lua "$root/scripts/ardour-editor-shot.lua" 2>&1 |
  grep -v -e "in new MIDI buffer" -e "Falling back to Reasonable Synth" -e "Butler drops" |
  tee "$shot/lua.log" | sed -n 's/^ids \([0-9]*\) \([0-9]*\)$/\1-\2/p')
[ -n "$ids" ] || { cat "$shot/lua.log" >&2; die "the session was not made"; }
session=$shot/session/editor-shot.ardour

# Ardour's GUI opens the windows that the session lists as visible: the plug-in's own editor
# ("P-<route>-<processor>", custom-ui) is one of them. It opens below Ardour's main window, so that
# nothing of that window shows in the crop.
sed -i "s|^</Session>|  <Extra><UI><Window name=\"P-$ids\" visible=\"1\" x-off=\"40\" y-off=\"1010\" \
x-size=\"-1\" y-size=\"-1\" custom-ui=\"1\"/></UI></Extra>\n</Session>|" "$session"

# Ardour's settings: no first-run wizard; the Dummy backend shown, remembered and started without
# the audio setup dialog.
conf=$home/.config/ardour7
mkdir -p "$conf"
touch "$conf/.a7"
cat >"$conf/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device=""
               output-device="" sample-rate="48000" buffer-size="1024" n-periods="0"
               input-latency="0" output-latency="0" lm-input="" lm-output="" active="1"
               use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
# The GUI's Lua hooks live in ui_scripts, each as its saved Lua state in base64. The hook asks for
# every signal (a bit string longer than Ardour's set is cut to the set) and picks the timer itself.
cat >"$conf/ui_scripts" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<UIScripts>
  <ActionScript lua="Lua 5.3">$(printf 'scripts = {} ' | base64 -w0)</ActionScript>
  <ActionHooks>
    <LuaCallback lua="Lua 5.3" id="900001" name="ZarvoLimiter editor shot" signals="$(printf '1%.0s' {1..128})">$(base64 -w0 "$shot/hook-state.lua")</LuaCallback>
  </ActionHooks>
</UIScripts>
EOF

# A window manager, so the plug-in window has its title bar and frame as on a desktop.
openbox >"$shot/wm.log" 2>&1 &
wm_pid=$!
sleep 1
/usr/bin/ardour -n -a "$session" >"$shot/gui.log" 2>&1 &
gui_pid=$!

for _ in $(seq 1 180); do
  [ -e "$shot/ready" ] && break
  kill -0 "$gui_pid" 2>/dev/null || { tail -20 "$shot/gui.log" >&2; die "Ardour stopped"; }
  sleep 0.5
done
if ! [ -e "$shot/ready" ]; then
  import -window root "$shot/screen.png" || true
  cat "$shot/hook.log" >&2 2>/dev/null || true
  die "no playback after 90 s"
fi

# The plug-in window's frame (the window manager's parent of Ardour's window), on screen.
win=$(xdotool search --onlyvisible --name 'ZarvoLimiter' | head -1)
[ -n "$win" ] || die "the plug-in window is not open"
frame=$(xwininfo -children -id "$win" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {printf "%dx%d+%d+%d", w, h, x, y}'
}
import -window root "$shot/screen.png"
convert "$shot/screen.png" -crop "$(geometry "$frame")" +repage "$out"
echo "ardour-editor-shot: $(cat "$shot/ready"); wrote $out ($(identify -format '%wx%h' "$out"))"

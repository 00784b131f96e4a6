-- Run by scripts/ardour-editor-shot.sh inside ardour7-lua (headless, Dummy backend): writes a
-- 10 s, 1 kHz sine at 0 dBFS, makes a session with one mono track "Sine" that has ZarvoLimiter
-- (Threshold -12 dB, Attack 0 ms: about 12 dB of gain reduction on that sine) and saves it.
-- It also writes the state of a Lua callback hook for Ardour's GUI (the text below, in the form
-- Ardour saves its hooks in) that imports the sine into the track, loops it and reports when
-- the loop has played a while, so the editor's meter is lit when the screen is captured.
-- Prints "ids ROUTE PROCESSOR" so that the caller can ask Ardour to open the plug-in's window.
local dir = assert(os.getenv("ZARVO_SHOT_DIR"), "ZARVO_SHOT_DIR unset")
local rate = 48000

-- The sine: 16-bit PCM WAV, a whole number of cycles so the loop has no seam.
local function write_sine(path, seconds, freq)
  local n = rate * seconds
  local f = assert(io.open(path, "wb"))
  f:write("RIFF", string.pack("<I4", 36 + 2 * n), "WAVE")
  f:write("fmt ", string.pack("<I4I2I2I4I4I2I2", 16, 1, 1, rate, 2 * rate, 2, 16))
  f:write("data", string.pack("<I4", 2 * n))
  local chunk = {}
  for i = 0, n - 1 do
    chunk[#chunk + 1] = string.pack("<i2", math.floor(32767 * math.sin(2 * math.pi * freq * i / rate) + 0.5))
    if #chunk == 4800 then
      f:write(table.concat(chunk))
      chunk = {}
    end
  end
  f:write(table.concat(chunk))
  f:close()
end
write_sine(dir .. "/sine-1k-0dBFS.wav", 10, 1000)

AudioEngine:set_backend("None (Dummy)", "", "")
assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")
local s = assert(create_session(dir .. "/session", "editor-shot", rate), "no session")
local track = s:new_audio_track(1, 1, nil, 1, "Sine", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(s, "ZarvoLimiter", ARDOUR.PluginType.VST3, "")
if proc:isnil() then
  print("ZarvoLimiter is not among Ardour's VST3 plug-ins")
  os.exit(1)
end
track:add_processor_by_index(proc, 0, nil, true)
local plug = proc:to_insert():plugin(0)
local wanted = { Threshold = -12.0, Attack = 0.0 }
for i = 0, plug:parameter_count() - 1 do
  local v = wanted[plug:parameter_label(i)]
  if v then ARDOUR.LuaAPI.set_processor_param(proc, i, v) end
end
s:save_state("", false, false, false, false, false)
print(string.format("ids %s %s", track:to_stateful():id():to_s(), proc:to_stateful():id():to_s()))
close_session()

-- The hook Ardour's GUI runs. Ardour calls it with every signal it was subscribed to; it acts on
-- the 100 ms timer only. Steps: import the sine into "Sine" at 0, loop it, start the transport,
-- then after 3 s of rolling write "ready" (with the transport position) for the caller.
local hook = [==[
local ready_file = "@DIR@/ready"
local log_file = "@DIR@/hook.log"
local step, busy, rolling_since = 0, false, nil

local function log(msg)
  local f = io.open(log_file, "a")
  if f then f:write(msg, "\n") f:close() end
end

local function tick()
  if step == 0 then
    if Session:route_by_name("Sine"):isnil() then return end
    -- Imported as a track of its own, and its region moved onto "Sine" on a later tick: importing
    -- into an existing track goes to the selected one, which a script cannot set safely here.
    -- do_import runs the GUI's loop until it is done, so timer calls meanwhile are skipped (busy).
    local files = C.StringVector()
    files:push_back("@DIR@/sine-1k-0dBFS.wav")
    log("importing the sine")
    busy = true
    Editor:do_import(files, Editing.ImportDistinctFiles, Editing.ImportAsTrack,
                     ARDOUR.SrcQuality.SrcBest, ARDOUR.MidiTrackNameSource.SMFTrackName,
                     ARDOUR.MidiTempoMapDisposition.SMFTempoIgnore, Temporal.timepos_t(0),
                     ARDOUR.PluginInfo(), ARDOUR.Track(), false)
    busy = false
    step = 1
  elseif step == 1 then
    local imported = Session:route_by_name("sine-1k-0dBFS")
    if imported:isnil() then return end
    local from = imported:to_track():playlist()
    local r
    for region in from:region_list():iter() do r = r or region end
    if not r then return end
    from:remove_region(r)
    Session:route_by_name("Sine"):to_track():playlist():add_region(r, Temporal.timepos_t(0), 1, false)
    log(string.format("region %s on Sine, %d samples", r:name(), r:length():samples()))
    Editor:set_loop_range(Temporal.timepos_t(0), Temporal.timepos_t(r:length():samples()),
                          "loop the sine")
    Session:request_play_loop(true, true)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    step = 2
  elseif step == 2 then
    if not Session:transport_rolling() then return end
    rolling_since = rolling_since or ARDOUR.LuaAPI.monotonic_time()
    if ARDOUR.LuaAPI.monotonic_time() - rolling_since > 3000000 then
      local f = io.open(ready_file, "w")
      f:write(string.format("rolling at sample %d\n", Session:transport_sample()))
      f:close()
      log("ready")
      step = 3
    end
  end
end

return function (signal, ref, ...)
  local ok, err = pcall(function ()
    if signal ~= LuaSignal.LuaTimerDS or busy or step > 2 then return end
    tick()
  end)
  if not ok then
    log("error: " .. tostring(err))
    step = 3
  end
end
]==]
hook = hook:gsub("@DIR@", dir)
local f = assert(io.open(dir .. "/hook-state.lua", "w"))
f:write(string.format('s = {} s["n"] = %q s["s"] = %q s["f"] = %q s["a"] = {} ',
                      "ZarvoLimiter editor shot", hook, hook))
f:close()

-- Run by scripts/ardour-presets.sh inside ardour7-lua (headless, Dummy backend): makes a session
-- with one mono track, adds ZarvoLimiter, lists the factory presets Ardour found, loads each and
-- prints the parameters Ardour sees afterwards. Exits with status 1 when a preset is missing or
-- loading it leaves the parameters where they were.
local session_dir = assert(os.getenv("ZARVO_ARDOUR_SESSION"), "ZARVO_ARDOUR_SESSION unset")

AudioEngine:set_backend("None (Dummy)", "", "")
assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")
local s = assert(create_session(session_dir, "presets", 48000), "no session")
local track = s:new_audio_track(1, 1, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(s, "ZarvoLimiter", ARDOUR.PluginType.VST3, "")
if proc:isnil() then
  print("ZarvoLimiter is not among Ardour's VST3 plug-ins")
  os.exit(1)
end
track:add_processor_by_index(proc, 0, nil, true)
local plug = proc:to_insert():plugin(0)

local function params()
  local values, line = {}, {}
  for i = 0, plug:parameter_count() - 1 do
    local v = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
    values[plug:parameter_label(i)] = v
    line[#line + 1] = string.format("%s=%g", plug:parameter_label(i), v)
  end
  return values, table.concat(line, " ")
end

-- Factory presets are "VST3-P:<class ID>:<index as 4 digits>" in Ardour.
local uid = plug:unique_id()
local presets = {}
for i = 0, 99 do
  local r = plug:preset_by_uri(string.format("VST3-P:%s:%04d", uid, i))
  if not (r and r.valid) then break end
  presets[#presets + 1] = r
  print(string.format("preset %d: %s (%s)", i, r.label, r.uri))
end

local failed = false
local function expect(ok, what)
  if not ok then
    print("FAIL: " .. what)
    failed = true
  end
end
expect(#presets == 2, "two factory presets")
expect(presets[1] and presets[1].label == "Custom", "preset 0 is \"Custom\"")
expect(presets[2] and presets[2].label == "Brick wall limiter", "preset 1 is \"Brick wall limiter\"")

local _, start = params()
print("before:  " .. start)
-- Brick wall limiter first (it differs from the defaults), then back to Custom.
for _, wanted in ipairs({{"Brick wall limiter", 0.0, -0.1}, {"Custom", 10.0, 0.0}}) do
  local r = plug:preset_by_label(wanted[1])
  expect(r and r.valid and plug:load_preset(r), "loading " .. wanted[1])
  -- The preset reaches the plug-in with the next process cycles.
  ARDOUR.LuaAPI.usleep(300000)
  local values, line = params()
  print(string.format("%-8s %s", wanted[1] == "Custom" and "Custom:" or "Brick:", line))
  expect(math.abs(values["Attack"] - wanted[2]) < 1e-6, wanted[1] .. " sets Attack")
  expect(math.abs(values["Threshold"] - wanted[3]) < 1e-4, wanted[1] .. " sets Threshold")
end

if failed then os.exit(1) end
print("OK: both presets appear in Ardour and choosing one changes the parameters")

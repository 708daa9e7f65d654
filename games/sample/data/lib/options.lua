-- The options screen: the "options" button at the top right opens and closes a panel with a music switch, a
-- choice of three walking speeds and a volume bar the player drags.
optionsScreen = { music = true, speed = "normal", volume = 0.8 }

local SPEEDS = { "slow", "normal", "fast" }

local function toggleMusic(button)
    optionsScreen.music = button.toggled
    sound.setCategoryVolume("music", optionsScreen.music and 1 or 0)
    tarn.log(optionsScreen.music and "Music on" or "Music off")
end

local function chooseSpeed(button)
    optionsScreen.speed = string.gsub(button.__name, "^ui%.speed_", "")
    tarn.log("Speed " .. optionsScreen.speed)
end

local function setVolume(bar)
    optionsScreen.volume = bar.progress
    sound.setMasterVolume(optionsScreen.volume)
    tarn.log(string.format("Volume %d%%", math.floor(optionsScreen.volume * 100 + 0.5)))
end

local function label(name, x, y, caption)
    object.create("Label", name, "ui.options_panel",
        { x = x, y = y, w = 120, h = 32, text = caption, horz_formatting = "left" })
end

function optionsScreen.create()
    local panel = object.create("Container", "options_panel", "ui.root",
        { x = 200, y = 150, w = 400, h = 240, zorder = 20, visible = false })
    object.create("FilledRect", "options_back", panel, { x = 0, y = 0, w = 400, h = 240, color = "202040E8" })
    label("options_music_label", 20, 30, "Music")
    local music = object.create("ToggleButton", "music", panel,
        { x = 160, y = 30, w = 64, h = 32, image = "toggle_off", toggled_image = "toggle_on", toggled = true })
    object.assignEvent(music, "Click", function() toggleMusic(music) end)
    label("options_speed_label", 20, 90, "Speed")
    local speeds = object.create("Container", "speed", panel, { x = 160, y = 90, w = 180, h = 32 })
    for i, speed in ipairs(SPEEDS) do
        local option = object.create("OptionButton", "speed_" .. speed, speeds,
            { x = (i - 1) * 60, y = 0, w = 48, h = 32, image = "option_off", toggled_image = "option_on",
              toggled = speed == optionsScreen.speed })
        object.assignEvent(option, "Click", function() chooseSpeed(option) end)
    end
    label("options_volume_label", 20, 150, "Volume")
    local volume = object.create("ProgressBar", "volume", panel,
        { x = 160, y = 154, w = 200, h = 24, image = "bar_back", progress_image = "bar_fill",
          progress = optionsScreen.volume, interactable = true })
    object.assignEvent(volume, "SetProgressValue", function() setVolume(volume) end)
    local button = object.create("ImageButton", "options", "ui.root",
        { x = 700, y = 10, w = 90, h = 40, zorder = 10, image = "options" })
    object.assignEvent(button, "Click", function() panel.visible = not panel.visible end)
end

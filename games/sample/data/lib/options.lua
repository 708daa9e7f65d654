-- The options screen: the "options" button at the top right opens a panel with a music switch, a choice of how the
-- scenes fade into each other and a volume bar the player drags; its cross (or the button again) closes it. Every
-- choice applies at once and lives in a game variable, so the player's profile keeps it and the next start restores it.
-- Its fullscreen switch is kept in the player's settings instead, which the start reads before the window opens.
optionsScreen = {}

local FADES = { slow = 0.8, quick = 0.3, off = 0 }
local FADE_ORDER = { "slow", "quick", "off" }

vars.create("option_music", 1)
vars.create("option_volume", 80)
vars.create("option_fades", "quick")

-- The time a scene switch fades for, as the player chose.
function optionsScreen.fadeTime()
    return FADES[vars.option_fades] or FADES.quick
end

-- Puts the saved choices into effect: at start once the profile is loaded, and after every change.
function optionsScreen.apply()
    sound.setCategoryVolume("music", tonumber(vars.option_music) == 1 and 1 or 0)
    sound.setMasterVolume(tonumber(vars.option_volume) / 100)
end

local function switchCaption()
    return text.getText(tonumber(vars.option_music) == 1 and "ui.switch_on" or "ui.switch_off")
end

local function toggleMusic(button)
    ui.remember("option_music", button.toggled and 1 or 0)
    optionsScreen.apply()
    object.setProperty("ui.music_caption", "text", switchCaption())
    tarn.log(button.toggled and "Music on" or "Music off")
end

local function chooseFades(button)
    ui.remember("option_fades", (string.gsub(button.__name, "^ui%.fades_", "")))
    tarn.log("Scene fades " .. vars.option_fades)
end

local function setVolume(bar)
    ui.remember("option_volume", math.floor(bar.progress * 100 + 0.5))
    optionsScreen.apply()
    tarn.log(string.format("Volume %d%%", vars.option_volume))
end

-- Fullscreen is one of the player's settings (cfg/tarn.cfg declares it under [cfg]): cfg.save() keeps it, and the
-- next start opens the window as the player left it.
local function fullscreenCaption()
    return text.getText(sys.isFullscreen() and "ui.switch_on" or "ui.switch_off")
end

local function toggleFullscreen(button)
    sys.setFullscreen(button.toggled)
    cfg.fullscreen = button.toggled and "1" or "0"
    cfg.save()
    object.setProperty("ui.fullscreen_caption", "text", fullscreenCaption())
    tarn.log(button.toggled and "Fullscreen on" or "Fullscreen off")
end

local function label(name, parent, x, y, w, key, properties)
    local made = { x = x, y = y, w = w, h = 32, font = "small", horz_formatting = "left",
                   hit_test = "disabled_recursive" }
    if key ~= nil then
        made.text_key = key
    end
    for k, v in pairs(properties or {}) do
        made[k] = v
    end
    return object.create("Label", name, parent, made)
end

function optionsScreen.create()
    local panel = object.create("ImageBox", "options_panel", "ui.root",
        { x = 200, y = 140, w = 400, h = 340, zorder = 20, visible = false, image = "options_panel" })
    label("options_title", panel, 0, 14, 400, "options_title", { font = "", horz_formatting = "center" })
    local close = object.create("ImageButton", "options_close", panel,
        { x = 352, y = 12, w = 36, h = 36, image = "close" })
    object.assignEvent(close, "Click", function() panel.visible = false end)

    label("options_music_label", panel, 24, 76, 130, "options_music")
    local music = object.create("ToggleButton", "music", panel,
        { x = 170, y = 76, w = 64, h = 32, image = "toggle_off", toggled_image = "toggle_on",
          toggled = tonumber(vars.option_music) == 1 })
    object.assignEvent(music, "Click", function() toggleMusic(music) end)
    label("music_caption", panel, 246, 76, 100, nil, { text = switchCaption() })

    label("options_fades_label", panel, 24, 136, 130, "options_fades")
    local fades = object.create("Container", "fades", panel, { x = 160, y = 136, w = 228, h = 64 })
    for i, fade in ipairs(FADE_ORDER) do
        local x = (i - 1) * 76
        local option = object.create("OptionButton", "fades_" .. fade, fades,
            { x = x + 14, y = 0, w = 48, h = 32, image = "option_off", toggled_image = "option_on",
              toggled = fade == vars.option_fades })
        object.assignEvent(option, "Click", function() chooseFades(option) end)
        label("fades_" .. fade .. "_caption", fades, x, 32, 76, "fades_" .. fade, { horz_formatting = "center" })
    end

    label("options_volume_label", panel, 24, 226, 130, "options_volume")
    local volume = object.create("ProgressBar", "volume", panel,
        { x = 170, y = 230, w = 200, h = 24, image = "bar_back", progress_image = "bar_fill",
          progress = tonumber(vars.option_volume) / 100, interactable = true })
    object.assignEvent(volume, "SetProgressValue", function() setVolume(volume) end)

    label("options_fullscreen_label", panel, 24, 286, 130, "options_fullscreen")
    local fullscreen = object.create("ToggleButton", "fullscreen", panel,
        { x = 170, y = 286, w = 64, h = 32, image = "toggle_off", toggled_image = "toggle_on",
          toggled = sys.isFullscreen() })
    object.assignEvent(fullscreen, "Click", function() toggleFullscreen(fullscreen) end)
    label("fullscreen_caption", panel, 246, 286, 100, nil, { text = fullscreenCaption() })

    local button = object.create("ImageButton", "options", "ui.root",
        { x = 700, y = 10, w = 90, h = 40, zorder = 10, image = "options" })
    -- The window manager may have switched fullscreen since the panel was last shown.
    object.assignEvent(button, "Click", function()
        panel.visible = not panel.visible
        fullscreen.toggled = sys.isFullscreen()
        object.setProperty("ui.fullscreen_caption", "text", fullscreenCaption())
    end)
end

-- The switches' captions in the language now chosen.
function optionsScreen.retell()
    object.setProperty("ui.music_caption", "text", switchCaption())
    object.setProperty("ui.fullscreen_caption", "text", fullscreenCaption())
end

-- The landing page (the more-games screen) lies above the UI's objects and takes every click in its reach: there the
-- button and its panel go above it, so that the options work before the game starts; elsewhere they go back under
-- the message boxes and the scene fades.
local LANDING_ZORDER = 100010
function optionsScreen.raise(onLanding)
    local base = onLanding and LANDING_ZORDER or 0
    object.setProperty("ui.options", "zorder", base + 10)
    object.setProperty("ui.options_panel", "zorder", base + 20)
end

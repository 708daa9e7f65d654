-- The game's UI: the "next" button at the bottom right takes the player from one scene to the next: the shore, the
-- island, the match-3 board of the chapter "puzzle" and back to the shore.
local NEXT_SCENE = { shore = "lake.island", island = "puzzle.board", board = "lake.shore" }

-- The player's progress lives in game variables, which the player's profile keeps between runs: the scene reached
-- and whether the island's note and the puzzle's rules were read. Variables can only be made while the engine starts.
vars.create("scene_reached", "")
vars.create("island_note_read", 0)
vars.create("puzzle_rules_read", 0)
-- The shore's hidden objects, each found once.
vars.create("shell_found", 0)
vars.create("bottle_found", 0)
vars.create("kite_found", 0)

-- Changes the progress and saves it as soon as the scene has settled, so a run that ends any way at all goes on from
-- here next time. While a scene switch or its loading runs (OnActivate runs then) the profile keeps what it took
-- last and a save writes only that: it never keeps a half-done state. The save waits for the switch to end.
local saveWanted = false
function ui.remember(name, value)
    if vars[name] ~= value then
        vars[name] = value
        saveWanted = true
    end
end

-- For changes made past ui.remember (a new game resets every variable).
function ui.saveSoon()
    saveWanted = true
end

-- Changes the progress and saves it now, for a change followed by a message box or a scene switch: no save takes
-- place while either is up, and a game closed then keeps only what was saved before it came.
function ui.keep(name, value)
    vars[name] = value
    profile.save()
end

function ui.update(dt)
    inventoryPane.update()
    if saveWanted and not scene.isTransitionActive() and not scene.isLocked() then
        saveWanted = false
        profile.save()
    end
end

-- Whether the game has the scene "<chapter>.<scene>": its file "<scene>.scene" or "<scene>.<type>.scene" in the
-- chapter's scenes folder. An update of the game may have renamed or removed the scene a player's save names.
local function hasScene(name)
    local chapter, sceneName = string.match(name, "^([^.]+)%.([^.]+)$")
    local folder = chapter and "data/chapters/" .. chapter .. "/scenes"
    if folder == nil or not sys.resourceExists(folder) then
        return false
    end
    for _, entry in ipairs(sys.listdir(folder)) do
        if string.match(entry, "^([^.]+)%.") == sceneName and string.sub(entry, -6) == ".scene" then
            return true
        end
    end
    return false
end

-- The first scene switch of a run past the landing page, into the lake's start, goes where the last run stopped,
-- the puzzle board included, if the game still has that scene (else where a new player starts); later switches go
-- where they are sent. The scene reached is a full name; saves of older runs hold the lake's scene alone.
local resumed = false
function ui.OnSceneChanging(target, previous)
    if string.sub(target, 1, 5) == "menu." then
        return ""
    end
    -- Play on the landing page of a finished game starts a new one at the start scene.
    if progress.isFinished() then
        resumed = true
        progress.startOver()
        return ""
    end
    if resumed then
        return ""
    end
    resumed = true
    local reached = vars.scene_reached
    if string.sub(target, 1, 5) == "lake." and reached ~= "" then
        reached = string.find(reached, ".", 1, true) and reached or "lake." .. reached
        if hasScene(reached) then
            return reached
        end
        tarn.log("The game has no scene '" .. reached .. "' any more: the player starts at '" .. target .. "'")
    end
    return ""
end

-- The pointer is the system cursor "arrow" of data/ui/cursors, and no cursor drawn by the script: without this
-- handler the engine hides the pointer inside the window.
function ui.getCursorMode()
    return "", "arrow"
end

-- The achievements of cfg/achievements.cfg, unlocked as the player gets on; a game would show a badge here.
function ui.OnAchievementUnlocked(id)
    tarn.log("Achievement unlocked: " .. id)
end

local function goOn()
    local target = NEXT_SCENE[currentScene]
    if target ~= nil then
        scene.switch({ scene = target, time = optionsScreen.fadeTime(), effect = "fade" })
    end
end

-- The game's own message box: a note on parchment with its text and a button for each "<label>_button" parameter,
-- captioned with the UI text "<label>" (so "OK" in every language) and running the parameter's Lua source.
function ui.createMessageBox(root, boxType, params)
    local note = object.create("ImageBox", "", root, { x = 180, y = 170, w = 440, h = 260, image = "note" })
    object.create("Label", "", note,
        { x = 30, y = 30, w = 380, h = 150, text_key = "ui." .. params.text, text_color = "3A2410FF",
          hit_test = "disabled_recursive" })
    local labels = {}
    for key, code in pairs(params) do
        local label = string.match(key, "^(.+)_button$")
        if label ~= nil then
            table.insert(labels, { label = label, code = code })
        end
    end
    table.sort(labels, function(a, b) return a.label < b.label end)
    for i, entry in ipairs(labels) do
        local x = 150 + (i - (#labels + 1) / 2) * 150
        local button = object.create("ImageButton", "", note,
            { x = x, y = 204, w = 140, h = 46, image = "button", pushed_image = "button_pushed" })
        object.create("Label", "", button,
            { x = 0, y = 0, w = 140, h = 46, text_key = "ui." .. entry.label, hit_test = "disabled_recursive" })
        object.assignEvent(button, "Click", function()
            local run = loadstring(entry.code)
            if run ~= nil then
                run()
            end
        end)
    end
end

-- The landing page names the catalogue's games on their pictures: each game button shows the picture
-- "nimbra_<game>.thumbnail/image", and its name and blurb are the texts "<game>_name" and "<game>_blurb" of the
-- more-games screen's dataset.
local function nameCatalogueGames()
    local area = "more_games.nimbra_mgs_scroll_area"
    if not object.exists(area) then
        return
    end
    for _, button in ipairs(object.childrenObjects(area)) do
        local game = string.match(object.getProperty(button, "image") or "", "^nimbra_(.+)%.thumbnail/image$")
        if game ~= nil and not object.exists(button.__name .. "_name") then
            local name = string.match(button.__name, "^[^.]+%.(.+)$")
            object.create("Label", name .. "_name", button,
                { x = 10, y = 116, w = 300, h = 26, text_key = game .. "_name", font = "small",
                  horz_formatting = "left", text_color = "FFE8B0FF", hit_test = "disabled_recursive" })
            object.create("Label", name .. "_blurb", button,
                { x = 10, y = 140, w = 300, h = 38, text_key = game .. "_blurb", font = "caption",
                  horz_formatting = "left_wrapped", text_color = "E8E8F0FF", hit_test = "disabled_recursive" })
        end
    end
end

function ui.init()
    tarn.log(text.getText("ui.welcome"))
    -- One player: the first run makes the profile, later runs load it. A save that cannot be read (its owner may not
    -- read it) is kept as it is, named in the log, and the game goes on with the next player that loads, else a new one.
    if not profile.load() then
        profile.change(profile.create("Player"))
    end
    -- The first font made is the default one: texts given no font of their own, such as the message box's.
    font.create("DejaVuSans.ttf", "DejaVu Sans", 28, 1)
    font.create("DejaVuSans.ttf", "small", 20, 1)
    font.create("DejaVuSans.ttf", "caption", 15, 1)
    -- The options the player chose last time, kept in the profile just loaded.
    optionsScreen.apply()
    tarn.log(string.format("Options: music %s, volume %d%%, scene fades %s",
        tonumber(vars.option_music) == 1 and "on" or "off", vars.option_volume, vars.option_fades))
    local button = object.create("ImageButton", "next", "ui.root",
        { x = 620, y = 520, w = 160, h = 60, zorder = 10, image = "next", pushed_image = "next_pushed" })
    object.assignEvent(button, "Click", goOn)
    optionsScreen.create()
    languageChoice.create()
    inventoryPane.create()
    findList.create()
end

-- The landing page (the more-games screen in chapter "menu") leads on by itself; the next button is for the lake
-- and the puzzle board.
function ui.OnSceneActivated(name)
    if string.sub(name, 1, 5) ~= "menu." then
        ui.remember("scene_reached", name)
    end
    object.setProperty("ui.next", "visible", string.sub(name, 1, 5) == "lake." or string.sub(name, 1, 7) == "puzzle.")
    inventoryPane.show(string.sub(name, 1, 5) == "lake.")
    findList.show(name == "lake.shore")
    optionsScreen.raise(string.sub(name, 1, 5) == "menu.")
    caption.sceneActivated(name)
    if string.sub(name, 1, 5) == "menu." then
        nameCatalogueGames()
        progress.showOnLanding()
    end
end

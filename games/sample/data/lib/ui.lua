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

function ui.update(dt)
    if saveWanted and not scene.isTransitionActive() and not scene.isLocked() then
        saveWanted = false
        profile.save()
    end
end

-- The first scene switch of a run into the lake (past the landing page) goes where the last run stopped.
local resumed = false
function ui.OnSceneChanging(target, previous)
    if not resumed and string.sub(target, 1, 5) == "lake." then
        resumed = true
        if vars.scene_reached ~= "" then
            return "lake." .. vars.scene_reached
        end
    end
    return ""
end

local function goOn()
    local target = NEXT_SCENE[currentScene]
    if target ~= nil then
        scene.switch({ scene = target, time = 0.3, effect = "fade" })
    end
end

function ui.init()
    tarn.log(text.getText("ui.welcome"))
    -- One player: the first run makes the profile, later runs load it.
    local folder = next(profile.list())
    if folder == nil then
        folder = profile.create("Player")
    end
    profile.change(folder)
    -- The first font made is the default one: texts given no font of their own, such as the message box's.
    font.create("DejaVuSans.ttf", "DejaVu Sans", 28, 1)
    local button = object.create("ImageButton", "next", "ui.root",
        { x = 620, y = 520, w = 160, h = 60, zorder = 10, image = "next", pushed_image = "next_pushed" })
    object.assignEvent(button, "Click", goOn)
    optionsScreen.create()
    inventoryPane.create()
end

-- The landing page (the more-games screen in chapter "menu") leads on by itself; the next button is for the lake
-- and the puzzle board.
function ui.OnSceneActivated(name)
    object.setProperty("ui.next", "visible", string.sub(name, 1, 5) == "lake." or string.sub(name, 1, 7) == "puzzle.")
    inventoryPane.show(string.sub(name, 1, 5) == "lake.")
end

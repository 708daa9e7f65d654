-- The shore's list of things to find: a note at the top left names each one under a counter, and ticks it off once
-- it is found. A find sparkles where it lay and its picture flies to the list; the scene's reset after a find (the
-- engine's own step) rebuilds only the scene, so the list, the burst and the flight live in the UI.
findList = { names = { "shell", "bottle", "kite" } }

local INK = "4A3018FF"
local FADED = "4A301870"

function findList.create()
    local list = object.create("ImageBox", "find_list", "ui.root",
        { x = 10, y = 10, w = 200, h = 128, zorder = 5, image = "find_list", visible = false,
          hit_test = "disabled_recursive" })
    object.create("Label", "find_count", list,
        { x = 12, y = 8, w = 176, h = 30, text = "", font = "small", text_color = INK })
    for i, name in ipairs(findList.names) do
        object.create("Label", "find_" .. name, list,
            { x = 24, y = 40 + (i - 1) * 26, w = 164, h = 24, text = "", font = "small", text_color = INK,
              horz_formatting = "left" })
    end
end

function findList.isFound(name)
    return tonumber(vars[name .. "_found"]) == 1
end

-- Names the things in the player's language, ticks off the found ones and counts them.
function findList.refresh()
    local found = 0
    for _, name in ipairs(findList.names) do
        local label = "ui.find_" .. name
        if findList.isFound(name) then
            found = found + 1
            object.setProperty(label, "text", "\226\156\147 " .. text.getText("ui.obj_" .. name))
            object.setProperty(label, "text_color", FADED)
        else
            object.setProperty(label, "text", "\226\128\162 " .. text.getText("ui.obj_" .. name))
            object.setProperty(label, "text_color", INK)
        end
    end
    local count = found == #findList.names and text.getText("ui.find_done")
        or string.format(text.getText("ui.find_count"), found, #findList.names)
    object.setProperty("ui.find_count", "text", count)
    tarn.log(string.format("Found %d of %d", found, #findList.names))
end

function findList.show(visible)
    object.setProperty("ui.find_list", "visible", visible)
    if visible then
        findList.refresh()
    end
end

-- A burst of sparkles where the thing lay and its picture flying to its line of the list, where it fades.
function findList.celebrate(name, x, y, w, h)
    local cx, cy = x + w / 2, y + h / 2
    local burst = object.create("lumenuiparticle.Particle", "", "ui.root",
        { x = cx - 60, y = cy - 60, w = 120, h = 120, zorder = 6, hit_test = "disabled_recursive" })
    object.setProperty(burst, "filename", "burst.xml")
    local flight = object.create("ImageBox", "", "ui.root",
        { x = cx - 32, y = cy - 32, w = 64, h = 64, zorder = 7, image = "items/" .. name, hit_test = "disabled" })
    local line = 0
    for i, listed in ipairs(findList.names) do
        if listed == name then
            line = i
        end
    end
    object.move(flight, 40, 20 + line * 26, 1.2)
    object.scale(flight, 0.4, 1.2)
    object.fade(flight, 0, 4, 0.6)
    local burstName, flightName = burst.__name, flight.__name
    tarn.delayedCall(function()
        for _, made in ipairs({ burstName, flightName }) do
            if object.exists(made) then
                object.destroy(made)
            end
        end
        findList.refresh()
    end, 1.6)
    findList.refresh()
end

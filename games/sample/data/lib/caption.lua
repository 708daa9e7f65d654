-- Short captions: what happens that the player would otherwise only read in the log (an item that does nothing, the
-- chained boat, a combination, a skull's penalty) shows for a moment in light text on a dark plate near the top of
-- the screen, then fades. The text is also written to the log, as the player saw it. A new caption replaces the one
-- still showing.
caption = {}

local SHOWN = 2.2  -- seconds at full strength
local FADE = 0.6   -- seconds of fading out
local WIDEST = 440 -- the plate's widest, in pixels; longer texts wrap to two lines

local current = nil
local sceneShown = nil

local function clear()
    if current ~= nil and object.exists(current) then
        object.destroy(current)
    end
    current = nil
end

-- A caption tells of the scene the player leaves: another scene takes it away, the reset of the same scene after a
-- find does not.
function caption.sceneActivated(name)
    if name ~= sceneShown then
        sceneShown = name
        clear()
    end
end

-- Shows the text of the key ("ui.<key>", or "<chapter>.<key>"), formatted with the further arguments as
-- string.format does.
function caption.show(key, ...)
    local shown = text.getText(key)
    if select("#", ...) > 0 then
        shown = string.format(shown, ...)
    end
    tarn.log(shown)
    clear()
    local width = math.min(WIDEST, font.getTextWidth("small", shown) + 48)
    local height = width == WIDEST and 70 or 44
    local plate = object.create("ImageBox", "", "ui.root",
        { x = 400 - width / 2, y = 150, w = width, h = height, zorder = 15, image = "caption",
          hit_test = "disabled_recursive" })
    object.create("Label", "", plate,
        { x = 16, y = 0, w = width - 32, h = height, text = shown, font = "small", text_color = "FFF4DCFF",
          horz_formatting = "center_wrapped" })
    object.fade(plate, 0, 1 / FADE, SHOWN)
    local name = plate.__name
    current = name
    tarn.delayedCall(function()
        if object.exists(name) then
            object.destroy(name)
        end
        if current == name then
            current = nil
        end
    end, SHOWN + FADE + 0.1)
end

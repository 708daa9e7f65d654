-- The game's UI: the "next" button at the bottom right takes the player from one scene to the other.
local NEXT_SCENE = { shore = "island", island = "shore" }
local nextButton = nil

local function goOn()
    local target = NEXT_SCENE[currentScene]
    if target ~= nil then
        scene.switch({ scene = "lake." .. target, time = 0.3, effect = "fade" })
    end
end

function ui.init()
    tarn.log(text.getText("ui.welcome"))
    nextButton = object.create("ImageButton", "next", "ui.root",
        { x = 620, y = 520, w = 160, h = 60, zorder = 10, image = "next", pushed_image = "next_pushed" })
end

-- The UI frame does not hand the object tree's queued events (such as the button's Click) to scripts yet, so the
-- release over the button is taken here.
function ui.OnPointerReleased()
    local x, y = tarn.getCursorPos()
    local b = nextButton
    if b ~= nil and x >= b.x and x < b.x + b.w and y >= b.y and y < b.y + b.h then
        goOn()
    end
end

-- The game's UI: the "next" button at the bottom right takes the player from one scene to the other.
local NEXT_SCENE = { shore = "island", island = "shore" }

local function goOn()
    local target = NEXT_SCENE[currentScene]
    if target ~= nil then
        scene.switch({ scene = "lake." .. target, time = 0.3, effect = "fade" })
    end
end

function ui.init()
    tarn.log(text.getText("ui.welcome"))
    -- The first font made is the default one: texts given no font of their own, such as the message box's.
    font.create("DejaVuSans.ttf", "DejaVu Sans", 28, 1)
    local button = object.create("ImageButton", "next", "ui.root",
        { x = 620, y = 520, w = 160, h = 60, zorder = 10, image = "next", pushed_image = "next_pushed" })
    object.assignEvent(button, "Click", goOn)
end

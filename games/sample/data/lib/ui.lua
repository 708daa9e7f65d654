-- The game's UI: a click on the "next" button at the bottom right of each scene takes the player to the other scene.
local NEXT_SCENE = { shore = "island", island = "shore" }
local BUTTON = { x = 620, y = 520, w = 160, h = 60 }

function ui.init()
    tarn.log(text.getText("ui.welcome"))
end

function ui.OnPointerReleased()
    local x, y = tarn.getCursorPos()
    if x >= BUTTON.x and x < BUTTON.x + BUTTON.w and y >= BUTTON.y and y < BUTTON.y + BUTTON.h then
        local target = NEXT_SCENE[currentScene]
        if target ~= nil then
            scene.switch({ scene = "lake." .. target, time = 0.3, effect = "fade" })
        end
    end
end

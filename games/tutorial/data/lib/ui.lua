-- The garden's UI script: the game variables, the player's profile and the font.

-- Game variables are kept in the player's profile. They can only be made while the engine starts.
vars.create("key_found", 0)

-- Shows a message box with the text of a key of data/ui/texts and an OK button that closes it.
function ui.say(key)
    ui.messageBox({ text = key, ok_button = "ui.__dismissMessageBox()" })
end

function ui.init()
    tarn.log(text.getText("ui.welcome"))
    -- One player: the first run makes the profile, later runs load it.
    local folder = next(profile.list())
    if folder == nil then
        folder = profile.create("Player")
    end
    profile.change(folder)
    -- The first font made is the default font, which the message boxes use.
    font.create("DejaVuSans.ttf", "DejaVu Sans", 24, 1)
end

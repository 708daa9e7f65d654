-- The garden's UI script: the game variables, the player's profile and the font.

-- Game variables are kept in the player's profile. They can only be made while the engine starts.
vars.create("key_found", 0)
vars.create("gate_open", 0)

-- Shows a message box with the text of a key of data/ui/texts and an OK button that closes it.
function ui.say(key)
    ui.messageBox({ text = key, ok_button = "ui.__dismissMessageBox()" })
end

-- An item in hand used where nothing takes it: the engine calls this, then empties the hand.
function ui.OnUseItemFail(item)
    ui.say("nothing_happens")
end

-- The language button at the top right switches between English (the default texts) and German and keeps the
-- choice in the player's settings: cfg/tarn.cfg declares "locale" under [cfg], so cfg.save() writes it and the next
-- start reads it.
local function switchLanguage()
    local locale = tarn.getLocalization() == "de" and "" or "de"
    tarn.setLocalization(locale)
    cfg.locale = locale
    cfg.save()
    tarn.log(text.getText("ui.welcome"))
end

-- Dialogs (dialog.start): the engine calls these while one runs. Each line comes with its speaker and text key, both
-- keys of the active scene's chapter; the number returned is how many seconds the line shows (0: until
-- dialog.skip()).
function ui.startDialog()
    object.setProperty("ui.dialog", "visible", true)
end

function ui.displayDialog(speaker, key)
    local line = text.getText(speaker) .. ": " .. text.getText(key)
    object.setProperty("ui.dialog_line", "text", line)
    tarn.log(line)
    return 2
end

function ui.endDialog()
    object.setProperty("ui.dialog", "visible", false)
end

-- The system's arrow: without this handler the engine hides the pointer inside the window.
function ui.getCursorMode()
    return "", "default"
end

function ui.init()
    tarn.log(text.getText("ui.welcome"))
    -- One player: the first run makes the profile, later runs load it (a save that cannot be read is kept, and the
    -- game goes on with the next player that loads, else a new one).
    if not profile.load() then
        profile.change(profile.create("Player"))
    end
    -- The first font made is the default font, which the message boxes use.
    font.create("DejaVuSans.ttf", "DejaVu Sans", 24, 1)

    local language = object.create("ImageBox", "language", "ui.root",
        { x = 660, y = 20, w = 120, h = 40, zorder = 10, image = "0x3050A0" })
    object.create("Label", "language_caption", language,
        { x = 0, y = 0, w = 120, h = 40, text_key = "language", hit_test = "disabled_recursive" })
    object.assignEvent(language, "Click", switchLanguage)

    -- The inventory: a strip of slots along the bottom, holding what inventory.addItem gives (the key). A click on an
    -- item takes it into the hand, and a press held on it for a moment drags it out into the scene.
    object.create("tarn.InventoryPane", "inventory", "ui.root", { x = 20, y = 530, w = 480, h = 60, zorder = 10 })
    -- Behind the slot under the pointer a pale square, behind the item in hand a blue one, which the gold key
    -- stands out on.
    object.setProperty(object.getProperty("ui.inventory", "selector"), "image", "0xFFFFFF60")
    object.setProperty(object.getProperty("ui.inventory", "selected_selector"), "image", "0x3050A0")

    -- The plate a dialog's lines show on; a click on it shows the next line at once.
    local plate = object.create("ImageBox", "dialog", "ui.root",
        { x = 100, y = 100, w = 600, h = 60, zorder = 10, visible = false, image = "0x000000C0" })
    object.create("Label", "dialog_line", plate,
        { x = 10, y = 0, w = 580, h = 60, hit_test = "disabled_recursive" })
    object.assignEvent(plate, "Click", function() dialog.skip() end)
end

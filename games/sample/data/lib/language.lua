-- The language choice: a button at the top left of the options panel names the language the texts are in, each in
-- its own words (the key "language_name" of data/ui/texts and of each texts/<locale>/); a click switches to the next
-- language of the list. The choice is kept in the player's settings: cfg/tarn.cfg declares "locale" under [cfg], so
-- cfg.save() writes it and the next start reads it. A translator adds a language here, by its folder's name.
languageChoice = {}

local LOCALES = { "", "de" }

local function nextLocale()
    local current = tarn.getLocalization()
    for i, locale in ipairs(LOCALES) do
        if locale == current then
            return LOCALES[i % #LOCALES + 1]
        end
    end
    return LOCALES[1]
end

-- Texts the scripts set themselves (not by a key) are set again in the new language.
local function retell()
    optionsScreen.retell()
    if object.getProperty("ui.find_list", "visible") then
        findList.refresh()
    end
end

local function switch()
    local locale = nextLocale()
    tarn.setLocalization(locale)
    cfg.locale = locale
    cfg.save()
    retell()
    tarn.log("Language: " .. text.getText("ui.language_name"))
end

function languageChoice.create()
    local button = object.create("ImageButton", "language", "ui.options_panel",
        { x = 12, y = 12, w = 112, h = 36, image = "button", pushed_image = "button_pushed" })
    object.create("Label", "language_caption", button,
        { x = 0, y = 0, w = 112, h = 36, text_key = "language_name", font = "small", hit_test = "disabled_recursive" })
    object.assignEvent(button, "Click", switch)
end

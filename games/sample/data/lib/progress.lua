-- The end of the story and a new one. Beating the guardian marks the game finished, kept in the profile at once; the
-- landing page then says so, and Play starts the story over from the shore with the player's options kept, so a
-- later run never drops the player onto a fresh board without a word.
progress = {}

vars.create("game_finished", 0)

-- The player's choices, which a new game keeps (lib/options.lua makes them).
local KEPT = { "option_music", "option_volume", "option_fades" }

function progress.isFinished()
    return tonumber(vars.game_finished) == 1
end

-- Saved before the win's message shows: a game closed while it shows keeps the win.
function progress.finish()
    ui.keep("game_finished", 1)
end

-- Every game variable back to its start but the options, the inventory emptied, saved once the switch is over.
function progress.startOver()
    local kept = {}
    for _, name in ipairs(KEPT) do
        kept[name] = vars[name]
    end
    profile.reset()
    for name, value in pairs(kept) do
        vars[name] = value
    end
    inventory.clear()
    ui.saveSoon()
    tarn.log("A new game")
end

-- On the landing page of a finished game, a note on the big picture says that the guardian is beaten and what Play
-- does now. Its text is the landing screen's own ("finished").
function progress.showOnLanding()
    local splash = "more_games.nimbra_mgs_button_splash"
    if not progress.isFinished() or not object.exists(splash) or object.exists("more_games.finished_band") then
        return
    end
    local band = object.create("Label", "finished_band", splash,
        { x = 0, y = 150, w = 320, h = 76, text = "", background_color = "0C1420D8", hit_test = "disabled_recursive" })
    object.create("Label", "finished_text", band,
        { x = 12, y = 4, w = 296, h = 68, text_key = "finished", font = "small", text_color = "FFE8B0FF",
          horz_formatting = "left_wrapped", hit_test = "disabled_recursive" })
end

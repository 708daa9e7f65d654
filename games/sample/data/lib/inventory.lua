-- The inventory: what the player finds on the shore goes to a strip of slots at the bottom of the screen. A tap
-- picks an item up (or puts it back), a tap on another item combines the two, and a tap on the scene, or an item
-- held and dragged there, uses the item in hand there. The bottle and the shell together give the key that unchains
-- the shore's boat.
inventoryPane = {}

-- Whether the boat at the jetty has been unchained, which takes the player across to the island.
vars.create("boat_unchained", 0)

function inventoryPane.create()
    -- A wooden board with eight sunk slots under the pane, whose slots are as wide as it is high (70 pixels).
    object.create("ImageBox", "inventory_panel", "ui.root",
        { x = 10, y = 512, w = 580, h = 86, zorder = 4, image = "inventory_panel", visible = false,
          hit_test = "disabled_recursive" })
    -- The name of the item under the pointer or in hand, which the pane writes and fades, in light text on a dark
    -- plate that follows the text's width and the pane's fading (inventoryPane.update).
    object.create("ImageBox", "inventory_label_back", "ui.root",
        { x = 200, y = 484, w = 380, h = 32, zorder = 4, image = "caption", visible = false,
          hit_test = "disabled_recursive" })
    object.create("Label", "inventory_label", "ui.root",
        { x = 200, y = 486, w = 380, h = 28, zorder = 5, text = "", font = "small", text_color = "FFF4DCFF",
          hit_test = "disabled_recursive", visible = false })
    object.create("tarn.InventoryPane", "inventory", "ui.root",
        { x = 20, y = 520, w = 560, h = 70, zorder = 5, visible = false, rollover_label = "inventory_label" })
    -- The slot under the pointer and the slot of the item in hand wear frames that keep the item and the slot seen,
    -- in place of the pane's flat colour blocks.
    for property, image in pairs({ selector = "slot_hover", selected_selector = "slot_selected" }) do
        object.setProperty(object.getProperty("ui.inventory", property), "image", image)
    end
end

-- Only the lake's scenes show the inventory.
function inventoryPane.show(visible)
    object.setProperty("ui.inventory", "visible", visible)
    object.setProperty("ui.inventory_panel", "visible", visible)
    object.setProperty("ui.inventory_label", "visible", visible)
    inventoryPane.update()
end

-- Each frame: the plate behind the item's name is as wide as the name and as faded as it, and shows only with it.
function inventoryPane.update()
    local label = "ui.inventory_label"
    local name = object.getProperty(label, "text")
    local alpha = tonumber(object.getProperty(label, "alpha")) or 0
    local shown = object.getProperty(label, "visible") and name ~= "" and alpha > 0
    object.setProperty("ui.inventory_label_back", "visible", shown)
    if shown then
        local width = math.min(380, font.getTextWidth("small", name) + 36)
        object.setProperty("ui.inventory_label_back", "x", 390 - width / 2)
        object.setProperty("ui.inventory_label_back", "w", width)
        object.setProperty("ui.inventory_label_back", "alpha", alpha)
    end
end

-- The cork gives way to the shell's sharp edge: inside the bottle lies a key. The key is added before its parts are
-- taken away, so a failure half way (and the save when the player quits) never leaves the player with neither.
function inv_combine_bottle_and_shell()
    inventory.addItem("key")
    inventory.removeItem("bottle")
    inventory.removeItem("shell")
    caption.show("ui.caption_key_found")
end

-- An item used where it does nothing: the player is told so, naming the item where the texts have words for it.
function ui.OnUseItemFail(item)
    caption.show(text.exists("ui.nothing_" .. item) and "ui.nothing_" .. item or "ui.nothing_happens")
end

-- The boat's "MouseUp", the end of a tap on it and of an item dropped on it: with the key in hand the chain opens and
-- the boat takes the player to the island. The chain is noted open before the key goes, for the same reason as in
-- the combination above, and both are saved before the scene switch, which holds off every save until it ends.
function inventoryPane.useOnBoat()
    local held = ui.getSelectedItem()
    if held ~= "key" then
        -- Another item in hand is not taken: the engine then calls ui.OnUseItemFail, which names it.
        if held == "" then
            caption.show("ui.caption_boat_chained")
        end
        return
    end
    vars.boat_unchained = 1
    profile.unlockAchievement("boat_unchained")
    inventory.removeItem("key")
    profile.save()
    tarn.log("The key opens the chain")
    -- The chain falls away while the scene fades.
    if object.exists("lake.boat_chain") then
        object.fade("lake.boat_chain", 0, 8)
    end
    scene.switch({ scene = "lake.island", time = optionsScreen.fadeTime(), effect = "fade" })
end

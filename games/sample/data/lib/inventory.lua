-- The inventory: what the player finds on the shore goes to a strip of slots at the bottom of the screen. A tap
-- picks an item up (or puts it back), a tap on another item combines the two, and a click on the scene uses the
-- item in hand there. The bottle and the shell together give the key that unchains the shore's boat.
inventoryPane = {}

-- Whether the boat at the jetty has been unchained, which takes the player across to the island.
vars.create("boat_unchained", 0)

function inventoryPane.create()
    -- A wooden board with eight sunk slots under the pane, whose slots are as wide as it is high (70 pixels).
    object.create("ImageBox", "inventory_panel", "ui.root",
        { x = 10, y = 512, w = 580, h = 86, zorder = 4, image = "inventory_panel", visible = false,
          hit_test = "disabled_recursive" })
    object.create("Label", "inventory_label", "ui.root",
        { x = 200, y = 490, w = 380, h = 28, zorder = 5, text = "", hit_test = "disabled_recursive",
          visible = false })
    object.create("tarn.InventoryPane", "inventory", "ui.root",
        { x = 20, y = 520, w = 560, h = 70, zorder = 5, visible = false, rollover_label = "inventory_label" })
end

-- Only the lake's scenes show the inventory.
function inventoryPane.show(visible)
    object.setProperty("ui.inventory", "visible", visible)
    object.setProperty("ui.inventory_panel", "visible", visible)
    object.setProperty("ui.inventory_label", "visible", visible)
end

-- The cork gives way to the shell's sharp edge: inside the bottle lies a key. The key is added before its parts are
-- taken away, so a failure half way (and the save when the player quits) never leaves the player with neither.
function inv_combine_bottle_and_shell()
    inventory.addItem("key")
    inventory.removeItem("bottle")
    inventory.removeItem("shell")
    tarn.log("The bottle held a key")
end

function ui.OnUseItemFail(item)
    tarn.log("Nothing happens with the " .. item)
end

-- The boat's click: with the key in hand the chain opens and the boat takes the player to the island. The chain is
-- noted open before the key goes, for the same reason as in the combination above.
function inventoryPane.useOnBoat()
    if ui.getSelectedItem() ~= "key" then
        tarn.log("The boat is chained to the jetty")
        return
    end
    ui.remember("boat_unchained", 1)
    inventory.removeItem("key")
    tarn.log("The key opens the chain")
    scene.switch({ scene = "lake.island", time = optionsScreen.fadeTime(), effect = "fade" })
end


-- Added by scripts/tsan-games to its copy of the sample's shore. Every other frame the scene makes twenty textures
-- of a picture cut short, starts their loads in the background and destroys them on the next frame: the texture
-- decoders fail on them and hand them back while the main thread frees them. The textures pending when the player
-- leaves go with the chapter.
local CUT_COPIES = 20

function OnUpdate()
    local made = _G.tsanCutTextures
    _G.tsanCutTextures = nil
    if made ~= nil then
        for _, cut in ipairs(made) do
            image.destroy("lake", cut.image)
            image.destroyTexture("lake", cut.texture)
        end
        return
    end
    _G.tsanCutBatches = (_G.tsanCutBatches or 0) + 1
    if _G.tsanCutBatches == 1 then
        -- One more copy stays until the chapter goes, so a decoder's failure is logged however the threads run.
        image.create("lake", image.createTexture("lake", "cut/cutkept.png"), "tsan_cut_kept", 0, 0, 16, 16)
        image.preload("lake", "tsan_cut_kept")
    end
    made = {}
    for i = 1, CUT_COPIES do
        local texture = image.createTexture("lake", "cut/cut" .. i .. ".png")
        local name = "tsan_cut_" .. _G.tsanCutBatches .. "_" .. i
        image.create("lake", texture, name, 0, 0, 16, 16)
        image.preload("lake", name)
        made[#made + 1] = { texture = texture, image = name }
    end
    _G.tsanCutTextures = made
end

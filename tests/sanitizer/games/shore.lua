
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
            if not cut.kept then
                image.destroy("lake", cut.image)
                image.destroyTexture("lake", cut.texture)
            end
        end
        return
    end
    _G.tsanCutBatches = (_G.tsanCutBatches or 0) + 1
    made = {}
    for i = 1, CUT_COPIES do
        local texture = image.createTexture("lake", "cut/cut" .. i .. ".png")
        local name = "tsan_cut_" .. _G.tsanCutBatches .. "_" .. i
        image.create("lake", texture, name, 0, 0, 16, 16)
        image.preload("lake", name)
        -- The first batch's first copy stays until the chapter goes, so its decoder's failure is always logged,
        -- however the threads are scheduled.
        made[#made + 1] = { texture = texture, image = name, kept = _G.tsanCutBatches == 1 and i == 1 }
    end
    _G.tsanCutTextures = made
end

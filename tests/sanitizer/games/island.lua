
-- Added by scripts/tsan-games to its copy of the sample's island: the log tells each time the looping ripples clip
-- comes to its end and starts again.
local activateIsland = OnActivate

function OnActivate()
    activateIsland()
    object.assignEvent(object.getObject("lake.ripples"), "PlaybackDone",
        function() tarn.log("The ripples clip looped") end)
end

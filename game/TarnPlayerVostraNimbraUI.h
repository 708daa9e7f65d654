// TarnPlayerVostraNimbraUI: the game's UI controller: it sets up the cross-promotion catalogue, can put the
// landing scene NimbraStart (the More-Games screen) in front of the first scene, and closes the screen on Escape.
#pragma once

#include "base/hstring.h"
#include "engine/Scene.h"
#include "engine/ui/UI.h"

namespace tarnplayer
{

// The game's first scene while the landing scene stands in front of it; kept, so that every visit of the
// landing scene leads on to it.
extern stratum::String startScene;
// The landing scene's full name: a switch to it returns to the title.
extern const char* const LANDING_SCENE_FULL_NAME;

// The catalogue folder under baseFolder: its only sub-folder, else "test" when listed, else the first listed;
// "" without sub-folders.
stratum::String chooseCatalogueFolder(const stratum::String& baseFolder);

} // namespace tarnplayer

class TarnPlayerVostraNimbraUI : public UI
{
public:
    TarnPlayerVostraNimbraUI();
    ~TarnPlayerVostraNimbraUI() override;

    // Cross-promotion set-up and the landing page, then the engine UI's init.
    void init() override;
    void update(float timeDelta) override;
    bool onKeyDown(int keyCode) override;
    // The key-up of Escape hides a showing More-Games screen and goes no further (true).
    bool onKeyUp(int keyCode) override;
    // The landing chapter deletes its manual scenes when the game moves on to another chapter: NimbraStart is
    // registered again, so that the landing page can be visited again.
    void onSceneChanged() override;
};

// The landing scene: shows the More-Games screen and, once it is closed, fades into the start scene.
class NimbraStart : public Scene
{
public:
    explicit NimbraStart(Chapter* chapter);

    // A fixed line; no script file is read.
    stratum::String getScript() override;
    void onActivate() override;
    // The scene's Lua OnUpdate is not run.
    void onUpdate(float timeDelta) override;

private:
    // The switch to the start scene has been asked for in this visit.
    bool leaving = false;
};

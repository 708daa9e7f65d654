// The small game of the engine tests with a cross-promotion catalogue: the system folder "data/nimbra/system"
// (library dataset and a More-Games screen 600 x 400 at design size), and games P, Q and R under
// "data/nimbra/games/set/games", each with an "images.tex" and a store address; URLs handed to the OS are recorded.
#pragma once

#include <string>
#include <vector>

#include "game/MoreGamesScreen.h"
#include "game/TarnPlayerVostraNimbraUI.h"
#include "game/nimbra.h"
#include "host/sys/UrlOpener.h"
#include "tests/engine/GameFixture.h"

namespace tarn::test
{

inline const char* const MORE_GAMES_SCREEN = R"(<Dataset>
  <Object type="ImageBox" name="screen_root" rect="0,0,600,400">
    <Object type="ImageBox" name="nimbra_mgs_game_logo" rect="10,10,100,50"/>
    <Object type="ImageButton" name="nimbra_mgs_button_splash" rect="10,70,100,100"/>
    <Object type="ImageButton" name="nimbra_mgs_button_play" rect="10,300,100,50"/>
    <Object type="Container" name="games_box" rect="300,0,300,400">
      <Object type="ScrollArea" name="nimbra_mgs_scroll_area" rect="0,0,300,400"/>
    </Object>
  </Object>
</Dataset>
)";

class NimbraFixture : public GameFixture
{
protected:
    NimbraFixture()
    {
        game.write("data/nimbra/system/nimbra.dts", "<Dataset/>\n");
        game.write("data/nimbra/system/more-games/more_games.gui", MORE_GAMES_SCREEN);
        for (const char* name : {"P", "Q", "R"})
        {
            addGame(name, std::string("[game]\nUrlStore:https://store.example/") + name +
                              "\nUrlRateMe:https://rate.example/" + name + "\n");
        }
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        previousOpener = host::sys::setUrlOpenerHook(
            [this](const std::string& url)
            {
                opened.push_back(url);
                return true;
            });
    }

    void TearDown() override
    {
        // As the game's destroy hook: the catalogue goes before the UI framework.
        if (nimbra::getSystemPath() != "")
        {
            nimbra::destroy();
        }
        tarnplayer::startScene = "";
        GameFixture::TearDown();
        host::sys::setUrlOpenerHook(previousOpener);
    }

    // A game folder of the catalogue with its "game.cfg" and, unless told otherwise, an empty "images.tex".
    void addGame(const std::string& name, const std::string& config, bool images = true)
    {
        const std::string folder = "data/nimbra/games/set/games/" + name + "/";
        game.write(folder + "game.cfg", config);
        if (images)
        {
            game.write(folder + "images.tex", "<Dataset/>\n");
        }
    }

    // Starts the game's engine pieces and reads the catalogue with P as the running game.
    void startCatalogue(const stratum::String& gameId = "P")
    {
        start();
        nimbra::init(gameId, "data/nimbra/system", "data/nimbra/games/set/games");
    }

    // Whether a recorded log line contains the text.
    bool logged(const stratum::String& text) const
    {
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.contains(text))
            {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> opened;

private:
    host::sys::UrlOpenerHook previousOpener;
};

} // namespace tarn::test

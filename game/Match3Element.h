// Match3Element: one tile of the match-3 board, an image button that knows the scene that made it.
#pragma once

#include "ui/objects/ImageButton.h"

namespace tarnplayer
{

class Match3Scene;

class Match3Element : public lumenui::ImageButton
{
public:
    Match3Element(const stratum::String& name, Match3Scene* owner);
    // A copy is no tile of any board: it has no owner and does not call the board when clicked.
    Match3Element(const Match3Element& other);

    Match3Element* clone() const override;
    // "tarn.Match3Element".
    stratum::String getClassName() const override;

    Match3Scene* getOwner() const { return owner; }
    // The board is going before its tile.
    void forgetOwner() { owner = nullptr; }
    // The dynamic animator the last one-call animation made, for the caller to shape (wave, periods, acceleration).
    lumenui::Animator* newestAnimator() const;

protected:
    // A tile above the board's top edge (a new one falling in) shows only its part on the board.
    void _draw() override;

private:
    Match3Scene* owner;
};

} // namespace tarnplayer

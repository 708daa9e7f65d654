// Match3Element: one tile of the match-3 board.
#include "game/Match3Element.h"

namespace tarnplayer
{

Match3Element::Match3Element(const stratum::String& name, Match3Scene* owner) : lumenui::ImageButton(name), owner(owner)
{
}

Match3Element* Match3Element::clone() const
{
    return new Match3Element(*this);
}

stratum::String Match3Element::getClassName() const
{
    return "tarn.Match3Element";
}

lumenui::Animator* Match3Element::newestAnimator() const
{
    return dynamicAnimators[dynamicAnimators.size() - 1];
}

} // namespace tarnplayer

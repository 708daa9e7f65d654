// Match3Element: one tile of the match-3 board.
#include "game/Match3Element.h"

#include "game/Match3Scene.h"
#include "ui/Event.h"
#include "ui/MemberCallbackEvent.h"

namespace tarnplayer
{

Match3Element::Match3Element(const stratum::String& name, Match3Scene* owner) : lumenui::ImageButton(name), owner(owner)
{
}

Match3Element::Match3Element(const Match3Element& other) : lumenui::ImageButton(other), owner(nullptr)
{
    if (dynamic_cast<lumenui::MemberCallbackEvent<Match3Scene>*>(getEvent(lumenui::Event::MouseDown)) != nullptr)
    {
        unregisterEvent(lumenui::Event::MouseDown);
    }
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

// Match3Element: one tile of the match-3 board.
#include "game/Match3Element.h"

#include "game/Match3Scene.h"
#include "ui/ClipScope.h"
#include "ui/Event.h"
#include "ui/MemberCallbackEvent.h"

namespace tarnplayer
{

Match3Element::Match3Element(const stratum::String& name, Match3Scene* owner) : lumenui::ImageButton(name), owner(owner)
{
}

Match3Element::Match3Element(const Match3Element& other) : lumenui::ImageButton(other), owner(nullptr)
{
    // The copied button may carry the handler bound to the board. A MouseDown handler of another
    // type stays.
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
    // Call it straight after the call that made the animator; with an empty list the index would
    // be invalid.
    return dynamicAnimators[dynamicAnimators.size() - 1];
}

void Match3Element::_draw()
{
    const lumenui::Object* parent = getParent();
    // A tile at or below the top edge needs no clipping. The height test also guards the division
    // below.
    if (owner == nullptr || parent == nullptr || getY() >= owner->cellY(0) || parent->getHeight() <= 0.0f)
    {
        lumenui::ImageButton::_draw();
        return;
    }
    // The board's top edge in the UI's space: the parent's area (the scene's root) from that edge down.
    const planar::Rectangle area = parent->getBoundingRect(nullptr);
    // Converts the edge from the parent's units: with area.y 0, area.h 800, height 400 and
    // cellY(0) 100, top is 200.
    const float top = area.y + owner->cellY(0) * area.h / parent->getHeight();
    const lumenui::ClipScope clipped(planar::Rectangle(area.x, top, area.w, area.y + area.h - top));
    if (clipped.isVisible())
    {
        lumenui::ImageButton::_draw();
    }
}

} // namespace tarnplayer

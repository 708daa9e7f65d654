// The building blocks the overlay's tabs lay their panels out with: the content root, title and text labels and
// the dimmed background boxes. Each object is registered in the parent's dataset right after it is sized, then
// attached to the parent.
#pragma once

#include "base/hstring.h"
#include "base/planar/Rectangle.h"

namespace lumenui
{
class ImageBox;
class Label;
class Object;
class ScrollArea;
} // namespace lumenui
namespace uiextras
{
class ListBox;
}

namespace DebugTabLayout
{

// The image of the panels' backgrounds: black at alpha 7F.
extern const char* const BACKGROUND_IMAGE;
// The width the tabs lay their columns out for; a narrower area keeps it and scrolls sideways.
extern const float MIN_CONTENT_WIDTH;

// A container at (0, 50) that fills the rest of the parent: the root a tab's build returns.
lumenui::Object* addRoot(const stratum::String& name, lumenui::Object* parent);
// A scroll area the content can be dragged in sideways; it becomes the root's content.
lumenui::ScrollArea* addScrollArea(const stratum::String& name, lumenui::Object* root,
                                   const planar::Rectangle& rect);
// The container a tab's columns go into: on the mobile idiom a drag-scrolled area twice as wide as the parent
// (the overlay), otherwise the root itself.
lumenui::Object* addContent(const stratum::String& scrollAreaName, lumenui::Object* root, lumenui::Object* parent);
// A title in the font "debug" with a border, centred.
lumenui::Label* addTitle(const stratum::String& name, lumenui::Object* parent, const planar::Rectangle& rect,
                         const stratum::String& text);
// A statistics text in the font "debug" with a border, right-aligned from the top; empty until filled.
lumenui::Label* addStats(const stratum::String& name, lumenui::Object* parent, const planar::Rectangle& rect);
// A dimmed box, anchored on all four sides when asked.
lumenui::ImageBox* addBackground(const stratum::String& name, lumenui::Object* parent,
                                 const planar::Rectangle& rect, bool anchored);

// A titled list from the top to the bottom of the content: the title at (x, 5), the dimmed box below it from
// y 40 with the list (rows in the font "debug:0.8") filling it.
uiextras::ListBox* addListColumn(lumenui::Object* content, float x, float width, const stratum::String& titleName,
                                 const stratum::String& titleText, const stratum::String& boxName,
                                 const stratum::String& listName);
// The right third of the content: the title "Stats:" and the statistics text under it.
lumenui::Label* addStatsColumn(lumenui::Object* content, const stratum::String& titleName,
                               const stratum::String& statsName);
// A list filling its box, its rows written in the font.
uiextras::ListBox* addListBox(const stratum::String& name, lumenui::Object* box, const stratum::String& font);

} // namespace DebugTabLayout

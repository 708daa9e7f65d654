/*
 * Creates the panels, labels and lists the tabs are composed of. The builders pass their new
 * objects through place, which sizes them and hands them to the parent's dataset, and then set
 * font, image or formatting on the result. A tab calls addRoot first, then addContent to get the
 * object its columns go into, and the column functions derive their rectangles from that object's
 * size. Positions are relative to the parent.
 */
#include "debug/DebugTabLayout.h"

#include <memory>

#include "base/hexception.h"
#include "engine/ui/UI.h"
#include "ui/Dataset.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"

namespace DebugTabLayout
{

const char* const BACKGROUND_IMAGE = "0x0000007F";
const float MIN_CONTENT_WIDTH = 800.0f;

namespace
{

const int MOBILE_IDIOM = 2;

// Sizes, registers and attaches the new object; it is deleted again when the parent or its dataset cannot take
// it (no dataset, or the name already in use).
template <typename T> T* place(T* object, lumenui::Object* parent, const planar::Rectangle& rect)
{
    // Callers pass a fresh object straight from new. Holding it here from the first line means
    // that a throw below, or a refused adoption, does not leak it.
    std::unique_ptr<T> owned(object);
    lumenui::Dataset* dataset = parent != nullptr ? parent->getDataset() : nullptr;
    if (dataset == nullptr)
    {
        throw stratum::_Exception("Unable to place debug overlay object '" + owned->getName() +
                                      "', its parent has no dataset",
                                  __FILE__, __LINE__);
    }
    owned->setRect(rect);
    return parent->adoptChild(std::move(owned));
}

lumenui::Label* addText(const stratum::String& name, lumenui::Object* parent, const planar::Rectangle& rect)
{
    lumenui::Label* label = place(new lumenui::Label(name), parent, rect);
    label->setFont("debug");
    label->setProperty("effect", "border");
    return label;
}

} // namespace

// The null checks only keep the size reads from failing; place still throws for a null parent. A
// parent of 1000 by 600 gives a root of 1000 by 550 that starts 50 down, leaving that strip to the
// tab buttons.
lumenui::Object* addRoot(const stratum::String& name, lumenui::Object* parent)
{
    const float width = parent != nullptr ? parent->getWidth() : 0.0f;
    const float height = parent != nullptr ? parent->getHeight() : 0.0f;
    return place(new lumenui::Container(name), parent, planar::Rectangle(0.0f, 50.0f, width, height - 50.0f));
}

lumenui::ScrollArea* addScrollArea(const stratum::String& name, lumenui::Object* root,
                                   const planar::Rectangle& rect)
{
    lumenui::ScrollArea* area = place(new lumenui::ScrollArea(name), root, rect);
    area->setAllowDrag(true);
    return area;
}

// Columns take their widths from the returned object, so on the mobile idiom they come out twice
// as wide. Here parent is the overlay and not the root: subtracting 50 from its height gives the
// root's height again. In the other case no object is made and the scroll area's name goes unused.
lumenui::Object* addContent(const stratum::String& scrollAreaName, lumenui::Object* root, lumenui::Object* parent)
{
    if (tarn::ui == nullptr || tarn::ui->getIdiom() != MOBILE_IDIOM)
    {
        return root;
    }
    return addScrollArea(scrollAreaName, root,
                         planar::Rectangle(0.0f, 0.0f, 2.0f * parent->getWidth(), parent->getHeight() - 50.0f));
}

// Sets no formatting of its own, so a caller may change the alignment on the returned label
// afterwards.
lumenui::Label* addTitle(const stratum::String& name, lumenui::Object* parent, const planar::Rectangle& rect,
                         const stratum::String& text)
{
    lumenui::Label* label = addText(name, parent, rect);
    label->setText(text);
    return label;
}

lumenui::Label* addStats(const stratum::String& name, lumenui::Object* parent, const planar::Rectangle& rect)
{
    lumenui::Label* label = addText(name, parent, rect);
    label->setProperty("horz_formatting", "right_wrapped");
    label->setProperty("vert_formatting", "top");
    label->setText("");
    return label;
}

lumenui::ImageBox* addBackground(const stratum::String& name, lumenui::Object* parent,
                                 const planar::Rectangle& rect, bool anchored)
{
    lumenui::ImageBox* box = place(new lumenui::ImageBox(name), parent, rect);
    box->setImageByName(BACKGROUND_IMAGE);
    if (anchored)
    {
        box->setAnchorLeft(true);
        box->setAnchorRight(true);
        box->setAnchorTop(true);
        box->setAnchorBottom(true);
    }
    return box;
}

// The gaps are fixed and the box takes the remaining height: in a content 550 high it starts at 40
// and is 505 high, so it ends 5 above the bottom edge.
uiextras::ListBox* addListColumn(lumenui::Object* content, float x, float width, const stratum::String& titleName,
                                 const stratum::String& titleText, const stratum::String& boxName,
                                 const stratum::String& listName)
{
    addTitle(titleName, content, planar::Rectangle(x, 5.0f, width, 30.0f), titleText);
    lumenui::ImageBox* box =
        addBackground(boxName, content, planar::Rectangle(x, 40.0f, width, content->getHeight() - 45.0f), true);
    return addListBox(listName, box, "debug:0.8");
}

// For a content 900 wide the column starts at 600 and is 295 wide, which leaves 5 free at the
// right edge.
lumenui::Label* addStatsColumn(lumenui::Object* content, const stratum::String& titleName,
                               const stratum::String& statsName)
{
    const float w = content->getWidth();
    const float h = content->getHeight();
    addTitle(titleName, content, planar::Rectangle(2.0f * w / 3.0f, 5.0f, w / 3.0f - 5.0f, 30.0f), "Stats:");
    return addStats(statsName, content, planar::Rectangle(2.0f * w / 3.0f, 40.0f, w / 3.0f - 5.0f, h - 45.0f));
}

// The box must not be null, since its size is read before place can check it. The list is the
// box's child, hence the rectangle at (0, 0).
uiextras::ListBox* addListBox(const stratum::String& name, lumenui::Object* box, const stratum::String& font)
{
    auto* listBox = new uiextras::ListBox(name);
    listBox->font = font;
    return place(listBox, box, planar::Rectangle(0.0f, 0.0f, box->getWidth(), box->getHeight()));
}

} // namespace DebugTabLayout

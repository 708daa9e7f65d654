/*
 * Carries one overlay tab through its life: its button is made, its contents are built on
 * activation and destroyed on deactivation. createTabButton ties the button to the tab of the same
 * name in the controller's list, activate colours that button and stores what the derived class's
 * build returns, and deactivate undoes both. isActive reads the state back from the button's
 * colour, so no separate flag has to be kept in step. Once a dataset has adopted an object it owns
 * it, and the pointers used here are borrowed.
 */
#include "debug/DebugTab.h"

#include <memory>

#include "base/hexception.h"
#include "debug/DebugUI.h"
#include "engine/Chapter.h"
#include "engine/ui/UI.h"
#include "platform/Color.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/Exceptions.h"
#include "ui/objects/Object.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/TextImageButton.h"

namespace
{

const char* const BUTTON_PREFIX = "debugui_btn_";
const char* const NORMAL_IMAGE = "0x303030DF";
const char* const HOVER_IMAGE = "0xAFAFAF7F";
const char* const PUSHED_IMAGE = "0xFFFFFF7F";
// isActive compares a button's text colour with this one, so the inactive colour below has to stay
// different, or tabs that are not current would count as active.
const lumen::Color ACTIVE_TEXT_COLOR(255, 204, 0, 255);
const lumen::Color INACTIVE_TEXT_COLOR(255, 255, 255, 255);

// The button's own Click handler; it goes through the virtual slot so a tab may react to its own button.
class TabClickEvent : public lumenui::Event
{
public:
    explicit TabClickEvent(DebugTab* tab) : tab(tab) {}
    // A copy of the button does not reach the tab, which may go before it.
    TabClickEvent* clone() const override { return new TabClickEvent(nullptr); }
    // A cloned event holds null here, so clicking a copied button does nothing.
    void execute(lumenui::EventArgs*) override
    {
        if (tab != nullptr)
        {
            tab->onButtonClicked();
        }
    }

private:
    DebugTab* tab;
};

// The overlay's look of a button that is already registered in a dataset able to make colour images.
void applyButtonLook(lumenui::TextImageButton* button)
{
    button->setImageByName(NORMAL_IMAGE);
    button->setHoverImageByName(HOVER_IMAGE);
    button->setPushedImageByName(PUSHED_IMAGE);
    button->setFont("debug");
    button->setProperty("horz_formatting", "center");
}

// Takes the plain object a tab stores. The cast gives null for a missing button or one of another
// type, so the call then changes nothing.
void setTextColor(lumenui::Object* button, const lumen::Color& color)
{
    if (auto* textButton = dynamic_cast<lumenui::TextImageButton*>(button))
    {
        textButton->setTextColor(color);
    }
}

} // namespace

DebugTab::DebugTab(const stratum::String& name) : name(name) {}

DebugTab::~DebugTab() = default;

void DebugTab::onButtonClicked() {}

// The highlight is set before the build, so a tab whose build fails still counts as active and can
// be left through deactivate in the usual way.
void DebugTab::activate()
{
    setTextColor(button, ACTIVE_TEXT_COLOR);
    DebugUI* controller = tarn::ui != nullptr ? tarn::ui->getDebugUI() : nullptr;
    lumenui::Object* parent = controller != nullptr ? controller->root.get() : nullptr;
    // The overlay root's children before the build, kept by value. The failure path compares
    // against this list to tell what the failed build attached from what was there already, such
    // as the tab buttons.
    const harray<lumenui::Object*> before = parent != nullptr ? parent->getChildObjects() : harray<lumenui::Object*>();
    try
    {
        content = build(parent);
    }
    catch (const lumenui::_ObjectExistsException& e)
    {
        // A script's object holds a name of the contents (a copy of one keeps its name): the script's error, not
        // the game's end. The tab shows nothing, and what it built goes, so that a later build finds its names free.
        if (parent != nullptr)
        {
            // The loop walks a copy of the child list because destroying a child changes the
            // parent's own list.
            for (lumenui::Object* child : harray<lumenui::Object*>(parent->getChildObjects()))
            {
                if (!before.contains(child) && child->getDataset() != nullptr)
                {
                    child->getDataset()->destroyObjects(child);
                }
            }
        }
        if (tarn::ui != nullptr)
        {
            tarn::ui->showScriptError("The debug overlay cannot show its tab '" + name + "': " + e.getMessage());
        }
    }
}

void DebugTab::deactivate()
{
    setTextColor(button, INACTIVE_TEXT_COLOR);
    if (content == nullptr)
    {
        return;
    }
    // Gone already when a script destroyed it.
    lumenui::Object* doomed = content;
    // Cleared before the destruction, so that getContent gives null while the objects are going.
    content = nullptr;
    if (doomed->getDataset() != nullptr)
    {
        doomed->getDataset()->destroyObjects(doomed);
    }
    else
    {
        // Built outside any dataset: nobody else owns it.
        if (doomed->getParent() != nullptr)
        {
            doomed->getParent()->removeChild(doomed);
        }
        delete doomed;
    }
}

// A button that is gone makes the cast fail, and the tab then counts as inactive.
bool DebugTab::isActive()
{
    auto* textButton = dynamic_cast<lumenui::TextImageButton*>(button.get());
    return textButton != nullptr && textButton->getTextColor().hex() == ACTIVE_TEXT_COLOR.hex();
}

void DebugTab::updateInactive(float) {}

void DebugTab::forgetButton()
{
    button = nullptr;
}

// The button is three times as wide as it is high: a height of 40 gives a width of 120. The parent
// must already be in a dataset, which becomes the button's owner; without one the call throws
// before anything is created.
lumenui::TextImageButton* DebugTab::createTabButton(float x, float y, float height, const stratum::String& name,
                                                     lumenui::Object* parent)
{
    lumenui::Dataset* dataset = parent != nullptr ? parent->getDataset() : nullptr;
    if (dataset == nullptr)
    {
        throw stratum::_Exception("Unable to create debug tab button '" + name + "', its parent has no dataset",
                                  __FILE__, __LINE__);
    }
    auto owned = std::make_unique<lumenui::TextImageButton>(BUTTON_PREFIX + name);
    owned->setRect(x, y, 3.0f * height, height);
    lumenui::TextImageButton* button = dataset->adopt(std::move(owned));
    applyButtonLook(button);
    parent->addChild(button);
    button->setText(name);
    // Stays null when no tab in the controller's list has this name; the button is then made
    // without a click handler.
    DebugTab* tab = nullptr;
    if (DebugUI* controller = tarn::ui != nullptr ? tarn::ui->getDebugUI() : nullptr)
    {
        for (DebugTab* candidate : controller->getTabs())
        {
            if (candidate->getName() == name)
            {
                tab = candidate;
            }
        }
    }
    if (tab != nullptr)
    {
        button->registerEvent(lumenui::Event::Click, new TabClickEvent(tab));
    }
    return button;
}

void DebugTab::styleButton(lumenui::TextImageButton* button, lumenui::Object* parent)
{
    // Ownership is taken before the first check, so the throw below deletes the button. After the
    // move the dataset owns it and the raw pointer merely refers to it.
    std::unique_ptr<lumenui::TextImageButton> owned(button);
    if (tarn::ui == nullptr || tarn::ui->getChapter() == nullptr)
    {
        throw stratum::_Exception("Unable to style debug button '" + button->getName() + "' without the UI dataset",
                                  __FILE__, __LINE__);
    }
    tarn::ui->getChapter()->adopt(std::move(owned));
    applyButtonLook(button);
    parent->addChild(button);
}

// The search covers the whole UI dataset and not just the tab's contents, so callers cast the
// result to the type they need and check it for null.
lumenui::Object* DebugTab::findPart(const stratum::String& name)
{
    lumenui::Dataset* dataset = tarn::ui != nullptr ? tarn::ui->getChapter() : nullptr;
    return dataset != nullptr ? dataset->tryGetObject(name) : nullptr;
}

// Unchanged texts return early, which leaves the selection and the scroll position alone when a
// tab calls this every frame. Otherwise the rows are replaced as a whole and the selection is
// dropped.
bool DebugTab::fillListBox(uiextras::ListBox* listBox, const harray<stratum::String>& texts)
{
    const harray<stratum::String> current = listBox->getItemTexts();
    if (current.size() == texts.size())
    {
        bool same = true;
        for (int i = 0; i < texts.size() && same; ++i)
        {
            same = current[i] == texts[i];
        }
        if (same)
        {
            return false;
        }
    }
    lumenui::ScrollArea* area = listBox->getScrollArea();
    // The area's y is negative when scrolled down, so y -120 means the view starts 120 below the
    // top of the rows.
    const float offset = area != nullptr ? -area->getY() : 0.0f;
    if (area != nullptr)
    {
        listBox->getItems().clear();
        area->destroyChildren();
        listBox->updateItems();
        listBox->setSelectedIndex(-1);
    }
    for (const stratum::String& text : texts)
    {
        listBox->insertItem(text, listBox->getItems().size());
    }
    area = listBox->getScrollArea();
    if (area != nullptr)
    {
        // Keep the view where it was, without running past the end of the new list.
        float kept = offset < 0.0f ? 0.0f : offset;
        // With a list 300 high that was scrolled by 120, new rows 350 high leave only 50 to
        // scroll, so kept becomes 50. Rows 200 high fit completely, and kept becomes 0.
        if (listBox->getHeight() > area->getHeight())
        {
            kept = 0.0f;
        }
        else if (listBox->getHeight() > area->getHeight() - kept)
        {
            kept = area->getHeight() - listBox->getHeight();
        }
        area->setY(-kept);
    }
    return true;
}

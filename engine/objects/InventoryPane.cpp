// The pane's classes, properties, children, slot and page layout, the rebuild from the variable "items" and paging.
// The bullets and arrows are in InventoryPaneBullets.cpp, the per-frame work and the input handlers in
// InventoryPaneInput.cpp.
#include "engine/objects/InventoryPane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/EngineLog.h"
#include "engine/Inventory.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/InventoryPane_Shared.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/ui/UI.h"
#include "ui/Dataset.h"
#include "ui/EventArgs.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarH.h"

namespace
{

using tarn::LOG_TAG;
const char* const ITEMS_VARIABLE = "items";
using tarn::inventorypane::COMBINE_ITEMS;
using tarn::inventorypane::USE_ITEM;
// setItems puts this in front of an item's name to find its picture, and getItemName cuts it off
// again to get the name back, so both must use the same prefix.
const char* const ITEM_IMAGE_PREFIX = "items/";

using PaneEvent = lumenui::MemberCallbackEvent<InventoryPane>;

// Gives null while scripts have not created the variable yet, so each caller has to test the
// result.
VariableDictionary::Variable* itemsVariable()
{
    return tarn::variables.variables.hasKey(ITEMS_VARIABLE) ? &tarn::variables.variables[ITEMS_VARIABLE] : nullptr;
}

// One static listener serves all panes. The contains test makes repeated calls harmless, which
// matters because both the constructors and _createChildren call this.
void installListener()
{
    VariableDictionary::Variable* variable = itemsVariable();
    if (variable != nullptr && !variable->listeners.contains(&InventoryPane::onItemsChanged))
    {
        variable->listeners += &InventoryPane::onItemsChanged;
    }
}

void removeListener()
{
    VariableDictionary::Variable* variable = itemsVariable();
    if (variable != nullptr && variable->listeners.contains(&InventoryPane::onItemsChanged))
    {
        variable->listeners.remove(&InventoryPane::onItemsChanged);
    }
}

harray<stratum::String> splitList(const stratum::String& value)
{
    // An empty value means no items and must not reach split, so that it cannot turn into a list
    // holding one empty name.
    return value.empty() ? harray<stratum::String>() : value.split(",", -1, false);
}

stratum::String fullNameOf(lumenui::Object* object)
{
    return object != nullptr ? object->getFullName() : stratum::String();
}

stratum::String floatText(float value)
{
    return stratum::format("%f", static_cast<double>(value));
}

float readFloat(const stratum::String& value)
{
    float result = 0.0f;
    return stratum::scanFloat(value.c_str(), result) ? result : 0.0f;
}

int readInt(const stratum::String& value, int fallback)
{
    int result = 0;
    // Leading digits are enough: "12abc" reads as 12, while "abc" or an empty text gives the
    // fallback.
    return std::sscanf(value.c_str(), "%d", &result) == 1 ? result : fallback;
}

// An optional "-", decimal digits and at most one ".".
bool isPlainNumber(const stratum::String& text)
{
    // At least one digit is required, so "-.5" and "3." pass, while "", "-", ".", "1.2.3", "1e3"
    // and a number with a space before it fail.
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i)
    {
        if (text[i] >= '0' && text[i] <= '9')
        {
            digits = true;
        }
        else if (text[i] == '.' && !point)
        {
            point = true;
        }
        else
        {
            return false;
        }
    }
    return digits;
}

// The total an item_<item>_count() hook gives, 1 without one; the item goes to Lua as a string literal.
int itemTotal(const stratum::String& item)
{
    harray<stratum::String> results;
    try
    {
        // The chunk looks the hook up in _G and tests its type, so an item without a hook returns
        // no result and counts as 1. A result that is not a number also gives 1, through readInt's
        // fallback.
        LuaInterface::executeAndGetResults("local f = _G[" + LuaInterface::toStringLiteral("item_" + item + "_count") +
                                               "] if type(f) == 'function' then return f() end",
                                           "", results);
    }
    catch (const stratum::_Exception& e)
    {
        if (tarn::ui != nullptr)
        {
            tarn::ui->log("Error executing item_" + item + "_count(): " + e.getMessage());
        }
        return 1;
    }
    return results.size() == 1 ? readInt(results[0], 1) : 1;
}

// Through the dataset that owns the nodes; a pane outside any dataset owns its children itself.
void destroyTree(lumenui::Dataset* owner, lumenui::Object* object)
{
    if (owner != nullptr)
    {
        owner->destroyObjects(object);
        return;
    }
    // The loop runs over a copy because each destroyed child takes itself out of the parent's
    // list. Children go first, then the object is detached, and only then deleted, so that no
    // parent keeps a pointer to it.
    for (lumenui::Object* child : harray<lumenui::Object*>(object->getChildObjects()))
    {
        destroyTree(nullptr, child);
    }
    if (object->getParent() != nullptr)
    {
        object->getParent()->removeChild(object);
    }
    delete object;
}

} // namespace

harray<InventoryPane*> InventoryPane::instances;
int InventoryPane::itemCounter = 0;

InventoryPane::InventoryPane(const stratum::String& name) : ItemReceiver(name)
{
    // The first pane hooks the shared listener onto the variable and the destructor of the last
    // one takes it off. This has to be tested before the pane adds itself to the list.
    if (instances.empty())
    {
        installListener();
    }
    instances += this;
    _registerOwnEvents();
}

// Members missing from this list, such as font, slotSize and the pointers to the strip and its
// parts, are not taken over from the other pane.
InventoryPane::InventoryPane(const InventoryPane& other)
    : ItemReceiver(other), overlayPressed(other.overlayPressed), allowItemCombination(other.allowItemCombination),
      allowItemUseButton(other.allowItemUseButton), dragAndDropDelay(other.dragAndDropDelay),
      dragDistance(other.dragDistance), rolloverDelay(other.rolloverDelay), bulletPaneOffset(other.bulletPaneOffset),
      dragAndDropPanningEnabled(other.dragAndDropPanningEnabled), inventoryEnabled(other.inventoryEnabled),
      panningThresholdLeft(other.panningThresholdLeft), panningThresholdTop(other.panningThresholdTop),
      panningThresholdRight(other.panningThresholdRight), panningThresholdBottom(other.panningThresholdBottom)
{
    if (instances.empty())
    {
        installListener();
    }
    instances += this;
    // The copied handlers are inert; the copy binds its own.
    _registerOwnEvents();
}

InventoryPane::~InventoryPane()
{
    // Buttons of the bullet pane may outlive the pane; their clicks must not reach it.
    _releaseBulletButtons();
    // The pane leaves the list before the emptiness test below, otherwise the last pane would
    // still count itself and the listener would stay installed.
    if (instances.contains(this))
    {
        instances.remove(this);
    }
    if (instances.empty())
    {
        removeListener();
    }
}

void InventoryPane::_onRetired()
{
    // A retired pane stays in memory until the end of the frame, so its bullet buttons are
    // released now instead of waiting for the destructor.
    _releaseBulletButtons();
}


void InventoryPane::_registerOwnEvents()
{
    // USE_ITEM and COMBINE_ITEMS are bound to this pane's own address, which is why the copy
    // constructor has to call this again.
    registerEvent(USE_ITEM, new PaneEvent(this, &InventoryPane::_onUseItem));
    registerEvent(COMBINE_ITEMS, new PaneEvent(this, &InventoryPane::_onCombineItems));
}

InventoryPane* InventoryPane::clone() const
{
    return new InventoryPane(*this);
}

stratum::String InventoryPane::getClassName() const
{
    return "tarn.InventoryPane";
}

lumenui::Object* InventoryPane::createInstance(const stratum::String& name)
{
    return new InventoryPane(name);
}

void InventoryPane::notifyEvent(const stratum::String& type, lumenui::EventArgs* args)
{
    ItemReceiver::notifyEvent(type, args);
    // The children are built on the first attachment, when the pane has a place in the tree.
    // Attaching it again finds itemContainer set and keeps the existing strip.
    if (type == lumenui::Event::AttachedToObject && itemContainer == nullptr)
    {
        _createChildren();
    }
    else if (type == lumenui::Event::Resized)
    {
        if (itemContainer != nullptr && slotSize <= 0.0f && getHeight() > 0.0f)
        {
            // Attached before it had a height (a script sets the size after attaching): the slots take their
            // size from the first height the pane gets.
            _destroyChildren();
            _createChildren();
        }
        else
        {
            // Once slotSize is known it stays fixed. Later size changes only recompute how many
            // slots fit on a page and where the container sits.
            _updateLayout();
        }
    }
}

void InventoryPane::_destroyChildren()
{
    // Destroying the container takes the whole strip with it, since everything else hangs below
    // it. It must not be null here, which notifyEvent checks. The pointers are cleared so that the
    // null tests elsewhere see that the strip is gone.
    destroyTree(getDataset(), itemContainer);
    itemContainer = nullptr;
    itemScrollArea = nullptr;
    itemScrollBar = nullptr;
    selector = nullptr;
    selectedSelector = nullptr;
    clickOverlay = nullptr;
}

void InventoryPane::_createChildren()
{
    // The container is one page wide and stays in place, while the scroll area inside it moves and
    // holds the slots, the highlights and the click overlay. The names all start with the pane's
    // own name, which setItems relies on to tell slots from the other children.
    const stratum::String& p = name;
    const float w = getWidth();
    const float h = getHeight();
    auto container = std::make_unique<lumenui::Container>(p + "/container");
    container->setRect(0.0f, 0.0f, w, h);
    itemContainer = adoptChild(std::move(container));
    auto scrollArea = std::make_unique<lumenui::ScrollArea>(p + "/scrollarea");
    scrollArea->setRect(0.0f, 0.0f, w, h);
    scrollArea->setAllowDrag(true);
    itemScrollArea = itemContainer->adoptChild(std::move(scrollArea));
    // Each row carries a pointer to the member that will hold its box, so one loop can build both
    // highlights. They are squares with the pane's height as side, the size of a slot, and they
    // ignore the pointer.
    const struct
    {
        const char* suffix;
        int zOrder;
        const char* image;
        Watched<TarnImageBox>* field;
    } highlights[] = {{"/selector", -1, "0xFFFF00", &selector}, {"/selected_selector", -2, "0xFF7F00", &selectedSelector}};
    for (const auto& highlight : highlights)
    {
        auto made = std::make_unique<TarnImageBox>(p + highlight.suffix);
        made->setRect(0.0f, 0.0f, h, h);
        made->setZOrder(highlight.zOrder);
        made->setHitTest(DisabledRecursive);
        TarnImageBox* box = itemScrollArea->adoptChild(std::move(made));
        // The member is assigned after this block, so a failed colour image still leaves a box
        // that can be moved and shown.
        try
        {
            box->setImageByName(highlight.image);
        }
        catch (const stratum::_Exception& e)
        {
            // Only a chapter makes colour images; elsewhere the highlight stays without a picture.
            stratum::Log::error(LOG_TAG, e.getMessage());
        }
        *highlight.field = box;
    }
    auto scrollBar = std::make_unique<lumenui::ScrollBarH>(p + "/scrollbar");
    scrollBar->setRect(0.0f, h - 5.0f, w, 5.0f);
    // The bar is never shown by this code. It is here because goToPage scrolls the strip through
    // it.
    scrollBar->setVisible(false);
    itemScrollBar = itemContainer->adoptChild(std::move(scrollBar));
    auto overlay = std::make_unique<TarnImageBox>(p + "/click_overlay");
    overlay->setRect(0.0f, 0.0f, w, h);
    // With all four sides anchored the overlay keeps covering the strip when setItems changes the
    // scroll area's width. Its handlers are registered on the adopted object below.
    overlay->setAnchorLeft(true);
    overlay->setAnchorRight(true);
    overlay->setAnchorTop(true);
    overlay->setAnchorBottom(true);
    overlay->setZOrder(200);
    clickOverlay = itemScrollArea->adoptChild(std::move(overlay));
    clickOverlay->registerEvent(lumenui::Event::MouseDown, new PaneEvent(this, &InventoryPane::_onOverlayMouseDown));
    clickOverlay->registerEvent(lumenui::Event::Click, new PaneEvent(this, &InventoryPane::_onOverlayClick));
    // This must be set before _updateLayout and setItems run, since both measure in slots. The
    // default count rectangle is the bottom 40 percent of a slot: for a height of 100 it is (0,
    // 60, 100, 40), and it replaces any rectangle set before.
    slotSize = h;
    countLabelRect = planar::Rectangle(0.0f, 0.6f * slotSize, slotSize, 0.4f * slotSize);
    // A pane made while the variable did not exist yet still follows it.
    installListener();
    _updateLayout();
    setItems(Inventory::getItems());
}

float InventoryPane::_getPageWidth() const
{
    return itemContainer != nullptr ? itemContainer->getWidth() : 0.0f;
}

void InventoryPane::_updateLayout()
{
    if (itemContainer == nullptr)
    {
        return;
    }
    int perPage = 0;
    if (slotSize > 0.0f)
    {
        // As many whole slots as fit make a page, and one more is allowed if over 80 percent of it
        // fits. With slots of 100, a width of 450 gives 4 slots, a page of 400 and a container at
        // x 25. A width of 485 gives 5 slots, a page of 500 and x -7.5, so the container sticks
        // out a little on both sides. A slot size of zero gives an empty page.
        const float q = getWidth() / slotSize;
        perPage = static_cast<int>(q);
        if (q - static_cast<float>(perPage) > 0.8f)
        {
            ++perPage;
        }
    }
    const float page = static_cast<float>(perPage) * slotSize;
    itemContainer->setWidth(page);
    itemContainer->setX((getWidth() - page) / 2.0f);
    // The strip is rebuilt after the container has its new width, because setItems reads the page
    // width from there.
    setItems(Inventory::getItems());
    if (itemScrollBar != nullptr)
    {
        itemScrollBar->setGridSize(page);
    }
    if (page > 0.0f && itemScrollArea != nullptr)
    {
        // Puts the strip back on a page border after the page width changed: with pages of 400, an
        // x of -450 becomes -400.
        itemScrollArea->setX(std::floor(itemScrollArea->getX() / page + 0.5f) * page);
    }
}

void InventoryPane::setItems(const harray<stratum::String>& items)
{
    // Before the pane is attached there is no strip to fill, and _createChildren reads the
    // inventory itself later on.
    if (itemScrollArea == nullptr)
    {
        return;
    }
    lumenui::Dataset* owner = getDataset();
    const stratum::String prefix = name + "/item";
    // The old slots are removed first. The prefix spares the highlights and the click overlay,
    // which live in the same scroll area, and the loop uses a copy of the child list because
    // destroying changes the original.
    for (lumenui::Object* child : harray<lumenui::Object*>(itemScrollArea->getChildObjects()))
    {
        if (child->getName().startsWith(prefix))
        {
            destroyTree(owner, child);
        }
    }
    // Equal items share one slot, in the order of first appearance. The two lists run in parallel:
    // "key,coin,coin" gives distinct key and coin with held 1 and 2.
    harray<stratum::String> distinct;
    harray<int> held;
    for (const stratum::String& item : items)
    {
        const int index = distinct.indexOf(item);
        if (index < 0)
        {
            distinct += item;
            held += 1;
        }
        else
        {
            ++held[index];
        }
    }
    const float s = slotSize;
    // Counts the slots really made and not the items visited, so an item skipped for its missing
    // picture leaves no gap in the strip.
    int shown = 0;
    for (int k = 0; k < distinct.size(); ++k)
    {
        const stratum::String& item = distinct[k];
        lumenui::BaseImage* image = nullptr;
        if (owner != nullptr)
        {
            try
            {
                image = owner->getImage(ITEM_IMAGE_PREFIX + item);
            }
            catch (const stratum::_Exception& e)
            {
                // An item of an old save whose picture is gone: the strip goes on without it.
                stratum::Log::error(LOG_TAG, "InventoryPane '" + name + "': skipping item '" + item +
                                                 "' without an image: " + e.getMessage());
                continue;
            }
        }
        // The counter is shared by all panes and keeps rising, so a rebuilt button does not get
        // the name of one that was just destroyed.
        const stratum::String buttonName = prefix + stratum::format("%d", itemCounter++);
        auto made = std::make_unique<lumenui::ImageButton>(buttonName);
        made->setRect(static_cast<float>(shown) * s, 0.0f, s, s);
        ++shown;
        // This runs a script, so it is called while made still owns the button: if the function
        // has to return below, the unfinished button is freed with it.
        const int total = itemTotal(item);
        // The hook is a script: it may have destroyed this pane or its strip (their memory stays until the frame's
        // end).
        if (isRetired() || itemScrollArea == nullptr)
        {
            return;
        }
        // The label appears when there is more than one to count. Held 2 of 5 reads "2/5", held 1
        // of 3 reads "1/3", held 2 with a total of 1 reads "2", and a single item without a larger
        // total gets no label.
        if (held[k] > 1 || total > 1)
        {
            auto label = std::make_unique<lumenui::Label>(buttonName + "_cnt");
            label->setRect(countLabelRect);
            label->setText(total > 1 ? stratum::format("%d/%d", held[k], total) : stratum::format("%d", held[k]));
            label->setProperty("color", "FFFFFF");
            label->setProperty("horz_formatting", "right");
            label->setProperty("vert_formatting", "center");
            label->setProperty("effect", "border");
            label->setFont(font);
            label->setHitTest(DisabledRecursive);
            made->adoptChild(std::move(label));
        }
        auto madeUse = std::make_unique<TarnImageBox>(buttonName + "_info");
        // The use button covers the top right quarter of the slot and starts hidden. Its pivot is
        // its own top right corner, the corner it shares with the slot.
        madeUse->setRect(s / 2.0f, 0.0f, s / 2.0f, s / 2.0f);
        madeUse->setVisible(false);
        madeUse->setPivot(planar::Vector2(s / 2.0f, 0.0f));
        // When use buttons are not allowed the box ignores the pointer. This is fixed at creation,
        // so a change of allowItemUseButton needs a rebuild.
        madeUse->setHitTest(allowItemUseButton ? Enabled : DisabledRecursive);
        TarnImageBox* use = made->adoptChild(std::move(madeUse));
        // The button and its parts join the dataset together, or not at all.
        lumenui::ImageButton* button = itemScrollArea->adoptChild(std::move(made));
        // From here the scroll area owns the button and these are plain pointers. The image is
        // null when the pane belongs to no dataset.
        button->setImage(image);
        button->registerEvent(lumenui::Event::MouseDown, new PaneEvent(this, &InventoryPane::_onItemMouseDown));
        use->registerEvent(lumenui::Event::Click, new PaneEvent(this, &InventoryPane::_onUseButtonClick));
    }
    // The strip's width is rounded to whole pages, with a started page counted in full. With pages
    // of 400 and slots of 100, four items give 400 and five give 800. The tolerance of half a slot
    // absorbs what trunc cuts off: five slots of 80.1 are 400.5 long against a page of 400, and
    // the rest of 0.5 adds no page.
    const float page = std::trunc(_getPageWidth());
    const float length = static_cast<float>(shown) * s;
    float width = 0.0f;
    if (page > 0.0f)
    {
        width = std::floor(length / page) * page;
        if (length - width > s / 2.0f)
        {
            width += page;
        }
    }
    itemScrollArea->setWidth(width);
    // The bullets come last because getNumPages derives the number of pages from the width set
    // just above.
    _updateBullets();
}

stratum::String InventoryPane::getItemName(lumenui::Object* slot)
{
    // The cast also fails for a null slot, so callers may pass one and get an empty name.
    lumenui::ImageBox* box = dynamic_cast<lumenui::ImageBox*>(slot);
    if (box == nullptr)
    {
        return "";
    }
    // Images report their full name, "<dataset>.items/<item>".
    stratum::String image = box->getImageName();
    const size_t dot = image.find('.');
    // Only a name that does not already start with the prefix loses its dataset part:
    // "ch1.items/key" becomes "items/key" and then "key", while "items/a.b" keeps its dot. An
    // image outside "items/" gives an empty name.
    if (!image.startsWith(ITEM_IMAGE_PREFIX) && dot != stratum::String::npos)
    {
        image = image.substr(dot + 1);
    }
    const size_t prefix = std::char_traits<char>::length(ITEM_IMAGE_PREFIX);
    return image.startsWith(ITEM_IMAGE_PREFIX) ? stratum::String(image.substr(prefix)) : stratum::String();
}

int InventoryPane::getCurrentPage()
{
    const float page = _getPageWidth();
    if (page <= 0.0f || itemScrollArea == nullptr)
    {
        return 0;
    }
    // The strip moves left as pages advance, so x is negative. The result is the nearest page:
    // with pages of 400, x -190 is still page 0 and x -250 is already page 1.
    return static_cast<int>(std::floor(0.5f - itemScrollArea->getX() / page));
}

int InventoryPane::getNumPages()
{
    const float page = _getPageWidth();
    if (page <= 0.0f || itemScrollArea == nullptr)
    {
        return 0;
    }
    // Rounding evens out the small difference between the truncated page width used by setItems
    // and the real one: 400 / 400.5 still counts as one page. An empty strip has zero pages.
    return static_cast<int>(std::floor(itemScrollArea->getWidth() / page + 0.5f));
}

lumenui::Object* InventoryPane::getItemObject(const stratum::String& item)
{
    if (itemScrollArea == nullptr)
    {
        return nullptr;
    }
    const stratum::String prefix = name + "/item";
    for (lumenui::Object* child : itemScrollArea->getChildObjects())
    {
        // The prefix is tested first because the highlights and the overlay are image boxes too,
        // but not slots.
        if (child->getName().startsWith(prefix) && getItemName(child) == item)
        {
            return child;
        }
    }
    return nullptr;
}

int InventoryPane::getItemPage(const stratum::String& item)
{
    lumenui::Object* slot = getItemObject(item);
    const float page = _getPageWidth();
    if (slot == nullptr)
    {
        // A missing item gives -1 and not 0, so that showItem can tell it from an item on the
        // first page.
        return -1;
    }
    // The slot's left edge decides the page: with pages of 400, a slot at 500 is on page 1.
    return page > 0.0f ? static_cast<int>(slot->getX() / page) : 0;
}

bool InventoryPane::_isStripCoasting() const
{
    // The strip coasts when nobody holds it but it still has speed left from a drag.
    return itemScrollArea != nullptr && !itemScrollArea->isPushed() &&
           (itemScrollArea->dragSpeed.x != 0.0f || itemScrollArea->dragSpeed.y != 0.0f);
}

void InventoryPane::goToPage(int page)
{
    // A request made while the player drags the strip or while it is still coasting is dropped,
    // not kept for later, so it does not compete with the player's own movement.
    if (itemScrollArea == nullptr || itemScrollBar == nullptr || itemScrollArea->isDragging() || _isStripCoasting())
    {
        return;
    }
    const float grid = itemScrollBar->getGridSize();
    // The grid is switched off so that it does not apply to the step being added, and it is put
    // back afterwards because the bar otherwise works in whole pages. Going from page 0 to page 2
    // with pages of 400 adds 1200.
    itemScrollBar->setGridSize(0.0f);
    itemScrollBar->addScrollValue(static_cast<float>(page - getCurrentPage()) * _getPageWidth() * 1.5f);
    itemScrollBar->setGridSize(grid);
}

void InventoryPane::showItem(const stratum::String& item)
{
    const int page = getItemPage(item);
    // Nothing moves when the item has no slot or its page is already the current one.
    if (page >= 0 && page != getCurrentPage())
    {
        goToPage(page);
    }
}

float InventoryPane::_getSlotScrollDistance(int direction)
{
    const float s = slotSize;
    // While the strip coasts its position keeps changing, so the distance is simply one slot in
    // the given direction.
    if (_isStripCoasting())
    {
        return static_cast<float>(direction) * s;
    }
    if (s <= 0.0f || itemScrollArea == nullptr)
    {
        return 0.0f;
    }
    // At rest the target is a slot border, counted from the nearest one, so the strip ends up
    // aligned even if it was not before. With slots of 100 and x -130 the nearest border is 1:
    // direction 1 gives 70 and direction -1 gives -130.
    const float offset = -itemScrollArea->getX();
    const float nearest = std::floor(offset / s + 0.5f);
    return (nearest + static_cast<float>(direction)) * s - offset;
}

bool InventoryPane::onItemsChanged(VariableDictionary::Variable&, const stratum::String& newValue,
                                   const stratum::String& oldValue)
{
    if (instances.empty())
    {
        return true;
    }
    const harray<stratum::String> next = splitList(newValue);
    // What remains of the new list after the old items are taken out has been added: going from
    // "key" to "key,rope" leaves "rope". If items were only removed, the list ends up empty.
    harray<stratum::String> added = next;
    for (const stratum::String& item : splitList(oldValue))
    {
        if (added.contains(item))
        {
            added.remove(item);
        }
    }
    // The loop runs over a copy because setItems calls the item count hooks, and those scripts may
    // create or destroy panes and so change the list.
    for (InventoryPane* pane : harray<InventoryPane*>(instances))
    {
        // A pane the hooks of another destroyed is left alone.
        if (pane->isRetired() || !instances.contains(pane))
        {
            continue;
        }
        pane->setItems(next);
        // One or two new items scroll the strip to the first of them. Larger changes and pure
        // removals keep the page. The pane is checked again because its own hooks may have retired
        // it inside setItems.
        if (!pane->isRetired() && (added.size() == 1 || added.size() == 2))
        {
            pane->showItem(added[0]);
        }
    }
    return true;
}

void InventoryPane::_playClick()
{
    if (vox::mainAudioManager == nullptr)
    {
        return;
    }
    const Chapter* chapter = tarn::ui != nullptr ? tarn::ui->getChapter() : nullptr;
    // Inside a chapter its own "click" sound is used, otherwise the UI's. A sound that cannot be
    // played only leaves a warning, so the click itself still goes through.
    const stratum::String sound = chapter != nullptr ? chapter->makeFullName("click") : stratum::String("ui.click");
    try
    {
        vox::mainAudioManager->play(sound, 0.0f, 1.0f);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::warning(LOG_TAG, e.getMessage());
    }
}

harray<lumenui::PropertyDescription> InventoryPane::getPropertyDescriptions() const
{
    using P = lumenui::PropertyDescription;
    // The list is built on the first call and shared by all panes afterwards, since it does not
    // depend on the instance. In the last two entries "%" stands for an item name that follows the
    // colon.
    static const harray<P> own = []
    {
        harray<P> list;
        const std::pair<const char*, P::Type> entries[] = {{"scrollarea", P::STRING},
                                                           {"bullet_pane", P::STRING},
                                                           {"bulletPaneOffset", P::FLOAT},
                                                           {"bulletPaneArrowAlpha", P::UCHAR},
                                                           {"itemContainer", P::STRING},
                                                           {"allowItemCombination", P::BOOL},
                                                           {"inventoryEnabled", P::BOOL},
                                                           {"allowItemUseButton", P::BOOL},
                                                           {"rollover_label", P::STRING},
                                                           {"font", P::STRING},
                                                           {"countLabelRect", P::STRING},
                                                           {"selector", P::STRING},
                                                           {"selected_selector", P::STRING},
                                                           {"dragAndDropDelay", P::FLOAT},
                                                           {"dragAndDropActive", P::BOOL},
                                                           {"dragAndDropPanningEnabled", P::BOOL},
                                                           {"dragAndDropPanningTreshold", P::STRING},
                                                           {"dragAndDropPanningTresholdLeft", P::FLOAT},
                                                           {"dragAndDropPanningTresholdRight", P::FLOAT},
                                                           {"dragAndDropPanningTresholdTop", P::FLOAT},
                                                           {"dragAndDropPanningTresholdBottom", P::FLOAT},
                                                           {"currentPage", P::STRING},
                                                           {"numPages", P::STRING},
                                                           {"itemObject:%", P::STRING},
                                                           {"itemPage:%", P::STRING}};
        for (const auto& entry : entries)
        {
            list += P(entry.first, entry.second);
        }
        return list;
    }();
    return ItemReceiver::getPropertyDescriptions() + own;
}

stratum::String InventoryPane::getProperty(const stratum::String& key)
{
    if (key == "scrollarea")
    {
        return fullNameOf(itemScrollArea);
    }
    if (key == "bullet_pane")
    {
        return fullNameOf(bulletPane);
    }
    if (key == "bulletPaneOffset")
    {
        return floatText(bulletPaneOffset);
    }
    if (key == "bulletPaneArrowAlpha")
    {
        return stratum::format("%d", static_cast<int>(bulletPaneArrowAlpha));
    }
    if (key == "itemContainer")
    {
        return fullNameOf(itemContainer);
    }
    if (key == "allowItemCombination")
    {
        return allowItemCombination ? "1" : "0";
    }
    if (key == "inventoryEnabled")
    {
        return inventoryEnabled ? "1" : "0";
    }
    if (key == "allowItemUseButton")
    {
        return allowItemUseButton ? "1" : "0";
    }
    if (key == "rollover_label")
    {
        return fullNameOf(rolloverLabel);
    }
    if (key == "font")
    {
        return font;
    }
    if (key == "countLabelRect")
    {
        // Slot units need a slot: before the children exist the rectangle reads as zeros.
        const float s = slotSize > 0.0f ? slotSize : 0.0f;
        // The rectangle is stored in pixels but read and written as fractions of a slot. With
        // slots of 100, (0, 60, 100, 40) reads as 0, 0.6, 1 and 0.4.
        auto unit = [s](float value) { return s > 0.0f ? value / s : 0.0f; };
        return stratum::format("%f,%f,%f,%f", static_cast<double>(unit(countLabelRect.x)),
                               static_cast<double>(unit(countLabelRect.y)),
                               static_cast<double>(unit(countLabelRect.w)),
                               static_cast<double>(unit(countLabelRect.h)));
    }
    if (key == "selector")
    {
        return fullNameOf(selector);
    }
    if (key == "selected_selector")
    {
        return fullNameOf(selectedSelector);
    }
    if (key == "dragAndDropDelay")
    {
        return floatText(dragAndDropDelay);
    }
    if (key == "dragAndDropActive")
    {
        // A timer of exactly zero is what marks a drag as active, so any other value, positive or
        // negative, reads as "0".
        return itemDragTimer == 0.0f ? "1" : "0";
    }
    if (key == "dragAndDropPanningEnabled")
    {
        return dragAndDropPanningEnabled ? "1" : "0";
    }
    if (key == "dragAndDropPanningTreshold")
    {
        // The four sides can differ, so reading the common threshold gives their average: 0.1,
        // 0.1, 0.3 and 0.3 read as 0.2.
        return floatText(
            (panningThresholdLeft + panningThresholdRight + panningThresholdTop + panningThresholdBottom) / 4.0f);
    }
    if (key == "dragAndDropPanningTresholdLeft")
    {
        return floatText(panningThresholdLeft);
    }
    if (key == "dragAndDropPanningTresholdRight")
    {
        return floatText(panningThresholdRight);
    }
    if (key == "dragAndDropPanningTresholdTop")
    {
        return floatText(panningThresholdTop);
    }
    if (key == "dragAndDropPanningTresholdBottom")
    {
        return floatText(panningThresholdBottom);
    }
    if (key == "currentPage")
    {
        return stratum::format("%d", getCurrentPage());
    }
    if (key == "numPages")
    {
        return stratum::format("%d", getNumPages());
    }
    if (key.startsWith("itemObject:") || key.startsWith("itemPage:"))
    {
        // The item is the part between the first and a second colon, and anything after that is
        // ignored. An unknown item reads as an empty name for itemObject and as -1 for itemPage.
        const harray<stratum::String> parts = key.split(":", -1, false);
        const stratum::String item = parts.size() > 1 ? parts[1] : stratum::String();
        if (key.startsWith("itemObject:"))
        {
            return fullNameOf(getItemObject(item));
        }
        return stratum::format("%d", getItemPage(item));
    }
    return ItemReceiver::getProperty(key);
}

bool InventoryPane::setProperty(const stratum::String& key, const stratum::String& value)
{
    if (key == "bullet_pane")
    {
        _setBulletPane(value);
        return true;
    }
    if (key == "bulletPaneOffset")
    {
        bulletPaneOffset = readFloat(value);
        return true;
    }
    if (key == "bulletPaneArrowAlpha")
    {
        // Only the low eight bits are kept, so 300 becomes 44 and -1 becomes 255. Text that is not
        // a number gives 0.
        bulletPaneArrowAlpha = static_cast<unsigned char>(readInt(value, 0) & 0xFF);
        return true;
    }
    if (key == "allowItemCombination")
    {
        allowItemCombination = value.toBool();
        return true;
    }
    if (key == "inventoryEnabled")
    {
        inventoryEnabled = value.toBool();
        // The scroll area exists only after attachment. Once it does, a disabled inventory also
        // stops the strip from being dragged.
        if (itemScrollArea != nullptr)
        {
            itemScrollArea->setAllowDrag(inventoryEnabled);
        }
        return true;
    }
    if (key == "allowItemUseButton")
    {
        const bool enabled = value.toBool();
        // The rebuild runs the item count scripts, so it is done only when the value really
        // changes.
        if (enabled != allowItemUseButton)
        {
            allowItemUseButton = enabled;
            setItems(Inventory::getItems());
        }
        return true;
    }
    if (key == "rollover_label")
    {
        lumenui::Dataset* owner = getDataset();
        // The label is looked up by name in the pane's dataset. Without a dataset, or if the cast
        // to Label fails, the rollover label is cleared.
        rolloverLabel = owner != nullptr ? dynamic_cast<lumenui::Label*>(owner->getObject(value)) : nullptr;
        return true;
    }
    if (key == "font")
    {
        font = value;
        // Count labels get their font when they are made, so the slots are rebuilt to show the new
        // one.
        setItems(Inventory::getItems());
        return true;
    }
    if (key == "countLabelRect")
    {
        const harray<stratum::String> parts = value.split(",", -1, false);
        // All four parts are checked before anything is changed, so a refused value leaves the old
        // rectangle in place. "0,0.6,1,0.4" passes, while three parts, an empty part or a space
        // after a comma end in the exception.
        bool valid = parts.size() == 4;
        for (int i = 0; valid && i < parts.size(); ++i)
        {
            valid = isPlainNumber(parts[i]);
        }
        if (!valid)
        {
            throw stratum::_Exception(
                "InventoryPane: invalid countLabelRect property format, expecting '%f,%f,%f,%f', got: " + value,
                "ObjectInventoryPane", 1112);
        }
        // The fractions become pixels using the current slot size. Labels already on the strip
        // keep their place, and the new rectangle is used the next time setItems makes them.
        const float s = slotSize;
        countLabelRect = planar::Rectangle(readFloat(parts[0]) * s, readFloat(parts[1]) * s, readFloat(parts[2]) * s,
                                           readFloat(parts[3]) * s);
        return true;
    }
    if (key == "dragAndDropDelay")
    {
        dragAndDropDelay = readFloat(value);
        return true;
    }
    if (key == "dragAndDropPanningTreshold")
    {
        // The common threshold is limited to the range 0 to 1 and then given to all four sides, so
        // "1.5" sets each of them to 1.
        const float threshold = std::clamp(readFloat(value), 0.0f, 1.0f);
        panningThresholdLeft = panningThresholdRight = panningThresholdTop = panningThresholdBottom = threshold;
        return true;
    }
    // Pairs each key with a pointer to its member, so one loop can write whichever side is named.
    const std::pair<const char*, float InventoryPane::*> sides[] = {
        {"dragAndDropPanningTresholdLeft", &InventoryPane::panningThresholdLeft},
        {"dragAndDropPanningTresholdRight", &InventoryPane::panningThresholdRight},
        {"dragAndDropPanningTresholdTop", &InventoryPane::panningThresholdTop},
        {"dragAndDropPanningTresholdBottom", &InventoryPane::panningThresholdBottom}};
    for (const auto& side : sides)
    {
        if (key == side.first)
        {
            this->*side.second = readFloat(value);
            return true;
        }
    }
    if (key == "currentPage")
    {
        // Unreadable text becomes -1 and is then ignored by the range test. With four pages, 0 to
        // 3 are accepted. The property counts as handled in either case, even when goToPage
        // declines to move.
        const int page = readInt(value, -1);
        if (page != getCurrentPage() && page >= 0 && page < getNumPages())
        {
            goToPage(page);
        }
        return true;
    }
    // Keys that can only be read here, such as "scrollarea", "numPages" and "dragAndDropActive",
    // have no branch above and go to the base class like unknown ones.
    return ItemReceiver::setProperty(key, value);
}

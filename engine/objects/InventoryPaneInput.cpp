// The inventory pane's interactive side: taps that select, use and combine, the drag of an item out to the scene,
// the per-frame highlights and icons, edge scrolling, camera panning and the rollover label.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/objects/InventoryPane.h"
#include "engine/objects/InventoryPane_Shared.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/CameraState.h"
#include "engine/ui/UI.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarH.h"

namespace
{

using tarn::inventorypane::COMBINE_ITEMS;
using tarn::inventorypane::USE_ITEM;
// Turns presses on the overlay above the slots into selecting, using, combining or dragging items.
// itemDragTimer steers this: below 0 nothing is pending, above 0 a press may still become a drag,
// and exactly 0 means a drag is running. A click replays press and release to the slots beneath
// the overlay, while a press held long enough is replayed by update as the start of a drag.
// _onItemMouseDown decides what a press means from the item in hand, which tarn::ui keeps, and
// queues use and combine as events.
const char* const USE_ICON = "InventoryPane/use_item_icon";
const char* const COMBINE_ICON = "InventoryPane/combine_item_icon";
using tarn::inventorypane::IDIOM_PC;
const int LEFT_KEY = 1;

stratum::String selectedItem()
{
    return tarn::ui != nullptr ? tarn::ui->getSelectedItem() : stratum::String();
}

void setSelectedItem(const stratum::String& item)
{
    if (tarn::ui != nullptr)
    {
        tarn::ui->setSelectedItem(item);
    }
}

bool pointerHeld()
{
    return tarn::ui != nullptr && tarn::ui->isPrimaryPointerDown();
}

using tarn::uiRoot;

// The dataset's text of the key, or the key itself when the pane has no dataset.
stratum::String textOf(lumenui::Dataset* dataset, const stratum::String& key)
{
    return dataset != nullptr ? dataset->getText(key) : key;
}

} // namespace

// Scans the format once and copies the names in without reading them again, so a "%s" inside a
// name stays text. "%s: 5%% of %s" with "Rope" and "Hook" gives "Rope: 5% of Hook"; a third "%s",
// a "%d" or a final "%" comes out unchanged.
stratum::String InventoryPane::formatUseWithHint(const stratum::String& format, const stratum::String& first,
                                                 const stratum::String& second)
{
    const stratum::String* names[] = {&first, &second};
    int used = 0;
    stratum::String result;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%' || i + 1 >= format.size())
        {
            result += format[i];
            continue;
        }
        const char next = format[i + 1];
        if (next == 's' && used < 2)
        {
            result += *names[used++];
            ++i;
        }
        else if (next == '%')
        {
            result += '%';
            ++i;
        }
        else
        {
            result += '%';
        }
    }
    return result;
}

// Alpha 200 under a parent whose derived alpha is 128 gives 200 * 128 / 255 = 100.39, so 100.
// Because of the truncation, the test for 255 in _getItemButtonUnderCursor fails at the slightest
// fade.
int InventoryPane::_getEffectiveAlpha(lumenui::Object* object) const
{
    float alpha = object->getAlpha();
    if (object->isInheritAlpha() && object->getParent() != nullptr)
    {
        alpha *= static_cast<float>(object->getParent()->getDerivedAlpha()) / 255.0f;
    }
    return static_cast<int>(alpha);
}

void InventoryPane::_queue(const stratum::String& type, const stratum::String& string)
{
    lumenui::Dataset* owner = getDataset();
    lumenui::Event* handler = getEvent(type);
    if (owner != nullptr && handler != nullptr)
    {
        owner->queueCallback(handler, new lumenui::EventArgs(this, string));
    }
}

lumenui::ImageButton* InventoryPane::_getItemButtonUnderCursor()
{
    lumenui::Object* root = uiRoot();
    if (root == nullptr || clickOverlay == nullptr || _getEffectiveAlpha(this) != 255)
    {
        return nullptr;
    }
    // The overlay lies over the slots and would be found itself, so its hit test is off during the
    // search. The root's remembered child is cleared so that the search starts afresh.
    clickOverlay->setHitTest(DisabledRecursive);
    root->clearChildUnderCursor();
    lumenui::Object* object = root->getChildUnderCursor();
    clickOverlay->setHitTest(Enabled);
    if (object == nullptr || !object->getName().startsWith(name + "/item"))
    {
        return nullptr;
    }
    if (object->getName().endsWith("_cnt") || object->getName().endsWith("_info"))
    {
        object = object->getParent();
    }
    return dynamic_cast<lumenui::ImageButton*>(object);
}

stratum::String InventoryPane::_getHoveredItemName()
{
    const int idiom = tarn::ui != nullptr ? tarn::ui->getIdiom() : IDIOM_PC;
    if (idiom != IDIOM_PC && !pointerHeld())
    {
        return "";
    }
    lumenui::ImageButton* slot = _getItemButtonUnderCursor();
    return slot != nullptr ? getItemName(slot) : stratum::String();
}

void InventoryPane::_onOverlayMouseDown(lumenui::EventArgs*)
{
    if (!inventoryEnabled)
    {
        return;
    }
    const stratum::String held = selectedItem();
    // A drag can start only with nothing in hand, from the item in hand, or when combining is off.
    // Pressing another item leaves the timer alone, so that the press is taken as a combination on
    // release.
    if (!allowItemCombination || held == "" || held == _getHoveredItemName())
    {
        itemDragTimer = dragAndDropDelay;
        dragDistance = 0.0f;
    }
    lastCursorPosition = lumenui::getCursorPosition();
    overlayPressed = true;
}

void InventoryPane::_onOverlayClick(lumenui::EventArgs*)
{
    if (!stripScrolling && inventoryEnabled && overlayPressed)
    {
        _passPressThrough();
        _passReleaseThrough();
        overlayPressed = false;
        // Cleared only after the replay: _passPressThrough takes a timer at or below 0 as more
        // than a plain tap, and with the timer already at -1 it would stop the strip and press the
        // viewport too.
        if (itemDragTimer > 0.0f)
        {
            itemDragTimer = -1.0f;
        }
        return;
    }
    overlayPressed = false;
}

void InventoryPane::_passPressThrough()
{
    lumenui::Object* root = uiRoot();
    if (root == nullptr || clickOverlay == nullptr)
    {
        return;
    }
    if (selectedItem() != "" && !dragAndDropPanningEnabled)
    {
        // With an item in hand only the hovered slot takes presses, and the frame's update finds it while the
        // pointer is held; a tap's press and release come with no update between them, so the slot under the press
        // is made the hovered one here, as the update makes it.
        _updateSlots(tarn::ui != nullptr ? tarn::ui->getIdiom() : IDIOM_PC, _getItemButtonUnderCursor());
    }
    clickOverlay->setHitTest(DisabledRecursive);
    root->clearChildUnderCursor();
    onMouseDown(LEFT_KEY);
    // Reached at 0, when update starts a drag, and at -1, for example when another item is tapped
    // with one in hand. A tap that could have become a drag still has a positive timer here and
    // leaves strip and scene alone.
    if (itemDragTimer <= 0.0f)
    {
        itemScrollArea->stopMotion();
        if (tarn::viewport != nullptr)
        {
            // The scene hears of the drag's press at the viewport's corner, where no object decides anything.
            const planar::Vector2 saved = lumenui::getCursorPosition();
            const planar::Rectangle bounds = tarn::viewport->getBoundingRect();
            lumenui::setCursorPosition(planar::Vector2(bounds.x + 1.0f, bounds.y + 1.0f));
            root->clearChildUnderCursor();
            tarn::viewport->onMouseDown(LEFT_KEY);
            lumenui::setCursorPosition(saved);
            // Cleared again because the cursor is back where it was; otherwise a later lookup
            // could use what was found at the corner.
            root->clearChildUnderCursor();
        }
    }
    clickOverlay->setHitTest(Enabled);
}

void InventoryPane::_passReleaseThrough()
{
    lumenui::Object* root = uiRoot();
    if (root == nullptr || clickOverlay == nullptr)
    {
        return;
    }
    clickOverlay->setHitTest(DisabledRecursive);
    root->clearChildUnderCursor();
    onMouseUp(LEFT_KEY);
    clickOverlay->setHitTest(Enabled);
}

// Decides what a press on a slot means. With nothing in hand it takes the item up; with combining
// allowed, pressing the item in hand uses it and pressing another one combines the two. The drag
// check precedes the scene lock, so pressing the item in hand during a drag is settled even in a
// locked scene.
void InventoryPane::_onItemMouseDown(lumenui::EventArgs* args)
{
    if (args->keyCode != LEFT_KEY || tarn::isTransitionOrLoadingActive() || args->object == nullptr)
    {
        return;
    }
    // While an item is in hand, _updateSlots dims the slots to 128 except the hovered one and the
    // item's own, so presses on dimmed slots end here.
    if (_getEffectiveAlpha(args->object) < 250)
    {
        return;
    }
    _playClick();
    const stratum::String clicked = getItemName(args->object);
    const stratum::String held = selectedItem();
    if (itemDragTimer == 0.0f && clicked == held)
    {
        // On touch idioms the item in hand is dropped by pressing it again after carrying it beyond the strip.
        const int idiom = tarn::ui != nullptr ? tarn::ui->getIdiom() : IDIOM_PC;
        if (idiom != IDIOM_PC && dragDistance > getHeight())
        {
            Inventory::selectItem("");
        }
        return;
    }
    if (tarn::sceneLocked)
    {
        return;
    }
    if (held == "" || !allowItemCombination)
    {
        // With combining off a press switches items: holding "key", pressing "rope" gives "rope",
        // and pressing "key" itself empties the hand.
        setSelectedItem(clicked != held ? clicked : stratum::String());
        return;
    }
    if (clicked == held)
    {
        setSelectedItem("");
        _queue(USE_ITEM, clicked);
    }
    else
    {
        // The pressed item comes first: holding "key" and pressing "door" queues "door,key", the
        // form that _onCombineItems splits into its two arguments.
        _queue(COMBINE_ITEMS, clicked + "," + held);
    }
    if (rolloverLabel != nullptr)
    {
        rolloverLabel->setText("");
        rolloverLabel->setAlpha(0);
    }
}

void InventoryPane::_onUseButtonClick(lumenui::EventArgs* args)
{
    if (args->keyCode != LEFT_KEY || tarn::isTransitionOrLoadingActive() || tarn::sceneLocked ||
        args->object == nullptr)
    {
        return;
    }
    lumenui::Object* use = args->object;
    if (use->getDerivedAlpha() < 250 || !inventoryEnabled || use->getParent() == nullptr)
    {
        return;
    }
    if (selectedItem() != "")
    {
        // With an item in hand the use button is part of its slot.
        lumenui::EventArgs slotArgs(use->getParent());
        // _onItemMouseDown rejects any key code but LEFT_KEY, so the event made here has to carry
        // the original one.
        slotArgs.keyCode = args->keyCode;
        _onItemMouseDown(&slotArgs);
        return;
    }
    _playClick();
    _queue(USE_ITEM, getItemName(use->getParent()));
}

void InventoryPane::_onUseItem(lumenui::EventArgs* args)
{
    Inventory::useItem(args->string);
}

void InventoryPane::_onCombineItems(lumenui::EventArgs* args)
{
    const harray<stratum::String> parts = args->string.split(",", 1, false);
    Inventory::combineItems(parts.size() > 0 ? parts[0] : stratum::String(),
                            parts.size() > 1 ? parts[1] : stratum::String());
    setSelectedItem("");
}

void InventoryPane::_onArrowClick(lumenui::EventArgs* args, int direction)
{
    if (args->keyCode != LEFT_KEY || !inventoryEnabled || args->object == nullptr || itemScrollBar == nullptr)
    {
        return;
    }
    // _updateBullets gives 255 to an arrow that can scroll and at most 90 to one that cannot while
    // the other can, so 200 separates the two.
    if (args->object->getAlpha() < 200)
    {
        return;
    }
    _playClick();
    itemScrollBar->addScrollValue(_getSlotScrollDistance(direction));
}

void InventoryPane::_onArrowLeftClick(lumenui::EventArgs* args)
{
    _onArrowClick(args, -1);
}

void InventoryPane::_onArrowRightClick(lumenui::EventArgs* args)
{
    _onArrowClick(args, 1);
}

void InventoryPane::_onBulletClick(lumenui::EventArgs* args)
{
    const int idiom = tarn::ui != nullptr ? tarn::ui->getIdiom() : IDIOM_PC;
    if (args->keyCode != LEFT_KEY || !inventoryEnabled || idiom != IDIOM_PC || args->object == nullptr)
    {
        return;
    }
    const stratum::String& bulletName = args->object->getName();
    int page = -1;
    // Only the last character is read, so "pane/bullet7" gives page 7 and the scheme covers pages
    // 0 to 9. A name that ends in anything but a digit does nothing.
    if (bulletName.empty() || std::sscanf(bulletName.c_str() + bulletName.size() - 1, "%d", &page) != 1)
    {
        return;
    }
    if (page != getCurrentPage())
    {
        _playClick();
        goToPage(page);
    }
}

// Runs the frame in a fixed order: the timer first, since it may start or end a drag and so change
// the item in hand, then hover, drag and slots, and last the label and bullets.
void InventoryPane::update(float timeDelta)
{
    const int idiom = tarn::ui != nullptr ? tarn::ui->getIdiom() : IDIOM_PC;
    ItemReceiver::update(timeDelta);
    if (itemScrollArea == nullptr)
    {
        return;
    }
    const bool timerWasSet = itemDragTimer >= 0.0f;
    if (itemDragTimer > 0.0f)
    {
        if (itemScrollArea->isDragging() && itemScrollArea->isScrollable())
        {
            itemDragTimer = -1.0f;
        }
        else
        {
            itemDragTimer -= timeDelta;
            if (itemDragTimer <= 0.0f)
            {
                // Set to exactly 0, because 0 is compared for equality as the mark of a running
                // drag, and set before the replay, which reads it. With a delay of 0.35 and frames
                // of 0.02 the countdown ends around the 18th frame.
                itemDragTimer = 0.0f;
                _passPressThrough();
            }
        }
    }
    if (timerWasSet && !pointerHeld())
    {
        itemDragTimer = -1.0f;
        lumenui::Object* root = uiRoot();
        lumenui::Object* under = root != nullptr ? root->getChildUnderCursor() : nullptr;
        // When the pointer is let go during camera panning, the item is put down if something
        // other than the viewport or its descendants lies under it; over the scene it stays in
        // hand here.
        if (dragAndDropPanningEnabled && under != nullptr && under != tarn::viewport &&
            (tarn::viewport == nullptr || !under->isDescendantOf(tarn::viewport)))
        {
            setSelectedItem("");
        }
        dragAndDropPanningEnabled = false;
    }
    const stratum::String held = selectedItem();
    lumenui::ImageButton* slot = nullptr;
    if (idiom == IDIOM_PC || (held != "" && pointerHeld()))
    {
        slot = _getItemButtonUnderCursor();
    }
    lumenui::ImageButton* hovered =
        slot != nullptr && slot->getName().startsWith(name + "/item") && !dragAndDropPanningEnabled ? slot : nullptr;
    if (selector != nullptr)
    {
        selector->setVisible(hovered != nullptr);
        if (hovered != nullptr)
        {
            selector->setX(hovered->getX() - (selector->getWidth() - hovered->getWidth()) / 2.0f);
        }
    }
    if (itemDragTimer == 0.0f)
    {
        _updateDrag(timeDelta, idiom);
    }
    else
    {
        edgeScrollTimer = 0.0f;
    }
    if (selectedSelector != nullptr)
    {
        selectedSelector->setVisible(false);
    }
    _updateSlots(idiom, hovered);
    // A handler run by the slots may have taken the strip.
    if (itemScrollArea == nullptr)
    {
        return;
    }
    stripScrolling = itemScrollArea->isDragging() || _isStripCoasting();
    _updateRolloverLabel(timeDelta);
    _updateBullets();
}

void InventoryPane::_updateDrag(float timeDelta, int idiom)
{
    const planar::Vector2 cursor = lumenui::getCursorPosition();
    const planar::Vector2 travel = cursor - lastCursorPosition;
    // Adds up the path, not the distance from the start: 30 to the right and 30 back count as 60.
    // _onItemMouseDown compares the sum with the pane's height.
    dragDistance += std::sqrt(travel.x * travel.x + travel.y * travel.y);
    lastCursorPosition = cursor;
    lumenui::Object* root = uiRoot();
    lumenui::Object* under = root != nullptr ? root->getChildUnderCursor() : nullptr;
    bool nearEdge = under != nullptr && bulletPane != nullptr &&
                    (under->getName() == bulletPane->getName() + "/left" ||
                     under->getName() == bulletPane->getName() + "/right");
    const planar::Rectangle r = getBoundingRect();
    const float s = slotSize;
    // The ends of the strip count as edges too, from half a slot inside outward, at about the
    // strip's height. For a pane from x 100 to 600 with slots of 80 that is x below 140 or above
    // 560, less than 60 from the middle line.
    if (!nearEdge && std::fabs(cursor.y - (r.y + r.h / 2.0f)) < 0.75f * s)
    {
        nearEdge = cursor.x - r.x < 0.5f * s || cursor.x - r.x - r.w > -0.5f * s;
    }
    if (nearEdge && !dragAndDropPanningEnabled && allowItemCombination)
    {
        edgeScrollTimer += timeDelta;
        if (edgeScrollTimer >= 0.5f && itemScrollBar != nullptr)
        {
            itemScrollBar->addScrollValue(_getSlotScrollDistance(cursor.x > r.x + r.w / 2.0f ? 1 : -1));
            edgeScrollTimer = 0.0f;
        }
    }
    else
    {
        edgeScrollTimer = 0.0f;
    }
    lumenui::Object* sceneRoot = tarn::activeScene != nullptr ? tarn::activeScene->getRoot() : nullptr;
    if (sceneRoot == nullptr || tarn::viewport == nullptr || sceneRoot->getScale().x <= 1.0f ||
        tarn::getMaxZoomScale() <= 1.0f || idiom == IDIOM_PC)
    {
        return;
    }
    planar::Vector2 pos = sceneRoot->getPosition();
    const planar::Vector2 local = tarn::viewport->transformToLocalSpace(cursor);
    const planar::Rectangle& view = tarn::viewport->normalisedViewport;
    const float vw = tarn::viewport->getWidth();
    const float vh = tarn::viewport->getHeight();
    // The cursor's place within the visible part of the viewport, held to the range 0 to 1; a zero
    // extent gives 0 instead of a division by zero.
    const float u = view.w * vw != 0.0f ? std::clamp((local.x - view.x * vw) / (view.w * vw), 0.0f, 1.0f) : 0.0f;
    const float v = view.h * vh != 0.0f ? std::clamp((local.y - view.y * vh) / (view.h * vh), 0.0f, 1.0f) : 0.0f;
    // Zero until the cursor has been inside the thresholds once, so a drag that starts on a strip
    // near the border doesn't move the camera straight away.
    const float k = dragAndDropPanningEnabled ? timeDelta : 0.0f;
    const float left = panningThresholdLeft;
    const float top = panningThresholdTop;
    const float right = panningThresholdRight;
    const float bottom = panningThresholdBottom;
    // The shift grows towards the border: with a width of 1000, left at 0.1, u at 0.05 and a frame
    // of 0.02, the root moves by 1000 * 0.02 * 0.5 = 10. A threshold of 0 turns its side off.
    if (u < left && left > 0.0f)
    {
        pos.x += vw * k * (left - u) / left;
    }
    else if (u > 1.0f - right && right > 0.0f)
    {
        pos.x -= (u - (1.0f - right)) * vw * k / right;
    }
    if (v < top && top > 0.0f)
    {
        pos.y += vh * k * (top - v) / top;
    }
    else if (v > 1.0f - bottom && bottom > 0.0f)
    {
        pos.y -= (v - (1.0f - bottom)) * vh * k / bottom;
    }
    if (left <= u && u <= 1.0f - right && top <= v && v <= 1.0f - bottom)
    {
        // Set after the shifts, so it counts from the next frame. It stays set until update sees
        // the release, and meanwhile no slot is hovered.
        dragAndDropPanningEnabled = true;
    }
    if (pos.x != sceneRoot->getX() || pos.y != sceneRoot->getY())
    {
        tarn::setSceneRootPosition(sceneRoot->getScale().x, pos.x, pos.y);
    }
}

// Sets alpha, icon and marker of the slots from the item in hand and the hovered slot. The alpha
// matters beyond looks, since _onItemMouseDown refuses a slot that is too faint.
void InventoryPane::_updateSlots(int idiom, lumenui::ImageButton* hovered)
{
    lumenui::Dataset* owner = getDataset();
    const stratum::String held = selectedItem();
    const stratum::String prefix = name + "/item";
    const planar::Vector2 cursor = lumenui::getCursorPosition();
    for (lumenui::Object* child : harray<lumenui::Object*>(itemScrollArea->getChildObjects()))
    {
        lumenui::ImageButton* slot = dynamic_cast<lumenui::ImageButton*>(child);
        if (slot == nullptr || !slot->getName().startsWith(prefix))
        {
            continue;
        }
        TarnImageBox* use =
            owner != nullptr ? dynamic_cast<TarnImageBox*>(owner->tryGetObject(slot->getName() + "_info")) : nullptr;
        const stratum::String item = getItemName(slot);
        slot->setAlpha(held != "" && slot != hovered ? 128 : 255);
        if (use != nullptr)
        {
            use->setVisible(false);
        }
        if (held != "")
        {
            if (item == held)
            {
                slot->setAlpha(255);
                if (selectedSelector != nullptr)
                {
                    selectedSelector->setX(slot->getX() -
                                           (selectedSelector->getWidth() - slot->getWidth()) / 2.0f);
                    selectedSelector->setVisible(true);
                }
            }
            else if (slot == hovered && allowItemCombination && use != nullptr)
            {
                _showIcon(use, COMBINE_ICON);
            }
            continue;
        }
        // With a mouse only the hovered slot gets a use icon; on touch idioms, where nothing
        // hovers, the other slots go on to the check as well.
        if (slot != hovered && idiom == IDIOM_PC)
        {
            continue;
        }
        if (use == nullptr)
        {
            continue;
        }
        const bool usable = Inventory::hasUseHandler(item);
        // The look-up may run a script's __index, which may have destroyed the pane or this slot's button.
        if (isRetired())
        {
            return;
        }
        if (!usable || use->isRetired())
        {
            continue;
        }
        _showIcon(use, USE_ICON);
        if (allowItemUseButton && use->isPointInside(cursor))
        {
            // The button shrinks to 0.9 while pressed and grows to 1.1 under a mouse; the slot's
            // selector gives way so that only the button is highlighted.
            const float scale = pointerHeld() ? 0.9f : idiom == IDIOM_PC ? 1.1f : 1.0f;
            use->setScale(planar::Vector2(scale, scale));
            if (selector != nullptr)
            {
                selector->setVisible(false);
            }
        }
    }
}

void InventoryPane::_showIcon(TarnImageBox* use, const char* image)
{
    use->setVisible(true);
    use->setScale(planar::Vector2(1.0f, 1.0f));
    try
    {
        use->trySetImageByName(image);
    }
    catch (const stratum::_Exception& e)
    {
        // Said once: the update asks for the icon every frame.
        if (!iconMissingLogged)
        {
            iconMissingLogged = true;
            stratum::Log::error("tarn", e.getMessage());
        }
    }
}

void InventoryPane::_updateRolloverLabel(float timeDelta)
{
    if (rolloverLabel == nullptr)
    {
        return;
    }
    if (tarn::sceneLocked || !inventoryEnabled)
    {
        if (rolloverLabel->getText() != "")
        {
            rolloverLabel->setText("");
        }
        return;
    }
    const int idiom = tarn::ui != nullptr ? tarn::ui->getIdiom() : IDIOM_PC;
    const stratum::String held = selectedItem();
    stratum::String hoveredName;
    if (isVisible() && getAlpha() > 0 && !_isStripCoasting() && !itemScrollArea->isDragging() &&
        !dragAndDropPanningEnabled && !(idiom != IDIOM_PC && !overlayPressed && held == ""))
    {
        hoveredName = _getHoveredItemName();
        if (held != "" && hoveredName == "")
        {
            hoveredName = held;
        }
    }
    const float alpha = rolloverLabel->getAlpha();
    if (hoveredName == "")
    {
        rolloverDelay = 0.0f;
        // Fades out in about half a second (255 / 512) and keeps the last text meanwhile. Held at
        // 0 before the cast, as a negative value doesn't fit an unsigned char.
        rolloverLabel->setAlpha(static_cast<unsigned char>(std::max(0.0f, alpha - 512.0f * timeDelta)));
        return;
    }
    // Touch idioms wait until half a second of hovering has added up; the delay starts over once
    // there is no name to show.
    if (idiom != IDIOM_PC && rolloverDelay < 0.5f)
    {
        rolloverDelay += timeDelta;
        rolloverLabel->setAlpha(static_cast<unsigned char>(std::max(0.0f, alpha - 512.0f * timeDelta)));
    }
    else
    {
        rolloverLabel->setAlpha(static_cast<unsigned char>(std::min(255.0f, alpha + 2048.0f * timeDelta)));
    }
    lumenui::Dataset* owner = getDataset();
    const stratum::String text = textOf(owner, "obj_" + hoveredName);
    if (held != "" && held != hoveredName && allowItemCombination)
    {
        // The hovered item fills the first "%s" and the item in hand the second, the same order as
        // in the combine event.
        rolloverLabel->setText(formatUseWithHint(textOf(owner, "USE_A_WITH_B"), text, textOf(owner, "obj_" + held)));
    }
    else
    {
        rolloverLabel->setText(text);
    }
}

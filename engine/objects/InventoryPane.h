// InventoryPane: the inventory shown as a horizontal strip of square item slots cut into pages. It follows the
// game variable "items" by itself, and lets the player select, use, combine and drag the items out to the scene.
#pragma once

#include <deque>
#include <vector>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "engine/VariableDictionary.h"
#include "engine/objects/ItemReceiver.h"
#include "engine/objects/ObjectWatch.h"

class TarnImageBox;

namespace lumenui
{
class EventArgs;
class ImageButton;
class Label;
class ScrollArea;
class ScrollBarH;
} // namespace lumenui

class InventoryPane : public ItemReceiver
{
public:
    explicit InventoryPane(const stratum::String& name);
    // Copies the settings; the copy has no children until it is attached, and no bullet pane or rollover label.
    InventoryPane(const InventoryPane& other);
    ~InventoryPane() override;
    // The bullet pane's buttons, which may outlive the pane, lose its click handlers as soon as it is destroyed.
    void _onRetired() override;

    InventoryPane* clone() const override;
    stratum::String getClassName() const override;
    // Builds the children at the first attachment; lays them out again on "Resized".
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Highlights, icons, the drag timer, edge scrolling, camera panning, bullets and the rollover label.
    void update(float timeDelta) override;

    // Rebuilds every slot from the list (one entry per copy); an item without its "items/" image is skipped.
    void setItems(const harray<stratum::String>& items);
    // 0 while the pane is too narrow for a page.
    int getCurrentPage();
    int getNumPages();
    lumenui::Object* getItemObject(const stratum::String& item);
    // -1 when the item has no slot.
    int getItemPage(const stratum::String& item);
    void goToPage(int page);
    void showItem(const stratum::String& item);
    // The item a slot object shows: its image name without "items/".
    static stratum::String getItemName(lumenui::Object* slot);

    float getSlotSize() const { return slotSize; }
    float getItemDragTimer() const { return itemDragTimer; }
    lumenui::ScrollArea* getScrollArea() const { return itemScrollArea; }
    lumenui::ScrollBarH* getScrollBar() const { return itemScrollBar; }
    lumenui::Container* getItemContainer() const { return itemContainer; }
    TarnImageBox* getClickOverlay() const { return clickOverlay; }
    TarnImageBox* getSelector() const { return selector; }
    TarnImageBox* getSelectedSelector() const { return selectedSelector; }

    static lumenui::Object* createInstance(const stratum::String& name);
    // The listener of the variable "items": every pane rebuilds; a change that adds one or two items shows the
    // first of them. Never refuses the change.
    static bool onItemsChanged(VariableDictionary::Variable& variable, const stratum::String& newValue,
                               const stratum::String& oldValue);
    // The printf-style hint with its "%s" replaced by the two names in turn; every other "%" sequence stays as
    // text ("%%" gives "%"), so a translation can neither crash nor read beyond the two names.
    static stratum::String formatUseWithHint(const stratum::String& format, const stratum::String& first,
                                             const stratum::String& second);

    static harray<InventoryPane*> instances;
    static int itemCounter;

private:
    void _registerOwnEvents();
    void _createChildren();
    void _destroyChildren();
    void _updateLayout();
    void _updateBullets();
    void _setBulletPane(const stratum::String& name);
    // The width of a page (the container's); 0 before the children exist or for a pane narrower than a page.
    float _getPageWidth() const;
    float _getSlotScrollDistance(int direction);
    bool _isStripCoasting() const;
    void _playClick();
    // Appends the handler registered under type with the string to the dataset's queue.
    void _queue(const stratum::String& type, const stratum::String& string);
    // The pane's alpha with its parent's derived alpha when it inherits it, truncated.
    int _getEffectiveAlpha(lumenui::Object* object) const;

    void _onOverlayMouseDown(lumenui::EventArgs* args);
    void _onOverlayClick(lumenui::EventArgs* args);
    void _passPressThrough();
    void _passReleaseThrough();
    void _onItemMouseDown(lumenui::EventArgs* args);
    void _onUseButtonClick(lumenui::EventArgs* args);
    void _onUseItem(lumenui::EventArgs* args);
    void _onCombineItems(lumenui::EventArgs* args);
    void _onArrowClick(lumenui::EventArgs* args, int direction);
    void _onArrowLeftClick(lumenui::EventArgs* args);
    void _onArrowRightClick(lumenui::EventArgs* args);
    void _onBulletClick(lumenui::EventArgs* args);
    lumenui::ImageButton* _getItemButtonUnderCursor();
    stratum::String _getHoveredItemName();
    void _updateDrag(float timeDelta, int idiom);
    void _updateSlots(int idiom, lumenui::ImageButton* hovered);
    void _updateRolloverLabel(float timeDelta);
    // Shows the use button with the icon at scale 1.
    void _showIcon(TarnImageBox* use, const char* image);
    // Takes the pane's click handlers off the arrows and bullets that still exist.
    void _releaseBulletButtons();

    bool overlayPressed = false;
    bool stripScrolling = false;
    bool allowItemCombination = true;
    bool allowItemUseButton = true;
    float itemDragTimer = -1.0f;
    float edgeScrollTimer = 0.0f;
    float dragAndDropDelay = 0.35f;
    float dragDistance = 0.0f;
    planar::Vector2 lastCursorPosition;
    float slotSize = 0.0f;
    float rolloverDelay = 0.0f;
    float bulletPaneOffset = 0.0f;
    stratum::String currentBulletImage;
    stratum::String otherBulletImage;
    stratum::String font;
    bool dragAndDropPanningEnabled = false;
    bool inventoryEnabled = true;
    float panningThresholdLeft = 0.1f;
    float panningThresholdTop = 0.1f;
    float panningThresholdRight = 0.1f;
    float panningThresholdBottom = 0.1f;
    // The children, the bullet pane and the rollover label: each reads null once a script or its dataset destroyed it.
    Watched<lumenui::ScrollArea> itemScrollArea;
    Watched<TarnImageBox> selector;
    Watched<TarnImageBox> selectedSelector;
    Watched<TarnImageBox> clickOverlay;
    Watched<lumenui::ScrollBarH> itemScrollBar;
    Watched<lumenui::Object> bulletPane;
    Watched<lumenui::Label> rolloverLabel;
    Watched<lumenui::Container> itemContainer;
    // The arrows and bullets of the bullet pane that carry a click handler of this pane (null once gone). A deque:
    // a watched field stays where it was made.
    std::deque<Watched<lumenui::Object>> bulletButtons;
    planar::Rectangle countLabelRect;
    unsigned char bulletPaneArrowAlpha = 0;
    bool iconMissingLogged = false;
};

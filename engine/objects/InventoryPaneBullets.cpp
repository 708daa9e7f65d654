// InventoryPane: the bullet pane under the strip, one bullet per page and the two arrows, which the pane keeps in
// step with its pages and whose clicks turn them.
#include <algorithm>

#include "base/hexception.h"
#include "engine/objects/InventoryPane.h"
#include "engine/objects/InventoryPane_Shared.h"
#include "engine/ui/UI.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"

namespace
{

using tarn::inventorypane::IDIOM_PC;

using PaneEvent = lumenui::MemberCallbackEvent<InventoryPane>;

// Ties a named bullet pane to the strip and keeps the two in step. _setBulletPane checks that the
// objects it needs exist, drops the handlers left on the previous buttons, registers its own and
// remembers the buttons in bulletButtons, where _releaseBulletButtons finds them later.
// _updateBullets then takes the page count, the current page and the scroll position and sets
// which bullets show, their images and the alpha of the arrows. That alpha is more than looks,
// because _onArrowClick ignores an arrow below 200.
int idiom()
{
    return tarn::ui != nullptr ? tarn::ui->getIdiom() : IDIOM_PC;
}

} // namespace

void InventoryPane::_setBulletPane(const stratum::String& objectName)
{
    lumenui::Dataset* owner = getDataset();
    if (owner == nullptr)
    {
        throw stratum::_Exception("InventoryPane '" + name + "' has no dataset to find '" + objectName + "' in",
                                  __FILE__, __LINE__);
    }
    lumenui::Object* pane = owner->tryGetObject(objectName);
    if (pane == nullptr)
    {
        throw stratum::_Exception("InventoryPane '" + name + "': its bullet pane '" + objectName +
                                      "' does not exist in '" + owner->getName() + "'",
                                  __FILE__, __LINE__);
    }
    const stratum::String& b = pane->getName();
    // Every child the pane needs, named after it, before anything is kept.
    harray<stratum::String> needed = {b + "/left", b + "/right"};
    // Touch idioms need bullet0 alone, because no bullet gets a click handler there; it is still
    // required as the source of the two bullet images.
    for (int i = 0; i < (idiom() == IDIOM_PC ? 10 : 1); ++i)
    {
        needed += b + stratum::format("/bullet%d", i);
    }
    harray<stratum::String> missing;
    for (const stratum::String& child : needed)
    {
        if (owner->tryGetObject(child) == nullptr)
        {
            missing += "'" + child + "'";
        }
    }
    if (missing.size() > 0)
    {
        throw stratum::_Exception(
            "InventoryPane '" + name + "': its bullet pane '" + b + "' needs the objects '" + b + "/left' and '" + b +
                "/right' (the arrows) and the image buttons '" + b + "/bullet0' to '" + b + "/bullet9' (one per page; " +
                "only bullet0 on touch) in '" + owner->getName() + "'; missing: " + missing.joined(", "),
            __FILE__, __LINE__);
    }
    lumenui::Object* left = owner->getObject(b + "/left");
    lumenui::Object* right = owner->getObject(b + "/right");
    harray<lumenui::Object*> bullets;
    if (idiom() == IDIOM_PC)
    {
        for (int i = 0; i < 10; ++i)
        {
            bullets += owner->getObject(b + stratum::format("/bullet%d", i));
        }
    }
    lumenui::ImageButton* first = owner->getObject<lumenui::ImageButton*>(b + "/bullet0");
    bulletPane = pane;
    // Must run before the new handlers are registered: when the same pane is set again, a later
    // release would find the fresh handlers on the same buttons and take them off.
    _releaseBulletButtons();
    left->registerEvent(lumenui::Event::Click, new PaneEvent(this, &InventoryPane::_onArrowLeftClick));
    right->registerEvent(lumenui::Event::Click, new PaneEvent(this, &InventoryPane::_onArrowRightClick));
    for (lumenui::Object* bullet : bullets)
    {
        bullet->registerEvent(lumenui::Event::Click, new PaneEvent(this, &InventoryPane::_onBulletClick));
    }
    bullets += left;
    bullets += right;
    for (lumenui::Object* button : bullets)
    {
        bulletButtons.emplace_back();
        bulletButtons.back() = button;
    }
    // The normal image of bullet0 marks the current page and its pushed image the others. Both are
    // read before _updateBullets, which may swap them on bullet0 itself.
    currentBulletImage = first->getImageName();
    otherBulletImage = first->getPushedImageName();
    _updateBullets();
}

void InventoryPane::_releaseBulletButtons()
{
    for (lumenui::Object* button : bulletButtons)
    {
        if (button == nullptr)
        {
            continue;
        }
        // Only a click handler that is still this pane's own is removed; one that something else
        // has registered on the button since then stays.
        const auto* handler = dynamic_cast<const PaneEvent*>(button->getEvent(lumenui::Event::Click));
        if (handler != nullptr && handler->getObject() == this)
        {
            button->unregisterEvent(lumenui::Event::Click);
        }
    }
    bulletButtons.clear();
}

void InventoryPane::_updateBullets()
{
    lumenui::Dataset* owner = getDataset();
    if (bulletPane == nullptr || owner == nullptr)
    {
        return;
    }
    const stratum::String& b = bulletPane->getName();
    int pages = getNumPages();
    // A single page needs no bullets: with pages at 0 the loop hides them, right stays 0 and the
    // bullet pane gets width 0.
    if (pages == 1)
    {
        pages = 0;
    }
    const int current = getCurrentPage();
    int right = 0;
    for (int i = 0;; ++i)
    {
        lumenui::Object* object = owner->tryGetObject(b + stratum::format("/bullet%d", i));
        if (object == nullptr)
        {
            break;
        }
        lumenui::ImageButton* bullet = owner->getObject<lumenui::ImageButton*>(object->getName());
        bullet->setVisible(i < pages);
        if (i < pages)
        {
            // Ends up as the right edge of the last visible bullet, which becomes the bullet
            // pane's width. Three bullets 20 wide at x 0, 30 and 60 give 80; with a page of 400,
            // the container at 10 and no offset, the bullet pane goes to (400 - 80) / 2 + 10 =
            // 170.
            right = static_cast<int>(bullet->getX() + bullet->getWidth());
            const bool isCurrent = i == current;
            bullet->trySetImageByName(isCurrent ? currentBulletImage : otherBulletImage);
            bullet->setPushedImageByName(isCurrent ? otherBulletImage : currentBulletImage);
        }
    }
    const float container = itemContainer != nullptr ? itemContainer->getX() : 0.0f;
    bulletPane->setX((_getPageWidth() - static_cast<float>(right)) / 2.0f + container + bulletPaneOffset);
    bulletPane->setWidth(static_cast<float>(right));
    lumenui::Object* left = owner->tryGetObject(b + "/left");
    lumenui::Object* rightArrow = owner->tryGetObject(b + "/right");
    // Arrows a script destroyed are left out.
    if (left == nullptr || rightArrow == nullptr)
    {
        return;
    }
    if (idiom() == IDIOM_PC)
    {
        left->setVisible(true);
        rightArrow->setVisible(true);
        const float s = slotSize;
        const float offset = itemScrollArea != nullptr ? -itemScrollArea->getX() : 0.0f;
        const float strip = itemScrollArea != nullptr ? itemScrollArea->getWidth() : 0.0f;
        // A tenth of a slot is tolerated at both ends. With slots of 100, a strip of 1000 and a
        // page of 400, an offset of 595 already counts as the right end, since 590 is not above
        // it.
        const bool canLeft = offset > 0.1f * s;
        const bool canRight = strip - _getPageWidth() - 0.1f * s > offset;
        const unsigned char dim = std::min<unsigned char>(bulletPaneArrowAlpha, 90);
        // An arrow that can't scroll is dimmed to at most 90 while the other one can; if neither
        // can, both take bulletPaneArrowAlpha.
        left->setAlpha(canLeft ? 255 : canRight ? dim : bulletPaneArrowAlpha);
        rightArrow->setAlpha(canRight ? 255 : canLeft ? dim : bulletPaneArrowAlpha);
    }
    else if (left->isVisible() && left->getAlpha() > 0)
    {
        left->setVisible(false);
        rightArrow->setVisible(false);
    }
}

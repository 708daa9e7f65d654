/*
 * Runs the debug overlay: a panel of tabs over the game's UI, a status line in the window title,
 * an FPS counter and keys that scale time. The hook table at the end is the way in:
 * installDebugOverlay hands it to UI, and most hooks forward to the DebugUI object they are given.
 * Each update scales the time step first, then passes it to the console, the tabs and the status
 * line. The panel belongs to the UI's dataset and is held here as a plain pointer, while the tabs
 * are owned here and outlive it, so closing must make them forget their buttons.
 */
#include "debug/DebugUI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "base/hstream.h"
#include "debug/DebugFontData.h"
#include "debug/DebugShared.h"
#include "debug/DebugTab.h"
#include "debug/DebugTabLayout.h"
#include "debug/DebugTab_Audio.h"
#include "debug/DebugTab_Dashboard.h"
#include "debug/DebugTab_Scene.h"
#include "debug/DebugTab_Texture.h"
#include "debug/DebugTab_Video.h"
#include "debug/DebugUI_Console.h"
#include "debug/MultiTouchDebugCursor.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/objects/ActionMapObject.h"
#include "engine/ui/UI.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "ui/EventArgs.h"
#include "ui/Exceptions.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"

namespace
{

const char* const ROOT_NAME = "debugui_root";
const char* const LINE_NAME = "debugui_line";
const int PANEL_Z_ORDER = 10000;
const char* const FONT_NAME = "debug";
const char* const LOCAL_VARS_FILE = "cfg/vars.local";
// Counted in scaled time: at five times the speed the title is refreshed about every 0.04 real
// seconds, at a fifth of it about once a second.
const float STATUS_REFRESH_SECONDS = 0.2f;
// The Scene tab, shown when the overlay opens for the first time.
const int DEFAULT_TAB_INDEX = 1;

// The status line in the window title: the game's own title, captured at the first refresh, and the countdown
// to the next refresh.
stratum::String baseTitle;
float statusCountdown = 0.0f;

Chapter* uiDataset()
{
    return tarn::ui != nullptr ? tarn::ui->getChapter() : nullptr;
}

using tarn::uiRoot;

float displayDpi()
{
    return lumen::getSystemInfo().displayDpi;
}

// The overlay scale, made smaller where the panel would be narrower than the width its tabs lay out for (an
// 800 x 600 window at 96 DPI): at its physical size that panel would show only part of its columns.
planar::Vector2 panelScale(const lumenui::Object* parent)
{
    // At 96 DPI and a root scale of 1 the overlay scale is 1.125, so a layout width of 800 needs
    // 900 units. A parent 800 wide multiplies the scale by 800 / 900, which brings it to 1.0 on
    // both axes.
    planar::Vector2 scale = getDebugOverlayScale();
    const float width = parent->getWidth();
    if (width > 0.0f && width < DebugTabLayout::MIN_CONTENT_WIDTH * scale.x)
    {
        scale *= width / (DebugTabLayout::MIN_CONTENT_WIDTH * scale.x);
        // Rounding must not leave the panel a hair narrower than the layout width.
        while (width / scale.x < DebugTabLayout::MIN_CONTENT_WIDTH)
        {
            scale.x = std::nextafter(scale.x, 0.0f);
        }
    }
    return scale;
}

} // namespace

bool isDebugMode()
{
    return tarn::ui != nullptr && tarn::ui->isDebugModeEnabled();
}

DebugUI::DebugUI() : console(std::make_unique<DebugUI_Console>())
{
    // The order of the tab buttons and of the updates: Dashboard, Scene, Texture, Audio, Video.
    tabs.add(new DebugTab_Dashboard());
    // Has to stay the second tab added, because DEFAULT_TAB_INDEX picks it by position.
    tabs.add(new DebugTab_Scene());
    tabs.add(new DebugTab_Texture());
    tabs.add(new DebugTab_Audio());
    tabs.add(new DebugTab_Video());
}

DebugUI::~DebugUI()
{
    // The log is detached first, so that messages written while the tabs and the console go away
    // no longer reach the console's callback.
    stratum::Log::setCallback(nullptr);
    clearTabs();
    console.reset();
}

// The list holds owning raw pointers. lastTab points at one of them without owning it, so it is
// cleared along with them.
void DebugUI::clearTabs()
{
    for (DebugTab* tab : tabs)
    {
        delete tab;
    }
    tabs.clear();
    lastTab = nullptr;
}

void DebugUI::createDebugFont()
{
    // Repeated calls end here once the font is registered, so openOverlay and the FPS counter can
    // call this each time they need it.
    if (scrib::mainRenderer == nullptr || scrib::mainRenderer->hasFont(FONT_NAME))
    {
        return;
    }
    stratum::Stream data(tarn::debugFontData(), tarn::debugFontSize());
    scrib::mainRenderer->registerFont(new scribttf::FontTtf(data, FONT_NAME, 44.0f, 0.5f, 0.0f, 0.0f), true);
}

void DebugUI::loadLocalVarsDiff()
{
    stratum::Log::setCallback(&DebugUI_Console::onLogMessage);
    if (stratum::File::exists(stratum::Resource::makeFullPath(LOCAL_VARS_FILE)))
    {
        stratum::Log::writePlain("tarn", stratum::String("Loading local variable diff from ") + LOCAL_VARS_FILE);
        tarn::variables.loadDiff(LOCAL_VARS_FILE, false, false, false, true);
    }
}

float DebugUI::getTimeFactor() const
{
    if (!spaceHeld)
    {
        return 1.0f;
    }
    // Space alone runs time at five times its speed, Space with Ctrl at a fifth: a step of 0.02
    // becomes 0.1 or 0.004.
    return ctrlHeld ? 0.2f : 5.0f;
}

void DebugUI::update(float& timeStep)
{
    if (!isDebugMode())
    {
        return;
    }
    // Key releases go to another window while this one lacks the focus, so a key held during the
    // switch would otherwise stay held.
    if (lumen::mainWindow != nullptr && !lumen::mainWindow->isFocused())
    {
        shiftHeld = altHeld = ctrlHeld = spaceHeld = false;
    }
    // The step is a reference, so the scaling also reaches the caller and whatever it updates with
    // this value afterwards.
    timeStep *= getTimeFactor();
    console->update(timeStep);
    DebugTab* current = isOverlayOpen() ? getCurrentTab() : nullptr;
    if (current != nullptr)
    {
        current->update(timeStep);
        updateRootLayout();
    }
    for (DebugTab* tab : tabs)
    {
        if (tab != current)
        {
            tab->updateInactive(timeStep);
        }
    }
    updateStatusLine(timeStep);
}

void DebugUI::updateStatusLine(float timeStep)
{
    statusCountdown -= timeStep;
    if (statusCountdown >= 0.0f || lumen::mainWindow == nullptr)
    {
        return;
    }
    statusCountdown = STATUS_REFRESH_SECONDS;
    // The stored title ends in a colon and a space, so it is not empty again and a title that
    // already carries status text is never captured as the game's own.
    if (baseTitle == "")
    {
        baseTitle = lumen::mainWindow->getTitle() + ": ";
    }
    stratum::String text = tarn::activeScene != nullptr ? tarn::activeScene->getFullName() : stratum::String();
    // Drops the lowest 8 bits: 0xFF8000FF becomes 0xFF8000 and is shown as FF8000. Zero, which is
    // also the answer when no action map is under the pointer, shows nothing.
    const std::uint32_t color = getActionMapColorUnderPointer() >> 8;
    if (color != 0)
    {
        text += stratum::format(" %06X", color);
    }
    const planar::Vector2 position = tarn::getSceneCursorPosition();
    text += stratum::format(" [ %.0f x %.0f ]", position.x, position.y);
    if (tarn::sceneLocked)
    {
        text += " - SCENE LOCKED";
    }
    if (tarn::paused)
    {
        text += " - PAUSED";
    }
    lumen::mainWindow->setTitle(baseTitle + text);
}

ActionMapObject* DebugUI::getActionMapObjectUnderPointer()
{
    lumenui::Object* root = uiRoot();
    if (root == nullptr)
    {
        return nullptr;
    }
    return dynamic_cast<ActionMapObject*>(root->getChildUnderPoint(lumenui::getCursorPosition()));
}

std::uint32_t DebugUI::getActionMapColorUnderPointer()
{
    ActionMapObject* object = getActionMapObjectUnderPointer();
    if (object == nullptr)
    {
        return 0;
    }
    const planar::Vector2 pointer = lumenui::getCursorPosition();
    return object->getActiveColorAt(pointer.x, pointer.y);
}

void DebugUI::keepOnTop()
{
    lumenui::Object* parent = root != nullptr ? root->getParent() : nullptr;
    if (parent == nullptr)
    {
        return;
    }
    lumenui::Object* cursor = tarn::ui != nullptr ? tarn::ui->getCursorObject() : nullptr;
    // The widget found by name among the siblings; it hides the member of the same name.
    lumenui::Object* console = nullptr;
    // The pointer and the console are left out of this maximum. They are lifted to at least the
    // panel's z-order below, so counting them could push the panel one higher on each call.
    int top = PANEL_Z_ORDER - 1;
    for (lumenui::Object* child : parent->getChildObjects())
    {
        if (child->getName() == DebugUI_Console::ROOT_NAME)
        {
            console = child;
        }
        else if (child != root && child != cursor)
        {
            top = std::max(top, child->getZOrder());
        }
    }
    // With all other siblings below 10000 the panel gets 10000; one at 12000 makes it 12001. At
    // the largest int there is no higher value, so the panel ties and relies on being last in the
    // list.
    const int wanted = top < std::numeric_limits<int>::max() ? top + 1 : top;
    // Last of its z-order: the siblings are sorted, and ties keep the order they were added in.
    const auto putLast = [parent](lumenui::Object* child, int zOrder)
    {
        if (child->getZOrder() != zOrder)
        {
            child->setZOrder(zOrder);
        }
        const harray<lumenui::Object*>& children = parent->getChildObjects();
        const int at = children.indexOf(child);
        if (at + 1 < children.size() && children[at + 1]->getZOrder() == zOrder)
        {
            parent->removeChild(child);
            parent->addChild(child);
        }
    };
    // A game object drawn after the panel: a higher z-order, or the highest one, which the panel can only tie.
    const harray<lumenui::Object*>& children = parent->getChildObjects();
    // Testing first avoids rearranging the tree on every call. A z-order higher than needed also
    // counts, so the panel comes down again after a high sibling has gone.
    bool covered = root->getZOrder() != wanted;
    for (int i = children.indexOf(root) + 1; i < children.size() && !covered; ++i)
    {
        covered = children[i] != cursor && children[i] != console;
    }
    if (covered)
    {
        putLast(root, wanted);
    }
    // The pointer and the console stay above the panel.
    for (lumenui::Object* above : {cursor, console})
    {
        if (above != nullptr && above->getParent() == parent &&
            parent->getChildObjects().indexOf(above) < parent->getChildObjects().indexOf(root))
        {
            putLast(above, std::max(above->getZOrder(), wanted));
        }
    }
}

void DebugUI::drawFpsCounter()
{
    if (tarn::getConfigValue("fps_counter") != "1" || lumen::mainWindow == nullptr || isOverlayOpen())
    {
        return;
    }
    createDebugFont();
    // Hides the member of the same name: here root is the game's UI root, not the panel.
    lumenui::Object* root = uiRoot();
    if (scrib::mainRenderer == nullptr || root == nullptr)
    {
        return;
    }
    const planar::Rectangle rect = root->getRect();
    const planar::Vector2 rootScale = root->getScale();
    // The text is drawn straight through the renderer, so the root's scale is applied by hand: a
    // root 1920 wide at a scale of 0.5 gives an area 960 wide.
    const planar::Rectangle area(rect.x * rootScale.x + 2.0f, rect.y * rootScale.y + 2.0f, rect.w * rootScale.x,
                                 rect.h * rootScale.y);
    scrib::mainRenderer->drawText(getFpsCounterFontName(), "[b]" + stratum::String(lumen::mainWindow->getFps()) + "[/b]",
                                  scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(255, 204, 0, 255), area);
}

stratum::String DebugUI::getFpsCounterFontName()
{
    createDebugFont();
    scrib::Font* font = scrib::mainRenderer->getFont(FONT_NAME);
    // Solved so that the scaled font height divided by the DPI is 0.25. At 96 DPI a font product
    // of 48 is 0.5, which gives a scale of 0.5 and the name "debug:0.500000". The renderer must
    // exist, which drawFpsCounter checks before calling.
    const float scale = 0.25f / (font->getScale() * font->getHeight() * font->getBaseScale() / displayDpi());
    return stratum::String(FONT_NAME) + ":" + stratum::format("%f", scale);
}

bool DebugUI::isOverlayOpen() const
{
    return root != nullptr && root->isVisible() && root->getAlpha() > 0;
}

void DebugUI::openOverlay()
{
    Chapter* dataset = uiDataset();
    lumenui::Object* parent = uiRoot();
    if (dataset == nullptr || parent == nullptr || dataset->tryGetObject(ROOT_NAME) != nullptr)
    {
        return;
    }
    createDebugFont();
    lumenui::ImageBox* panel = nullptr;
    try
    {
        auto owned = std::make_unique<lumenui::ImageBox>(ROOT_NAME);
        // A placeholder until updateRootLayout sets the real size and scale, which it puts off
        // while the window lacks the focus.
        owned->setSize(1.0f, 1.0f);
        panel = dataset->adopt(std::move(owned));
    }
    catch (const lumenui::_ObjectExistsException& e)
    {
        stratum::Log::error(DEBUG_LOG_TAG, "The overlay cannot open: " + e.getMessage());
        return;
    }
    panel->setImageByName("0x00000060");
    panel->setZOrder(PANEL_Z_ORDER);
    panel->setPivot(planar::Vector2(0.0f, 0.0f));
    panel->setAnchorLeft(true);
    panel->setAnchorRight(true);
    panel->setAnchorTop(true);
    panel->setAnchorBottom(true);
    parent->addChild(panel);
    root = panel;
    updateRootLayout();

    // Only a decoration: a game object holding its name costs the line, not the tab buttons.
    try
    {
        auto line = std::make_unique<lumenui::ImageBox>(LINE_NAME);
        line->setRect(0.0f, 44.0f, root->getWidth(), 3.0f);
        lumenui::ImageBox* added = root->adoptChild(std::move(line));
        added->setImageByName("0xFFCC00A0");
        added->setAnchorLeft(true);
        added->setAnchorRight(true);
        added->setAnchorTop(true);
        added->setAnchorBottom(false);
    }
    catch (const lumenui::_ObjectExistsException& e)
    {
        stratum::Log::error(DEBUG_LOG_TAG, "The overlay goes without its line: " + e.getMessage());
    }

    float x = 5.0f;
    for (DebugTab* tab : tabs)
    {
        lumenui::Object* button = nullptr;
        try
        {
            button = tab->createButton(x, 5.0f, 35.0f, root);
        }
        catch (const lumenui::_ObjectExistsException& e)
        {
            stratum::Log::error(DEBUG_LOG_TAG, "The overlay goes without a tab button: " + e.getMessage());
            continue;
        }
        // A button 100 wide at 5 puts the next one at 110. A tab whose button could not be made
        // skips this step and leaves no gap.
        x += button->getWidth() + 5.0f;
        button->registerEvent(lumenui::Event::Click,
                              new lumenui::MemberCallbackEvent<DebugUI>(this, &DebugUI::onTabButtonClicked));
    }
}

void DebugUI::updateRootLayout()
{
    lumenui::Object* parent = uiRoot();
    if (root == nullptr || parent == nullptr || (lumen::mainWindow != nullptr && !lumen::mainWindow->isFocused()))
    {
        return;
    }
    const planar::Vector2 scale = panelScale(parent);
    // The unscaled size that fills the parent: 1800 x 900 at a scale of 1.125 gives 1600 x 800.
    const planar::Vector2 size(parent->getWidth() / scale.x, parent->getHeight() / scale.y);
    if (root->getScale() == scale && root->getSize() == size)
    {
        return;
    }
    DebugTab* active = getActiveTab();
    root->setSize(size);
    root->setScale(scale);
    if (active != nullptr)
    {
        // A tab places its parts by the panel's size when it is built, so a new size means taking
        // it down and setting it up again.
        active->deactivate();
        active->activate();
    }
}

void DebugUI::closeOverlay()
{
    if (!isOverlayOpen())
    {
        return;
    }
    // Read before the deactivation, while the open tab still counts as active; afterwards
    // getCurrentTab would fall back to an older choice.
    lastTab = getCurrentTab();
    if (lastTab != nullptr)
    {
        lastTab->deactivate();
    }
    lumenui::Object* panel = root;
    root = nullptr;
    if (panel->getParent() != nullptr)
    {
        panel->getParent()->removeChild(panel);
    }
    panel->getDataset()->destroyObjects(panel);
    for (DebugTab* tab : tabs)
    {
        // The buttons were children of the panel and went with it, so the tabs must drop their
        // pointers to them.
        tab->forgetButton();
    }
}

DebugTab* DebugUI::getActiveTab() const
{
    for (DebugTab* tab : tabs)
    {
        if (tab->isActive())
        {
            return tab;
        }
    }
    return nullptr;
}

// Falls back in order: the active tab, the one remembered at the last close, the tab at the
// default index, the first tab, and null for an empty list.
DebugTab* DebugUI::getCurrentTab() const
{
    if (DebugTab* active = getActiveTab())
    {
        return active;
    }
    if (lastTab != nullptr)
    {
        return lastTab;
    }
    return tabs.size() > DEFAULT_TAB_INDEX ? tabs[DEFAULT_TAB_INDEX] : (tabs.size() > 0 ? tabs[0] : nullptr);
}

void DebugUI::switchToTab(DebugTab* tab)
{
    // Without the panel (closed, or destroyed by a script) there is nothing to build in.
    if (root == nullptr)
    {
        return;
    }
    // A tab whose button a script destroyed reads inactive but may still hold its contents.
    for (DebugTab* other : tabs)
    {
        if (other != tab && (other->isActive() || other->getContent() != nullptr))
        {
            other->deactivate();
        }
    }
    if (tab != nullptr && !tab->isActive())
    {
        // This tab too may hold contents from before its button was lost, so it is cleared before
        // it is set up. A null tab closes the others and opens none.
        tab->deactivate();
        tab->activate();
    }
}

void DebugUI::onTabButtonClicked(lumenui::EventArgs* args)
{
    for (DebugTab* tab : tabs)
    {
        // A tab without a button is passed over, so a null sender cannot match it.
        if (tab->getButton() != nullptr && tab->getButton() == args->object)
        {
            switchToTab(tab);
            return;
        }
    }
}

void DebugUI::log(const stratum::String& text)
{
    stratum::Log::writePlain(DEBUG_LOG_TAG, text);
}

planar::Vector2 getDebugOverlayScale()
{
    const float dpi = displayDpi();
    lumenui::Object* root = uiRoot();
    const planar::Vector2 rootScale = root != nullptr ? root->getDerivedScale() : planar::Vector2(1.0f, 1.0f);
    // At 96 DPI and a root scale of 1 this is 864 / 768 = 1.125. A root scale of 2 halves it to
    // 0.5625, so the overlay keeps its size on the display whatever scale the UI runs at.
    return planar::Vector2(9.0f * dpi / (768.0f * rootScale.x), 9.0f * dpi / (768.0f * rootScale.y));
}

namespace
{

// Entries are matched to the fields of DebugOverlayHooks by position, so a field added or moved
// there needs the same change here. UI is given the table's address, so the table must live as
// long as the hooks are set.
const DebugOverlayHooks overlayHooks = {
    []() { return new DebugUI(); },
    [](DebugUI* overlay) { delete overlay; },
    [](DebugUI* overlay) { overlay->loadLocalVarsDiff(); },
    [](DebugUI* overlay, float& timeStep) { overlay->update(timeStep); },
    [](DebugUI* overlay) { overlay->keepOnTop(); },
    [](DebugUI* overlay) { overlay->drawFpsCounter(); },
    [](DebugUI* overlay) { return overlay->getCursorObjectName(); },
    [](DebugUI* overlay, const stratum::String& kind, lumenui::Object* parent)
    { overlay->updateDebugCursors(kind, parent); },
    [](DebugUI* overlay, int key) { return overlay->onKeyDown(key); },
    [](DebugUI* overlay, int key) { return overlay->onKeyUp(key); },
    [](DebugUI* overlay, int button) { return overlay->onPointerReleased(button); },
    [](DebugUI* overlay) { return overlay->isOverlayOpen(); },
    [](DebugUI* overlay) { return overlay->holdsPointer(); },
    []() { return MultiTouchDebugCursor::instance != nullptr; },
    []()
    {
        if (MultiTouchDebugCursor::instance == nullptr)
        {
            return false;
        }
        MultiTouchDebugCursor::instance->setPressed(true);
        return true;
    },
    [](DebugUI* overlay) { return overlay->getTimeFactor(); },
};

} // namespace

// No DebugUI is created here; that is left to the first hook in the table.
void installDebugOverlay()
{
    UI::setDebugOverlayHooks(&overlayHooks);
    UI::setDebugFontMaker(&DebugUI::createDebugFont);
}

void removeDebugOverlay()
{
    UI::setDebugOverlayHooks(nullptr);
    UI::setDebugFontMaker(nullptr);
}

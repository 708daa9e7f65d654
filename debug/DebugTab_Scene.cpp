/*
 * Shows the variables and inventory items of the running scene in two lists and lets the selected
 * one be changed in place. Building creates the widgets, registers them with the UI dataset and
 * runs a first refresh; later refreshes come from a one-second timer, from the scene records'
 * callback and from the event handlers. Each refresh rebuilds row texts together with a parallel
 * array of names, and the selected index is turned back into a name through that array. The
 * handlers keep a selection in one list at a time, and the info panel and the edit buttons act on
 * it. An edit writes straight to the engine's variables or inventory, resets the active scene if
 * something changed, and then refreshes.
 */
#include "debug/DebugTab_Scene.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/hexception.h"
#include "base/hlog.h"
#include "debug/DebugTabLayout.h"
#include "debug/DebugUI.h"
#include "engine/Chapter.h"
#include "engine/GenericException.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/objects/TarnVideoObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "platform/Texture.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/Texture.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarH.h"
#include "ui/widgets/ScrollBarV.h"
#include "ui/widgets/TextImageButton.h"
#include "video/OgvVideoClip.h"

DebugTab_Scene* DebugTab_Scene::instance = nullptr;

namespace
{

const char* const FONT = "debug";
const char* const VARS_LABEL_ON = "[c:FFFF00]All Variables:[/c]";
const char* const VARS_LABEL_OFF = "Scene Variables:";
const char* const ITEMS_LABEL_ON = "[c:FFFF00]All Items:[/c]";
const char* const ITEMS_LABEL_OFF = "Scene Items:";
// Used both ways: added in front of an item name to find its picture, and matched against image
// names to discover items when all are listed.
const char* const ITEM_IMAGE_PREFIX = "items/";
const char* const ITEM_TEXT_PREFIX = "obj_";

using Handler = void (DebugTab_Scene::*)(lumenui::EventArgs*);

// Throws instead of returning null, so callers use the result without a check.
lumenui::Dataset* uiDataset()
{
    if (tarn::ui == nullptr || tarn::ui->getChapter() == nullptr)
    {
        throw stratum::_Exception("The debug scene tab needs the UI dataset", __FILE__, __LINE__);
    }
    return tarn::ui->getChapter();
}

// Registered in the UI dataset with its rectangle, then attached; deleted when the dataset refuses it.
template <typename T> T* place(T* object, float x, float y, float w, float h, lumenui::Object* parent)
{
    std::unique_ptr<T> owned(object);
    owned->setRect(x, y, w, h);
    // Ownership passes to the dataset here; the raw pointer returned to the caller does not own
    // the object.
    parent->addChild(uiDataset()->adopt(std::move(owned)));
    return object;
}

// Does not go through place: the rectangle and text are set here, and the button and its parent
// are then handed to DebugTab::styleButton.
lumenui::TextImageButton* placeButton(const stratum::String& name, float x, float y, float w, float h,
                                      const stratum::String& text, lumenui::Object* parent)
{
    auto* button = new lumenui::TextImageButton(name);
    button->setRect(x, y, w, h);
    button->setText(text);
    DebugTab::styleButton(button, parent);
    return button;
}

void setLabelText(lumenui::Object* label, const stratum::String& text)
{
    // The cast yields null both for a null object and for one that is not a label, so the result
    // of a failed part lookup can be passed in directly.
    if (auto* textObject = dynamic_cast<lumenui::LabelBase*>(label))
    {
        textObject->setText(text);
    }
}

void onEvent(lumenui::Object* object, const stratum::String& event, DebugTab_Scene* tab, Handler handler)
{
    object->registerEvent(event, new lumenui::MemberCallbackEvent<DebugTab_Scene>(tab, handler));
}

// The root and every descendant object, root first.
void collectObjects(lumenui::Object* object, harray<lumenui::Object*>& list)
{
    list.add(object);
    for (lumenui::Object* child : object->getChildObjects())
    {
        collectObjects(child, list);
    }
}

// The leading integer of a number text, as "%d" reads it (2.7 is 2), in 64 bits so that a step cannot overflow.
long long leadingInteger(const stratum::String& value)
{
    // strtoll saturates at the ends of the 64-bit range, and the clamp then stays one inside them.
    // "9223372036854775807" is read as 9223372036854775806, so adding 1 still fits. Text without
    // leading digits, such as ".5", gives 0.
    return std::clamp<long long>(std::strtoll(value.c_str(), nullptr, 10), LLONG_MIN + 1, LLONG_MAX - 1);
}

// The display name comes from the text entry with the prefixed key, "obj_lamp" for item "lamp";
// without such an entry the bare item name is shown.
stratum::String itemLabel(lumenui::Dataset* dataset, const stratum::String& item)
{
    const stratum::String key = ITEM_TEXT_PREFIX + item;
    return dataset->hasText(key) ? dataset->getText(key) : item;
}

// Null when the dataset has no picture for the item, so callers that need one must check.
lumenui::BaseImage* itemImage(lumenui::Dataset* dataset, const stratum::String& item)
{
    const stratum::String name = ITEM_IMAGE_PREFIX + item;
    return dataset->hasImage(name) ? dataset->getImage(name) : nullptr;
}

// Clears the flag however the rebuild ends.
class RefreshingScope
{
public:
    explicit RefreshingScope(bool& flag) : flag(flag) { flag = true; }
    // Sets the flag to false rather than to its earlier value, so scopes on the same flag must not
    // be nested: the inner one would end the outer one's protection.
    ~RefreshingScope() { flag = false; }
    // A copy would clear the flag when it died, while the first scope was still running.
    RefreshingScope(const RefreshingScope&) = delete;
    RefreshingScope& operator=(const RefreshingScope&) = delete;

private:
    bool& flag;
};

} // namespace

DebugTab_Scene::DebugTab_Scene() : DebugTab("Scene")
{
    instance = this;
    // The callback captures this without owning it; it is stored in records, a member of this tab.
    // It refreshes only while the overlay is open with this tab active, so a hidden tab does no
    // work. The UI pointer is read anew on each call because it may be null by then.
    records.onSceneRefreshed = [this]
    {
        DebugUI* controller = tarn::ui != nullptr ? tarn::ui->getDebugUI() : nullptr;
        if (controller != nullptr && controller->isOverlayOpen() && isActive())
        {
            refresh();
        }
    };
    tarn::debugSceneRecords = &records;
}

// Each global is cleared only if it still points to this tab. If a second tab was constructed
// before this one is destroyed, the second one's registration survives.
DebugTab_Scene::~DebugTab_Scene()
{
    if (tarn::debugSceneRecords == &records)
    {
        tarn::debugSceneRecords = nullptr;
    }
    if (instance == this)
    {
        instance = nullptr;
    }
}

lumenui::Object* DebugTab_Scene::createButton(float x, float y, float height, lumenui::Object* parent)
{
    button = createTabButton(x, y, height, name, parent);
    return button;
}

// Lays out two lists side by side, the info panel below them and the statistics in the right-hand
// third. Handlers are attached after the widgets exist, and the refresh comes after the member
// pointers are set, since it does nothing while one of them is missing.
lumenui::Object* DebugTab_Scene::build(lumenui::Object* parent)
{
    if (parent == nullptr)
    {
        throw stratum::_Exception("The debug scene tab is built only inside the overlay", __FILE__, __LINE__);
    }
    const float W = parent->getWidth();
    const float H = parent->getHeight();
    const bool mobile = tarn::ui->getIdiom() == 2;
    const bool narrow = W < DebugTabLayout::MIN_CONTENT_WIDTH;
    // Below the minimum width the layout is not squeezed: it keeps the minimum width and is placed
    // in a scroll area that moves sideways.
    layoutWidth = narrow ? DebugTabLayout::MIN_CONTENT_WIDTH : W;
    // The narrow layout gives up 7 more units of height, which make room for the 5-unit horizontal
    // scroll bar placed at H - 57.
    contentHeight = narrow ? H - 57.0f : H - 50.0f;
    const float Wp = layoutWidth;
    const float Hp = contentHeight;
    // L is the height of the lists and ch that of the info panel. With H = 650 in the wide,
    // non-mobile layout, Hp is 600, L is 0.75 * 600 - 45 = 405 and ch is 600 - 405 - 40 - 4 = 151.
    // The lists then run from 40 to 445 and the panel from 449 to 600, exactly the bottom.
    const float L = (mobile ? 0.66f : 0.75f) * Hp - 45.0f;
    const float m = mobile ? 2.0f : 4.0f;
    // The panel is as wide as both lists together. With Wp = 900 the lists span 5 to 300 and 305
    // to 600, and the panel, 595 wide from x = 5, also ends at 600.
    const float cw = 2.0f * Wp / 3.0f - 5.0f;
    const float ch = Hp - L - 40.0f - m;
    const stratum::String listFont = mobile ? "debug:0.8" : FONT;

    lumenui::Object* root = DebugTabLayout::addRoot("debugui_scene_root", parent);
    contentObject = root;
    if (narrow)
    {
        auto* area = place(new lumenui::ScrollArea("debugui_texture_scrollarea"), 0.0f, 0.0f, layoutWidth, H - 57.0f,
                            root);
        area->setAllowDrag(true);
        auto* bar = place(new lumenui::ScrollBarH("debugui_texture_scrollbar"), 2.0f, H - 57.0f, W - 4.0f, 5.0f, root);
        bar->setUseFading(false);
        contentObject = area;
    }
    // Everything below hangs under this object, so the same coordinates serve the wide and the
    // narrow layout.
    lumenui::Object* holder = contentObject;

    lumenui::TextImageButton* varsLabel = placeButton("debugui_scene_vars_label", 5.0f, 5.0f, Wp / 3.0f - 5.0f, 30.0f,
                                                      showAllVariables ? VARS_LABEL_ON : VARS_LABEL_OFF, holder);
    lumenui::ImageBox* varsBackground = DebugTabLayout::addBackground(
        "debugui_vars_bg", holder, planar::Rectangle(5.0f, 40.0f, Wp / 3.0f - 5.0f, L), true);
    auto* varsList = new uiextras::ListBox("debugui_vars_listbox");
    varsList->font = listFont;
    // The list is a child of its background, so its position is relative to that and starts at 0,
    // 0.
    variablesList = place(varsList, 0.0f, 0.0f, Wp / 3.0f - 5.0f, L, varsBackground);

    auto* info = place(new lumenui::Container("debugui_scene_info_container"), 5.0f, L + 40.0f + m, cw, ch, holder);
    // Hidden until refreshInfoPanel finds a selection to describe.
    info->setVisible(false);
    DebugTabLayout::addBackground("debugui_scene_info_container_img", info, planar::Rectangle(0.0f, 0.0f, cw, ch),
                                  false);
    auto* infoArea = place(new lumenui::ScrollArea("debugui_scene_info_scrollarea"), 0.0f, 0.0f, cw, ch, info);
    infoArea->setAllowDrag(true);
    place(new lumenui::ScrollBarV("debugui_scene_info_scrollbar"), cw - 5.0f, 0.0f, 5.0f, ch, info);
    auto* infoText = new lumenui::Label("debugui_scene_text");
    infoText->setFont(FONT);
    infoText->setProperty("horz_formatting", "left_wrapped");
    infoText->setProperty("vert_formatting", "top");
    infoText->setProperty("effect", "border");
    // The 40 units on the left are kept free for the column of edit buttons. Those are children of
    // the panel, not of the scroll area, so they stay put while the text scrolls.
    place(infoText, 40.0f, 0.0f, cw - 40.0f, ch, infoArea);
    const float buttonWidth = 40.0f - m;
    const float buttonHeight = ch / 4.0f - m;
    const struct
    {
        const char* name;
        const char* text;
        float y;
        Handler handler;
    } editButtons[] = {
        {"debugui_scene_inc", "+", 0.0f, &DebugTab_Scene::incrementSelected},
        {"debugui_scene_dec", "-", ch / 4.0f, &DebugTab_Scene::decrementSelected},
        {"debugui_scene_toggle", "T", ch / 2.0f, &DebugTab_Scene::toggleSelected},
        {"debugui_scene_reset", "/", 3.0f * ch / 4.0f, &DebugTab_Scene::resetSelectedVariable},
    };
    // Filled in the order of editButtons; the loop that attaches the handlers pairs the two arrays
    // by index.
    harray<lumenui::Object*> editObjects;
    for (const auto& b : editButtons)
    {
        editObjects.add(placeButton(b.name, 0.0f, b.y, buttonWidth, buttonHeight, b.text, info));
    }
    // A square of side ch - 10 whose right edge lies at cw - 5, where the vertical scroll bar
    // begins. With cw = 595 and ch = 151 it spans 449 to 590.
    place(new lumenui::ImageBox("debugui_scene_info_img"), cw - ch + 5.0f, 5.0f, ch - 10.0f, ch - 10.0f, info)
        ->setVisible(false);

    lumenui::TextImageButton* itemsLabel =
        placeButton("debugui_scene_items_label", Wp / 3.0f + 5.0f, 5.0f, Wp / 3.0f - 5.0f, 30.0f,
                    showAllItems ? ITEMS_LABEL_ON : ITEMS_LABEL_OFF, holder);
    lumenui::ImageBox* itemsBackground = DebugTabLayout::addBackground(
        "debugui_items_bg", holder, planar::Rectangle(Wp / 3.0f + 5.0f, 40.0f, Wp / 3.0f - 5.0f, L), true);
    auto* itemList = new uiextras::ListBox("debugui_items_listbox");
    itemList->font = listFont;
    itemsList = place(itemList, 0.0f, 0.0f, Wp / 3.0f - 5.0f, L, itemsBackground);

    statsLabel = DebugTabLayout::addStats("debugui_scene_stats", holder,
                                          planar::Rectangle(2.0f * Wp / 3.0f + 5.0f, 0.0f, Wp / 3.0f - 13.0f, Hp));
    // A child of the statistics label with a negative y, so it moves along whenever
    // refreshStatistics repositions that label.
    DebugTabLayout::addTitle("debugui_scene_stats_label", statsLabel,
                             planar::Rectangle(0.0f, -35.0f, Wp / 3.0f - 13.0f, 30.0f), "Stats:")
        ->setTextColor(lumen::Color(0, 255, 255, 255));

    onEvent(varsLabel, lumenui::Event::Click, this, &DebugTab_Scene::toggleAllVariables);
    onEvent(itemsLabel, lumenui::Event::Click, this, &DebugTab_Scene::toggleAllItems);
    onEvent(variablesList, "Select", this, &DebugTab_Scene::onVariableSelected);
    onEvent(itemsList, "Select", this, &DebugTab_Scene::onItemSelected);
    // Both lists can share one handler because editSelected finds out for itself which of them
    // holds the selection.
    onEvent(variablesList, "DoubleClick", this, &DebugTab_Scene::toggleSelected);
    onEvent(itemsList, "DoubleClick", this, &DebugTab_Scene::toggleSelected);
    for (int i = 0; i < static_cast<int>(editObjects.size()); ++i)
    {
        onEvent(editObjects[i], lumenui::Event::Click, this, editButtons[i].handler);
    }

    // The base stores the root too once this returns; the first refresh needs it now.
    content = root;
    refresh();
    buildSlotColumn();
    return root;
}

// The timer starts at 0, so the first positive step already triggers a refresh. It is set back to
// 1 without carrying the overshoot: with steps of 0.4 it goes 0.6, 0.2, -0.2, and the next refresh
// comes after 1.2 units of time.
void DebugTab_Scene::update(float timeStep)
{
    refreshTimer -= timeStep;
    if (refreshTimer < 0.0f)
    {
        refreshTimer = 1.0f;
        if (content != nullptr)
        {
            refresh();
        }
    }
}

bool DebugTab_Scene::partsExist() const
{
    return content != nullptr && variablesList != nullptr && itemsList != nullptr && statsLabel != nullptr;
}

void DebugTab_Scene::refresh()
{
    // The widget pointers are meaningful only while the contents exist.
    if (!partsExist())
    {
        return;
    }
    {
        // Covers both the making of the rows, which itself reads variables and item counts, and
        // the filling of the lists. The engine's recorders can see the flag through the published
        // records.
        RefreshingScope scope(records.refreshing);
        // The selected names must be read before the lists are filled, because they are looked up
        // with the old index in the old name arrays. The selection thus follows the name: if a new
        // row appears above the selected one, the index moves down with it.
        const Rows variableRows = makeVariableRows(getSelectedVariableName());
        const Rows itemRows = makeItemRows(getSelectedItemName());
        if (fillListBox(variablesList, variableRows.texts))
        {
            // Replaced only together with the rows on display. If the names changed while the list
            // kept its old rows, an index would lead to the wrong variable.
            variableRowNames = variableRows.names;
            if (variableRows.selected != -1)
            {
                variablesList->setSelectedIndex(variableRows.selected);
            }
        }
        if (fillListBox(itemsList, itemRows.texts))
        {
            itemRowNames = itemRows.names;
            if (itemRows.selected != -1)
            {
                itemsList->setSelectedIndex(itemRows.selected);
            }
            lumenui::Dataset* dataset = uiDataset();
            for (int i = 0; i < static_cast<int>(itemRowNames.size()); ++i)
            {
                itemsList->setItemImage(i, itemImage(dataset, itemRowNames[i]));
            }
        }
    }
    refreshStatistics();
    refreshInfoPanel();
}

// Recorded names come first, then, if all are wanted, the rest of the dictionary in a different
// colour. Texts and names are always added in pairs, which keeps a row's index valid in both
// arrays.
DebugTab_Scene::Rows DebugTab_Scene::makeVariableRows(const stratum::String& selectedName) const
{
    Rows rows;
    for (const stratum::String& name : records.variables)
    {
        try
        {
            // Read before anything is added, so an unknown name leaves both arrays untouched and
            // equally long.
            const stratum::String value = tarn::variables.get(name).getValue();
            rows.texts.add(name + ": [c:FFFF00]" + value + "[/c]");
            rows.names.add(name);
        }
        catch (const _UnknownVariableException&)
        {
            // A name the dictionary does not hold gets no row.
        }
    }
    if (showAllVariables)
    {
        for (const auto& [name, variable] : tarn::variables.variables)
        {
            if (!records.variables.contains(name))
            {
                rows.texts.add("[c:00AF7C]" + name + ": [/c][c:FFFF00]" + variable.value + "[/c]");
                rows.names.add(name);
            }
        }
    }
    // An empty name means that nothing was selected; it gives -1 without a search.
    rows.selected = selectedName != "" ? rows.names.indexOf(selectedName) : -1;
    return rows;
}

// Collects the candidate names first, without duplicates, and then makes a row for each one whose
// count can be read. The recorded items lead, followed by those known only from the dataset's
// images.
DebugTab_Scene::Rows DebugTab_Scene::makeItemRows(const stratum::String& selectedName) const
{
    lumenui::Dataset* dataset = uiDataset();
    harray<stratum::String> candidates;
    for (const stratum::String& item : records.items)
    {
        if (!candidates.contains(item))
        {
            candidates.add(item);
        }
    }
    if (showAllItems)
    {
        for (const auto& entry : dataset->getImages())
        {
            const stratum::String& imageName = entry.first;
            if (imageName.startsWith(ITEM_IMAGE_PREFIX))
            {
                // Cuts after the first slash: in "items/lamp" it is at index 5, so the name starts
                // at 6 and is "lamp". Later slashes stay part of the name, which lets itemImage
                // put the prefix back and find the same image.
                const stratum::String item = imageName.substring(static_cast<int>(imageName.find('/')) + 1, -1);
                if (!candidates.contains(item))
                {
                    candidates.add(item);
                }
            }
        }
    }
    Rows rows;
    for (const stratum::String& item : candidates)
    {
        int count = 0;
        try
        {
            count = Inventory::getItemCount(item);
        }
        catch (const _ItemImageError&)
        {
            // Skips the text and the name alike, so the two arrays stay aligned.
            continue;
        }
        const stratum::String label = itemLabel(dataset, item);
        if (count == 0)
        {
            // An item not held is white when the scene recorded it and dark green when it is
            // listed only because all items are shown. Held items are bright green, and the number
            // appears only when the count is not 1.
            const char* color = records.items.contains(item) ? "[c:FFFFFF]" : "[c:00AF7C]";
            rows.texts.add(color + label + "[/c]");
        }
        else if (count == 1)
        {
            rows.texts.add("[c:00FF00]" + label + "[/c]");
        }
        else
        {
            rows.texts.add("[c:00FF00]" + label + "[/c]: [c:FFFF00]" + stratum::String(count) + "[/c]");
        }
        rows.names.add(item);
    }
    rows.selected = selectedName != "" ? rows.names.indexOf(selectedName) : -1;
    return rows;
}

// Without an active scene the three arrays stay empty and every figure is shown as zero.
void DebugTab_Scene::refreshStatistics()
{
    lumenui::Object* sceneRoot = tarn::activeScene != nullptr ? tarn::activeScene->getRoot() : nullptr;
    harray<lumenui::Object*> objects;
    harray<lumenui::Object*> videos;
    harray<lumenui::Texture*> textures;
    if (sceneRoot != nullptr)
    {
        collectObjects(sceneRoot, objects);
        tarn::collectVideoObjects(sceneRoot, videos);
        tarn::collectTextures(sceneRoot, textures);
    }
    std::int64_t bytes = 0;
    for (lumenui::Texture* texture : textures)
    {
        lumen::Texture* deviceTexture = texture->getTexture();
        if (deviceTexture == nullptr)
        {
            // A texture without a device texture adds no bytes but still counts in the number of
            // textures shown.
            continue;
        }
        const int inMemory = deviceTexture->getCurrentVRamSize();
        // Only one of the two sizes is added: the video memory size, or the asynchronously loaded
        // size when the first is 0. The sum is 64-bit, so many large textures cannot overflow it.
        bytes += inMemory != 0 ? inMemory : deviceTexture->getCurrentAsyncRamSize();
    }
    int activeVideos = 0;
    for (lumenui::Object* object : videos)
    {
        // The unchecked cast relies on collectVideoObjects gathering nothing but TarnVideoObject
        // instances.
        auto* video = static_cast<TarnVideoObject*>(object);
        if (video->getClip() != nullptr && !video->isHiddenForPlayback() && !video->getClip()->isDone())
        {
            ++activeVideos;
        }
    }
    const stratum::String text = stratum::format(
        "Objects: [c:FFFF00]%d[/c]\nVideo clips: [c:FFFF00]%d[/c]\nActive video clips: [c:FFFF00]%d[/c]\n"
        "Textures: [c:FFFF00]%d[/c]\nTexture RAM: [c:FFFF00]%.1f MB[/c]",
        static_cast<int>(objects.size()), static_cast<int>(videos.size()), activeVideos,
        static_cast<int>(textures.size()), static_cast<double>(bytes) / 1048576.0);
    statsLabel->setText(text);
    // The text ends 5 units above the bottom of its parent; the heading follows 35 units above it.
    const float textHeight = scrib::mainRenderer->getTextHeight(FONT, text, statsLabel->getWidth());
    const float parentHeight = statsLabel->getParent() != nullptr ? statsLabel->getParent()->getHeight() : 0.0f;
    // With a parent 600 high and text 90 high, the label goes to y = 505 and its heading to 470.
    // The position is worked out on each refresh because the text height can change.
    statsLabel->setY(parentHeight - textHeight - 5.0f);
}

void DebugTab_Scene::refreshInfoPanel()
{
    lumenui::Dataset* dataset = uiDataset();
    auto* info = dynamic_cast<lumenui::Container*>(dataset->tryGetObject("debugui_scene_info_container"));
    if (info == nullptr)
    {
        return;
    }
    // With nothing selected in either list the panel is hidden, edit buttons included.
    if (variablesList->getSelectedIndex() == -1 && itemsList->getSelectedIndex() == -1)
    {
        info->setVisible(false);
        return;
    }
    auto* image = dynamic_cast<lumenui::ImageBox*>(findPart("debugui_scene_info_img"));
    auto* label = dynamic_cast<lumenui::Label*>(findPart("debugui_scene_text"));
    auto* area = dynamic_cast<lumenui::ScrollArea*>(findPart("debugui_scene_info_scrollarea"));
    if (image == nullptr || label == nullptr || area == nullptr)
    {
        return;
    }
    info->setVisible(true);
    stratum::String text;
    const stratum::String variable = getSelectedVariableName();
    // A selected variable takes precedence over an item, the same order as in editSelected, so the
    // panel describes what the buttons will change.
    if (variable != "")
    {
        VariableDictionary::Variable& entry = tarn::variables.get(variable);
        // The asterisk marks a variable whose value is not its default.
        text = "Var: [c:00FF00]" + variable + "[/c]" + (entry.isDefault() ? "" : " *") + "\n[c:FFFF00]" +
               entry.getValue() + "[/c]";
        image->setVisible(false);
    }
    else
    {
        const stratum::String item = getSelectedItemName();
        const stratum::String key = ITEM_TEXT_PREFIX + item;
        int count = 0;
        try
        {
            count = Inventory::getItemCount(item);
        }
        catch (const _ItemImageError&)
        {
            // Its image went away since the rows were made: none can be held.
        }
        // Shows the bare name and the display name separately, so a missing text entry appears as
        // UNKNOWN here, whereas the list falls back to the bare name.
        text = "Item: [c:00FF00]" + item + "[/c]" + "\nName: [c:FFFF00]" +
               (dataset->hasText(key) ? dataset->getText(key) : stratum::String("UNKNOWN")) + "[/c]" +
               "\nCount: [c:FFFF00]" + stratum::String(count) + "[/c]";
        lumenui::BaseImage* picture = itemImage(dataset, item);
        if (picture != nullptr)
        {
            image->setImage(picture);
        }
        // Without a picture the box is hidden rather than emptied, so the previous item's image
        // does not show.
        image->setVisible(picture != nullptr);
    }
    label->setText(text);
    // The label is never shorter than the panel: in a panel 151 high, text of 90 gives 151 and
    // text of 400 gives 400, which can then be scrolled.
    const float height =
        std::max(scrib::mainRenderer->getTextHeight(label->getFont(), text, label->getWidth()), info->getHeight());
    // The scroll position returns to the top only when the height changes. Doing so
    // unconditionally would throw the reader back to the top at every timed refresh.
    if (height != label->getHeight())
    {
        label->setHeight(height);
        area->setHeight(height);
        area->setY(0.0f);
    }
}

void DebugTab_Scene::recordSceneVariable(const stratum::String& name)
{
    tarn::recordSceneVariable(name);
}

void DebugTab_Scene::recordSceneItem(const stratum::String& name)
{
    tarn::recordSceneItem(name);
}

void DebugTab_Scene::clearSceneRecords()
{
    records.clear();
}

stratum::String DebugTab_Scene::getSelectedVariableName()
{
    // Both bounds are checked: -1 stands for no selection or missing widgets, and the upper bound
    // covers a list whose rows outnumber the stored names.
    const int index = partsExist() ? variablesList->getSelectedIndex() : -1;
    return index >= 0 && index < static_cast<int>(variableRowNames.size()) ? variableRowNames[index]
                                                                           : stratum::String();
}

stratum::String DebugTab_Scene::getSelectedItemName()
{
    const int index = partsExist() ? itemsList->getSelectedIndex() : -1;
    return index >= 0 && index < static_cast<int>(itemRowNames.size()) ? itemRowNames[index] : stratum::String();
}

void DebugTab_Scene::toggleAllVariables(lumenui::EventArgs*)
{
    showAllVariables = !showAllVariables;
    // The heading is changed here because refresh does not touch it. build picks the heading from
    // the same flag, so the choice survives the overlay's contents being rebuilt.
    setLabelText(findPart("debugui_scene_vars_label"), showAllVariables ? VARS_LABEL_ON : VARS_LABEL_OFF);
    refresh();
}

void DebugTab_Scene::toggleAllItems(lumenui::EventArgs*)
{
    showAllItems = !showAllItems;
    setLabelText(findPart("debugui_scene_items_label"), showAllItems ? ITEMS_LABEL_ON : ITEMS_LABEL_OFF);
    refresh();
}

void DebugTab_Scene::onVariableSelected(lumenui::EventArgs*)
{
    // An index of -1 means this list was just cleared, perhaps by the other list's handler.
    // Returning then keeps the two handlers from wiping out each other's selection.
    if (!partsExist() || variablesList->getSelectedIndex() == -1)
    {
        return;
    }
    const stratum::String name = getSelectedVariableName();
    if (name != "")
    {
        stratum::Log::writePlain("VAR", name + ": " + tarn::variables.get(name).getValue());
    }
    itemsList->setSelectedIndex(-1);
    refresh();
}

void DebugTab_Scene::onItemSelected(lumenui::EventArgs*)
{
    if (!partsExist() || itemsList->getSelectedIndex() == -1)
    {
        return;
    }
    // Needed because a selected variable wins over an item: if it stayed selected, the panel and
    // the edit buttons would keep acting on the variable.
    variablesList->setSelectedIndex(-1);
    refresh();
}

// The return value decides whether the caller resets the scene, so paths that change nothing
// return false.
bool DebugTab_Scene::editSelected(Edit edit)
{
    const stratum::String variable = getSelectedVariableName();
    if (variable != "")
    {
        VariableDictionary::Variable& entry = tarn::variables.get(variable);
        const stratum::String value = entry.getValue();
        // Text values are left alone by all three edits; only resetSelectedVariable can change
        // them.
        if (!value.isNumber())
        {
            return false;
        }
        const long long number = leadingInteger(value);
        switch (edit)
        {
        case Edit::Increment:
            // The step works on the integer part, so "2.7" becomes "3" here and "1" when
            // decremented.
            entry.setValue(stratum::format("%lld", number + 1), false);
            break;
        case Edit::Decrement:
            entry.setValue(stratum::format("%lld", number - 1), false);
            break;
        case Edit::Toggle:
            // Compares the text, not the number: exactly "0" becomes "1", and any other number,
            // such as "5", becomes "0".
            entry.setValue(value == "0" ? "1" : "0", false);
            break;
        }
        return true;
    }
    const stratum::String item = getSelectedItemName();
    if (item == "")
    {
        return false;
    }
    switch (edit)
    {
    case Edit::Increment:
        Inventory::addItem(item);
        return true;
    case Edit::Decrement:
        if (!Inventory::hasItem(item))
        {
            return false;
        }
        Inventory::removeItem(item);
        return true;
    case Edit::Toggle:
        if (!Inventory::hasItem(item))
        {
            Inventory::addItem(item);
            return true;
        }
        // Loops until none is left, so toggling an item held three times removes all of it;
        // toggling again adds it once.
        while (Inventory::hasItem(item))
        {
            Inventory::removeItem(item);
        }
        return true;
    }
    return false;
}

void DebugTab_Scene::incrementSelected(lumenui::EventArgs*)
{
    if (editSelected(Edit::Increment))
    {
        // The reset comes before the refresh, so the lists show the state the reset leaves behind.
        // The refresh runs even when nothing was changed.
        resetScene();
    }
    refresh();
}

void DebugTab_Scene::decrementSelected(lumenui::EventArgs*)
{
    if (editSelected(Edit::Decrement))
    {
        resetScene();
    }
    refresh();
}

void DebugTab_Scene::toggleSelected(lumenui::EventArgs*)
{
    if (editSelected(Edit::Toggle))
    {
        resetScene();
    }
    refresh();
}

void DebugTab_Scene::resetSelectedVariable(lumenui::EventArgs*)
{
    const stratum::String variable = getSelectedVariableName();
    // Applies to variables only: with an item selected the scene is not reset and the tab is
    // merely refreshed. There is no number check, so text values return to their default as well.
    if (variable != "")
    {
        VariableDictionary::Variable& entry = tarn::variables.get(variable);
        entry.setValue(entry.defaultValue, true);
        resetScene();
    }
    refresh();
}

void DebugTab_Scene::resetScene()
{
    if (tarn::activeScene != nullptr)
    {
        tarn::activeScene->reset();
    }
}

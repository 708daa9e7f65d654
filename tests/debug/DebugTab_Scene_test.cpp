// The overlay's scene tab: its layout, the variable and item rows, the info panel, the edit buttons, the
// statistics and the variable save slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "debug/DebugTab_Scene.h"
#include "debug/VariableSlots.h"
#include "engine/Chapter.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/objects/ColorImage.h"
#include "tests/debug/DebugFixture.h"
#include "tests/engine/BindingFixture.h"
#include "tests/text/TestFont.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarH.h"
#include "ui/widgets/TextImageButton.h"

namespace tarn::test
{
namespace
{

using Names = harray<stratum::String>;

// The font "debug" with 10-pixel characters and 24-pixel lines.
void makeTestDebugFont()
{
    // The renderer that takes the font exists only after scrib::init(), so this has to run after
    // it, as SetUp does. The tab's lists name this font, and the row tests need it before anything
    // is built.
    TestFont* font = new TestFont("debug");
    font->addAscii();
    scrib::mainRenderer->registerFont(font, true);
}

class SceneTabTest : public BindingFixture
{
protected:
    // The text file is written in the constructor because it must be there before SetUp starts the
    // game. It gives the item "key" the display name "Old key"; the other items get no text, which
    // the row and info tests rely on.
    SceneTabTest() { game.write("data/ui/texts/ui.txt", "obj_key\n{\nOld key\n}\n"); }

    void SetUp() override
    {
        BindingFixture::SetUp();
        // Spelling out std::pair once is enough to fix the element type of the whole list. The
        // values given here also serve as the defaults: resetting "score" after an edit brings
        // back 7, and "alpha" goes back to 0.
        for (const auto& [name, value] : {std::pair{"score", "7"}, {"door", "closed"}, {"alpha", "0"}, {"zeta", "1"}})
        {
            tarn::variables.create(name, value, true);
        }
        scrib::init();
        makeTestDebugFont();
        // Fixes the idiom before the game starts, so that a test which sets nothing gets the
        // desktop layout. The layout test switches it to "mobile" for one case.
        tarn::config["target"] = "pc";
        start();
        // Each item gets an image under "items/" in the UI dataset, which the rows and the info
        // panel show. No test records or holds "rope", so it can appear only in the list of all
        // items.
        for (const char* item : {"key", "coin", "lamp", "rope"})
        {
            auto* image = new tarn::ColorImage("0x336699");
            image->setName(stratum::String("items/") + item);
            ui->getChapter()->registerImage(image);
        }
        // Replaces the script's reset hook by a counter. The edit tests compare resets() before
        // and after an action to learn whether the tab asked for a scene reset.
        LuaInterface::execute(LuaInterface::mainState, "resets = 0 function ui.OnSceneReset() resets = resets + 1 end");
        tab = std::make_unique<DebugTab_Scene>();
    }

    void TearDown() override
    {
        // Takes down in the reverse order of SetUp: the tab while the game it was built in still
        // stands, then the game, and the text library last, after the objects that use its font.
        tab.reset();
        BindingFixture::TearDown();
        scrib::destroy();
    }

    // The overlay root stand-in the tab is built under.
    lumenui::Object* panel(float width, float height)
    {
        // The name is fixed, and the dataset refuses a name it already holds, so a test that
        // builds more than once has to call unbuild() in between.
        auto* object = new lumenui::Object("debugui_root");
        object->setRect(0.0f, 0.0f, width, height);
        ui->getChapter()->registerObjects(object);
        ui->getRootObject()->addChild(object);
        return object;
    }

    // The default is wide enough to need no sideways scrolling. The tab's root starts 50 units
    // down, so a height of 600 leaves 550 for the contents.
    void build(float width = 1024.0f, float height = 600.0f) { tab->build(panel(width, height)); }
    // Destroys the contents, then the overlay root stand-in.
    void unbuild()
    {
        // The tab lets go of its contents before their parent is destroyed, so it holds no
        // pointers to dead objects. The tab object itself survives, and with it whatever it
        // remembers for the next build.
        tab->deactivate();
        ui->getChapter()->destroyObjects(part("debugui_root"));
    }

    static bool logged(const stratum::String& text)
    {
        // Searches everything captured since the last LogCapture::clear(). A test that expects a
        // line to be absent must clear first if an earlier step could have logged it.
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.contains(text))
            {
                return true;
            }
        }
        return false;
    }

    // A failed ASSERT returns from this helper only and the test goes on, so later failures in the
    // same test may just follow from a script that did not run.
    void inScene(const stratum::String& code) { ASSERT_TRUE(tarn::activeScene->execute(code, true)) << code; }

    template <typename T = lumenui::Object> T* part(const stratum::String& name)
    {
        // Gives null both when no object has the name and when it is of another type. The layout
        // and slot tests use this to prove that a part was not built; elsewhere the result is used
        // unchecked, so the part must exist.
        return dynamic_cast<T*>(ui->getChapter()->tryGetObject(name));
    }
    // Looked up by name on every call instead of being kept, because unbuild() destroys the list
    // and the next build makes a new one.
    uiextras::ListBox* variablesList() { return part<uiextras::ListBox>("debugui_vars_listbox"); }
    uiextras::ListBox* itemsList() { return part<uiextras::ListBox>("debugui_items_listbox"); }
    Names variableRows() { return variablesList()->getItemTexts(); }
    Names itemRows() { return itemsList()->getItemTexts(); }
    stratum::String infoText() { return part<lumenui::Label>("debugui_scene_text")->getText(); }
    bool infoShown() { return part("debugui_scene_info_container")->isVisible(); }
    int resets() { return run("return resets").toInt(); }
    stratum::String value(const char* name) { return tarn::variables.get(name).getValue(); }

    // Where the part lies in the space the tab's root is placed in (the root's own rectangle's space).
    planar::Rectangle box(const stratum::String& name)
    {
        // The root lies at y 50 in that space, so a part at y 0 inside the root comes out at y 50.
        // Results can be compared with the root's own getRect(), but not with a part's getY().
        return part(name)->getBoundingRect(part("debugui_scene_root"));
    }
    static float right(const planar::Rectangle& r) { return r.x + r.w; }
    static float bottom(const planar::Rectangle& r) { return r.y + r.h; }
    // A hundredth of a unit spares the rounding of thirds.
    static bool inside(const planar::Rectangle& inner, const planar::Rectangle& outer)
    {
        return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f && right(inner) <= right(outer) + 0.01f &&
               bottom(inner) <= bottom(outer) + 0.01f;
    }
    static bool overlap(const planar::Rectangle& a, const planar::Rectangle& b)
    {
        // Rectangles that merely touch do not overlap: if one ends at 100 and the other starts
        // there, 100 < 100 - 0.01 is false.
        return a.x < right(b) - 0.01f && b.x < right(a) - 0.01f && a.y < bottom(b) - 0.01f && b.y < bottom(a) - 0.01f;
    }

    std::unique_ptr<DebugTab_Scene> tab;
};

TEST_F(SceneTabTest, BelowEightHundredUnitsTheContentsScrollSideways)
{
    // The widths sit on both sides of the limit: 799 scrolls, 800 does not. The third case is wide
    // and mobile, so the idiom alone is seen not to cause scrolling.
    struct Case
    {
        float width;
        bool mobile;
        bool narrow;
    } cases[] = {
        {799.0f, false, true},
        {800.0f, false, false},
        {1200.0f, true, false},
    };
    // The info panel's height at 550 units of content, by idiom.
    float infoHeight[2] = {0.0f, 0.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        tarn::config["target"] = c.mobile ? "mobile" : "pc";
        // A changed idiom is read again only after a drawn frame. Without this draw the tab would
        // be built with the idiom of the previous case.
        ui->draw();
        build(c.width, 600.0f);
        auto* root = part("debugui_scene_root");
        ASSERT_NE(root, nullptr);
        const planar::Rectangle rootRect = root->getRect();
        EXPECT_EQ(text(rootRect), text(planar::Rectangle(0.0f, 50.0f, c.width, 550.0f)));
        auto* area = part<lumenui::ScrollArea>("debugui_texture_scrollarea");
        auto* bar = part<lumenui::ScrollBarH>("debugui_texture_scrollbar");
        EXPECT_EQ(area != nullptr, c.narrow);
        EXPECT_EQ(bar != nullptr, c.narrow);
        // The columns hang under the scroll area when there is one and directly under the root
        // otherwise, so the checks below work on whichever holds them.
        lumenui::Object* content = c.narrow ? static_cast<lumenui::Object*>(area) : root;
        if (c.narrow)
        {
            // Of the root's 550 units the area takes 543. The bar covers 543 to 548, which leaves
            // 2 units below it, and it is inset by 2 on each side: 799 wide gives a bar of 795.
            EXPECT_EQ(text(area->getRect()), text(planar::Rectangle(0.0f, 0.0f, 800.0f, 543.0f)));
            EXPECT_TRUE(area->isAllowDrag());
            EXPECT_EQ(text(bar->getRect()), text(planar::Rectangle(2.0f, 543.0f, c.width - 4.0f, 5.0f)));
            EXPECT_FALSE(bar->isUseFading());
        }
        // The columns, in the content: at least 800 units wide, as high as the root leaves it.
        const planar::Rectangle contentRect = content == root ? rootRect : box(content->getName());
        EXPECT_FLOAT_EQ(contentRect.w, std::max(c.width, 800.0f));
        // A scrolling area is wider than the root, 800 against 799, and would fail as it is.
        // Putting in the root's width leaves the position and the height to be checked.
        EXPECT_TRUE(inside(planar::Rectangle(contentRect.x, contentRect.y, rootRect.w, contentRect.h), rootRect));
        EXPECT_EQ(part("debugui_scene_vars_label")->getParent(), content);
        EXPECT_EQ(part("debugui_scene_stats")->getParent(), content);
        const planar::Rectangle varsLabel = box("debugui_scene_vars_label");
        const planar::Rectangle vars = box("debugui_vars_bg");
        const planar::Rectangle itemsLabel = box("debugui_scene_items_label");
        const planar::Rectangle items = box("debugui_items_bg");
        const planar::Rectangle info = box("debugui_scene_info_container");
        const planar::Rectangle stats = box("debugui_scene_stats");
        // The statistics are not in this list; their sides are checked below on their own, and
        // their height has its own test.
        for (const auto& [name, r] : {std::pair{"variables label", varsLabel},
                                      {"variables", vars},
                                      {"items label", itemsLabel},
                                      {"items", items},
                                      {"info", info}})
        {
            EXPECT_TRUE(inside(r, contentRect)) << name << " " << text(r) << " in " << text(contentRect);
            EXPECT_GT(r.w, 0.0f) << name;
            EXPECT_GT(r.h, 0.0f) << name;
        }
        // Variables, items and statistics side by side; each list under its label, as wide and as high as the other.
        EXPECT_FLOAT_EQ(varsLabel.x, vars.x);
        EXPECT_FLOAT_EQ(varsLabel.w, vars.w);
        EXPECT_FLOAT_EQ(itemsLabel.x, items.x);
        EXPECT_FLOAT_EQ(itemsLabel.w, items.w);
        EXPECT_LE(bottom(varsLabel), vars.y);
        EXPECT_FLOAT_EQ(items.y, vars.y);
        EXPECT_FLOAT_EQ(items.w, vars.w);
        EXPECT_FLOAT_EQ(items.h, vars.h);
        EXPECT_LT(right(vars), items.x);
        EXPECT_LT(right(items), stats.x);
        EXPECT_GE(stats.x, contentRect.x);
        EXPECT_LE(right(stats), right(contentRect) + 0.01f);
        // The info panel below both lists, as wide as the two, down to the content's bottom.
        EXPECT_LT(bottom(vars), info.y);
        EXPECT_FLOAT_EQ(info.x, vars.x);
        EXPECT_FLOAT_EQ(right(info), right(items));
        EXPECT_FLOAT_EQ(bottom(info), bottom(contentRect));
        EXPECT_GT(vars.h, info.h) << "the lists take the larger part of the height";
        const planar::Rectangle parts[] = {varsLabel, vars, itemsLabel, items, info, stats};
        for (std::size_t i = 0; i < std::size(parts); ++i)
        {
            // Starting at i + 1 compares each pair once and no part with itself.
            for (std::size_t j = i + 1; j < std::size(parts); ++j)
            {
                EXPECT_FALSE(overlap(parts[i], parts[j])) << text(parts[i]) << " and " << text(parts[j]);
            }
        }
        // Each list fills its box.
        EXPECT_EQ(text(variablesList()->getRect()), text(planar::Rectangle(0.0f, 0.0f, vars.w, vars.h)));
        EXPECT_EQ(text(itemsList()->getRect()), text(planar::Rectangle(0.0f, 0.0f, items.w, items.h)));
        EXPECT_EQ(variablesList()->font, c.mobile ? "debug:0.8" : "debug");
        EXPECT_EQ(itemsList()->font, variablesList()->font);
        // The four edit buttons stacked down the info panel's left edge, in order, left of its text.
        auto* panel = part("debugui_scene_info_container");
        // The panel's own rectangle and the bounding rectangles taken relative to the panel are in
        // the same space, so the buttons can be compared with it directly.
        const planar::Rectangle panelRect = panel->getRect();
        const planar::Rectangle textRect = part("debugui_scene_text")->getBoundingRect(panel);
        // Holds the bottom edge of the previous button. Each button must start at or below it, so
        // gaps are allowed but a changed order or an overlap fails.
        float above = panelRect.y;
        for (const char* name :
             {"debugui_scene_inc", "debugui_scene_dec", "debugui_scene_toggle", "debugui_scene_reset"})
        {
            const planar::Rectangle button = part(name)->getBoundingRect(panel);
            EXPECT_TRUE(inside(button, panelRect)) << name << " " << text(button) << " in " << text(panelRect);
            EXPECT_FLOAT_EQ(button.x, panelRect.x) << name;
            EXPECT_GE(button.y, above) << name;
            EXPECT_GT(button.h, 0.0f) << name;
            EXPECT_LE(right(button), textRect.x) << name;
            above = bottom(button);
        }
        // After the loop this is the bottom of the last button. It must lie in the lowest quarter
        // of the panel, which fails if the four are squeezed together at the top.
        EXPECT_GT(above, panelRect.y + 0.75f * panelRect.h) << "the buttons share the panel's height";
        // The narrow case is left out because its content is 543 high instead of 550. The two wide
        // cases differ in idiom at equal height, so their panels can be compared.
        if (!c.narrow)
        {
            infoHeight[c.mobile ? 1 : 0] = info.h;
        }
        unbuild();
    }
    EXPECT_GT(infoHeight[1], infoHeight[0]) << "the mobile idiom's lists leave the info panel more room";
}

TEST_F(SceneTabTest, NothingRecordedShowsEmptyListsAndNoInfo)
{
    // Variables and item images exist at this point, but no script has recorded one. Until the
    // lists are switched to show all, existing is not enough for a row.
    build();
    EXPECT_EQ(variableRows(), Names{});
    EXPECT_EQ(itemRows(), Names{});
    EXPECT_FALSE(infoShown());
    EXPECT_EQ(part<lumenui::TextImageButton>("debugui_scene_vars_label")->getText(), "Scene Variables:");
    EXPECT_EQ(part<lumenui::TextImageButton>("debugui_scene_items_label")->getText(), "Scene Items:");
}

// A part whose name the UI dataset already holds is refused: building fails, the object that holds the name stays,
// and the refused part is deleted (the sanitizer build reports it as a leak otherwise).
TEST_F(SceneTabTest, PartWhoseNameIsTakenIsRefusedAndDeleted)
{
    // Registered before the tab is built, so the tab's own panel of that name is the second one
    // and gets refused.
    auto* existing = new lumenui::Object("debugui_scene_info_container");
    ui->getChapter()->registerObjects(existing);
    EXPECT_THROW(build(), stratum::_Exception);
    EXPECT_EQ(part("debugui_scene_info_container"), existing);
}

TEST_F(SceneTabTest, VariableRowsListTheScenesOwnFirstThenTheOthersByName)
{
    // "nosuch" is recorded but no such variable exists, so it gets no row. The rest keep the order
    // of recording: score comes before door, although door would come first by name.
    inScene("debug.registerVar('score'); debug.registerVar('nosuch'); debug.registerVar('door')");
    build();
    const Names own = {"score: [c:FFFF00]7[/c]", "door: [c:FFFF00]closed[/c]"};
    EXPECT_EQ(variableRows(), own);

    variablesList()->setSelectedIndex(1);
    // The tests pass null where a real click passes event arguments, so these handlers must work
    // without reading them. Only the slot handlers are given real arguments.
    tab->toggleAllVariables(nullptr);
    EXPECT_EQ(part<lumenui::TextImageButton>("debugui_scene_vars_label")->getText(), "[c:FFFF00]All Variables:[/c]");
    Names all = own;
    // These are the remaining variables in name order, including those the game itself keeps.
    // Their values are read when the test runs, since some depend on the running game. score and
    // door are not repeated here.
    for (const char* name : {"active_scene", "alpha", "items", "prev_scene", "profile_dir", "profile_name", "zeta"})
    {
        all.add(stratum::String("[c:00AF7C]") + name + ": [/c][c:FFFF00]" + value(name) + "[/c]");
    }
    EXPECT_EQ(variableRows(), all);
    EXPECT_EQ(tab->getSelectedVariableName(), "door") << "the selection follows its name";

    // The flag and the recorded names outlive the contents.
    unbuild();
    build();
    EXPECT_EQ(part<lumenui::TextImageButton>("debugui_scene_vars_label")->getText(), "[c:FFFF00]All Variables:[/c]");
    EXPECT_EQ(variableRows(), all);

    // With 2 own and 7 other rows, zeta is at index 8. Switching back leaves 2 rows, none of them
    // zeta, so the selection has to be dropped instead of moving to another row.
    variablesList()->setSelectedIndex(all.size() - 1);
    ASSERT_EQ(tab->getSelectedVariableName(), "zeta");
    tab->toggleAllVariables(nullptr);
    EXPECT_EQ(variableRows(), own);
    EXPECT_EQ(variablesList()->getSelectedIndex(), -1) << "a row that went away loses the selection";
    EXPECT_EQ(tab->getSelectedVariableName(), "");
}

TEST_F(SceneTabTest, ItemRowsAreColouredByCount)
{
    Inventory::addItem("coin");
    Inventory::addItem("lamp");
    Inventory::addItem("lamp");
    // Asking for an item with hasItem records it just as registerItem does, which is how lamp gets
    // its row. "nosuch" is recorded too but is not a known item, so it has none.
    inScene("debug.registerItem('key'); debug.registerItem('coin'); debug.registerItem('nosuch'); "
            "inventory.hasItem('lamp')");
    build();
    // None held is white, one is green without a number, and two or more add the count. key shows
    // its text "Old key"; coin and lamp have no text and show their own names.
    const Names own = {"[c:FFFFFF]Old key[/c]", "[c:00FF00]coin[/c]", "[c:00FF00]lamp[/c]: [c:FFFF00]2[/c]"};
    EXPECT_EQ(itemRows(), own);
    tab->toggleAllItems(nullptr);
    EXPECT_EQ(part<lumenui::TextImageButton>("debugui_scene_items_label")->getText(), "[c:FFFF00]All Items:[/c]");
    EXPECT_EQ(itemRows(), own + Names{"[c:00AF7C]rope[/c]"});
    tab->toggleAllItems(nullptr);
    EXPECT_EQ(itemRows(), own);
    // Each row shows its item's image.
    const auto& rows = itemsList()->getItems();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(rows[i].image, nullptr) << i;
        EXPECT_EQ(rows[i].image->getImage(),
                  ui->getChapter()->getImage(Names{"items/key", "items/coin", "items/lamp"}[i]));
    }
}

TEST_F(SceneTabTest, ClicksReachTheTabThroughTheUIDatasetsEvents)
{
    inScene("debug.registerVar('alpha')");
    build();
    // Acts as a click on the row's own button, then lets the dataset deliver the event. The tab's
    // handler has run by the time the lambda returns.
    auto clickRow = [&](uiextras::ListBox* list, int row)
    {
        lumenui::EventArgs args(list->getItems()[row].button);
        list->onItemClicked(&args);
        ui->getChapter()->processEvents();
    };
    auto click = [&](const char* name)
    {
        part(name)->triggerEvent(lumenui::Event::Click, 1);
        ui->getChapter()->processEvents();
    };
    // The first click on a row only selects it and leaves the value at 0. From there alpha runs
    // through 1 by the second click, 2, 1, and 0 by the toggle.
    clickRow(variablesList(), 0);
    EXPECT_EQ(tab->getSelectedVariableName(), "alpha");
    EXPECT_TRUE(infoShown());
    EXPECT_TRUE(logged("[VAR] alpha: 0"));
    // A second click on the selected row toggles it.
    clickRow(variablesList(), 0);
    EXPECT_EQ(value("alpha"), "1");
    click("debugui_scene_inc");
    EXPECT_EQ(value("alpha"), "2");
    click("debugui_scene_dec");
    EXPECT_EQ(value("alpha"), "1");
    click("debugui_scene_toggle");
    EXPECT_EQ(value("alpha"), "0");
    // The toggle has just left alpha at its default of 0, where a reset would show no effect. The
    // value is moved away to 5 first.
    tarn::variables.get("alpha").setValue("5", true);
    click("debugui_scene_reset");
    EXPECT_EQ(value("alpha"), "0");
    click("debugui_scene_vars_label");
    EXPECT_TRUE(tab->isShowingAllVariables());
    click("debugui_scene_items_label");
    EXPECT_TRUE(tab->isShowingAllItems());
    // No item is recorded or held in this test, so all rows are there by name alone and the first
    // is coin. Selecting it also clears the selection in the variables list.
    clickRow(itemsList(), 0);
    EXPECT_EQ(variablesList()->getSelectedIndex(), -1);
    EXPECT_EQ(tab->getSelectedItemName(), "coin");
}

TEST_F(SceneTabTest, TheInfoPanelFollowsTheOneSelection)
{
    Inventory::addItem("key");
    inScene("debug.registerVar('score'); debug.registerItem('key'); debug.registerItem('coin')");
    build();
    variablesList()->setSelectedIndex(0);
    tab->onVariableSelected(nullptr);
    EXPECT_TRUE(infoShown());
    EXPECT_EQ(infoText(), "Var: [c:00FF00]score[/c]\n[c:FFFF00]7[/c]");
    EXPECT_TRUE(logged("[VAR] score: 7"));
    EXPECT_FALSE(part("debugui_scene_info_img")->isVisible());

    // At most one of the two lists has a selection. Choosing an item clears the variable's
    // selection, and the end of the test checks the opposite direction.
    itemsList()->setSelectedIndex(0);
    tab->onItemSelected(nullptr);
    EXPECT_EQ(variablesList()->getSelectedIndex(), -1);
    EXPECT_EQ(infoText(), "Item: [c:00FF00]key[/c]\nName: [c:FFFF00]Old key[/c]\nCount: [c:FFFF00]1[/c]");
    auto* image = part<lumenui::ImageBox>("debugui_scene_info_img");
    EXPECT_TRUE(image->isVisible());
    EXPECT_EQ(image->getImage(), ui->getChapter()->getImage("items/key"));

    itemsList()->setSelectedIndex(1);
    tab->onItemSelected(nullptr);
    // Without a text the panel says UNKNOWN, whereas the row of the same item falls back to the
    // item's own name.
    EXPECT_EQ(infoText(), "Item: [c:00FF00]coin[/c]\nName: [c:FFFF00]UNKNOWN[/c]\nCount: [c:FFFF00]0[/c]");

    variablesList()->setSelectedIndex(0);
    tab->onVariableSelected(nullptr);
    EXPECT_EQ(itemsList()->getSelectedIndex(), -1);
    EXPECT_TRUE(infoText().startsWith("Var: "));
}

TEST_F(SceneTabTest, EditButtonsChangeNumbersAndResetTheScene)
{
    inScene("debug.registerVar('score')");
    build();
    // Increment drops the fraction before adding, so 2.7 becomes 3 and not 3.7, and it counts past
    // the 32-bit limit. Toggle turns any number but 0 into 0, and 0 into 1. Text and an empty
    // value are not numbers: they stay as they are and cause no scene reset.
    struct Case
    {
        const char* before;
        void (DebugTab_Scene::*edit)(lumenui::EventArgs*);
        const char* after;
        bool reset;
    } cases[] = {
        {"7", &DebugTab_Scene::incrementSelected, "8", true},
        {"-1", &DebugTab_Scene::incrementSelected, "0", true},
        {"2.7", &DebugTab_Scene::incrementSelected, "3", true},
        {"2147483647", &DebugTab_Scene::incrementSelected, "2147483648", true},
        {"7", &DebugTab_Scene::decrementSelected, "6", true},
        {"5", &DebugTab_Scene::toggleSelected, "0", true},
        {"0", &DebugTab_Scene::toggleSelected, "1", true},
        {"abc", &DebugTab_Scene::toggleSelected, "abc", false},
        {"abc", &DebugTab_Scene::incrementSelected, "abc", false},
        {"", &DebugTab_Scene::decrementSelected, "", false},
        {"12", &DebugTab_Scene::resetSelectedVariable, "7", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        tarn::variables.get("score").setValue(c.before, true);
        // The value was changed behind the tab's back, so the rows are rebuilt before one is
        // selected and edited.
        tab->refresh();
        variablesList()->setSelectedIndex(0);
        // The script's counter keeps running over all cases, so each one compares with the count
        // taken just before its edit.
        const int before = resets();
        (tab.get()->*c.edit)(nullptr);
        EXPECT_EQ(value("score"), c.after);
        EXPECT_EQ(resets(), before + (c.reset ? 1 : 0));
        EXPECT_EQ(variableRows()[0], stratum::String("score: [c:FFFF00]") + c.after + "[/c]") << "refreshed";
    }
    // The info panel marks a value that differs from its default.
    tarn::variables.get("score").setValue("7", true);
    tab->refresh();
    variablesList()->setSelectedIndex(0);
    tab->onVariableSelected(nullptr);
    EXPECT_EQ(infoText(), "Var: [c:00FF00]score[/c]\n[c:FFFF00]7[/c]");
    tab->incrementSelected(nullptr);
    EXPECT_EQ(infoText(), "Var: [c:00FF00]score[/c] *\n[c:FFFF00]8[/c]");
}

TEST_F(SceneTabTest, EditButtonsAddAndTakeItems)
{
    inScene("debug.registerItem('key')");
    build();
    // Toggling takes every piece, 3 to 0, but adds just one, 0 to 1. Taking from 0 changes nothing
    // and so resets no scene, and the reset button has no effect on an item.
    struct Case
    {
        int held;
        void (DebugTab_Scene::*edit)(lumenui::EventArgs*);
        int after;
        bool reset;
    } cases[] = {
        {0, &DebugTab_Scene::incrementSelected, 1, true},      {2, &DebugTab_Scene::incrementSelected, 3, true},
        {0, &DebugTab_Scene::decrementSelected, 0, false},     {2, &DebugTab_Scene::decrementSelected, 1, true},
        {0, &DebugTab_Scene::toggleSelected, 1, true},         {3, &DebugTab_Scene::toggleSelected, 0, true},
        {2, &DebugTab_Scene::resetSelectedVariable, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.held << " held, after " << c.after);
        // Emptied first, so that the count in each case does not depend on what the previous one
        // left behind.
        Inventory::clear();
        for (int i = 0; i < c.held; ++i)
        {
            Inventory::addItem("key");
        }
        tab->refresh();
        itemsList()->setSelectedIndex(0);
        const int before = resets();
        (tab.get()->*c.edit)(nullptr);
        EXPECT_EQ(Inventory::getItemCount("key"), c.after);
        EXPECT_EQ(resets(), before + (c.reset ? 1 : 0));
    }
    // Nothing selected: nothing changes.
    itemsList()->setSelectedIndex(-1);
    const int before = resets();
    tab->incrementSelected(nullptr);
    tab->toggleSelected(nullptr);
    EXPECT_EQ(resets(), before);
}

TEST_F(SceneTabTest, StatisticsEndFiveUnitsAboveTheBottom)
{
    build();
    // The label is placed from the bottom up: its top is at 550 - 125 - 5 = 420. Another line of
    // text would move it up and leave less room for the save slots above.
    auto* stats = part<lumenui::Label>("debugui_scene_stats");
    EXPECT_EQ(stats->getText(), "Objects: [c:FFFF00]1[/c]\nVideo clips: [c:FFFF00]0[/c]\n"
                                "Active video clips: [c:FFFF00]0[/c]\nTextures: [c:FFFF00]0[/c]\n"
                                "Texture RAM: [c:FFFF00]0.0 MB[/c]");
    // Five lines of 24 units and the font's descender of 5 end 5 units above the content's bottom at 550.
    EXPECT_EQ(stats->getY(), 550.0f - 125.0f - 5.0f);
    EXPECT_EQ(part("debugui_scene_stats_label")->getY(), -35.0f);
    // The scene counts one object before this one is added. The object has to be both registered
    // and put under the scene's root, and the refreshed count is then 2.
    auto* child = new lumenui::Object("chair");
    tarn::activeScene->getChapter()->registerObjects(child);
    tarn::activeScene->getRoot()->addChild(child);
    tab->refresh();
    EXPECT_TRUE(stats->getText().startsWith("Objects: [c:FFFF00]2[/c]\n"));
}

TEST_F(SceneTabTest, TheTabRefreshesOnceASecondWhileItsContentsExist)
{
    inScene("debug.registerVar('score')");
    build();
    // Two steps of 0.5 add up to exactly one second, which must be passed and not just met. The
    // third step brings 1.6 and the refresh. Until then the list keeps the 7 that build() put
    // there.
    tab->update(0.5f);
    tarn::variables.get("score").setValue("9", true);
    tab->update(0.5f);
    EXPECT_EQ(variableRows(), Names{"score: [c:FFFF00]7[/c]"}) << "not yet a second";
    tab->update(0.6f);
    EXPECT_EQ(variableRows(), Names{"score: [c:FFFF00]9[/c]"});
}

TEST_F(SceneTabTest, SlotColumnStopsAboveTheStatistics)
{
    // At 600 units the statistics start at 420, and the four slots above them take at most 105
    // each. At 3000 they start at 2820, where 26 such slots would fit, so 25 is a limit on their
    // number and not on the room. At 200 there is no room, but the first slot is built all the
    // same.
    struct Case
    {
        float height;
        int slots;
    } cases[] = {{600.0f, 4}, {200.0f, 1}, {3000.0f, 25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        build(1024.0f, c.height);
        for (int i = 1; i <= 26; ++i)
        {
            // The number in part names and file names has two digits, 1 giving "01", while the
            // caption of an empty slot says "Slot 1".
            const stratum::String slot = VariableSlots::formatSlot(i);
            const bool built = i <= c.slots;
            EXPECT_EQ(part("debugui_slot_" + slot) != nullptr, built) << slot;
            EXPECT_EQ(part("debugui_slot_save_" + slot) != nullptr, built) << slot;
            EXPECT_EQ(part("debugui_slot_load_" + slot) != nullptr, built) << slot;
        }
        auto* caption = part<lumenui::Label>("debugui_slot_01");
        EXPECT_EQ(caption->getText(), "Slot 1\n[c:7F7F7F][x:0.8]empty[/x][/c]");
        // Each slot in the statistics' column: its caption, then Save at its left edge and Load at its right, the
        // next slot below; every slot but the first, which is always there, ends above the statistics' heading.
        const planar::Rectangle stats = box("debugui_scene_stats");
        const planar::Rectangle heading = box("debugui_scene_stats_label");
        const planar::Rectangle contentRect = part("debugui_scene_root")->getRect();
        float above = contentRect.y;
        for (int i = 1; i <= c.slots; ++i)
        {
            const stratum::String slot = VariableSlots::formatSlot(i);
            SCOPED_TRACE(slot);
            const planar::Rectangle name = box("debugui_slot_" + slot);
            const planar::Rectangle save = box("debugui_slot_save_" + slot);
            const planar::Rectangle load = box("debugui_slot_load_" + slot);
            EXPECT_GE(name.x, stats.x);
            EXPECT_LE(right(name), right(stats) + 0.01f);
            EXPECT_GE(name.y, above);
            EXPECT_GT(name.h, 0.0f);
            EXPECT_LE(bottom(name), save.y);
            EXPECT_FLOAT_EQ(save.y, load.y);
            EXPECT_FLOAT_EQ(save.x, name.x);
            EXPECT_FLOAT_EQ(right(load), right(name));
            EXPECT_LT(right(save), load.x);
            EXPECT_GT(save.w, 0.0f);
            EXPECT_GT(save.h, 0.0f);
            for (const planar::Rectangle& r : {name, save, load})
            {
                EXPECT_TRUE(inside(r, contentRect)) << text(r) << " in " << text(contentRect);
                // On the lowest overlay the first slot may reach into the statistics, so this
                // check starts with the second.
                if (i > 1)
                {
                    EXPECT_LE(bottom(r), heading.y) << text(r);
                }
            }
            // Save and Load share one line, so the bottom of either is where the next slot may
            // begin.
            above = bottom(save);
        }
        unbuild();
    }
}

TEST_F(SceneTabTest, SavingAndLoadingASlot)
{
    build();
    // The arguments hold nothing but the button and the key code, so the handler has to learn the
    // slot from the button. Whether to save or load is decided here from the button's name.
    auto click = [&](const char* button, int key)
    {
        lumenui::EventArgs args(part(button));
        args.keyCode = key;
        if (stratum::String(button).contains("save"))
        {
            tab->saveSlot(&args);
        }
        else
        {
            tab->loadSlot(&args);
        }
    };
    tarn::variables.get("score").setValue("42", true);
    Inventory::addItem("key");
    // Saving is tried with key code 2 here and with 1 further down, and both write the slot.
    // Loading accepts only 1.
    click("debugui_slot_save_03", 2);
    EXPECT_TRUE(game.exists("_slot03_intro.hall.vars"));
    EXPECT_TRUE(logged("[DebugUI] Slot 03 saved!"));
    EXPECT_EQ(part<lumenui::Label>("debugui_slot_03")->getText(),
              "[c:00FF00]hall[/c]\n[c:FFCC00][x:0.8]Just now[/x][/c]");
    EXPECT_EQ(part<lumenui::Label>("debugui_slot_02")->getText(), "Slot 2\n[c:7F7F7F][x:0.8]empty[/x][/c]");

    // Slot 3 again in another scene: one file, named after the new scene.
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    // A scene switch is only requested by the call above and takes place in the next update.
    // Saving before it would still name the old scene.
    ui->update(0.1f);
    click("debugui_slot_save_03", 1);
    EXPECT_FALSE(game.exists("_slot03_intro.hall.vars"));
    ASSERT_TRUE(game.exists("_slot03_my-chapter.room.vars"));
    // Score and inventory are changed after saving, so a load that really happens shows: 42 and
    // key must replace 1 and coin.
    tarn::variables.get("score").setValue("1", true);
    Inventory::clear();
    Inventory::addItem("coin");

    // Only the primary button loads.
    click("debugui_slot_load_03", 2);
    EXPECT_EQ(value("score"), "1");
    tarn::switchScene("intro.hall", "", 0.0f, "");
    ui->update(0.1f);
    // The game is moved to another scene and locked before the load, so the test proves that a
    // slot brings its own scene back in spite of the lock and then lifts it.
    tarn::lockScene();
    click("debugui_slot_load_03", 1);
    ui->update(0.1f);
    EXPECT_EQ(value("score"), "42");
    EXPECT_EQ(value("items"), "key");
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    EXPECT_EQ(tarn::activeTransition, nullptr) << "no fade";
    EXPECT_TRUE(logged("[DebugUI] Slot 03 loaded!"));
    EXPECT_FALSE(tarn::sceneLocked);

    // An empty slot loads nothing but still unlocks.
    tarn::lockScene();
    // The load above has logged "loaded!" already; without clearing, the next check would find
    // that line.
    LogCapture::clear();
    click("debugui_slot_load_02", 1);
    EXPECT_FALSE(logged("loaded!"));
    EXPECT_FALSE(tarn::sceneLocked);
    EXPECT_EQ(value("score"), "42");
}

TEST_F(SceneTabTest, ASlotNamingAMissingSceneIsReportedAndLoadsNoScene)
{
    build();
    // The check line says "ignore" instead of a number, so the scene that does not exist is what
    // stops this load and not a mismatch.
    game.write("_slot02_attic.top.vars", "crc: ignore\nscore: 3\n");
    lumenui::EventArgs args(part("debugui_slot_load_02"));
    args.keyCode = 1;
    tab->loadSlot(&args);
    EXPECT_TRUE(logged("Slot 02 not loaded: "));
    EXPECT_FALSE(logged("Slot 02 loaded!"));
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");
}

// A slot file whose check line does not match (edited, cut short) is refused before the game's state is touched.
TEST_F(SceneTabTest, ASlotFileWhoseCheckLineDoesNotMatchIsRefusedAndChangesNothing)
{
    build();
    tarn::variables.get("score").setValue("7", true);
    Inventory::addItem("coin");
    // A wrong check value, no check line and an empty file: all three are refused with the same
    // message.
    for (const char* contents : {"crc: 0\nscore: 3\n", "score: 3\n", ""})
    {
        SCOPED_TRACE(contents);
        LogCapture::clear();
        // The file names a scene that does exist, so the check line is the one thing left to
        // refuse it for. The score of 3 must never reach the variables.
        game.write("_slot02_my-chapter.room.vars", contents);
        lumenui::EventArgs args(part("debugui_slot_load_02"));
        args.keyCode = 1;
        tab->loadSlot(&args);
        EXPECT_TRUE(logged("Slot 02 not loaded: the file '_slot02_my-chapter.room.vars' does not match its check "
                           "line"));
        EXPECT_FALSE(logged("Slot 02 loaded!"));
        EXPECT_EQ(value("score"), "7");
        EXPECT_EQ(value("items"), "coin");
        EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");
    }
}

using SceneTabOverlayTest = DebugFixture;

// In debug mode a scene reset empties the record, and the open, active tab shows that at once.
TEST_F(SceneTabOverlayTest, TheShownTabRefreshesAfterASceneReset)
{
    startDebug();
    // This is the tab the overlay made for itself. The refresh after a reset has to reach this
    // one, so the test does not build a tab of its own.
    DebugTab_Scene* tab = DebugTab_Scene::instance;
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(debugUI->getTabs().contains(tab));
    ASSERT_TRUE(tarn::activeScene->execute("debug.registerVar('items')", true));
    debugUI->openOverlay();
    debugUI->switchToTab(tab);
    ASSERT_TRUE(tab->isActive());
    auto* list = dynamic_cast<uiextras::ListBox*>(object("debugui_vars_listbox"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemTexts().size(), 1u);
    // No update runs between the reset and the check, so the empty list comes from the reset
    // itself and not from the refresh once a second.
    tarn::activeScene->reset();
    EXPECT_EQ(list->getItemTexts().size(), 0u);
}

} // namespace
} // namespace tarn::test

// The inventory pane: slots rebuilt from the variable "items", count labels, pages, bullets and arrows, and the
// taps, drags and combinations the player makes on it.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/Inventory.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/objects/InventoryPane.h"
#include "engine/objects/TarnImageBox.h"
#include "tests/base/PlanarPrinters.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/NamedImage.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/CallbackEvent.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ScrollArea.h"

namespace tarn::test
{
namespace
{

const float S = 100.0f;

bool logged(const char* part)
{
    for (const stratum::String& line : LogCapture::lines())
    {
        if (line.contains(part))
        {
            return true;
        }
    }
    return false;
}

stratum::String& queued()
{
    static stratum::String text;
    return text;
}

// A pane "inv" in the UI chapter at (0, 400), one slot (100) high, with the item images a to i; the bullet pane
// "bullets" has the arrows and ten bullets 16 wide, 20 apart.
class InventoryPaneTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        queued() = "";
    }

    void registerObjectTypes() override
    {
        lumenui::registerObjectFactory("tarn.InventoryPane", &InventoryPane::createInstance);
    }

    void TearDown() override
    {
        window.setMouseDelegate(nullptr);
        GameFixture::TearDown();
    }

    InventoryPane* startPane(float width, const char* target = "pc")
    {
        tarn::config["target"] = target;
        start();
        window.setMouseDelegate(&tarn::eventDelegate);
        Chapter* uiChapter = ui->getChapter();
        for (const char* item : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
        {
            uiChapter->registerImage(new NamedImage(stratum::String("items/") + item));
        }
        for (const char* name : {"dot_on", "dot_off", "InventoryPane/use_item_icon", "InventoryPane/combine_item_icon"})
        {
            uiChapter->registerImage(new NamedImage(name));
        }
        pane = new InventoryPane("inv");
        pane->setRect(0.0f, 400.0f, width, S);
        uiChapter->registerObjects(pane);
        ui->getRootObject()->addChild(pane);
        return pane;
    }

    void setItems(const char* items) { tarn::variables.get("items").setValue(items, false); }

    lumenui::Object* slot(const char* item) { return pane->getItemObject(item); }

    // The count label of the item's slot, or null.
    lumenui::Label* countLabel(const char* item)
    {
        lumenui::Object* button = slot(item);
        return button != nullptr ? dynamic_cast<lumenui::Label*>(
                                       ui->getChapter()->tryGetObject(button->getName() + "_cnt"))
                                 : nullptr;
    }

    void makeBullets()
    {
        Chapter* uiChapter = ui->getChapter();
        auto* bullets = new lumenui::Object("bullets");
        bullets->setRect(0.0f, 380.0f, 400.0f, 20.0f);
        uiChapter->registerObjects(bullets);
        ui->getRootObject()->addChild(bullets);
        harray<stratum::String> names = {"bullets/left", "bullets/right"};
        for (int i = 0; i < 10; ++i)
        {
            names += stratum::format("bullets/bullet%d", i);
        }
        for (int i = 0; i < names.size(); ++i)
        {
            auto* button = new lumenui::ImageButton(names[i]);
            button->setRect(i < 2 ? 0.0f : static_cast<float>((i - 2) * 20), 0.0f, 16.0f, 16.0f);
            bullets->registerChild(button);
        }
        auto* first = uiChapter->getObject<lumenui::ImageButton*>("bullets/bullet0");
        first->setImageByName("dot_on");
        first->setPushedImageByName("dot_off");
    }

    // One event in a frame of its own: the framework forgets its cursor hit tests with each frame.
    void mouse(int type, float x, float y)
    {
        lumenui::update(0.0f);
        window.queueMouseEvent(type, x, y, 1);
        window.checkEvents();
    }

    void frame(float timeDelta = 0.01f) { ui->update(timeDelta); }

    // A press and release on the strip, then the frame that runs the queued handlers.
    void tap(float x)
    {
        mouse(lumen::MouseEventType::MOUSE_DOWN, x, 450.0f);
        mouse(lumen::MouseEventType::MOUSE_UP, x, 450.0f);
        frame();
    }

    // Journals what the pane queues instead of running it.
    void recordQueued()
    {
        for (const char* type : {"UseItem", "CombineItems"})
        {
            const stratum::String name = type;
            pane->registerEvent(type, new lumenui::CallbackEvent(
                                          [](lumenui::EventArgs* args) { queued() += args->string + ";"; }));
        }
    }

    InventoryPane* pane = nullptr;
};

TEST_F(InventoryPaneTest, CountLabelsShowTheCopiesHeldAndTheScriptsTotal)
{
    startPane(4 * S);
    const struct
    {
        const char* items;
        const char* hook;
        const char* label; // null: no label
    } cases[] = {
        {"a,a,a", "", "3"},
        {"a,a,a", "function item_a_count() return 5 end", "3/5"},
        {"a", "function item_a_count() return 5 end", "1/5"},
        {"a", "", nullptr},
        {"a,a", "function item_a_count() return 5, 6 end", "2"},
        {"a,a", "function item_a_count() end", "2"},
        {"a", "function item_a_count() error('no count') end", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.items) + " " + c.hook);
        run(stratum::String("item_a_count = nil ") + c.hook);
        setItems("");
        setItems(c.items);
        lumenui::Label* label = countLabel("a");
        if (c.label == nullptr)
        {
            EXPECT_EQ(label, nullptr);
            continue;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), c.label);
        // The bottom 40 % of the slot, full width.
        EXPECT_NEAR(label->getY(), 60.0f, 0.001f);
        EXPECT_NEAR(label->getHeight(), 40.0f, 0.001f);
        EXPECT_EQ(label->getWidth(), 100.0f);
    }
    EXPECT_TRUE(logged("Error executing item_a_count(): "));
}

TEST_F(InventoryPaneTest, SlotsKeepTheOrderOfFirstCopiesAndSkipItemsWithoutAnImage)
{
    startPane(4 * S);
    // An item of an old save whose picture is gone.
    setItems("b,a,ghost,b,c");
    ASSERT_NE(slot("b"), nullptr);
    ASSERT_NE(slot("a"), nullptr);
    ASSERT_NE(slot("c"), nullptr);
    EXPECT_EQ(slot("b")->getX(), 0.0f);
    EXPECT_EQ(slot("a")->getX(), S);
    EXPECT_EQ(slot("c")->getX(), 2 * S);
    EXPECT_EQ(slot("ghost"), nullptr);
    EXPECT_EQ(pane->getProperty("itemPage:ghost"), "-1");
    EXPECT_TRUE(logged("ghost"));
    EXPECT_EQ(countLabel("b")->getText(), "2");

    // A rebuild never reuses a slot's name.
    const stratum::String before = slot("b")->getName();
    setItems("b");
    EXPECT_NE(slot("b")->getName(), before);
    EXPECT_EQ(pane->getProperty("itemObject:b"), "ui." + slot("b")->getName());
}

// A script's write of the variable, the silent one too, is what the pane shows.
TEST_F(InventoryPaneTest, AScriptsWriteOfTheItemsIsShownSilentOrNot)
{
    startPane(4 * S);
    run("vars.items = 'a,b'");
    ASSERT_NE(slot("b"), nullptr);
    EXPECT_EQ(slot("c"), nullptr);
    run("vars.set('items', 'c', true)");
    ASSERT_NE(slot("c"), nullptr);
    EXPECT_EQ(slot("a"), nullptr);
}

TEST_F(InventoryPaneTest, PagesHoldTheSlotsThatFitWithAFractionAbove0_8CountingAsOne)
{
    startPane(4 * S);
    const struct
    {
        float widthInSlots;
        const char* items;
        float pageWidth;
        int pages;
    } cases[] = {
        {4.85f, "", 5 * S, 0},
        {4.75f, "", 4 * S, 0},
        {4.0f, "a,b,c,d,e,f,g", 4 * S, 2},
        {4.0f, "a,b,c,d,e,f,g,h", 4 * S, 2},
        {4.0f, "a,b,c,d,e,f,g,h,i", 4 * S, 3},
        {4.0f, "a,b", 4 * S, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::format("%.2f slots, items %s", c.widthInSlots, c.items));
        setItems(c.items);
        pane->setWidth(c.widthInSlots * S);
        EXPECT_FLOAT_EQ(pane->getItemContainer()->getWidth(), c.pageWidth);
        // The page is centred in the pane.
        EXPECT_FLOAT_EQ(pane->getItemContainer()->getX(), (c.widthInSlots * S - c.pageWidth) / 2.0f);
        EXPECT_EQ(pane->getProperty("numPages"), stratum::format("%d", c.pages));
    }
    setItems("a,b,c,d,e,f,g,h,i");
    EXPECT_EQ(pane->getProperty("itemPage:a"), "0");
    EXPECT_EQ(pane->getProperty("itemPage:e"), "1");
    EXPECT_EQ(pane->getProperty("itemPage:i"), "2");
}

TEST_F(InventoryPaneTest, APaneTooNarrowForASlotHasNoPagesAndNoNaNs)
{
    // Read before attachment, the label rectangle has no slot to be measured in.
    InventoryPane detached("detached");
    EXPECT_EQ(detached.getProperty("countLabelRect"), "0.000000,0.000000,0.000000,0.000000");

    startPane(0.0f);
    setItems("a,b");
    for (float width : {0.0f, 0.5f * S})
    {
        pane->setWidth(width);
        frame();
        EXPECT_EQ(pane->getProperty("numPages"), "0");
        EXPECT_EQ(pane->getProperty("currentPage"), "0");
        EXPECT_EQ(pane->getProperty("itemPage:b"), "0");
        EXPECT_TRUE(std::isfinite(pane->getScrollArea()->getX()));
        EXPECT_EQ(pane->getScrollArea()->getWidth(), 0.0f);
        pane->setProperty("currentPage", "1");
        EXPECT_EQ(pane->getProperty("currentPage"), "0");
    }
}

TEST_F(InventoryPaneTest, BulletsShowThePagesAndTheArrowsWhereTheStripCanGo)
{
    startPane(4 * S);
    makeBullets();
    pane->setProperty("bulletPaneArrowAlpha", "120");
    pane->setProperty("bullet_pane", "bullets");
    Chapter* uiChapter = ui->getChapter();
    auto object = [uiChapter](const char* name) { return uiChapter->getObject(name); };

    setItems("a,b,c,d,e,f");
    frame();
    EXPECT_TRUE(object("bullets/bullet0")->isVisible());
    EXPECT_TRUE(object("bullets/bullet1")->isVisible());
    EXPECT_FALSE(object("bullets/bullet2")->isVisible());
    // Exactly as wide as the right edge of the last bullet shown, centred under the page.
    EXPECT_EQ(object("bullets")->getWidth(), 36.0f);
    EXPECT_EQ(object("bullets")->getX(), (4 * S - 36.0f) / 2.0f);
    EXPECT_EQ(uiChapter->getObject<lumenui::ImageButton*>("bullets/bullet0")->getImageName(), "ui.dot_on");
    EXPECT_EQ(uiChapter->getObject<lumenui::ImageButton*>("bullets/bullet1")->getImageName(), "ui.dot_off");
    EXPECT_EQ(object("bullets/left")->getAlpha(), 90);
    EXPECT_EQ(object("bullets/right")->getAlpha(), 255);

    // A single page shows no bullets, and both arrows at the configured alpha.
    setItems("a,b");
    frame();
    EXPECT_FALSE(object("bullets/bullet0")->isVisible());
    EXPECT_EQ(object("bullets/left")->getAlpha(), 120);
    EXPECT_EQ(object("bullets/right")->getAlpha(), 120);
}

// A bullet pane without its children is refused with what it needs and what is missing, and nothing is kept.
TEST_F(InventoryPaneTest, ABulletPaneWithoutItsChildrenSaysWhatItNeeds)
{
    startPane(4 * S);
    makeBullets();
    Chapter* uiChapter = ui->getChapter();
    uiChapter->destroyObjects(uiChapter->getObject("bullets/left"));
    uiChapter->destroyObjects(uiChapter->getObject("bullets/bullet7"));
    std::string message;
    try
    {
        pane->setProperty("bullet_pane", "bullets");
    }
    catch (const stratum::_Exception& e)
    {
        message = e.getMessage();
    }
    EXPECT_NE(message.find("InventoryPane 'inv': its bullet pane 'bullets' needs the objects 'bullets/left' and "
                           "'bullets/right' (the arrows) and the image buttons 'bullets/bullet0' to "
                           "'bullets/bullet9'"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("missing: 'bullets/left', 'bullets/bullet7'"), std::string::npos) << message;
    EXPECT_EQ(pane->getProperty("bullet_pane"), "");
    EXPECT_THROW(pane->setProperty("bullet_pane", "nothing"), stratum::_Exception);
}

TEST_F(InventoryPaneTest, PropertyWritesAreCheckedAndRoundTrip)
{
    startPane(4 * S);
    pane->setProperty("countLabelRect", "0,0.5,1,0.5");
    EXPECT_EQ(pane->getProperty("countLabelRect"), "0.000000,0.500000,1.000000,0.500000");
    for (const char* bad : {"0,0.5,1", "0,a,1,1", "1,2,3,4,5", "1..2,0,0,0", "-,0,0,0", ""})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(pane->setProperty("countLabelRect", bad), stratum::_Exception);
        EXPECT_EQ(pane->getProperty("countLabelRect"), "0.000000,0.500000,1.000000,0.500000");
    }
    pane->setProperty("dragAndDropPanningTreshold", "1.5");
    EXPECT_EQ(pane->getProperty("dragAndDropPanningTresholdTop"), "1.000000");
    EXPECT_EQ(pane->getProperty("dragAndDropPanningTreshold"), "1.000000");
    pane->setProperty("dragAndDropPanningTresholdLeft", "1.5");
    EXPECT_EQ(pane->getProperty("dragAndDropPanningTresholdLeft"), "1.500000");
    EXPECT_EQ(pane->getProperty("scrollarea"), "ui.inv/scrollarea");
    EXPECT_EQ(pane->getProperty("itemContainer"), "ui.inv/container");
}

TEST_F(InventoryPaneTest, ThePaneFollowsItsSizeWhenAScriptSetsItAfterAttaching)
{
    startPane(0.0f);
    run("inventory.addItem('a') inventory.addItem('b') "
        "local made = object.create('tarn.InventoryPane', 'late', 'ui.root', {x = 0, y = 0, w = 300, h = 60})");
    auto* late = dynamic_cast<InventoryPane*>(ui->getChapter()->getObject("late"));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getSlotSize(), 60.0f);
    EXPECT_EQ(late->getItemContainer()->getWidth(), 300.0f);
    ASSERT_NE(late->getItemObject("b"), nullptr);
    EXPECT_PRED2(planar::sameRect, late->getItemObject("b")->getRect(), planar::Rectangle(60.0f, 0.0f, 60.0f, 60.0f));
}

TEST_F(InventoryPaneTest, TapsSelectDeselectUseAndCombine)
{
    startPane(4 * S);
    recordQueued();
    setItems("a,b");
    frame();
    const float slotA = 50.0f;
    const float slotB = 150.0f;

    const struct
    {
        bool combining;
        const char* held;
        float at;
        const char* selectedAfter;
        const char* queuedText;
    } cases[] = {
        {true, "", slotA, "a", ""},
        {true, "a", slotA, "", "a;"},
        {true, "a", slotB, "a", "b,a;"},
        {false, "", slotB, "b", ""},
        {false, "b", slotB, "", ""},
        {false, "a", slotB, "b", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::format("combining %d, held '%s', tap at %.0f", c.combining, c.held, c.at));
        pane->setProperty("allowItemCombination", c.combining ? "1" : "0");
        ui->setSelectedItem(c.held);
        queued() = "";
        tap(c.at);
        EXPECT_EQ(ui->getSelectedItem(), c.selectedAfter);
        EXPECT_EQ(queued(), c.queuedText);
        EXPECT_EQ(pane->getItemDragTimer(), -1.0f);
    }
}

// A touchpad's tap: press and release in one frame, so no update of the pane comes between them. With a held
// item the other slots are dimmed until the pointer holds over one; the tapped slot combines all the same.
TEST_F(InventoryPaneTest, ATapWhosePressAndReleaseShareAFrameCombinesWithTheItemInHand)
{
    startPane(4 * S);
    recordQueued();
    setItems("a,b");
    frame();
    ui->setSelectedItem("a");
    mouse(lumen::MouseEventType::MOUSE_MOVE, 50.0f, 450.0f);
    frame();
    ASSERT_EQ(slot("b")->getAlpha(), 128);
    lumenui::update(0.0f);
    window.queueMouseEvent(lumen::MouseEventType::MOUSE_DOWN, 150.0f, 450.0f, 1);
    window.queueMouseEvent(lumen::MouseEventType::MOUSE_UP, 150.0f, 450.0f, 1);
    window.checkEvents();
    frame();
    EXPECT_EQ(queued(), "b,a;");
}

TEST_F(InventoryPaneTest, QueuedUseAndCombinationRunTheScriptsHooksThenDeselect)
{
    startPane(4 * S);
    run("journal = '' "
        "function inv_use_item_a() journal = journal .. 'use a;' end "
        "function inv_combine_a_and_b() journal = journal .. 'a+b;' end "
        "function ui.OnUseItemFail(item) journal = journal .. 'fail ' .. item .. ';' end");
    setItems("a,b,c");
    frame();
    ui->setSelectedItem("a");
    tap(50.0f);
    EXPECT_EQ(ui->getSelectedItem(), "");
    ui->setSelectedItem("a");
    tap(150.0f);
    EXPECT_EQ(ui->getSelectedItem(), "");
    ui->setSelectedItem("a");
    tap(250.0f);
    EXPECT_EQ(ui->getSelectedItem(), "");
    EXPECT_EQ(run("return journal"), "use a;a+b;fail c;");
}

TEST_F(InventoryPaneTest, AHeldPressBecomesADragThatSelectsAndAReleaseOverTheSceneIsAFailedUse)
{
    startPane(4 * S);
    run("failed = '' function ui.OnUseItemFail(item) failed = failed .. item end");
    setItems("a,b");
    frame();
    mouse(lumen::MouseEventType::MOUSE_DOWN, 150.0f, 450.0f);
    frame(0.2f);
    EXPECT_EQ(pane->getProperty("dragAndDropActive"), "0");
    EXPECT_EQ(ui->getSelectedItem(), "");
    frame(0.2f);
    EXPECT_EQ(pane->getProperty("dragAndDropActive"), "1");
    frame();
    EXPECT_EQ(ui->getSelectedItem(), "b");
    // While b is held, a is dimmed and b has the selection highlight behind it.
    EXPECT_EQ(slot("a")->getAlpha(), 128);
    EXPECT_EQ(slot("b")->getAlpha(), 255);
    EXPECT_TRUE(pane->getSelectedSelector()->isVisible());
    EXPECT_EQ(pane->getSelectedSelector()->getX(), S);

    mouse(lumen::MouseEventType::MOUSE_MOVE, 300.0f, 200.0f);
    frame();
    EXPECT_EQ(pane->getProperty("dragAndDropActive"), "1");
    mouse(lumen::MouseEventType::MOUSE_UP, 300.0f, 200.0f);
    frame();
    EXPECT_EQ(pane->getProperty("dragAndDropActive"), "0");
    EXPECT_EQ(ui->getSelectedItem(), "");
    EXPECT_EQ(run("return failed"), "b");
}

TEST_F(InventoryPaneTest, WithAnotherItemInHandALongPressIsATapNotADrag)
{
    startPane(4 * S);
    recordQueued();
    setItems("a,b");
    frame();
    ui->setSelectedItem("a");
    mouse(lumen::MouseEventType::MOUSE_DOWN, 150.0f, 450.0f);
    frame(0.5f);
    frame(0.5f);
    EXPECT_EQ(pane->getProperty("dragAndDropActive"), "0");
    mouse(lumen::MouseEventType::MOUSE_UP, 150.0f, 450.0f);
    frame();
    EXPECT_EQ(queued(), "b,a;");
}

TEST_F(InventoryPaneTest, TheRolloverLabelNamesTheHoveredItemAndFormatsTheHintSafely)
{
    game.write("data/ui/texts/ui.txt", "obj_a\n{\nApple\n}\nobj_b\n{\nBanana\n}\nUSE_A_WITH_B\n{\n%d %s %n %s %s\n}\n");
    startPane(4 * S);
    auto* label = new lumenui::Label("rollover");
    ui->getChapter()->registerObjects(label);
    ui->getRootObject()->addChild(label);
    pane->setProperty("rollover_label", "rollover");
    EXPECT_EQ(pane->getProperty("rollover_label"), "ui.rollover");
    setItems("a,b");
    mouse(lumen::MouseEventType::MOUSE_MOVE, 50.0f, 450.0f);
    frame(0.1f);
    EXPECT_EQ(label->getText(), "Apple");
    EXPECT_EQ(label->getAlpha(), 255);
    ui->setSelectedItem("b");
    frame(0.1f);
    EXPECT_EQ(label->getText(), "%d Apple %n Banana %s");
    // The hovered slot shows the combine icon.
    auto* use = dynamic_cast<TarnImageBox*>(ui->getChapter()->getObject(slot("a")->getName() + "_info"));
    ASSERT_NE(use, nullptr);
    EXPECT_TRUE(use->isVisible());
}

// A script may destroy any object of the pane or the objects it was given; the pane forgets it and plays on with
// the rest, through hovers, taps, drags, page turns and drawn frames (the sanitizer build reads no freed memory).
TEST_F(InventoryPaneTest, APartAScriptDestroysIsForgottenAndTheRestPlaysOn)
{
    const struct
    {
        const char* object;
        const char* property;
    } cases[] = {
        {"ui.inv/selector", "selector"},
        {"ui.inv/selected_selector", "selected_selector"},
        {"ui.inv/click_overlay", nullptr},
        {"ui.inv/scrollbar", nullptr},
        {"ui.inv/scrollarea", "scrollarea"},
        {"ui.inv/container", "itemContainer"},
        {"ui.bullets", "bullet_pane"},
        {"ui.bullets/left", nullptr},
        {"ui.rollover", "rollover_label"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        startPane(2 * S);
        auto renderer = std::make_unique<RecordingRenderer>();
        makeBullets();
        pane->setProperty("bullet_pane", "bullets");
        auto* label = new lumenui::Label("rollover");
        ui->getChapter()->registerObjects(label);
        ui->getRootObject()->addChild(label);
        pane->setProperty("rollover_label", "rollover");
        setItems("a,b,c,d,e");
        ui->setSelectedItem("a");
        frame();

        EXPECT_EQ(run(stratum::String("object.destroy('") + c.object + "') return object.exists('" + c.object + "')"),
                  "false");
        if (c.property != nullptr)
        {
            EXPECT_EQ(pane->getProperty(c.property), "");
        }
        mouse(lumen::MouseEventType::MOUSE_MOVE, 50.0f, 450.0f);
        frame(0.1f);
        ui->draw();
        tap(150.0f);
        mouse(lumen::MouseEventType::MOUSE_DOWN, 50.0f, 450.0f);
        frame(0.5f);
        mouse(lumen::MouseEventType::MOUSE_MOVE, 195.0f, 450.0f);
        frame(0.6f);
        mouse(lumen::MouseEventType::MOUSE_UP, 195.0f, 450.0f);
        frame();
        pane->goToPage(1);
        pane->showItem("e");
        setItems("a,b");
        pane->setSize(3 * S, S);
        for (int i = 0; i < 5; ++i)
        {
            frame();
            ui->draw();
        }
        EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
        renderer.reset();
        TearDown();
        SetUp();
    }
}

// A count hook is a script run while the pane lays out its slots: it may destroy the pane, its strip or the pane's
// parent there; the pane stops laying out and nothing of it is reached afterwards.
TEST_F(InventoryPaneTest, ACountHookMayDestroyThePaneItRunsFor)
{
    for (const char* victim : {"ui.inv", "ui.inv/scrollarea", "ui.shelf"})
    {
        SCOPED_TRACE(victim);
        startPane(4 * S);
        // The pane on a shelf of its own, so that its parent may go too.
        auto* shelf = new lumenui::Object("shelf");
        ui->getChapter()->registerObjects(shelf);
        ui->getRootObject()->addChild(shelf);
        ui->getRootObject()->removeChild(pane);
        shelf->addChild(pane);
        run(stratum::String("function item_b_count() if object.exists('") + victim + "') then object.destroy('" +
            victim + "') end return 2 end");
        run("inventory.addItem('a') inventory.addItem('b') inventory.addItem('c')");
        EXPECT_EQ(run(stratum::String("return tostring(object.exists('") + victim + "'))"), "false");
        for (int i = 0; i < 3; ++i)
        {
            frame();
            ui->draw();
            tarn::eventDelegate.onUpdate(0.01f);
        }
        run("inventory.addItem('d')");
        frame();
        EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
        pane = nullptr;
        TearDown();
        SetUp();
    }
}

// The bullet pane outlives a pane a script destroys: its arrows and bullets lose the pane's click handlers, so a
// click on them reaches nothing freed.
TEST_F(InventoryPaneTest, ThePaneTakesItsClicksOffTheBulletsWhenItGoes)
{
    startPane(2 * S);
    makeBullets();
    pane->setProperty("bullet_pane", "bullets");
    setItems("a,b,c,d,e");
    frame();
    Chapter* uiChapter = ui->getChapter();
    EXPECT_TRUE(uiChapter->getObject("bullets/left")->hasEvent("Click"));
    // A script's own handler on a bullet stays.
    run("object.assignEvent('ui.bullets/bullet9', 'Click', function() end)");
    run("object.destroy('ui.inv')");
    pane = nullptr;
    for (const char* name : {"bullets/left", "bullets/right", "bullets/bullet0", "bullets/bullet1"})
    {
        EXPECT_FALSE(uiChapter->getObject(name)->hasEvent("Click")) << name;
    }
    EXPECT_TRUE(uiChapter->getObject("bullets/bullet9")->hasEvent("Click"));
    mouse(lumen::MouseEventType::MOUSE_DOWN, 8.0f, 388.0f);
    mouse(lumen::MouseEventType::MOUSE_UP, 8.0f, 388.0f);
    frame();
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// A script's copy of a part carrying the pane's handlers (a bullet, an arrow, a slot, a use button) keeps no way
// into the pane: each of its handlers run once the pane is gone does nothing.
TEST_F(InventoryPaneTest, CopiesOfThePanesPartsRunNothingOnceThePaneIsGone)
{
    startPane(2 * S);
    makeBullets();
    pane->setProperty("bullet_pane", "bullets");
    setItems("a,b,c,d,e");
    frame();
    const stratum::String slotName = slot("a")->getName();
    const stratum::String parts[] = {"bullets/bullet1", "bullets/left", slotName, slotName + "_info"};
    for (int i = 0; i < 4; ++i)
    {
        run("object.clone(object.getObject('ui." + parts[i] + "'), 'ui.root', 'copy" + stratum::String(i) + "')");
    }
    run("object.destroy('ui.inv')");
    pane = nullptr;
    Chapter* uiChapter = ui->getChapter();
    for (int i = 0; i < 4; ++i)
    {
        lumenui::Object* copy = uiChapter->getObject("copy" + stratum::String(i));
        ASSERT_FALSE(copy->getEvents().empty()) << parts[i];
        for (const auto& entry : copy->getEvents())
        {
            EXPECT_TRUE(copy->triggerEvent(entry.first)) << parts[i] << " " << entry.first;
        }
    }
    frame();
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// The pane asks for an item's use handler as for every optional handler: a script's __index on the globals takes
// part and may give the handler; one that raises gives none, said once in the log however many frames ask; one that
// destroys the pane while the pane walks its slots ends the walk, with no script error.
TEST_F(InventoryPaneTest, TheUseHandlerIsLookedUpThroughTheGlobalsMetatable)
{
    startPane(4 * S);
    run("setmetatable(_G, {__index = function(t, key) "
        "  if key == 'inv_use_item_b' then return function() end end "
        "  if key == 'inv_use_item_a' then error('no handlers for a') end "
        "end})");
    setItems("a,b");
    const auto useShown = [this](const char* item)
    {
        auto* use = dynamic_cast<TarnImageBox*>(ui->getChapter()->getObject(slot(item)->getName() + "_info"));
        return use != nullptr && use->isVisible();
    };
    mouse(lumen::MouseEventType::MOUSE_MOVE, 150.0f, 450.0f);
    frame(0.1f);
    EXPECT_TRUE(useShown("b"));
    mouse(lumen::MouseEventType::MOUSE_MOVE, 50.0f, 450.0f);
    for (int i = 0; i < 3; ++i)
    {
        frame(0.1f);
    }
    EXPECT_FALSE(useShown("a"));
    int warnings = 0;
    for (const stratum::String& line : LogCapture::lines())
    {
        warnings += line.contains("WARNING: The handler 'inv_use_item_a' is taken as not defined") ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);

    run("setmetatable(_G, {__index = function(t, key) "
        "  if key == 'inv_use_item_b' then object.destroy('ui.inv') return function() end end "
        "end})");
    mouse(lumen::MouseEventType::MOUSE_MOVE, 150.0f, 450.0f);
    frame(0.1f);
    pane = nullptr;
    EXPECT_EQ(ui->getChapter()->tryGetObject("inv"), nullptr);
    // As at the end of the game's frame: the pane's memory goes, and the next frame reaches none of it.
    lumenui::freeRetiredObjects();
    frame(0.1f);
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

TEST(InventoryPaneHint, OnlyTheFirstTwoPercentSGetTheNames)
{
    const struct
    {
        const char* format;
        const char* expected;
    } cases[] = {
        {"Use %s with %s", "Use A with B"},
        {"%d %s %n", "%d A %n"},
        {"%s%s%s%s", "AB%s%s"},
        {"100%% %s", "100% A"},
        {"%", "%"},
        {"%-20s|%s", "%-20s|A"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(InventoryPane::formatUseWithHint(c.format, "A", "B"), c.expected) << c.format;
    }
}

} // namespace
} // namespace tarn::test

/*
 * Builds and refreshes a tab of three columns: the textures, the load queue above a box for
 * neighbouring scenes, and statistics with a button that triggers the low-memory handling. build
 * creates the named parts, inside a scroll area when the parent is too narrow, and ends with a
 * first update. update finds its parts again by name rather than through stored pointers, so the
 * names in the two methods must agree. It then fills both lists and the statistics from one
 * TextureReport.
 */
#include "debug/DebugTab_Texture.h"

#include <memory>

#include "debug/DebugTabLayout.h"
#include "debug/TextureReport.h"
#include "engine/Chapter.h"
#include "engine/ui/UI.h"
#include "ui/Event.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarH.h"
#include "ui/widgets/TextImageButton.h"

namespace
{

// Counts the updates spent over the RAM budget, for the blinking figure.
int blinkCounter = 0;

} // namespace

DebugTab_Texture::DebugTab_Texture() : DebugTab("Texture") {}

lumenui::Object* DebugTab_Texture::createButton(float x, float y, float height, lumenui::Object* parent)
{
    button = createTabButton(x, y, height, name, parent);
    return button;
}

lumenui::Object* DebugTab_Texture::build(lumenui::Object* parent)
{
    lumenui::Object* root = DebugTabLayout::addRoot("debugui_texture_root", parent);
    lumenui::Object* content = root;
    const float pw = parent->getWidth();
    if (pw < DebugTabLayout::MIN_CONTENT_WIDTH)
    {
        // The lowest 7 units are kept for the scroll bar. With a root height of 500 the area
        // covers 0 to 493 and the bar 493 to 498.
        const float rootHeight = root->getHeight();
        content = DebugTabLayout::addScrollArea("debugui_texture_scrollarea", root,
                                                planar::Rectangle(0.0f, 0.0f, DebugTabLayout::MIN_CONTENT_WIDTH, rootHeight - 7.0f));
        auto bar = std::make_unique<lumenui::ScrollBarH>("debugui_texture_scrollbar");
        bar->setRect(2.0f, rootHeight - 7.0f, pw - 4.0f, 5.0f);
        bar->setUseFading(false);
        root->adoptChild(std::move(bar));
    }
    // Measured on the content, not on the parent: inside the scroll area the columns must fill its
    // fixed width, not the visible part.
    const float w = content->getWidth();
    const float h = content->getHeight();
    using planar::Rectangle;

    DebugTabLayout::addListColumn(content, 5.0f, w / 3.0f - 5.0f, "debugui_textures_label", "Textures:",
                                  "debugui_textures_bg", "debugui_textures_listbox");

    // With a height of 645 half is 300: the queue box covers 40 to 320, the second title 325 to
    // 355 and the second box 360 to 640, which leaves 5 units below.
    const float half = (h - 45.0f) / 2.0f;
    DebugTabLayout::addTitle("debugui_pending_textures_label", content,
                             Rectangle(w / 3.0f + 5.0f, 5.0f, w / 3.0f - 10.0f, 30.0f), "Load queue:");
    lumenui::Object* queueBox = DebugTabLayout::addBackground(
        "debugui_textures_queue_bg", content, Rectangle(w / 3.0f + 5.0f, 40.0f, w / 3.0f - 10.0f, half - 20.0f), true);
    DebugTabLayout::addListBox("debugui_textures_queue_listbox", queueBox, "debug:0.8");
    // Laid out for the scenes around the active one; nothing fills it yet.
    DebugTabLayout::addTitle("debugui_textures_neighbours_label", content,
                             Rectangle(w / 3.0f + 5.0f, half + 25.0f, w / 3.0f - 10.0f, 30.0f),
                             "Neighbouring scenes:");
    lumenui::Object* neighboursBox =
        DebugTabLayout::addBackground("debugui_textures_neighbours_bg", content,
                                      Rectangle(w / 3.0f + 5.0f, half + 60.0f, w / 3.0f - 10.0f, half - 20.0f), true);
    DebugTabLayout::addListBox("debugui_textures_neighbours_listbox", neighboursBox, "debug");

    DebugTabLayout::addStatsColumn(content, "debugui_textures_stats_label", "debugui_textures_stats");
    auto* memoryButton = new lumenui::TextImageButton("debugui_textures_memory_btn");
    memoryButton->setRect(2.0f * w / 3.0f, h - 45.0f, w / 3.0f - 5.0f, 40.0f);
    styleButton(memoryButton, content);
    memoryButton->setText("Induce memory warning");
    memoryButton->registerEvent(lumenui::Event::Click,
                                new lumenui::MemberCallbackEvent<DebugTab_Texture>(
                                    this, &DebugTab_Texture::onInduceMemoryWarning));

    // The parts must be in place by now, since update looks them up and returns without effect if
    // one it needs is missing.
    update(0.0f);
    return root;
}

void DebugTab_Texture::update(float)
{
    auto* stats = dynamic_cast<lumenui::Label*>(findPart("debugui_textures_stats"));
    auto* textures = dynamic_cast<uiextras::ListBox*>(findPart("debugui_textures_listbox"));
    auto* queue = dynamic_cast<uiextras::ListBox*>(findPart("debugui_textures_queue_listbox"));
    if (stats == nullptr || textures == nullptr || queue == nullptr)
    {
        return;
    }
    const TextureReport report = TextureReport::collect();
    fillListBox(textures, report.rows);
    fillListBox(queue, report.queued);
    // The counter lives outside the tab object, so rebuilding the tab does not restart it.
    stats->setText(report.formatStats(blinkCounter));
}

void DebugTab_Texture::onInduceMemoryWarning(lumenui::EventArgs*)
{
    tarn::ui->onLowMemoryWarning();
}

/*
 * Lists the videos beside a column of statistics, both filled from one VideoReport. build makes
 * the named parts and forces a first refresh. update runs down a timer and, when it expires, finds
 * the parts by name and refills them.
 */
#include "debug/DebugTab_Video.h"

#include "debug/DebugTabLayout.h"
#include "debug/VideoReport.h"
#include "engine/Chapter.h"
#include "engine/ui/UI.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/TextImageButton.h"

namespace
{

const float REFRESH_PERIOD = 0.1f;

} // namespace

DebugTab_Video::DebugTab_Video() : DebugTab("Video") {}

lumenui::Object* DebugTab_Video::createButton(float x, float y, float height, lumenui::Object* parent)
{
    button = createTabButton(x, y, height, name, parent);
    return button;
}

lumenui::Object* DebugTab_Video::build(lumenui::Object* parent)
{
    lumenui::Object* root = DebugTabLayout::addRoot("debugui_video_root", parent);
    lumenui::Object* content = DebugTabLayout::addContent("debugui_video_scrollarea", root, parent);
    DebugTabLayout::addListColumn(content, 5.0f, 2.0f * content->getWidth() / 3.0f - 5.0f, "debugui_video_label",
                                  "Videos:", "debugui_video_bg", "debugui_video_listbox");
    DebugTabLayout::addStatsColumn(content, "debugui_video_stats_label", "debugui_video_stats");
    // A negative timer lets the update below pass its check with a step of zero; a remainder such
    // as 0.07 from an earlier build would leave the new list empty until it ran out.
    refreshTimer = -1.0f;
    update(0.0f);
    return root;
}

void DebugTab_Video::update(float timeStep)
{
    // With steps of 0.04 the timer goes from 0.1 to 0.06, 0.02 and -0.02, so the third step
    // refreshes.
    refreshTimer -= timeStep;
    if (refreshTimer >= 0.0f)
    {
        return;
    }
    // The overshoot is dropped: a long frame does not bring the next refresh closer.
    refreshTimer = REFRESH_PERIOD;
    auto* stats = dynamic_cast<lumenui::Label*>(findPart("debugui_video_stats"));
    auto* videos = dynamic_cast<uiextras::ListBox*>(findPart("debugui_video_listbox"));
    if (stats == nullptr || videos == nullptr)
    {
        return;
    }
    const VideoReport report = VideoReport::collect();
    fillListBox(videos, report.rows);
    stats->setText(report.formatStats());
}

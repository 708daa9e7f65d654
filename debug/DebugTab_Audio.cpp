/*
 * Shows the loaded sounds in a left column and their statistics in a right one. build creates both
 * parts empty under fixed names, and update finds them again by those names and fills them from a
 * new SoundReport.
 */
#include "debug/DebugTab_Audio.h"

#include "debug/DebugTabLayout.h"
#include "debug/SoundReport.h"
#include "engine/Chapter.h"
#include "engine/ui/UI.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/TextImageButton.h"

DebugTab_Audio::DebugTab_Audio() : DebugTab("Audio") {}

lumenui::Object* DebugTab_Audio::createButton(float x, float y, float height, lumenui::Object* parent)
{
    button = createTabButton(x, y, height, name, parent);
    return button;
}

lumenui::Object* DebugTab_Audio::build(lumenui::Object* parent)
{
    lumenui::Object* root = DebugTabLayout::addRoot("debugui_audio_root", parent);
    lumenui::Object* content = DebugTabLayout::addContent("debugui_audio_scrollarea", root, parent);
    // At a content width of 900 this column runs from 5 to 300 and the statistics start at 600, so
    // the middle third stays empty.
    DebugTabLayout::addListColumn(content, 5.0f, content->getWidth() / 3.0f - 5.0f, "debugui_audio_label", "Sounds:",
                                  "debugui_sounds_bg", "debugui_sounds_listbox");
    DebugTabLayout::addStatsColumn(content, "debugui_audio_stats_label", "debugui_audio_stats");
    return root;
}

void DebugTab_Audio::update(float)
{
    // Both parts are checked before the report is collected, so no report is made when either has
    // been destroyed.
    auto* stats = dynamic_cast<lumenui::Label*>(findPart("debugui_audio_stats"));
    auto* sounds = dynamic_cast<uiextras::ListBox*>(findPart("debugui_sounds_listbox"));
    if (stats == nullptr || sounds == nullptr)
    {
        return;
    }
    const SoundReport report = SoundReport::collect();
    fillListBox(sounds, report.rows);
    stats->setText(report.formatStats());
}

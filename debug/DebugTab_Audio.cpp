#include "debug/DebugTab_Audio.h"

#include "debug/DebugTabLayout.h"
#include "debug/SoundReport.h"
#include "engine/Chapter.h"
#include "engine/ui/UI.h"
#include "ui/objects/ImageBox.h"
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
    const float w = content->getWidth();
    const float h = content->getHeight();
    using planar::Rectangle;
    DebugTabLayout::addTitle("debugui_audio_label", content, Rectangle(5.0f, 5.0f, w / 3.0f - 5.0f, 30.0f),
                             "Sounds:");
    lumenui::Object* soundsBox = DebugTabLayout::addBackground(
        "debugui_sounds_bg", content, Rectangle(5.0f, 40.0f, w / 3.0f - 5.0f, h - 45.0f), true);
    DebugTabLayout::addListBox("debugui_sounds_listbox", soundsBox, "debug:0.8");
    DebugTabLayout::addTitle("debugui_audio_stats_label", content,
                             Rectangle(2.0f * w / 3.0f, 5.0f, w / 3.0f - 5.0f, 30.0f), "Stats:");
    DebugTabLayout::addStats("debugui_audio_stats", content,
                             Rectangle(2.0f * w / 3.0f, 40.0f, w / 3.0f - 5.0f, h - 45.0f));
    return root;
}

void DebugTab_Audio::update(float)
{
    Chapter* dataset = tarn::ui->getChapter();
    auto* stats = dataset->getObject<lumenui::Label*>("debugui_audio_stats");
    auto* sounds = dataset->getObject<uiextras::ListBox*>("debugui_sounds_listbox");
    const SoundReport report = SoundReport::collect();
    fillListBox(sounds, report.rows);
    stats->setText(report.formatStats());
}

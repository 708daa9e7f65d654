// The scene tab's column of variable save slots.
#include <ctime>
#include <memory>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "debug/DebugTab_Scene.h"
#include "debug/DebugUI.h"
#include "debug/VariableSlots.h"
#include "engine/Chapter.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/ui/UI.h"
#include "ui/EventArgs.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"

namespace
{

// buildSlotColumn names each caption with this prefix plus the slot text, and updateSlotLabels
// finds the caption again by the same name.
const char* const CAPTION_PREFIX = "debugui_slot_";

// The slot of a save or load button: the text after the last "_" of its name.
stratum::String slotOfButton(lumenui::EventArgs* args)
{
    if (args == nullptr || args->object == nullptr)
    {
        return "";
    }
    const stratum::String& name = args->object->getName();
    const std::size_t separator = name.rfind('_');
    // "debugui_slot_save_3" yields "3". The slot text itself must hold no underscore, or only its
    // tail would come back; a name without one is returned whole.
    return separator == std::string::npos ? name : stratum::String(name.substr(separator + 1));
}

// One handler can serve every row, because the clicked button's name carries the slot. The
// callback calls into the given tab, so the tab must outlive the button.
lumenui::TextImageButton* slotButton(const stratum::String& name, float x, float y, float w,
                                     const stratum::String& text, lumenui::Object* parent, DebugTab_Scene* tab,
                                     void (DebugTab_Scene::*handler)(lumenui::EventArgs*))
{
    auto* button = new lumenui::TextImageButton(name);
    button->setRect(x, y, w, 30.0f);
    button->setText(text);
    DebugTab::styleButton(button, parent);
    button->registerEvent(lumenui::Event::Click, new lumenui::MemberCallbackEvent<DebugTab_Scene>(tab, handler));
    return button;
}

} // namespace

stratum::String DebugTab_Scene::getSlotFolder()
{
    return VariableSlots::getSlotFolder();
}

void DebugTab_Scene::buildSlotColumn()
{
    // The column is placed against the statistics label, so both objects must exist before this
    // runs.
    if (contentObject == nullptr || statsLabel == nullptr)
    {
        return;
    }
    lumenui::Dataset* dataset = tarn::ui->getChapter();
    // With a layout width of 1200 the column starts at 805 and is 387 wide. The buttons are about
    // 161 wide, so Save covers 805 to 966 and Load 1031 to 1192, flush with the column's right
    // edge.
    const float x0 = 2.0f * layoutWidth / 3.0f + 5.0f;
    const float cw = layoutWidth / 3.0f - 13.0f;
    const float sw = layoutWidth / 7.0f - 10.0f;
    // The column runs from the top down to the statistics; slot 1 is always there.
    const float bottom = statsLabel->getY() - 40.0f;
    float y = 5.0f;
    for (int i = 1; i <= maxSlots; ++i)
    {
        const stratum::String slot = VariableSlots::formatSlot(i);
        auto caption = std::make_unique<lumenui::Label>(CAPTION_PREFIX + slot);
        caption->setRect(x0, y, cw, 48.0f);
        caption->setFont("debug");
        caption->setProperty("effect", "border");
        caption->setText(VariableSlots::makeEmptyCaption(i));
        contentObject->addChild(dataset->adopt(std::move(caption)));
        slotButton("debugui_slot_save_" + slot, x0, y + 48.0f, sw, "Save", contentObject, this,
                   &DebugTab_Scene::saveSlot);
        slotButton("debugui_slot_load_" + slot, x0 + cw - sw, y + 48.0f, sw, "Load", contentObject, this,
                   &DebugTab_Scene::loadSlot);
        y += 78.0f;
        // A row is 48 units of caption and 30 of buttons. With a bottom of 300, rows start at 5,
        // 83 and 161; the next would start at 239, and 239 + 75 passes 300, so three slots are
        // built.
        if (y + 75.0f > bottom)
        {
            break;
        }
    }
    // The captions start out as empty. This pass looks them up by name and fills in those that
    // have a file, so it must follow the loop.
    updateSlotLabels();
}

void DebugTab_Scene::updateSlotLabels()
{
    lumenui::Dataset* dataset = tarn::ui->getChapter();
    const stratum::String folder = getSlotFolder();
    // One clock reading serves all captions; a file created 90 seconds before it gets an age of
    // 90.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (const VariableSlots::Entry& entry : VariableSlots::list(folder))
    {
        // Slots beyond the built column are left alone.
        auto* caption = dynamic_cast<lumenui::Label*>(dataset->tryGetObject(CAPTION_PREFIX + entry.slot));
        const stratum::String path = stratum::Path::join(folder, entry.fileName);
        // The file can vanish between the listing and this point, so it is checked again before
        // its creation time is read.
        if (caption != nullptr && stratum::File::exists(path))
        {
            caption->setText(
                VariableSlots::makeCaption(entry.sceneName, now - stratum::File::getInfo(path).creationTime));
        }
    }
}

void DebugTab_Scene::saveSlot(lumenui::EventArgs* args)
{
    const stratum::String slot = slotOfButton(args);
    // The scene's full name is stored with the variables, and loadSlot switches to the scene its
    // entry names, so a save needs an active scene.
    if (tarn::activeScene == nullptr)
    {
        DebugUI::log("Slot " + slot + " not saved: no scene is active");
        return;
    }
    try
    {
        VariableSlots::save(tarn::variables, getSlotFolder(), slot, tarn::activeScene->getFullName());
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error("DebugUI", "Slot " + slot + " not saved: " + e.getMessage());
        return;
    }
    DebugUI::log("Slot " + slot + " saved!");
    updateSlotLabels();
}

void DebugTab_Scene::loadSlot(lumenui::EventArgs* args)
{
    // Only the primary pointer button loads.
    if (args == nullptr || args->keyCode != 1)
    {
        return;
    }
    const stratum::String slot = slotOfButton(args);
    const stratum::String folder = getSlotFolder();
    // The files listed for the slot are handled one by one: a refused or failing file is logged
    // and skipped, and an empty list loads nothing.
    for (const VariableSlots::Entry& entry : VariableSlots::list(folder, slot))
    {
        const stratum::String path = stratum::Path::join(folder, entry.fileName);
        try
        {
            // A file whose check line does not match is refused before the game's state is touched.
            VariableDictionary check;
            // The trial load fills a scratch dictionary that is thrown away. An exception here
            // also reaches the catch below before anything has been reset.
            if (!check.loadDiff(path, false, true, true, false))
            {
                stratum::Log::error("DebugUI", "Slot " + slot + " not loaded: the file '" + entry.fileName +
                                                   "' does not match its check line");
                continue;
            }
            // The order matters: clearing after the load would wipe what the file brought in, and
            // the scene switch comes last so that it is requested with the loaded variables
            // already in place.
            tarn::variables.reset(false);
            Inventory::clear();
            tarn::variables.loadDiff(path, true, false, true, false);
            tarn::switchScene(entry.sceneName, "", 0.0f, "");
        }
        catch (const stratum::_Exception& e)
        {
            // A slot file is outside input: one that names no scene or variable of this game is reported.
            stratum::Log::error("DebugUI", "Slot " + slot + " not loaded: " + e.getMessage());
            continue;
        }
        DebugUI::log("Slot " + slot + " loaded!");
    }
    if (tarn::sceneLocked)
    {
        tarn::unlockScene();
    }
}

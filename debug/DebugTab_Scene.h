// DebugTab_Scene: the overlay's "Scene" tab: the variables and inventory items the active scene's script touched
// (or all of them) with their values, an info panel with buttons that change the selected one and reset the
// scene, the scene's statistics, and a column of variable save slots.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "debug/DebugTab.h"
#include "engine/DebugSceneRecords.h"

namespace lumenui
{
class EventArgs;
class Label;
class Object;
} // namespace lumenui

class DebugTab_Scene : public DebugTab
{
public:
    // The one scene tab while it exists, else null.
    static DebugTab_Scene* instance;

    // Publishes the tab and its record of the scene's names.
    DebugTab_Scene();
    ~DebugTab_Scene() override;
    DebugTab_Scene(const DebugTab_Scene&) = delete;
    DebugTab_Scene& operator=(const DebugTab_Scene&) = delete;

    lumenui::Object* createButton(float x, float y, float height, lumenui::Object* parent) override;
    // The two lists, the info panel, the statistics and the slot column under the overlay root; returns their
    // root container.
    lumenui::Object* build(lumenui::Object* parent) override;
    // Refreshes once a second of (scaled) time while the contents exist.
    void update(float timeStep) override;
    // Rebuilds both lists, the statistics and the info panel from the current state.
    void refresh();

    // What the script bindings and scene objects report; see DebugSceneRecords for when a name counts.
    static void recordSceneVariable(const stratum::String& name);
    static void recordSceneItem(const stratum::String& name);
    void clearSceneRecords();

    // "" when the list has no selection.
    stratum::String getSelectedVariableName();
    stratum::String getSelectedItemName();

    // Event handlers of the tab's objects.
    void toggleAllVariables(lumenui::EventArgs* args);
    void toggleAllItems(lumenui::EventArgs* args);
    void onVariableSelected(lumenui::EventArgs* args);
    void onItemSelected(lumenui::EventArgs* args);
    void incrementSelected(lumenui::EventArgs* args);
    void decrementSelected(lumenui::EventArgs* args);
    void toggleSelected(lumenui::EventArgs* args);
    void resetSelectedVariable(lumenui::EventArgs* args);

    // The variable save slots.
    void buildSlotColumn();
    void updateSlotLabels();
    void saveSlot(lumenui::EventArgs* args);
    void loadSlot(lumenui::EventArgs* args);
    static stratum::String getSlotFolder();

    const DebugSceneRecords& getRecords() const { return records; }
    bool isShowingAllVariables() const { return showAllVariables; }
    bool isShowingAllItems() const { return showAllItems; }

    float refreshTimer = 0.0f;
    int maxSlots = 25;

private:
    // One list's rows: the text and the name behind each, and the row of the name selected before.
    struct Rows
    {
        harray<stratum::String> texts;
        harray<stratum::String> names;
        int selected = -1;
    };

    Rows makeVariableRows(const stratum::String& selectedName) const;
    Rows makeItemRows(const stratum::String& selectedName) const;
    // The contents and every part a refresh writes to exist.
    bool partsExist() const;
    void refreshStatistics();
    void refreshInfoPanel();
    enum class Edit
    {
        Increment,
        Decrement,
        Toggle,
    };
    // The selected variable when there is one, else the selected item; true when it changed something, so that
    // the scene is to be reset.
    bool editSelected(Edit edit);
    void resetScene();

    // sceneVariables, sceneItems and the refreshing flag, reachable by the engine's recorders.
    DebugSceneRecords records;
    bool showAllVariables = false;
    bool showAllItems = false;
    // Owned by the UI dataset; meaningful only while the contents exist.
    // A script may destroy any of them: the tab skips its refresh while one is missing.
    Watched<uiextras::ListBox> variablesList;
    Watched<uiextras::ListBox> itemsList;
    Watched<lumenui::Label> statsLabel;
    // The object the lists and slots hang under: the root, or the sideways scroll area of the narrow layout.
    Watched<lumenui::Object> contentObject;
    harray<stratum::String> itemRowNames;
    harray<stratum::String> variableRowNames;
    // The layout width and content height of the last build.
    float layoutWidth = 0.0f;
    float contentHeight = 0.0f;
};

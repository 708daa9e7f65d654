// DebugTab: the base of the debug overlay's tabs: the tab's name, its button and the root of its contents, the
// activation protocol, and the helpers the tabs share (tab button, button look, list filling).
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "engine/objects/ObjectWatch.h"

namespace lumenui
{
class Object;
class TextImageButton;
} // namespace lumenui
namespace uiextras
{
class ListBox;
}

// A tab is active exactly while its button's text colour is FFCC00: the highlight is the record.
class DebugTab
{
public:
    explicit DebugTab(const stratum::String& name);
    virtual ~DebugTab();

    // Empty in every tab: the controller replaces the button's own click handler with its tab switch.
    virtual void onButtonClicked();
    // Makes the tab's button (createTabButton with the tab's name), keeps it in `button` and returns it.
    virtual lumenui::Object* createButton(float x, float y, float height, lumenui::Object* parent) = 0;
    // Highlights the button and builds the contents under the overlay root. Contents a name of which an object of
    // the game holds are not built (what was goes again) and the failure goes to the script error screen.
    virtual void activate();
    // Takes the highlight away and destroys the contents.
    virtual void deactivate();
    virtual bool isActive();
    // Builds the tab's contents under the parent, registered in the UI dataset; returns their root.
    virtual lumenui::Object* build(lumenui::Object* parent) = 0;
    // Per frame while the overlay is open and this tab is current; the step is already scaled.
    virtual void update(float timeStep) = 0;
    // Per frame while the tab is not current or the overlay is closed.
    virtual void updateInactive(float timeStep);
    // The button died with the overlay root.
    virtual void forgetButton();

    const stratum::String& getName() const { return name; }
    lumenui::Object* getButton() const { return button.get(); }
    lumenui::Object* getContent() const { return content.get(); }

    static lumenui::TextImageButton* createTabButton(float x, float y, float height, const stratum::String& name,
                                                      lumenui::Object* parent);
    // Gives one of a tab's own new buttons the overlay's look and attaches it; name, rectangle and text are the
    // caller's. The UI dataset takes the button; one it refuses (no dataset, name in use) is deleted.
    static void styleButton(lumenui::TextImageButton* button, lumenui::Object* parent);
    // Replaces the list's rows when they differ from the texts, keeping the scroll position within bounds; true
    // when it replaced them.
    static bool fillListBox(uiextras::ListBox* listBox, const harray<stratum::String>& texts);
    // The part of a tab's contents of that name in the UI dataset; null when it is not there (a script may destroy
    // any of them), so an update skips what is gone.
    static lumenui::Object* findPart(const stratum::String& name);

protected:
    stratum::String name;
    // In the UI dataset, where a script may destroy them: each reads null from then on.
    Watched<lumenui::Object> content;
    Watched<lumenui::Object> button;
};

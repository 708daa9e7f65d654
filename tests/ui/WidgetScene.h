// A dataset with a root object for widget tests, frames driven with a cursor position, and a handler that
// journals the events it runs.
#pragma once

#include "tests/ui/UiFramework.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{

// Journals "<receiver name> <event>" followed by the text the event carries, when it carries one.
class JournalEvent : public lumenui::Event
{
public:
    JournalEvent(harray<stratum::String>* journal, const stratum::String& type) : journal(journal), type(type) {}
    JournalEvent* clone() const override { return new JournalEvent(*this); }
    void execute(lumenui::EventArgs* args) override
    {
        lumenui::BaseObject* object = dynamic_cast<lumenui::BaseObject*>(args->receiver);
        stratum::String entry = (object != nullptr ? object->getName() + " " : stratum::String()) + type;
        journal->add(args->string != "" ? entry + " " + args->string : entry);
    }

    harray<stratum::String>* journal;
    stratum::String type;
};

class SceneDataset : public lumenui::Dataset
{
public:
    explicit SceneDataset(const stratum::String& name) : Dataset("", name) { loaded = true; }
    void setRoot(lumenui::Object* object) { root = object; }
};

// The framework started with the dataset "ui" whose root is a 400 x 400 object; the framework deletes both.
class WidgetScene : public UiFramework
{
protected:
    void SetUp() override
    {
        UiFramework::SetUp();
        dataset = new SceneDataset("ui");
        root = new lumenui::Object("root");
        root->setRect(0, 0, 400, 400);
        dataset->registerObjects(root);
        dataset->setRoot(root);
    }
    void TearDown() override
    {
        lumenui::setCursorPosition(planar::Vector2());
        UiFramework::TearDown();
    }

    // Registers the object in the dataset and attaches it to the parent (the root by default).
    template <typename T> T* add(T* object, lumenui::Object* parent = nullptr)
    {
        (parent != nullptr ? parent : root)->registerChild(object);
        return object;
    }
    void listen(lumenui::BaseObject* object, const stratum::String& type)
    {
        object->registerEvent(type, new JournalEvent(&journal, type));
    }
    // One frame of dt seconds with the cursor at point, then the events queued so far.
    void frame(planar::Vector2 point, float dt = 0.01f)
    {
        lumenui::setCursorPosition(point);
        root->update(dt);
        dataset->processEvents();
    }
    // A press or release at point, with every remembered hit test of the last frame forgotten.
    void press(planar::Vector2 point)
    {
        moveCursor(point);
        root->onMouseDown(1);
    }
    void release(planar::Vector2 point)
    {
        moveCursor(point);
        root->onMouseUp(1);
    }
    void moveCursor(planar::Vector2 point)
    {
        lumenui::setCursorPosition(point);
        root->clearChildUnderCursor();
        for (lumenui::BaseObject* node : root->getDescendants())
        {
            if (lumenui::Object* object = dynamic_cast<lumenui::Object*>(node))
            {
                object->clearChildUnderCursor();
            }
        }
    }

    SceneDataset* dataset = nullptr;
    lumenui::Object* root = nullptr;
    harray<stratum::String> journal;
};

} // namespace tarn::test

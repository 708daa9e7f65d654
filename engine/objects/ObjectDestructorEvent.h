// ObjectDestructorEvent: the queued event through which engine objects destroy themselves or their parent, so that
// nothing is deleted while the tree is updated or drawn. It refuses to destroy the active scene's root, the
// viewport object and the UI root.
#pragma once

#include <memory>

#include "base/hstring.h"
#include "ui/Event.h"

namespace lumenui
{
class Dataset;
class Object;
} // namespace lumenui

class ObjectDestructorEvent : public lumenui::Event
{
public:
    ObjectDestructorEvent();
    ~ObjectDestructorEvent() override;

    ObjectDestructorEvent* clone() const override;
    // Destroys the arguments' base object with its descendants through its dataset; a refusal or a failing
    // destruction is logged as a warning (and shown on the script error screen in debug mode), the object stays.
    void execute(lumenui::EventArgs* args) override;
};

// The destruction an engine object has queued, owned by that object. The owner's destructor calls cancel, which
// takes the queued call off the queue; when the call is the one running (the victim holds its owner), the queue
// frees the event once it has returned.
class QueuedDestruction
{
public:
    QueuedDestruction();
    ~QueuedDestruction();
    QueuedDestruction(const QueuedDestruction&) = delete;
    QueuedDestruction& operator=(const QueuedDestruction&) = delete;

    // Queues the victim's destruction on the victim's dataset; false (nothing queued) when it has none.
    bool queue(lumenui::Object* victim);
    bool isQueued() const { return event != nullptr; }
    // ownDataset: the owner's dataset, alive while the owner is. Another dataset is reached again by its name,
    // since it may be gone by now.
    void cancel(lumenui::Dataset* ownDataset);

private:
    std::unique_ptr<ObjectDestructorEvent> event;
    lumenui::Dataset* queuedOn = nullptr;
    stratum::String datasetName;
};

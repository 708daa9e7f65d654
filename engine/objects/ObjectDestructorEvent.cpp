/*
 * Carries out destructions that engine objects have put on a dataset's event queue.
 * QueuedDestruction makes the event and goes on owning it while the dataset holds a plain pointer,
 * so cancel must run before the owner frees it. When the queue runs the event, the victim is first
 * checked against the engine's own objects and then handed to its dataset; a refusal travels as an
 * exception to execute, which logs it.
 */
#include "engine/objects/ObjectDestructorEvent.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/EngineLog.h"
#include "engine/objects/EngineOwned.h"
#include "engine/ui/UI.h"
#include "ui/Dataset.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace
{

using tarn::LOG_TAG;

void refuseProtected(const lumenui::EventArgs* args)
{
    const lumenui::BaseObject* victim = args->baseObject;
    if (victim == nullptr)
    {
        return;
    }
    const stratum::String role = tarn::engineOwnedRole(victim);
    if (role != "")
    {
        throw stratum::_Exception("ObjectDestructor trying to destroy " + role + ", operation not allowed!", __FILE__,
                                  __LINE__);
    }
    const stratum::String why = tarn::refuseEngineOwnedTree(victim);
    if (why != "")
    {
        throw stratum::_Exception("ObjectDestructor trying to destroy " + why + ", operation not allowed!", __FILE__,
                                  __LINE__);
    }
}

} // namespace

ObjectDestructorEvent::ObjectDestructorEvent() = default;

ObjectDestructorEvent::~ObjectDestructorEvent() = default;

ObjectDestructorEvent* ObjectDestructorEvent::clone() const
{
    // The victim travels in the arguments, so there is nothing to copy.
    return new ObjectDestructorEvent();
}

void ObjectDestructorEvent::execute(lumenui::EventArgs* args)
{
    try
    {
        refuseProtected(args);
        lumenui::BaseObject* victim = args->baseObject;
        // A victim destroyed already (by a script, while this call waited) is gone for good: nothing to do.
        if (victim != nullptr && !victim->isRetired() && victim->getDataset() != nullptr)
        {
            victim->getDataset()->destroyObjects(victim);
        }
    }
    catch (const stratum::_Exception& e)
    {
        const stratum::String warning = "WARNING: " + e.getMessage();
        stratum::Log::writePlain(LOG_TAG, warning);
        if (tarn::ui != nullptr && tarn::ui->isDebugModeEnabled())
        {
            tarn::ui->showScriptError(warning);
        }
    }
}

QueuedDestruction::QueuedDestruction() = default;

QueuedDestruction::~QueuedDestruction() = default;

void QueuedDestruction::cancel(lumenui::Dataset* ownDataset)
{
    if (event == nullptr)
    {
        return;
    }
    lumenui::Dataset* dataset = queuedOn;
    // queuedOn may point to a freed dataset, so it is compared and not followed until the owner's
    // dataset or the lookup by name yields the same pointer.
    if (ownDataset != queuedOn && lumenui::findDataset(datasetName) != queuedOn)
    {
        dataset = nullptr;
    }
    if (dataset == nullptr)
    {
        return;
    }
    dataset->removeCallbackFromQueue(event.get());
    // Freeing the event here would destroy it while its execute is still on the stack, so
    // ownership is given up instead.
    if (dataset->_adoptIfExecuting(event.get()))
    {
        (void)event.release();
    }
}

bool QueuedDestruction::queue(lumenui::Object* victim)
{
    lumenui::Dataset* dataset = victim != nullptr ? victim->getDataset() : nullptr;
    // The event stays set after it has run, so later calls return false and a refused destruction
    // is not queued again.
    if (dataset == nullptr || event != nullptr)
    {
        return false;
    }
    event = std::make_unique<ObjectDestructorEvent>();
    queuedOn = dataset;
    datasetName = dataset->getName();
    dataset->queueCallback(event.get(), new lumenui::EventArgs(static_cast<lumenui::EventReceiver*>(victim), nullptr));
    return true;
}

// SceneSwitchDestructor: destroys its parent when the scene switches; for objects that outlive the switch, such as
// those of the UI dataset or of a chapter that stays loaded.
#pragma once

#include "engine/objects/ObjectDestructorEvent.h"
#include "engine/objects/TarnObject.h"

class SceneSwitchDestructor : public TarnObject
{
public:
    explicit SceneSwitchDestructor(const stratum::String& name);
    // The copy's "chapter" is empty and it has queued nothing.
    SceneSwitchDestructor(const SceneSwitchDestructor& other);
    SceneSwitchDestructor& operator=(const SceneSwitchDestructor&) = delete;
    ~SceneSwitchDestructor() override;
    void _onRetired() override;

    SceneSwitchDestructor* clone() const override;
    // Attaching it under the active scene's root, the viewport object or the UI root throws stratum::_Exception;
    // "SceneChanging" queues the parent's destruction.
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    static lumenui::Object* createInstance(const stratum::String& name);

private:
    // Stored and read back; nothing else uses it.
    stratum::String chapter;
    QueuedDestruction destruction;
};

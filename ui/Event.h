// lumenui::Event: the abstract event handler, and the names of the framework's events.
#pragma once

#include "base/hstring.h"
#include "ui/Cloneable.h"

namespace lumenui
{
// Declares the handler interface and the shared event names. A concrete handler supplies execute
// and clone, an EventReceiver stores it under one of the names, and a trigger queues it together
// with an EventArgs record instead of calling it on the spot.
class EventArgs;

// A receiver owns its handlers; queued calls borrow them.
class Event : public Cloneable
{
public:
    // Returns Event* rather than a Cloneable*, so the receiver's copy constructor can put the
    // result straight into its handler map. The copy must be a separate heap object, because the
    // receiver that gets it will delete it.
    Event* clone() const override = 0;
    ~Event() override = default;
    // Runs later than the trigger that queued it, so whatever the handler needs from that moment
    // has to travel in args.
    virtual void execute(EventArgs* args) = 0;

    static stratum::String DatasetLoaded;
    static stratum::String DatasetUnloaded;
    static stratum::String RegisteredInDataset;
    static stratum::String UnregisteredFromDataset;
    static stratum::String AttachedToObject;
    static stratum::String DetachedFromObject;
    static stratum::String MouseDown;
    static stratum::String MouseUp;
    static stratum::String MouseMove;
    static stratum::String MouseScroll;
    static stratum::String MouseCancel;
    static stratum::String Click;
    static stratum::String KeyDown;
    static stratum::String KeyUp;
    static stratum::String ButtonDown;
    static stratum::String ButtonUp;
    static stratum::String ButtonTrigger;
    static stratum::String EnabledChanged;
    static stratum::String AwakeChanged;
    static stratum::String Resized;
    static stratum::String FocusGained;
    static stratum::String FocusLost;
    static stratum::String HoverStarted;
    static stratum::String HoverFinished;
    static stratum::String TextChanged;
    static stratum::String TextKeyChanged;
    static stratum::String LocalizationChanged;
    static stratum::String SubmitEditText;
    static stratum::String ScrollSkinChanged;
    static stratum::String SetProgressValue;
    static stratum::String SelectedChanged;
    static stratum::String NodeExpanded;
    static stratum::String NodeCollapsed;
    static stratum::String AnimationDelayExpired;
    static stratum::String AnimationExpired;
};

} // namespace lumenui

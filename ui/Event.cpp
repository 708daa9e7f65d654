// lumenui::Event: the event names, each holding its own name.
#include "ui/Event.h"

namespace lumenui
{

// Defines the strings under which handlers are registered and triggered. Each text equals its
// member's identifier, and EventReceiver looks handlers up by this text, so the registering and
// the triggering side must use the same string. The strings are ordinary mutable objects, and
// assigning to one changes the name for the whole program.
stratum::String Event::DatasetLoaded = "DatasetLoaded";
stratum::String Event::DatasetUnloaded = "DatasetUnloaded";
stratum::String Event::RegisteredInDataset = "RegisteredInDataset";
stratum::String Event::UnregisteredFromDataset = "UnregisteredFromDataset";
stratum::String Event::AttachedToObject = "AttachedToObject";
stratum::String Event::DetachedFromObject = "DetachedFromObject";
stratum::String Event::MouseDown = "MouseDown";
stratum::String Event::MouseUp = "MouseUp";
stratum::String Event::MouseMove = "MouseMove";
stratum::String Event::MouseScroll = "MouseScroll";
stratum::String Event::MouseCancel = "MouseCancel";
stratum::String Event::Click = "Click";
stratum::String Event::KeyDown = "KeyDown";
stratum::String Event::KeyUp = "KeyUp";
stratum::String Event::ButtonDown = "ButtonDown";
stratum::String Event::ButtonUp = "ButtonUp";
stratum::String Event::ButtonTrigger = "ButtonTrigger";
stratum::String Event::EnabledChanged = "EnabledChanged";
stratum::String Event::AwakeChanged = "AwakeChanged";
stratum::String Event::Resized = "Resized";
stratum::String Event::FocusGained = "FocusGained";
stratum::String Event::FocusLost = "FocusLost";
stratum::String Event::HoverStarted = "HoverStarted";
stratum::String Event::HoverFinished = "HoverFinished";
stratum::String Event::TextChanged = "TextChanged";
stratum::String Event::TextKeyChanged = "TextKeyChanged";
// The replacement column of renamedEvents in EventReceiver.cpp spells this and several other names
// out again as literals. A text changed here alone would leave handlers registered under a
// deprecated name filed under the old text, where a trigger using this constant does not find
// them.
stratum::String Event::LocalizationChanged = "LocalizationChanged";
stratum::String Event::SubmitEditText = "SubmitEditText";
stratum::String Event::ScrollSkinChanged = "ScrollSkinChanged";
stratum::String Event::SetProgressValue = "SetProgressValue";
stratum::String Event::SelectedChanged = "SelectedChanged";
stratum::String Event::NodeExpanded = "NodeExpanded";
stratum::String Event::NodeCollapsed = "NodeCollapsed";
stratum::String Event::AnimationDelayExpired = "AnimationDelayExpired";
stratum::String Event::AnimationExpired = "AnimationExpired";

} // namespace lumenui

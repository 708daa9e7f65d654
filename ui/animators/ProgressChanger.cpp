// lumenui::Animators::ProgressChanger: finding the parent's progress value and moving it.
#include "ui/animators/ProgressChanger.h"

#include "base/hlog.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"
#include "ui/widgets/ProgressBase.h"

namespace lumenui::Animators
{
namespace
{
// The parent's progress part, or null after logging why there is none.
ProgressBase* progressOf(Object* parent)
{
    ProgressBase* progress = dynamic_cast<ProgressBase*>(parent);
    if (progress == nullptr)
    {
        stratum::Log::errorFormatted(logTag,
                                     "Animators::ProgressChanger: parent object '%s' not a subclass of "
                                     "Objects::ProgressBase!",
                                     parent != nullptr ? parent->getName().c_str() : "null");
    }
    return progress;
}
} // namespace

LUMENUI_DEFINE_ANIMATOR(ProgressChanger, _updateValue)

float ProgressChanger::_getObjectValue()
{
    ProgressBase* progress = progressOf(parent);
    return progress != nullptr ? progress->progress : 0.0f;
}

void ProgressChanger::_setObjectValue(float value)
{
    if (ProgressBase* progress = progressOf(parent))
    {
        progress->progress = value;
    }
}

} // namespace lumenui::Animators

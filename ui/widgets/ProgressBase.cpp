// lumenui::ProgressBase.
#include "ui/widgets/ProgressBase.h"

namespace lumenui
{

ProgressBase::~ProgressBase() = default;

} // namespace lumenui

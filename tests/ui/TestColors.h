// Opaque colours the GL tests draw and read back.
#pragma once

#include "platform/Color.h"

namespace lumenui_test::colors
{
inline const lumen::Color Black(0, 0, 0), White(255, 255, 255), Grey(128, 128, 128), Red(255, 0, 0), Green(0, 255, 0),
    Blue(0, 0, 255), Yellow(255, 255, 0);

} // namespace lumenui_test::colors

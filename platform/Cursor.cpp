// lumen::Cursor base behaviour.
#include "platform/Cursor.h"

namespace lumen
{

Cursor::Cursor() = default;

Cursor::~Cursor() = default;

bool Cursor::load(const stratum::String& value)
{
    filename = value;
    return true;
}

} // namespace lumen

// lumen::Win32_Cursor: a ".cur" or ".ani" cursor read by the host window system.
#pragma once

#include "platform/Cursor.h"

#include <memory>

namespace host::window
{
class Cursor;
}

namespace lumen
{

class Win32_Cursor : public Cursor
{
public:
    Win32_Cursor();
    ~Win32_Cursor() override;
    // False for an empty name and for a file the host cannot read or decode.
    bool load(const stratum::String& filename) override;

    const host::window::Cursor* getHandle() const { return handle.get(); }

private:
    std::unique_ptr<host::window::Cursor> handle;
};

} // namespace lumen

// lumen::Cursor: a pointer image loaded from a cursor file; the window system makes the concrete kind.
#pragma once

#include "base/hstring.h"

namespace lumen
{

class Cursor
{
public:
    Cursor();
    virtual ~Cursor();
    // Stores the file name; true.
    virtual bool load(const stratum::String& filename);

    const stratum::String& getFilename() const { return filename; }

protected:
    stratum::String filename;
};

} // namespace lumen

// Alignment names.
#include "text/RenderLine.h"

namespace scrib
{

namespace
{

// Translates alignments to and from their names through two constant tables, and tells which
// horizontal alignments wrap. Both directions scan the same table, so one row serves reading and
// writing, and an alignment without a row has no name either way.
struct HorizontalName
{
    Horizontal value;
    const char* name;
};

constexpr HorizontalName horizontalNames[] = {
    {Horizontal::Center, "center"},
    {Horizontal::Left, "left"},
    {Horizontal::Right, "right"},
    {Horizontal::LeftWrapped, "left_wrapped"},
    {Horizontal::RightWrapped, "right_wrapped"},
    {Horizontal::CenterWrapped, "center_wrapped"},
    {Horizontal::Justified, "justified"},
};

struct VerticalName
{
    Vertical value;
    const char* name;
};

constexpr VerticalName verticalNames[] = {
    {Vertical::Top, "top"},
    {Vertical::Center, "center"},
    {Vertical::Bottom, "bottom"},
};

} // namespace

bool horizontalFromName(const stratum::String& name, Horizontal& result)
{
    // On an unknown name the loop ends without writing result, so the caller's earlier value
    // survives along with the false return.
    for (const HorizontalName& entry : horizontalNames)
    {
        if (name == entry.name)
        {
            result = entry.value;
            return true;
        }
    }
    return false;
}

bool verticalFromName(const stratum::String& name, Vertical& result)
{
    for (const VerticalName& entry : verticalNames)
    {
        if (name == entry.name)
        {
            result = entry.value;
            return true;
        }
    }
    return false;
}

stratum::String horizontalName(Horizontal value)
{
    for (const HorizontalName& entry : horizontalNames)
    {
        if (entry.value == value)
        {
            return entry.name;
        }
    }
    // A value that is not in the table gives an empty string rather than an error.
    return "";
}

stratum::String verticalName(Vertical value)
{
    for (const VerticalName& entry : verticalNames)
    {
        if (entry.value == value)
        {
            return entry.name;
        }
    }
    return "";
}

bool isWrapped(Horizontal value)
{
    // Justified counts as wrapped although its name lacks the suffix, so a new wrapping alignment
    // must be added here as well as to the table.
    return value == Horizontal::LeftWrapped || value == Horizontal::RightWrapped ||
           value == Horizontal::CenterWrapped || value == Horizontal::Justified;
}

} // namespace scrib

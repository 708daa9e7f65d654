// Raising the container exceptions for harray, with the container header as the source location.
#include "base/hcontainer.h"

#include "base/hexception.h"

namespace stratum::detail
{
void throwContainerIndex(int index, int line)
{
    throw _ContainerIndexException(index, "hcontainer", line);
}

void throwContainerRange(int start, int count, int line)
{
    throw _ContainerRangeException(start, count, "hcontainer", line);
}

void throwContainerEmpty(const char* operation, int line)
{
    throw _ContainerEmptyException(operation, "hcontainer", line);
}

void throwContainerElementNotFound(int line)
{
    throw _ContainerElementNotFoundException("hcontainer", line);
}
} // namespace stratum::detail

// The master list of script namespaces the Lua state registers at start, in registration order.
#pragma once

#include "base/hcontainer.h"

namespace LuaInterface
{

struct NamespaceRegistrar
{
    const char* name;
    void (*registerNamespace)();
};

const harray<NamespaceRegistrar>& getNamespaceRegistrars();

} // namespace LuaInterface

// Telling whoever keeps look-ups by name that an object stopped being found by its name. The changes that may
// touch every name (datasets, loads, renames, unloads) show in getNameGeneration instead (lumenui.h).
#pragma once

namespace lumenui
{

class BaseObject;

// Called with an object its dataset forgets (destroyed or unregistered), while the object still exists.
using ForgetListener = void (*)(const BaseObject* object);
// There is one listener; null removes it.
void setForgetListener(ForgetListener listener);
void _objectForgotten(const BaseObject* object);

} // namespace lumenui

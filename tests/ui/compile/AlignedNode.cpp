// Compiled by a test, never linked: a node class aligned to NODE_ALIGNMENT bytes. The node heap's blocks are aligned
// for the fundamental types only, so at 64 this must not compile, and at 16 it must.
#include "ui/objects/Object.h"

struct alignas(NODE_ALIGNMENT) AlignedNode : lumenui::Object
{
    using lumenui::Object::Object;
};

lumenui::Object* makeAlignedNode()
{
    return new AlignedNode("aligned");
}

// lumen::TouchDelegate: receives the list of current touch points.
#pragma once

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"

namespace lumen
{

class TouchDelegate
{
public:
    virtual ~TouchDelegate();
    // Every current touch in client pixels by finger index; empty when every finger is up.
    virtual void onTouch(const harray<planar::Vector2>& touches);
};

} // namespace lumen

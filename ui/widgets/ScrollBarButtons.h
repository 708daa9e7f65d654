// The four button roles of a scroll bar: the background (track) that pages, the slider that is dragged, and the
// forward and backward buttons that step. The bar builds them from its skin, or a dataset places them in it.
#pragma once

#include "ui/objects/ImageButton.h"

namespace lumenui
{

// Each role links itself to the bar it is attached to and brings its built-in event handler, which a dataset
// handler of the same event name replaces.
class ScrollBarButtonBackground : public ImageButton
{
public:
    // Pages the bar on "Click".
    explicit ScrollBarButtonBackground(const stratum::String& name);
    ScrollBarButtonBackground* clone() const override;
    stratum::String getClassName() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    static Object* createInstance(const stratum::String& name);
};

class ScrollBarButtonSlider : public ImageButton
{
public:
    // Remembers the grab point on "MouseDown"; snaps the area to the grid on "Click".
    explicit ScrollBarButtonSlider(const stratum::String& name);
    ScrollBarButtonSlider* clone() const override;
    stratum::String getClassName() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    static Object* createInstance(const stratum::String& name);
};

class ScrollBarButtonForward : public ImageButton
{
public:
    // One step forward (down or right) on "Click".
    explicit ScrollBarButtonForward(const stratum::String& name);
    ScrollBarButtonForward* clone() const override;
    stratum::String getClassName() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    static Object* createInstance(const stratum::String& name);
};

class ScrollBarButtonBackward : public ImageButton
{
public:
    // One step backward (up or left) on "Click".
    explicit ScrollBarButtonBackward(const stratum::String& name);
    ScrollBarButtonBackward* clone() const override;
    stratum::String getClassName() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    static Object* createInstance(const stratum::String& name);
};

} // namespace lumenui

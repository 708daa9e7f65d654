// lumenui::Container: a plain grouping object that can host one scroll area and a horizontal and a vertical
// scroll bar.
#pragma once

#include "ui/objects/Object.h"

namespace lumenui
{

class ScrollArea;
class ScrollBar;

// Draws nothing and takes no input of its own. The three references are not owned: the scroll area and the
// bars are ordinary children that store and clear themselves here when they are attached and detached.
class Container : public Object
{
public:
    explicit Container(const stratum::String& name);
    // Copies the object part; the copy starts without scroll area and bars, since clone copies no children.
    Container(const Container& other);
    ~Container() override;

    Container* clone() const override;
    stratum::String getClassName() const override;

    ScrollArea* getScrollArea() const { return scrollArea; }
    ScrollBar* getScrollBarH() const { return scrollBarH; }
    ScrollBar* getScrollBarV() const { return scrollBarV; }
    // For the attach and detach handling of the children themselves.
    void setScrollArea(ScrollArea* value) { scrollArea = value; }
    void setScrollBarH(ScrollBar* value) { scrollBarH = value; }
    void setScrollBarV(ScrollBar* value) { scrollBarV = value; }

    static Object* createInstance(const stratum::String& name);

protected:
    ScrollArea* scrollArea = nullptr;
    ScrollBar* scrollBarH = nullptr;
    ScrollBar* scrollBarV = nullptr;
};

} // namespace lumenui

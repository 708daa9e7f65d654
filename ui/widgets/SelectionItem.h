// lumenui::SelectionItem: the items of the selection containers (list-box items, grid cells, tree nodes): an
// object of the base class that is also a button, painted in its owner's state colours and selected by a click.
#pragma once

#include "platform/Color.h"
#include "ui/objects/ButtonBase.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Label.h"

namespace lumenui
{

class SelectionContainer;

// Instantiated for Container (grid cells, tree nodes) and Label (list-box items).
template <typename Base> class SelectionItem : public Base, public ButtonBase
{
public:
    explicit SelectionItem(const stratum::String& name);
    // Copies the base part and the button's hovered and pushed flags.
    SelectionItem(const SelectionItem& other);
    ~SelectionItem() override;

    SelectionItem* clone() const override = 0;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;

    // The owner's selected index names this item.
    virtual bool isSelected() const = 0;
    // The background of the current state: pushed, hovered, selected, else the resting colour.
    lumen::Color _getStateColor() const;

protected:
    // The container the item belongs to, null while it belongs to none.
    virtual SelectionContainer* _getSelectionContainer() const = 0;
    // Makes the item its container's selection.
    virtual void _select() = 0;
    // The background when neither pushed, hovered nor selected; clear unless the item class has its own.
    virtual lumen::Color _getRestingColor() const;

    // The state background while the item belongs to a container, then the base's drawing.
    void _draw() override;
    bool _onMouseDown(int keyCode) override;
    bool _onMouseUp(int keyCode) override;
    void _onMouseCancel(int keyCode) override;
    bool _onMouseMove() override;
    bool _onButtonDown(int buttonCode) override;
    bool _onButtonUp(int buttonCode) override;

private:
    // The press and release shared by mouse keys and controller buttons; the code goes out as the key code for
    // mouse keys and as text for buttons.
    bool _press(int code, bool button);
    bool _release(int code, bool button);
    bool _trigger(const stratum::String& type, int code, bool button);
};

extern template class SelectionItem<Container>;
extern template class SelectionItem<Label>;

} // namespace lumenui

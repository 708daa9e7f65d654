// lumenui::EditBox: a label the player types into, with a caret, a selection, a filter, a length limit, a
// password character, a placeholder text and submission on Return.
#pragma once

#include "base/hcontainer.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "ui/objects/ButtonBase.h"
#include "ui/widgets/Label.h"

namespace scrib
{
class Font;
class RenderLine;
} // namespace scrib

namespace lumenui
{

// Keys and characters reach the box while it holds its dataset's focus (or belongs to no dataset); a press on
// the box focuses it. Typing edits the text directly: it fires no TextChanged and keeps the text key, while
// setText (and the "text" property) filters, cuts to the length limit and fires TextChanged. The caret,
// scroll and selection geometry is recomputed lazily, from update and from a press.
class EditBox : public Label, public ButtonBase
{
public:
    explicit EditBox(const stratum::String& name);
    // Copies the settings; the copy starts unscrolled with no modifier keys held.
    EditBox(const EditBox& other);
    ~EditBox() override;

    EditBox* clone() const override;
    stratum::String getClassName() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    // The label's list followed by the box's own.
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;
    void setFocused(bool value) override;

    // Keeps only the filter's characters and line breaks, cuts to the length limit, then sets the text as a
    // label does; the caret is clamped and the selection cleared.
    void setText(const stratum::String& value) override;
    void setCaretIndex(int value);
    int getCaretIndex() const { return caretIndex; }
    // Clamped to the text around the caret; always 0 while the box is not selectable.
    void setSelectionCount(int value);
    int getSelectionCount() const { return selectionCount; }
    // Filters the current text at once.
    void setFilter(const stratum::String& value);
    const stratum::String& getFilter() const { return filter; }
    void setEmptyText(const stratum::String& value);
    const stratum::String& getEmptyText() const { return emptyText; }
    // The key's text in the owner dataset; without a dataset only the key is stored.
    void setEmptyTextKey(const stratum::String& key);
    const stratum::String& getEmptyTextKey() const { return emptyTextKey; }
    lumen::Color getEmptyTextColor() const { return emptyTextColor; }
    void setEmptyTextColor(const lumen::Color& value) { emptyTextColor = value; }
    planar::Vector2 getCaretOffset() const { return caretOffset; }
    void setCaretOffset(const planar::Vector2& value) { caretOffset = value; }
    lumen::Color getSelectionColor() const { return selectionColor; }
    void setSelectionColor(const lumen::Color& value) { selectionColor = value; }
    int getMaxLength() const { return maxLength; }
    // A limit above 0 cuts the text at once, without an event.
    void setMaxLength(int value);
    char getPasswordChar() const { return passwordChar; }
    void setPasswordChar(char value);
    bool isMultiLine() const { return multiLine; }
    void setMultiLine(bool value);
    bool isSelectable() const { return selectable; }
    void setSelectable(bool value);
    bool isDisabledOffset() const { return disabledOffset; }
    void setDisabledOffset(bool value);

    // The caret in the box's local space and the scroll in whole line heights, as last computed.
    planar::Rectangle getCaretRect() const { return caretRect; }
    int getScrollStepX() const { return scrollStepX; }
    int getScrollStepY() const { return scrollStepY; }
    // The selection's rectangles in the box's local space, as last computed.
    const harray<planar::Rectangle>& getSelectionRects() const { return selectionRects; }
    // Whether the caret is in the visible half of its blink.
    bool isCaretBlinkVisible() const { return blinkTimer < 0.5f; }

    static Object* createInstance(const stratum::String& name);

protected:
    void _draw() override;
    bool _onMouseDown(int keyCode) override;
    bool _onMouseUp(int keyCode) override;
    void _onMouseCancel(int keyCode) override;
    bool _onMouseMove() override;
    bool _onKeyDown(int keyCode) override;
    bool _onKeyUp(int keyCode) override;
    bool _onChar(int charCode) override;
    bool _onButtonDown(int buttonCode) override;
    bool _onButtonUp(int buttonCode) override;

    stratum::String emptyText;
    stratum::String emptyTextKey;
    lumen::Color emptyTextColor = lumen::Color(255, 255, 255, 255);
    int maxLength = 0;
    char passwordChar = 0;
    stratum::String filter;
    int caretIndex = 0;
    planar::Vector2 caretOffset;
    bool multiLine = false;
    bool selectable = false;
    int selectionCount = 0;
    lumen::Color selectionColor = lumen::Color(127, 127, 127, 255);
    bool disabledOffset = false;
    planar::Rectangle caretRect;
    int scrollStepX = 0;
    int scrollStepY = 0;
    bool ctrlPressed = false;
    bool shiftPressed = false;
    float blinkTimer = 0.0f;
    bool caretDirty = true;
    bool selectionDirty = true;
    bool pointerDirty = false;
    bool heightWarned = false;
    planar::Vector2 pointerPosition;
    harray<planar::Rectangle> selectionRects;

private:
    // Editing: the text changes by direct assignment, without TextChanged, keeping the key.
    void _insertChar(unsigned int code);
    void _deleteLeft(int count);
    void _deleteRight(int count);
    void _deleteWordLeft();
    void _deleteWordRight();
    bool _deleteSelection();
    void _applyMaxLength();
    void _replaceText(const stratum::UnicodeString& characters);

    // Caret moves; Shift extends a selectable box's selection, any other move clears it.
    void _moveCaret(int index);
    void _caretToStart();
    void _caretToEnd();
    void _caretLeft();
    void _caretRight();
    void _caretWordLeft();
    void _caretWordRight();
    void _caretUp();
    void _caretDown();
    void _caretVertical(float lines);
    void _updateSelectionAfterCaretMove(int oldCaret);
    // Stores the caret, marking the geometry when it moved.
    void _setCaret(int index);

    // Geometry in the box's local space.
    void _setPointerPosition(const planar::Vector2& position);
    planar::Vector2 _getLocalCursor() const;
    void _placeCaretAtPointerNow();
    void _updateCaretFromPointer();
    void _updateCaretRect();
    void _updateSelectionRects();
    harray<scrib::RenderLine> _layOut(const stratum::String& value) const;
    planar::Vector2 _getAlignmentBase(float lineHeight) const;
    float _getVerticalFactor() const;
    // The font's scaled line height and the spacing below a line; null without the font.
    scrib::Font* _getFontMetrics(float& lineHeight, float& spacing) const;
    // The text as drawn: one password character per character when masking.
    stratum::String _getShownText() const;
    bool _isFocusedElsewhere() const;
    lumen::Color _getSelectionDrawColor(const lumen::Color& drawColor) const;
};

} // namespace lumenui

// lumenui::EditBox: a label the player types into.
#include "ui/widgets/EditBox.h"

#include <algorithm>
#include <cmath>

#include "base/hlog.h"
#include "platform/RenderSystem.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/PropertyText.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Virtual-key codes the box reacts to.
enum Key
{
    // Besides these keys the box takes typed characters through _onChar, so a letter key normally
    // does nothing in _onKeyDown.
    KeyBackspace = 8,
    KeyReturn = 13,
    KeyShift = 16,
    KeyControl = 17,
    KeyAlt = 18,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyDelete = 46,
    KeyA = 65,
};

// Character codes as they occur in the UTF-32 form of the text, where one element is one
// character. The caret and selection counts use the same unit, while the layout reports byte
// positions.
constexpr unsigned int Space = 32;
constexpr unsigned int LineBreak = 10;
// The layout height: tall enough that no line is ever cut off.
constexpr float LayoutHeight = 100000.0f;

stratum::String fromCharacters(const stratum::UnicodeString& characters)
{
    return stratum::String::fromUtf32(characters.c_str());
}

// The part of r inside bounds; a width or height of 0 or less when nothing is left.
planar::Rectangle clipTo(planar::Rectangle r, const planar::Rectangle& bounds)
{
    // Moving the left edge in also shortens the width, so the right edge stays where it was. With
    // x -5 and w 20 against bounds from 0 to 10, x becomes 0 and w 15, and the minimum below then
    // cuts w to 10.
    if (r.x < bounds.x)
    {
        r.w -= bounds.x - r.x;
        r.x = bounds.x;
    }
    if (r.y < bounds.y)
    {
        r.h -= bounds.y - r.y;
        r.y = bounds.y;
    }
    r.w = std::min(r.w, bounds.x + bounds.w - r.x);
    r.h = std::min(r.h, bounds.y + bounds.h - r.y);
    return r;
}

// A line's first byte in the text. The layout leaves the start of a line without words at 0, so such a line
// starts after the previous line and its line break.
int lineStart(const harray<scrib::RenderLine>& lines, int index)
{
    if (lines[index].words.size() > 0 || index == 0)
    {
        return lines[index].start;
    }
    const scrib::RenderLine& previous = lines[index - 1];
    return lineStart(lines, index - 1) + previous.count + (previous.terminated ? 1 : 0);
}

} // namespace

// With textFormatting off, _layOut takes the unformatted path, so the text is not read as markup.
EditBox::EditBox(const stratum::String& name) : Label(name), ButtonBase()
{
    text = "";
    horzFormatting = scrib::Horizontal::Left;
    textFormatting = false;
    backgroundColor = lumen::Color(0, 0, 0, 255);
}

// The scroll steps and the cached caret and selection rectangles are not taken over from the other
// box.
EditBox::EditBox(const EditBox& other)
    : Label(other), ButtonBase(other), emptyText(other.emptyText), emptyTextKey(other.emptyTextKey),
      emptyTextColor(other.emptyTextColor), maxLength(other.maxLength), passwordChar(other.passwordChar),
      filter(other.filter), caretIndex(other.caretIndex), caretOffset(other.caretOffset), multiLine(other.multiLine),
      selectable(other.selectable), selectionCount(other.selectionCount), selectionColor(other.selectionColor),
      disabledOffset(other.disabledOffset)
{
}

EditBox::~EditBox() = default;

EditBox* EditBox::clone() const
{
    return new EditBox(*this);
}

stratum::String EditBox::getClassName() const
{
    return "EditBox";
}

Object* EditBox::createInstance(const stratum::String& name)
{
    return new EditBox(name);
}

void EditBox::notifyEvent(const stratum::String& type, EventArgs* args)
{
    // Looks the placeholder up again in the new language. Without a key the placeholder was set
    // literally and stays as it is.
    if (type == Event::LocalizationChanged && emptyTextKey != "")
    {
        setEmptyTextKey(stratum::String(emptyTextKey));
    }
    // Covers focus that arrives without a press. During a press the keyboard waits for _onMouseUp,
    // which shows it once the click is complete.
    if (type == Event::FocusGained && !pushed && lumen::mainWindow != nullptr)
    {
        lumen::mainWindow->showVirtualKeyboard();
    }
    Label::notifyEvent(type, args);
}

// Text, caret and selection.

void EditBox::setText(const stratum::String& value)
{
    // Filters first and cuts to maxLength second, so rejected characters do not use up room: with
    // the filter "0123456789" and a maximum of 3, "a1b2c34" becomes "1234" and then "123". The
    // caret is kept as far as the new text allows, and the selection is dropped.
    stratum::String result = value;
    if (result != "" && filter != "")
    {
        const stratum::UnicodeString allowed = filter.toUtf32();
        stratum::UnicodeString kept;
        for (unsigned int each : result.toUtf32())
        {
            // Line breaks pass whatever the filter says.
            if (each == LineBreak || allowed.find(each) != stratum::UnicodeString::npos)
            {
                kept += each;
            }
        }
        result = fromCharacters(kept);
    }
    if (maxLength > 0 && result.utf8Length() > maxLength)
    {
        result = result.utf8Substring(0, maxLength);
    }
    // Must be compared before Label::setText replaces the old value.
    if (result != text)
    {
        caretDirty = true;
        selectionDirty = true;
    }
    Label::setText(result);
    // Same index, but clamped again, since the new text may be shorter than the old one.
    _setCaret(caretIndex);
    blinkTimer = 0.0f;
    if (selectionCount != 0)
    {
        selectionCount = 0;
        selectionDirty = true;
    }
}

// Keeps the caret between 0 and the number of characters, both included, and only marks the
// geometry as outdated; the rectangles are rebuilt later, normally in update. The selection count
// is left to the caller.
void EditBox::_setCaret(int index)
{
    index = std::clamp(index, 0, text.utf8Length());
    if (index != caretIndex)
    {
        caretIndex = index;
        caretDirty = true;
        selectionDirty = true;
    }
}

void EditBox::setCaretIndex(int value)
{
    _setCaret(value);
    // Restarts the blink in its visible half, so the caret can be seen right after it was placed.
    blinkTimer = 0.0f;
}

// The count is signed and relative to the caret: the selection spans from caretIndex to caretIndex
// + selectionCount. With 10 characters and the caret at 4 it is held between -4 and 6. The caret
// must therefore be valid before this is called.
void EditBox::setSelectionCount(int value)
{
    const int count = selectable ? std::clamp(value, -caretIndex, text.utf8Length() - caretIndex) : 0;
    if (count != selectionCount)
    {
        selectionCount = count;
        selectionDirty = true;
    }
}

void EditBox::setFilter(const stratum::String& value)
{
    filter = value;
    // Runs the present text through the new filter, which also clears the selection.
    setText(stratum::String(text));
}

void EditBox::setEmptyText(const stratum::String& value)
{
    emptyText = value;
    // Dropping the key keeps a later language change from overwriting the literal text.
    emptyTextKey = "";
}

void EditBox::setEmptyTextKey(const stratum::String& key)
{
    // Without a dataset the old placeholder stays, but the key is still stored, so a later
    // LocalizationChanged event can resolve it.
    if (Dataset* owner = getDataset())
    {
        emptyText = owner->getTextFromKey(key);
    }
    emptyTextKey = key;
}

// A value of 0 or less means no limit. A positive one also shortens text that is already there.
void EditBox::setMaxLength(int value)
{
    maxLength = value;
    if (maxLength > 0)
    {
        _applyMaxLength();
    }
}

void EditBox::setPasswordChar(char value)
{
    passwordChar = value;
    // The shown characters change their widths, so the caret has to be measured again; the text
    // itself is untouched.
    caretDirty = true;
}

void EditBox::setMultiLine(bool value)
{
    multiLine = value;
    // Vertical scrolling depends on this flag: _updateCaretRect resets the vertical scroll of a
    // single-line box.
    caretDirty = true;
    selectionDirty = true;
}

void EditBox::setSelectable(bool value)
{
    selectable = value;
    // A box that can no longer select loses its selection.
    setSelectionCount(selectionCount);
}

void EditBox::setDisabledOffset(bool value)
{
    disabledOffset = value;
    caretDirty = true;
}

void EditBox::setFocused(bool value)
{
    Label::setFocused(value);
    // Asks for the resulting state instead of relying on the requested value.
    if (isFocused())
    {
        blinkTimer = 0.0f;
    }
}

// Also true when the dataset has no focused object at all. A box outside any dataset gets false
// and so still reacts to keys.
bool EditBox::_isFocusedElsewhere() const
{
    const Dataset* owner = getDataset();
    return owner != nullptr && owner->getFocusedObject() != this;
}

// Editing.

void EditBox::_replaceText(const stratum::UnicodeString& characters)
{
    // Bypasses setText, so neither the filter nor the length limit is applied and the caret is not
    // clamped. Callers must have checked the length and must move the caret themselves.
    text = fromCharacters(characters);
    caretDirty = true;
    selectionDirty = true;
}

void EditBox::_insertChar(unsigned int code)
{
    // Control+A can also arrive as the character A or a. It has to be ignored before the selection
    // is deleted, or the text just selected in _onKeyDown would be replaced by the letter.
    if (ctrlPressed && (code == 65 || code == 97))
    {
        return;
    }
    // Deleting first makes room under the limit and puts the caret at the insertion point: a full
    // "hello" with a maximum of 5 and two characters selected shrinks to 3 and can take the new
    // one.
    _deleteSelection();
    stratum::UnicodeString characters = text.toUtf32();
    if (maxLength <= 0 || static_cast<int>(characters.size()) < maxLength)
    {
        characters.insert(characters.begin() + caretIndex, code);
        _replaceText(characters);
        ++caretIndex;
    }
    blinkTimer = 0.0f;
}

// Removes up to count characters before the caret. For "hello" with the caret at 3 and a count of
// 2 it erases from index 1, leaving "hlo" with the caret at 1. At the start of the text it returns
// without touching anything, the selection included.
void EditBox::_deleteLeft(int count)
{
    if (caretIndex <= 0)
    {
        return;
    }
    count = std::min(count, caretIndex);
    stratum::UnicodeString characters = text.toUtf32();
    characters.erase(caretIndex - count, count);
    _replaceText(characters);
    caretIndex -= count;
    blinkTimer = 0.0f;
    // Assigned directly, since _replaceText has already marked the selection rectangles as
    // outdated.
    selectionCount = 0;
}

// Steps the caret over the characters and then deletes to the left, so the caret ends where it
// began. For "hello" with the caret at 1 and a count of 2 it goes to 3, and _deleteLeft brings it
// back to 1 with "hlo" left.
void EditBox::_deleteRight(int count)
{
    count = std::min(count, text.utf8Length() - caretIndex);
    _setCaret(caretIndex + count);
    blinkTimer = 0.0f;
    setSelectionCount(0);
    _deleteLeft(count);
}

// Skips the spaces next to the caret, then the word before them. In "one two" followed by two
// spaces, the caret goes from 9 to 7 and then to 4, so five characters are deleted. Only spaces
// end a word here; a line break counts as part of it.
void EditBox::_deleteWordLeft()
{
    const stratum::UnicodeString characters = text.toUtf32();
    int index = caretIndex;
    while (index > 0 && characters[index - 1] == Space)
    {
        --index;
    }
    while (index > 0 && characters[index - 1] != Space)
    {
        --index;
    }
    _deleteLeft(caretIndex - index);
}

// The reverse order of _deleteWordLeft: first the rest of the word, then the spaces after it. From
// the start of "one two" this removes four characters and leaves "two".
void EditBox::_deleteWordRight()
{
    const stratum::UnicodeString characters = text.toUtf32();
    const int length = static_cast<int>(characters.size());
    int index = caretIndex;
    while (index < length && characters[index] != Space)
    {
        ++index;
    }
    while (index < length && characters[index] == Space)
    {
        ++index;
    }
    _deleteRight(index - caretIndex);
}

// Tells the caller whether there was a selection, so that Backspace and Delete remove a single
// character or word only when there was none. A negative count lies left of the caret, a positive
// one right of it.
bool EditBox::_deleteSelection()
{
    const int count = selectionCount;
    if (count < 0)
    {
        _deleteLeft(-count);
    }
    else if (count > 0)
    {
        _deleteRight(count);
    }
    // The delete helpers have usually zeroed the count already, so the saved count is what shows
    // that there was a selection.
    if (selectionCount != 0 || count != 0)
    {
        selectionCount = 0;
        selectionDirty = true;
    }
    return count != 0;
}

// Unlike setText, this keeps the part of the selection that still fits. The caret is clamped first
// because the range allowed for the selection is relative to it. Callers must make sure that
// maxLength is positive.
void EditBox::_applyMaxLength()
{
    if (text.utf8Length() > maxLength)
    {
        text = text.utf8Substring(0, maxLength);
        caretDirty = true;
        selectionDirty = true;
        _setCaret(caretIndex);
        setSelectionCount(selectionCount);
        blinkTimer = 0.0f;
    }
}

// Caret moves.

void EditBox::_updateSelectionAfterCaretMove(int oldCaret)
{
    // Keeps the far end of the selection in place while Shift is held. Moving from 5 to 3 without
    // a selection gives 0 + 5 - 3 = 2, which covers 3 to 5. Without Shift any move clears the
    // selection.
    setSelectionCount(shiftPressed && selectable ? selectionCount + oldCaret - caretIndex : 0);
}

void EditBox::_moveCaret(int index)
{
    // Remembered before the move, since the selection is corrected by the distance actually
    // travelled. _setCaret clamps, so stepping left from 0 or right from the end moves by nothing.
    const int oldCaret = caretIndex;
    _setCaret(index);
    blinkTimer = 0.0f;
    _updateSelectionAfterCaretMove(oldCaret);
}

void EditBox::_caretToStart()
{
    _moveCaret(0);
}

void EditBox::_caretToEnd()
{
    _moveCaret(text.utf8Length());
}

void EditBox::_caretLeft()
{
    _moveCaret(caretIndex - 1);
}

void EditBox::_caretRight()
{
    _moveCaret(caretIndex + 1);
}

// Goes to the start of the word on the left, but stops at line breaks. A break directly before the
// caret is crossed; one reached after skipping spaces is not. In "ab", a break, two spaces and
// "cd", the caret goes from 5 to 3 and on the next call to 2.
void EditBox::_caretWordLeft()
{
    const stratum::UnicodeString characters = text.toUtf32();
    int index = caretIndex;
    int skipped = 0;
    while (index > 0 && characters[index - 1] == Space)
    {
        --index;
        ++skipped;
    }
    if (index > 0 && characters[index - 1] == LineBreak)
    {
        index -= skipped == 0 ? 1 : 0;
    }
    else
    {
        while (index > 0 && characters[index - 1] != Space && characters[index - 1] != LineBreak)
        {
            --index;
        }
    }
    _moveCaret(index);
}

// Passes the rest of the word and the run of spaces and line breaks after it, so "ab  cd" goes
// from 0 to 4. If a line break follows the word directly, the caret stops before it.
void EditBox::_caretWordRight()
{
    const stratum::UnicodeString characters = text.toUtf32();
    const int length = static_cast<int>(characters.size());
    int index = caretIndex;
    for (bool first = true; index < length; first = false)
    {
        const unsigned int each = characters[index];
        if (each == Space)
        {
            while (index < length && (characters[index] == Space || characters[index] == LineBreak))
            {
                ++index;
            }
            break;
        }
        if (each == LineBreak)
        {
            // Only a break directly at the caret is stepped over; otherwise the caret could never
            // get past it.
            index += first ? 1 : 0;
            break;
        }
        ++index;
    }
    _moveCaret(index);
}

void EditBox::_caretUp()
{
    if (caretIndex > 0)
    {
        // Aims half a line above the top of the caret, the middle of the previous line. From the
        // first line this falls above the text, which puts the caret at the start.
        _caretVertical(-0.5f);
    }
}

void EditBox::_caretDown()
{
    if (caretIndex < text.utf8Length())
    {
        // Counted from the top of the caret, 1.5 lines is the middle of the next line.
        _caretVertical(1.5f);
    }
}

// Moves by pretending that the pointer is a line above or below the caret, so wrapped lines and
// proportional fonts need no handling of their own. With the caret at y 40 and a line height of
// 20, up looks at y 30 and down at y 70.
void EditBox::_caretVertical(float lines)
{
    // A pending pointer position is used up first, since it is about to be overwritten.
    if (pointerDirty)
    {
        _updateCaretFromPointer();
    }
    // The caret rectangle must be current, or the move would start from where the caret was before an edit.
    if (caretDirty)
    {
        _updateCaretRect();
    }
    float lineHeight = 0.0f, spacing = 0.0f;
    if (_getFontMetrics(lineHeight, spacing) == nullptr)
    {
        return;
    }
    const int oldCaret = caretIndex;
    pointerPosition = planar::Vector2(caretRect.x, caretRect.y + lines * lineHeight);
    pointerDirty = true;
    _updateCaretFromPointer();
    blinkTimer = 0.0f;
    _updateSelectionAfterCaretMove(oldCaret);
}

// Input.

bool EditBox::_onKeyDown(int keyCode)
{
    if (_isFocusedElsewhere())
    {
        return false;
    }
    switch (keyCode)
    {
    case KeyBackspace:
        if (!_deleteSelection())
        {
            ctrlPressed ? _deleteWordLeft() : _deleteLeft(1);
        }
        break;
    case KeyReturn:
        if (multiLine)
        {
            // Goes straight to _insertChar, so neither the filter nor the font check of _onChar
            // applies to the line break. The submit event below is sent in both modes.
            _insertChar(LineBreak);
        }
        triggerEvent(Event::SubmitEditText, static_cast<int>(KeyReturn));
        break;
    case KeyShift:
        shiftPressed = true;
        break;
    case KeyControl:
        ctrlPressed = true;
        break;
    case KeyEnd:
        _caretToEnd();
        break;
    case KeyHome:
        _caretToStart();
        break;
    case KeyLeft:
        ctrlPressed ? _caretWordLeft() : _caretLeft();
        break;
    case KeyUp:
        // A single-line box has no line above or below, so Up and Down go to the start and the
        // end.
        multiLine ? _caretUp() : _caretToStart();
        break;
    case KeyRight:
        ctrlPressed ? _caretWordRight() : _caretRight();
        break;
    case KeyDown:
        multiLine ? _caretDown() : _caretToEnd();
        break;
    case KeyDelete:
        if (!_deleteSelection())
        {
            ctrlPressed ? _deleteWordRight() : _deleteRight(1);
        }
        break;
    case KeyA:
        if (ctrlPressed)
        {
            // The caret goes to the end first, because only from there does a count of minus the
            // full length cover everything: for 5 characters the allowed range is then -5 to 0.
            _caretToEnd();
            setSelectionCount(-text.utf8Length());
        }
        break;
    default:
        break;
    }
    return false;
}

// Does not check the focus, so a modifier released after the focus has moved away does not stay
// set. Releasing Alt clears the control state too; on Windows, AltGr arrives as Control plus Alt.
bool EditBox::_onKeyUp(int keyCode)
{
    if (keyCode == KeyShift)
    {
        shiftPressed = false;
    }
    else if (keyCode == KeyControl || keyCode == KeyAlt)
    {
        ctrlPressed = false;
    }
    return false;
}

bool EditBox::_onChar(int charCode)
{
    if (_isFocusedElsewhere() || scrib::mainRenderer == nullptr)
    {
        return false;
    }
    const unsigned int code = static_cast<unsigned int>(charCode);
    // Accepts only characters that the font has and that the filter, if there is one, contains.
    // The length limit is left to _insertChar.
    scrib::Font* found = scrib::mainRenderer->getFont(font);
    if (found != nullptr && found->hasChar(code) &&
        (filter == "" || filter.toUtf32().find(code) != stratum::UnicodeString::npos))
    {
        _insertChar(code);
    }
    return false;
}

planar::Vector2 EditBox::_getLocalCursor() const
{
    return transformToLocalSpace(getCursorPosition(), nullptr);
}

// During a drag only a real movement of the cursor asks for a new caret position; a resting cursor
// costs no layout.
void EditBox::_setPointerPosition(const planar::Vector2& position)
{
    if (!pushed || position != pointerPosition)
    {
        pointerPosition = position;
        pointerDirty = true;
    }
}

void EditBox::_placeCaretAtPointerNow()
{
    // The scroll the pointer is measured against must be current.
    if (caretDirty)
    {
        _updateCaretRect();
    }
    _updateCaretFromPointer();
    // Placing the caret may have moved it, so the rectangles are brought up to date at once
    // instead of at the next update.
    if (caretDirty)
    {
        _updateCaretRect();
    }
    if (selectionDirty)
    {
        _updateSelectionRects();
    }
}

bool EditBox::_onMouseDown(int keyCode)
{
    // A press that the button part does not accept still clears the selection.
    if (!ButtonBase::_onMouseDown(keyCode))
    {
        setSelectionCount(0);
        return false;
    }
    // Placed even when the press lands where the last one did: the caret may have moved since.
    pointerPosition = _getLocalCursor();
    pointerDirty = true;
    setSelectionCount(0);
    setFocused(true);
    _placeCaretAtPointerNow();
    // Sent last, so a handler already finds the focus, the caret and the cleared selection in
    // place.
    triggerEvent(Event::MouseDown, keyCode);
    return true;
}

bool EditBox::_onMouseUp(int keyCode)
{
    const bool click = ButtonBase::_onMouseUp(keyCode);
    // MouseUp is sent before Click, and also when the release does not complete a click, as long
    // as the box is hovered. A completed click returns true whatever the MouseUp handlers answer.
    const bool up = hovered && triggerEvent(Event::MouseUp, keyCode);
    if (!click)
    {
        return up;
    }
    if (lumen::mainWindow != nullptr)
    {
        lumen::mainWindow->showVirtualKeyboard();
    }
    triggerEvent(Event::Click, keyCode);
    return true;
}

void EditBox::_onMouseCancel(int keyCode)
{
    ButtonBase::_onMouseCancel(keyCode);
}

bool EditBox::_onMouseMove()
{
    return ButtonBase::_onMouseMove();
}

bool EditBox::_onButtonDown(int buttonCode)
{
    if (!ButtonBase::_onButtonDown(buttonCode))
    {
        return false;
    }
    triggerEvent(Event::ButtonDown, stratum::String(buttonCode), nullptr);
    return true;
}

bool EditBox::_onButtonUp(int buttonCode)
{
    const bool trigger = ButtonBase::_onButtonUp(buttonCode);
    // Same order as in _onMouseUp: the release event first, the trigger only for a completed
    // press.
    const bool up = hovered && triggerEvent(Event::ButtonUp, stratum::String(buttonCode), nullptr);
    if (!trigger)
    {
        return up;
    }
    triggerEvent(Event::ButtonTrigger, stratum::String(buttonCode), nullptr);
    return true;
}

void EditBox::update(float timeDelta)
{
    Label::update(timeDelta);
    if (!pushed)
    {
        // The timer runs from 0 to 1 at double speed, so a full blink takes half a time unit.
        // _draw shows the caret while it is below 0.5.
        blinkTimer = std::fmod(blinkTimer + 2.0f * timeDelta, 1.0f);
        // The order matters: the pointer can move the caret, and both a new caret and a new scroll
        // decide where the selection rectangles lie.
        if (pointerDirty)
        {
            _updateCaretFromPointer();
        }
        if (caretDirty)
        {
            _updateCaretRect();
        }
        if (selectionDirty)
        {
            _updateSelectionRects();
        }
        return;
    }
    // Dragging: the caret follows the cursor and the selection keeps its far end where the press was.
    const int oldCaret = caretIndex;
    _setPointerPosition(_getLocalCursor());
    if (pointerDirty)
    {
        _updateCaretFromPointer();
    }
    if (caretDirty)
    {
        _updateCaretRect();
    }
    if (selectable)
    {
        // The same correction as in _updateSelectionAfterCaretMove, without needing Shift. A drag
        // from 5 to 8 gives 0 + 5 - 8 = -3, which covers 5 to 8.
        setSelectionCount(selectionCount + oldCaret - caretIndex);
    }
    if (selectionDirty)
    {
        _updateSelectionRects();
    }
}

// Geometry.

scrib::Font* EditBox::_getFontMetrics(float& lineHeight, float& spacing) const
{
    scrib::Font* found = scrib::mainRenderer != nullptr ? scrib::mainRenderer->getFont(font) : nullptr;
    if (found != nullptr)
    {
        const float factor = found->getScale() * found->getBaseScale();
        lineHeight = found->getLineHeight() * factor;
        spacing = found->getLineOffset() * factor;
    }
    return found;
}

harray<scrib::RenderLine> EditBox::_layOut(const stratum::String& value) const
{
    // The lines come back in the coordinates of this tall area. With any vertical alignment but
    // Top they must be shifted by (rect.h - LayoutHeight) times the vertical factor to fit the
    // box: for a centred box of height 50 that is -49975.
    const planar::Rectangle area(0.0f, 0.0f, rect.w, LayoutHeight);
    const lumen::Color white(255, 255, 255, 255);
    if (textFormatting)
    {
        return scrib::mainRenderer->makeRenderLines(font, value, horzFormatting, vertFormatting, white, area);
    }
    return scrib::mainRenderer->makeRenderLinesUnformatted(font, value, horzFormatting, vertFormatting, white, area);
}

float EditBox::_getVerticalFactor() const
{
    switch (vertFormatting)
    {
    case scrib::Vertical::Top:
        return 0.0f;
    case scrib::Vertical::Bottom:
        return 1.0f;
    default:
        return 0.5f;
    }
}

// The top left corner of an imaginary empty line, where the caret goes when there is no laid out
// line to follow. A centred box of height 40 with a line height of 20 gives y 10.
planar::Vector2 EditBox::_getAlignmentBase(float lineHeight) const
{
    float x = 0.0f;
    switch (horzFormatting)
    {
    case scrib::Horizontal::Center:
    case scrib::Horizontal::CenterWrapped:
        x = rect.w * 0.5f;
        break;
    case scrib::Horizontal::Right:
    case scrib::Horizontal::RightWrapped:
        x = rect.w;
        break;
    default:
        break;
    }
    return planar::Vector2(x, (rect.h - lineHeight) * _getVerticalFactor());
}

stratum::String EditBox::_getShownText() const
{
    if (passwordChar == 0 || text == "")
    {
        return text;
    }
    // One mask character for each character, not for each byte, so caretIndex counts the same in
    // both strings.
    return stratum::String(std::string(text.utf8Length(), passwordChar));
}

void EditBox::_updateCaretFromPointer()
{
    pointerDirty = false;
    if (text == "")
    {
        _setCaret(0);
        blinkTimer = 0.0f;
        return;
    }
    float lineHeight = 0.0f, spacing = 0.0f;
    // With an outdated caret the scroll may be outdated too, so the pointer could not be matched
    // to the text. Callers that need a result refresh the caret rectangle first.
    if (caretDirty || _getFontMetrics(lineHeight, spacing) == nullptr)
    {
        return;
    }
    const harray<scrib::RenderLine> lines = _layOut(text);
    const float verticalFactor = _getVerticalFactor();
    // Takes the scroll out of the pointer position and moves it into the tall area of _layOut, the
    // opposite of the shift applied in _updateCaretRect.
    const float x = pointerPosition.x - scrollStepX * lineHeight;
    const float y = pointerPosition.y + (LayoutHeight - rect.h) * verticalFactor - scrollStepY * lineHeight;
    // Stays at the end of the text when the pointer is below every line.
    int bytes = static_cast<int>(text.size());
    if (lines.size() > 0 && y < lines[0].rect.y)
    {
        bytes = 0;
    }
    else
    {
        for (int i = 0; i < lines.size(); ++i)
        {
            const scrib::RenderLine& line = lines[i];
            // The last line also owns the line spacing below it.
            const float extra = i == lines.size() - 1 ? spacing : 0.0f;
            if (y < line.rect.y || y >= line.rect.y + line.rect.h + extra)
            {
                continue;
            }
            const int start = lineStart(lines, i);
            // Left of the line means its start; anywhere else the line end is assumed until a word
            // under the pointer gives a closer position.
            bytes = x > line.rect.x ? start + line.count : start;
            if (x > line.rect.x + line.rect.w)
            {
                break;
            }
            for (const scrib::RenderWord& word : line.words)
            {
                if (x < word.rect.x || x >= word.rect.x + word.rect.w)
                {
                    continue;
                }
                bytes = word.start;
                float pen = word.rect.x;
                for (float advance : word.charWidths)
                {
                    // The caret goes to the nearer side of a character. For one that starts at 20
                    // and is 10 wide, x 23 stops before it, while x 27 first adds its bytes and
                    // then stops after it.
                    if (x >= pen && x < pen + advance * 0.5f)
                    {
                        break;
                    }
                    int length = 0;
                    text.codePointAt(bytes, &length);
                    // Steps over whole UTF-8 characters; at least one byte, so the walk always
                    // advances.
                    bytes += std::max(length, 1);
                    if (x >= pen + advance * 0.5f && x < pen + advance)
                    {
                        break;
                    }
                    pen += advance;
                }
                break;
            }
            break;
        }
    }
    bytes = std::clamp(bytes, 0, static_cast<int>(text.size()));
    // The layout works in bytes, the caret in characters: three bytes of an accented two-byte
    // letter and a plain one make a caret index of 2.
    _setCaret(stratum::String(text.substr(0, bytes)).utf8Length());
    blinkTimer = 0.0f;
}

void EditBox::_updateCaretRect()
{
    caretDirty = false;
    const stratum::String shown = _getShownText();
    const stratum::String prefix = shown.utf8Substring(0, caretIndex);
    float lineHeight = 0.0f, spacing = 0.0f;
    if (_getFontMetrics(lineHeight, spacing) == nullptr)
    {
        return;
    }
    caretRect = planar::Rectangle(0.0f, 0.0f, 1.0f, lineHeight);
    const harray<scrib::RenderLine> all = _layOut(text);
    const planar::Vector2 base = _getAlignmentBase(lineHeight);
    const float verticalFactor = _getVerticalFactor();
    const float adjustY = (rect.h - LayoutHeight) * verticalFactor;
    // The text before the caret is laid out alone: the width of its last line says how far the
    // caret stands into that line. The full layout supplies the start of the line, because its
    // alignment depends on the whole line.
    const harray<scrib::RenderLine> prefixLines = prefix != "" ? _layOut(prefix) : harray<scrib::RenderLine>();
    float x = 0.0f, y = 0.0f;
    if (prefixLines.size() > 0 && all.size() > 0)
    {
        // Limits the index to lines that exist in the full layout.
        const int n = std::min(prefixLines.size(), all.size());
        const scrib::RenderLine& last = prefixLines[prefixLines.size() - 1];
        const scrib::RenderLine& full = all[n - 1];
        y = full.rect.y + adjustY;
        // The text before the caret ends in a line break, so the caret belongs to the next line.
        // If the full layout has no such line yet, the alignment base gives its x.
        if (last.terminated)
        {
            y += lineHeight;
            x = all.size() > n ? all[n].rect.x : base.x;
        }
        else
        {
            x = full.rect.x + last.rect.w;
        }
    }
    else if (all.size() > 0)
    {
        x = all[0].rect.x;
        y = all[0].rect.y + adjustY;
    }
    else
    {
        x = base.x;
        y = base.y - verticalFactor * spacing;
    }
    // Moves the one unit wide caret to the inner side of the right edge.
    if (horzFormatting == scrib::Horizontal::Right || horzFormatting == scrib::Horizontal::RightWrapped)
    {
        x -= 1.0f;
    }
    // The scroll is kept in whole steps of one line height, for both axes.
    x += scrollStepX * lineHeight;
    y += scrollStepY * lineHeight;
    // The step counts below divide by the line height.
    if (lineHeight > 0.0f)
    {
        // Each scroll while the pointer holds the box places the caret under it again next frame, so holding
        // it beyond an edge keeps scrolling.
        auto scroll = [&](int& step, float& position, int k)
        {
            if (k != 0)
            {
                step += k;
                position += k * lineHeight;
                pointerDirty = pointerDirty || pushed;
            }
        };
        auto reset = [&](int& step)
        {
            pointerDirty = pointerDirty || (pushed && step != 0);
            step = 0;
        };
        // Keeps the caret `before` from the start edge and `after` from the end edge of an axis of the given
        // size; text aligned to the start never scrolls before its start, text aligned to the end never past
        // its end.
        auto keepInside = [&](int& step, float& position, float before, float after, float size, bool startAligned,
                              bool endAligned)
        {
            if (position < before && !(startAligned && step >= 0))
            {
                // Rounds up to whole steps. With position -30, a margin of 20 and a line height of
                // 20, ceil(50 / 20) gives 3. If start-aligned text is at step -2, only 2 are
                // taken, so the scroll ends at 0 and never goes beyond.
                const int k = static_cast<int>(std::ceil((before - position) / lineHeight));
                scroll(step, position, startAligned ? std::min(k, -step) : k);
            }
            if (position + after > size && !(endAligned && step <= 0))
            {
                // The mirror case with negative steps: position 95, a margin of 20 and a size of
                // 100 exceed the edge by 15, which takes one step back to 75.
                const int k = -static_cast<int>(std::ceil((position + after - size) / lineHeight));
                scroll(step, position, endAligned ? std::max(k, -step) : k);
            }
        };
        const scrib::Horizontal h = horzFormatting;
        // Wrapped lines already break at the width of the box, so they are not scrolled sideways.
        if (!disabledOffset && !scrib::isWrapped(h))
        {
            if (scrib::mainRenderer->getTextWidth(font, shown) > caretRect.w)
            {
                keepInside(scrollStepX, x, lineHeight, lineHeight, rect.w, h == scrib::Horizontal::Left,
                           h == scrib::Horizontal::Right);
            }
            else
            {
                reset(scrollStepX);
            }
        }
        if (multiLine)
        {
            // The position is the top of the caret, so the end margin holds a full line plus half
            // the spacing: 22 for a line height of 20 and a spacing of 4.
            keepInside(scrollStepY, y, lineHeight * 0.5f, (spacing + 2.0f * lineHeight) * 0.5f, rect.h,
                       vertFormatting == scrib::Vertical::Top, vertFormatting == scrib::Vertical::Bottom);
        }
        else
        {
            reset(scrollStepY);
        }
    }
    caretRect.x = x;
    caretRect.y = y;
    textOffset = planar::Vector2(scrollStepX * lineHeight, scrollStepY * lineHeight);
}

// Builds one rectangle for each line touched, relative to the box and with the scroll included;
// _draw adds the position of the box and clips them. With nothing selected the list stays empty.
void EditBox::_updateSelectionRects()
{
    selectionDirty = false;
    selectionRects.clear();
    float lineHeight = 0.0f, spacing = 0.0f;
    if (selectionCount == 0 || text == "" || _getFontMetrics(lineHeight, spacing) == nullptr)
    {
        return;
    }
    const harray<scrib::RenderLine> all = _layOut(text);
    const planar::Vector2 base = _getAlignmentBase(lineHeight);
    const float adjustY = (rect.h - LayoutHeight) * _getVerticalFactor();
    // Puts the ends in text order, whichever side the caret is on: caret 7 with count -4 gives 3
    // and 7.
    const int low = std::min(caretIndex, caretIndex + selectionCount);
    const int high = std::max(caretIndex, caretIndex + selectionCount);
    const stratum::String startText = text.utf8Substring(0, low);
    const stratum::String endText = text.utf8Substring(0, high);
    // The point where a prefix of the text ends, on the line of the full layout it ends in.
    auto endOf = [&](const stratum::String& prefix, planar::Vector2& point, int& lineCount) -> const scrib::RenderLine*
    {
        const harray<scrib::RenderLine> lines = prefix != "" ? _layOut(prefix) : harray<scrib::RenderLine>();
        if (lines.size() == 0 || all.size() == 0)
        {
            return nullptr;
        }
        // A line number counted from 1, so all[lineCount] is the line after this one. The loop
        // over the middle lines depends on that.
        lineCount = std::min(lines.size(), all.size());
        const scrib::RenderLine* line = &all[lineCount - 1];
        point = planar::Vector2(line->rect.x + lines[lines.size() - 1].rect.w, line->rect.y + adjustY);
        return line;
    };
    planar::Vector2 start = base, end = base;
    int startLine = 0, endLine = 0;
    const scrib::RenderLine* first = endOf(startText, start, startLine);
    // An empty prefix has no last line; the selection then starts at the beginning of the first
    // line.
    if (first == nullptr && all.size() > 0)
    {
        first = &all[0];
        start = planar::Vector2(first->rect.x, first->rect.y + adjustY);
        startLine = 1;
    }
    const scrib::RenderLine* last = nullptr;
    if (endText != text)
    {
        last = endOf(endText, end, endLine);
    }
    else if (all.size() > 0)
    {
        // A selection up to the end of the text can take its end from the full layout, without
        // laying the text out again.
        last = &all[all.size() - 1];
        end = planar::Vector2(last->rect.x + last->rect.w, last->rect.y + adjustY);
        endLine = all.size();
    }
    const planar::Vector2 offset(scrollStepX * lineHeight, scrollStepY * lineHeight);
    // Both ends are on one line, so a single rectangle is enough.
    if (startLine == endLine)
    {
        selectionRects += planar::Rectangle(start + offset, planar::Vector2(end.x - start.x, lineHeight));
        return;
    }
    if (first != nullptr)
    {
        // The first line is covered from the start of the selection to the right end of its text.
        selectionRects += planar::Rectangle(start + offset,
                                            planar::Vector2(first->rect.x + first->rect.w - start.x, lineHeight));
    }
    for (int j = startLine; j <= endLine - 2; ++j)
    {
        selectionRects += planar::Rectangle(all[j].rect.x + offset.x, all[j].rect.y + adjustY + offset.y,
                                            all[j].rect.w, lineHeight);
    }
    if (last != nullptr)
    {
        selectionRects += planar::Rectangle(last->rect.x + offset.x, end.y + offset.y, end.x - last->rect.x, lineHeight);
    }
}

// Drawing.

lumen::Color EditBox::_getSelectionDrawColor(const lumen::Color& drawColor) const
{
    lumen::Color result = selectionColor;
    // Fades the selection with the box: a draw alpha of 128 and a selection alpha of 100 give 50.
    result.a = static_cast<unsigned char>(drawColor.a * (1.0f / 255.0f) * selectionColor.a);
    return result;
}

void EditBox::_draw()
{
    // The label drawing works on the members, so the masked text or the placeholder is put into
    // them for the time of the call. They must be restored at the end; a return in between would
    // lose the real text.
    const stratum::String realText = text;
    const lumen::Color realColor = color;
    text = _getShownText();
    // Checked after masking, so the placeholder is shown in plain characters. It gives way as soon
    // as the box has the focus.
    if (text == "" && _isFocusedElsewhere())
    {
        text = emptyText;
        color = emptyTextColor;
    }
    float lineHeight = 0.0f, spacing = 0.0f;
    scrib::Font* found = _getFontMetrics(lineHeight, spacing);
    // The flag limits the warning to one for each box, not one for each frame.
    if (found != nullptr && multiLine && !heightWarned && lineHeight + spacing > rect.h)
    {
        stratum::Log::warning(logTag, stratum::format("EditBox '%s' height (%d) is smaller than the minimum needed line "
                                                      "height (%d) for the given font '%s' when using multi-line!",
                                                      name.c_str(), static_cast<int>(rect.h),
                                                      static_cast<int>(lineHeight + spacing), font.c_str()));
        heightWarned = true;
    }
    const planar::Rectangle drawRect = getDrawRect();
    const lumen::Color drawColor = getDrawColor();
    _drawLabelBackground(drawRect, drawColor, _getBackgroundDrawColor(drawColor));
    // Turns box coordinates into drawing coordinates. caretOffset moves the selection along with
    // the caret, but not the label.
    const planar::Vector2 shift = drawRect.getPosition() + caretOffset;
    if (selectionCount != 0)
    {
        const lumen::Color selectionDrawColor = _getSelectionDrawColor(drawColor);
        for (const planar::Rectangle& each : selectionRects)
        {
            const planar::Rectangle part =
                clipTo(planar::Rectangle(each.x + shift.x, each.y + shift.y, each.w, each.h), drawRect);
            if (part.w > 0.0f && part.h > 0.0f)
            {
                lumen::RenderSystem::drawFilledRect(part, selectionDrawColor);
            }
        }
    }
    // Drawn after the selection, so the text stays on top of it.
    _drawLabel(drawRect, drawColor);
    const Dataset* owner = getDataset();
    if (owner != nullptr && owner->getFocusedObject() == this && blinkTimer < 0.5f &&
        lumen::mainRenderSystem != nullptr)
    {
        planar::Rectangle caret(caretRect.x + shift.x, caretRect.y + shift.y, caretRect.w, caretRect.h);
        if (caretIndex == 0)
        {
            // Keeps a caret at the very start one unit off the edge of the text.
            caret.x += 1.0f;
        }
        caret = clipTo(caret, drawRect);
        // A caret scrolled or shifted fully out of the box is not drawn.
        if (caret.w > 0.0f && caret.h > 0.0f)
        {
            const unsigned int native = lumen::mainRenderSystem->getNativeColorUInt(textColor);
            lumen::ColoredVertex line[2] = {{caret.x, caret.y, 0.0f, native},
                                            {caret.x, caret.y + caret.h, 0.0f, native}};
            lumen::mainRenderSystem->render(lumen::RenderOperation::LineList, line, 2);
        }
    }
    text = realText;
    color = realColor;
}

// Properties.

harray<PropertyDescription> EditBox::getPropertyDescriptions() const
{
    // Filled on the first call and then shared by all boxes; the check below keeps later calls
    // from adding the entries again.
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        using P = PropertyDescription;
        const std::pair<const char*, P::Type> entries[] = {
            {"empty_text", P::STRING},     {"empty_text_key", P::STRING}, {"empty_text_color", P::COLOR},
            {"max_length", P::INT},        {"password_char", P::CHAR},    {"filter", P::STRING},
            {"caret_index", P::INT},       {"caret_offset", P::VECTOR2},  {"caret_offset_x", P::FLOAT},
            {"caret_offset_y", P::FLOAT},  {"multi_line", P::BOOL},       {"selectable", P::BOOL},
            {"selection_count", P::INT},   {"selection_color", P::COLOR}, {"disabled_offset", P::BOOL}};
        for (const auto& [key, type] : entries)
        {
            own += PropertyDescription(key, type);
        }
    }
    return Label::getPropertyDescriptions() + own;
}

stratum::String EditBox::getProperty(const stratum::String& name)
{
    if (name == "empty_text")
    {
        return emptyText;
    }
    if (name == "empty_text_key")
    {
        return emptyTextKey;
    }
    if (name == "empty_text_color")
    {
        return emptyTextColor.hex();
    }
    if (name == "max_length")
    {
        return stratum::String(maxLength);
    }
    if (name == "password_char")
    {
        // An unset mask reads back as an empty string, which setProperty turns into 0 again.
        return passwordChar != 0 ? stratum::String(passwordChar) : stratum::String();
    }
    if (name == "filter")
    {
        return filter;
    }
    if (name == "caret_index")
    {
        return stratum::String(caretIndex);
    }
    // The old name is still answered, but it is not among the property descriptions.
    if (name == "cursor_index")
    {
        stratum::Log::warning(logTag, "'cursor_index' is deprecated. Use 'caret_index' instead.");
        return stratum::String(caretIndex);
    }
    if (name == "caret_offset")
    {
        return lumen::vector2ToString(caretOffset);
    }
    if (name == "caret_offset_x")
    {
        return floatText(caretOffset.x);
    }
    if (name == "caret_offset_y")
    {
        return floatText(caretOffset.y);
    }
    if (name == "multi_line")
    {
        return multiLine ? "1" : "0";
    }
    if (name == "selectable")
    {
        return selectable ? "1" : "0";
    }
    if (name == "selection_count")
    {
        return stratum::String(selectionCount);
    }
    if (name == "selection_color")
    {
        return selectionColor.hex();
    }
    if (name == "disabled_offset")
    {
        return disabledOffset ? "1" : "0";
    }
    return Label::getProperty(name);
}

bool EditBox::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "empty_text")
    {
        setEmptyText(value);
    }
    else if (name == "empty_text_key")
    {
        setEmptyTextKey(value);
    }
    else if (name == "empty_text_color")
    {
        emptyTextColor = lumen::Color(value.c_str());
    }
    else if (name == "max_length")
    {
        setMaxLength(value.toInt());
    }
    else if (name == "password_char")
    {
        // Takes only the first byte of the value.
        setPasswordChar(value != "" ? value[0] : 0);
    }
    else if (name == "filter")
    {
        setFilter(value);
    }
    else if (name == "caret_index")
    {
        // Clamped to the text present at this moment, so the text has to be set before the caret.
        setCaretIndex(value.toInt());
    }
    else if (name == "cursor_index")
    {
        stratum::Log::warning(logTag, "'cursor_index=' is deprecated. Use 'caret_index=' instead.");
        setCaretIndex(value.toInt());
    }
    else if (name == "caret_offset")
    {
        // Nothing has to be marked as outdated, because _draw adds the offset on each call.
        caretOffset = lumen::stringToVector2(value);
    }
    else if (name == "caret_offset_x")
    {
        caretOffset.x = value.toFloat();
    }
    else if (name == "caret_offset_y")
    {
        caretOffset.y = value.toFloat();
    }
    else if (name == "multi_line")
    {
        setMultiLine(value.toBool());
    }
    else if (name == "selectable")
    {
        setSelectable(value.toBool());
    }
    else if (name == "selection_count")
    {
        // Has to come after the text and the caret: setText clears the selection, and the allowed
        // range is measured from the caret.
        setSelectionCount(value.toInt());
    }
    else if (name == "selection_color")
    {
        selectionColor = lumen::Color(value.c_str());
    }
    else if (name == "disabled_offset")
    {
        setDisabledOffset(value.toBool());
    }
    else
    {
        return Label::setProperty(name, value);
    }
    return true;
}

} // namespace lumenui

// The edit box: typing, deleting and caret moves from keys and characters, the filter and length limit, the
// selection, focus, events, keyed texts, properties, and the caret, scroll and selection geometry, with a font
// of fixed metrics: printable ASCII 10 px wide, glyph height 20, line height 24, spacing below a line 4.
#include <gtest/gtest.h>

#include <memory>

#include "tests/base/LogCapture.h"
#include "tests/text/TestFont.h"
#include "tests/ui/ResourceFolder.h"
#include "tests/ui/UiFramework.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"
#include "ui/widgets/EditBox.h"

using lumenui::EditBox;
using tarn::test::LogCapture;

namespace
{

using Lines = harray<stratum::String>;

// Journals "<event>" followed by the key code or the text the event carries.
class Journal : public lumenui::Event
{
public:
    Journal(const stratum::String& type, Lines* lines) : type(type), lines(lines) {}
    // The copy takes the pointer along, so a cloned journal goes on writing into the same list as
    // its source.
    Journal* clone() const override { return new Journal(*this); }
    void execute(lumenui::EventArgs* args) override
    {
        // A nonzero key code wins over the text. With neither, the line is the bare type: Return
        // gives "SubmitEditText 13", while a text change gives just "TextChanged".
        const stratum::String detail = args->keyCode != 0 ? stratum::String(args->keyCode) : args->string;
        lines->add(detail != "" ? type + " " + detail : type);
    }
    stratum::String type;
    // Not owned. The list has to outlive the event, which writes through this pointer whenever it
    // is executed.
    Lines* lines;
};

// A dataset with texts but no layout: it is marked as loaded by hand and reads just its text
// files. Those files have to be on disk before it is constructed.
class EditBoxDataset : public lumenui::Dataset
{
public:
    EditBoxDataset() : Dataset("data/ui/ui.dts")
    {
        loaded = true;
        loadTexts(getTextsPath());
    }
};

// Key names of the typing scripts: "{name}" presses a key, "{/name}" releases it, any other character is typed.
int keyCode(const stratum::String& name)
{
    // Names are matched exactly, case included. An unknown name marks the test as failed but does
    // not stop it: the caller goes on with key code 0.
    const std::pair<const char*, int> keys[] = {{"bksp", 8},  {"ret", 13},  {"shift", 16}, {"ctrl", 17}, {"alt", 18},
                                                {"end", 35},  {"home", 36}, {"left", 37},  {"up", 38},   {"right", 39},
                                                {"down", 40}, {"del", 46},  {"A", 65}};
    for (const auto& [key, code] : keys)
    {
        if (name == key)
        {
            return code;
        }
    }
    ADD_FAILURE() << "unknown key " << name.c_str();
    return 0;
}

// Rectangles as "x,y,w,h" texts, to compare and print them.
Lines texts(const harray<planar::Rectangle>& rects)
{
    // %g drops trailing zeros, so a rectangle of 0, 6, 10, 24 becomes "0,6,10,24" and the expected
    // texts need no decimals.
    Lines result;
    for (const planar::Rectangle& each : rects)
    {
        result += stratum::format("%g,%g,%g,%g", each.x, each.y, each.w, each.h);
    }
    return result;
}

stratum::String rectText(const planar::Rectangle& rect)
{
    return texts(harray<planar::Rectangle>({rect}))[0];
}

// Plays a script on the box from left to right. A key stays down until the script releases it, so
// "{shift}{left}{left}{/shift}" makes two moves under one held shift, and "{ctrl}{A}" ends with
// both keys still down. Each '{' needs its closing '}'.
void run(EditBox* box, const stratum::String& script)
{
    for (size_t i = 0; i < script.size(); ++i)
    {
        if (script[i] != '{')
        {
            // Each byte goes out as one character. The cast keeps bytes from 0x80 up positive
            // where char is signed.
            box->onChar(static_cast<unsigned char>(script[i]));
            continue;
        }
        const size_t close = script.find('}', i);
        // For "{bksp}" at i = 0 the brace closes at 5, so the name is the 4 characters from 1. For
        // "{/shift}" the name is "/shift", and its first character is cut off below.
        stratum::String name = script.substr(i + 1, close - i - 1);
        if (name.startsWith("/"))
        {
            box->onKeyUp(keyCode(name.substr(1)));
        }
        else
        {
            box->onKeyDown(keyCode(name));
        }
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
}

class EditBoxTest : public tarn::test::UiFramework
{
protected:
    // The order matters: the text library is started before the font is registered, the text files
    // are written before the dataset constructor reads them, and the dataset exists before makeBox
    // registers a box in it. The box gets the focus last, so a test can type at once.
    void SetUp() override
    {
        UiFramework::SetUp();
        scrib::init();
        TestFont* font = new TestFont("f");
        font->addAscii();
        scrib::mainRenderer->registerFont(font, true);
        // Each entry is a key followed by its text between braces. The "de" folder holds the same
        // keys for the language switch.
        folder.write("data/ui/texts/main.txt", "greet\n{\nHello\n}\nhint\n{\nName\n}\n");
        folder.write("data/ui/texts/de/main.txt", "greet\n{\nHallo\n}\nhint\n{\nVorname\n}\n");
        dataset = new EditBoxDataset();
        box = makeBox("box", 200, 40);
        dataset->focus(box);
    }

    // Takes things down in reverse: the UI first, then the text library it draws on. The cursor
    // position is global, so it is reset to keep one test's press from leaking into the next.
    void TearDown() override
    {
        UiFramework::TearDown();
        scrib::destroy();
        lumenui::setCursorPosition(planar::Vector2());
    }

    // A box in the dataset in the font, with its events journaled.
    EditBox* makeBox(const char* name, float w, float h)
    {
        // The dataset gets the box as a raw pointer, and the tests never delete it themselves.
        EditBox* made = new EditBox(name);
        made->setRect(0, 0, w, h);
        made->setFont("f");
        dataset->registerObjects(made);
        for (const stratum::String& type :
             {lumenui::Event::TextChanged, lumenui::Event::TextKeyChanged, lumenui::Event::SubmitEditText,
              lumenui::Event::MouseDown, lumenui::Event::MouseUp, lumenui::Event::Click, lumenui::Event::ButtonDown,
              lumenui::Event::ButtonUp, lumenui::Event::ButtonTrigger})
        {
            // Every box gets its own Journal objects, but they write to one shared list, and a
            // line does not say which box it came from.
            made->registerEvent(type, new Journal(type, &events));
        }
        return made;
    }

    // Returns the events since the last call and empties the journal. Events are processed first,
    // so that those still waiting are included. Tests also call it without using the result, to
    // drop the events of their own preparation.
    Lines takeEvents()
    {
        lumenui::processEvents();
        Lines result = events;
        events.clear();
        return result;
    }

    // Press and release of the mouse key at a point in the box's local space (the box sits at 0, 0).
    void pressAt(float x, float y)
    {
        // The handler receives only the key code, so the place of the press comes from the global
        // cursor, which has to be set first.
        lumenui::setCursorPosition(planar::Vector2(x, y));
        box->onMouseDown(1);
    }

    void releaseAt(float x, float y)
    {
        lumenui::setCursorPosition(planar::Vector2(x, y));
        box->onMouseUp(1);
    }

    tarn::test::ResourceFolder folder;
    EditBoxDataset* dataset = nullptr;
    EditBox* box = nullptr;
    // Shared by the journals of the boxes made here, which hold its address.
    Lines events;
};

TEST_F(EditBoxTest, NewBoxIsEmptyLeftAlignedOnBlackAndReadsItsDefaults)
{
    // Created by class name through the factory rather than with new, so the test also covers the
    // registration of the class.
    std::unique_ptr<lumenui::Object> made(lumenui::createObject("EditBox", "input"));
    EditBox* created = dynamic_cast<EditBox*>(made.get());
    // An assertion rather than an expectation, since the lines below dereference the pointer.
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getClassName(), "EditBox");
    EXPECT_EQ(created->getText(), "");
    EXPECT_FALSE(created->isTextFormatting());
    // Values are compared in the form the getter writes: colours as eight hex digits, vectors with
    // six decimals, flags as 0 or 1.
    const std::pair<const char*, const char*> defaults[] = {
        {"horz_formatting", "left"},
        {"vert_formatting", "center"},
        {"background_color", "000000FF"},
        {"background_border", "1"},
        {"empty_text_color", "FFFFFFFF"},
        {"max_length", "0"},
        {"password_char", ""},
        {"caret_index", "0"},
        {"caret_offset", "0.000000,0.000000"},
        {"multi_line", "0"},
        {"selectable", "0"},
        {"selection_count", "0"},
        {"selection_color", "7F7F7FFF"},
        {"disabled_offset", "0"},
    };
    for (const auto& [name, value] : defaults)
    {
        EXPECT_EQ(created->getProperty(name), value) << name;
    }
    EXPECT_EQ(created->getDebugColor(), lumen::Color(0, 127, 255, 32));
}

TEST_F(EditBoxTest, SetTextFiltersCutsToTheLimitAndFiresTextChangedOnlyForANewText)
{
    // "a1b2\nc3" keeps its line break although the filter lists only digits. The limit counts
    // characters, not bytes: "h\xc3\xa9llo" cut to 2 keeps three bytes. The filter likewise
    // compares whole characters, so the two-byte letter passes as one.
    const struct
    {
        const char* filter;
        int maxLength;
        const char* value;
        const char* expected;
    } cases[] = {
        {"0123456789", 0, "a1b2\nc3", "12\n3"},         {"", 3, "abcdef", "abc"},  {"", 2, "h\xc3\xa9llo", "h\xc3\xa9"},
        {"\xc3\xa9l", 0, "h\xc3\xa9llo", "\xc3\xa9ll"}, {"", 0, "plain", "plain"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Clearing the text first makes the next assignment a real change in each case, and
        // dropping the events leaves just the one TextChanged to count.
        box->setText("");
        takeEvents();
        box->setFilter(c.filter);
        box->setMaxLength(c.maxLength);
        box->setProperty("text", c.value);
        EXPECT_EQ(box->getText(), c.expected);
        EXPECT_EQ(takeEvents(), Lines({"TextChanged"}));
        // Setting the text that is already there must stay silent.
        box->setText(c.expected);
        EXPECT_EQ(takeEvents(), Lines());
    }
}

TEST_F(EditBoxTest, FilterAndLimitApplyAtOnceToTheTextThereWithoutTypingEvents)
{
    box->setText("ab12cd");
    // Drops the TextChanged of setText, so the empty list below speaks for the limit alone.
    takeEvents();
    // The length limit cuts silently; the filter goes through setText and reports the change.
    box->setProperty("max_length", "5");
    EXPECT_EQ(box->getText(), "ab12c");
    EXPECT_EQ(takeEvents(), Lines());
    box->setProperty("filter", "12");
    EXPECT_EQ(box->getText(), "12");
    EXPECT_EQ(takeEvents(), Lines({"TextChanged"}));
}

// One row of the typing test: the state before, the script in the form that run() reads, and the
// state expected after it.
struct TypingCase
{
    const char* what;
    const char* text;
    int caret;
    bool selectable;
    bool multiLine;
    int maxLength;
    const char* script;
    const char* expected;
    int expectedCaret;
    // Signed: the selection runs from the caret to caret + count. A caret at 3 with -2 covers
    // characters 1 and 2, and its fixed end lies before the caret.
    int expectedSelection;
};

// Each row gets its own box, so a control or shift key left down by one script cannot affect the
// next.
TEST_F(EditBoxTest, KeysAndCharactersEditTheTextAndMoveTheCaret)
{
    // Two rows traced. With "abcde" at limit 5, two shifted lefts select "de" and put the caret at
    // 3; typing x removes the selection before the limit is checked, giving "abcx" and caret 4. In
    // "one two  " control+backspace from 9 takes the two spaces and then the word, leaving "one ".
    // The control moves treat a line break as a stop of its own: from 5 in "ab\n  cd" the caret
    // passes the spaces and halts at 3, just after the break.
    const TypingCase cases[] = {
        {"typing inserts at the caret", "ad", 1, false, false, 0, "bc", "abcd", 3, 0},
        {"backspace", "abcd", 2, false, false, 0, "{bksp}", "acd", 1, 0},
        {"delete", "abcd", 2, false, false, 0, "{del}", "abd", 2, 0},
        {"backspace at the start", "abcd", 0, false, false, 0, "{bksp}", "abcd", 0, 0},
        {"delete at the end", "abcd", 4, false, false, 0, "{del}", "abcd", 4, 0},
        {"control+backspace after a word and two spaces", "one two  ", 9, false, false, 0, "{ctrl}{bksp}", "one ", 4,
         0},
        {"control+delete before a word and a space", "one two three", 4, false, false, 0, "{ctrl}{del}", "one three", 4,
         0},
        {"control released deletes one character", "one two", 7, false, false, 0, "{ctrl}{/ctrl}{bksp}", "one tw", 6,
         0},
        {"alt release also ends control", "one two", 7, false, false, 0, "{ctrl}{/alt}{bksp}", "one tw", 6, 0},
        {"a sixth character past a limit of five", "abcde", 5, false, false, 5, "f", "abcde", 5, 0},
        {"typing over a selection at the limit", "abcde", 5, true, false, 5, "{shift}{left}{left}{/shift}x", "abcx", 4,
         0},
        {"backspace deletes the selection only", "abcdef", 1, true, false, 0, "{shift}{right}{right}{/shift}{bksp}",
         "adef", 1, 0},
        {"delete deletes a backward selection only", "abcdef", 4, true, false, 0, "{shift}{left}{left}{/shift}{del}",
         "abef", 2, 0},
        {"control+A without selectable selects nothing", "abc", 1, false, false, 0, "{ctrl}{A}", "abc", 3, 0},
        {"control+A selects everything", "abc", 1, true, false, 0, "{ctrl}{A}", "abc", 3, -3},
        {"typing replaces everything selected", "abc", 1, true, false, 0, "{ctrl}{A}{/ctrl}z", "z", 1, 0},
        {"the a of control+A is not typed", "abc", 3, false, false, 0, "{ctrl}aA", "abc", 3, 0},
        {"shift extends, the far end stays", "abcdef", 1, true, false, 0, "{shift}{right}{right}", "abcdef", 3, -2},
        {"a move without shift clears the selection", "abcdef", 1, true, false, 0, "{shift}{right}{/shift}{right}",
         "abcdef", 3, 0},
        {"return in a single line inserts nothing", "ab", 1, false, false, 0, "{ret}", "ab", 1, 0},
        {"return in a multi-line box breaks the line", "ab", 1, false, true, 0, "{ret}", "a\nb", 2, 0},
        {"up and down go to the ends of a single line", "abc", 1, false, false, 0, "{up}", "abc", 0, 0},
        {"down", "abc", 1, false, false, 0, "{down}", "abc", 3, 0},
        {"home and end span a multi-line text", "ab\ncd\nef", 4, false, true, 0, "{home}", "ab\ncd\nef", 0, 0},
        {"end", "ab\ncd\nef", 4, false, true, 0, "{end}", "ab\ncd\nef", 8, 0},
        {"control+right over a word and its spaces", "one two  three", 0, false, false, 0, "{ctrl}{right}{right}",
         "one two  three", 9, 0},
        {"control+left over spaces and a word", "one two  three", 9, false, false, 0, "{ctrl}{left}", "one two  three",
         4, 0},
        {"control+left steps over a line break", "ab\ncd", 3, false, true, 0, "{ctrl}{left}", "ab\ncd", 2, 0},
        {"control+left stops after spaces before a break", "ab\n  cd", 5, false, true, 0, "{ctrl}{left}", "ab\n  cd", 3,
         0},
        {"control+right steps over a first line break", "ab\ncd", 2, false, true, 0, "{ctrl}{right}", "ab\ncd", 3, 0},
        {"control+right stops before a later break", "ab\ncd", 0, false, true, 0, "{ctrl}{right}", "ab\ncd", 2, 0},
        {"a character the font lacks", "ab", 2, false, false, 0, "\x7f", "ab", 2, 0},
    };
    for (const TypingCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EditBox* typed = makeBox(c.what, 200, 200);
        // A box in a dataset ignores keys unless it has the focus, which SetUp gave to another
        // box.
        dataset->focus(typed);
        typed->setSelectable(c.selectable);
        typed->setMultiLine(c.multiLine);
        typed->setMaxLength(c.maxLength);
        // The text goes in before the caret, because a caret index is clamped to the text present
        // at that moment. The limit is already set, so the text passes through it too.
        typed->setText(c.text);
        typed->setCaretIndex(c.caret);
        takeEvents();
        run(typed, c.script);
        EXPECT_EQ(typed->getText(), c.expected);
        EXPECT_EQ(typed->getCaretIndex(), c.expectedCaret);
        EXPECT_EQ(typed->getSelectionCount(), c.expectedSelection);
        // Typing changes the text without TextChanged; Return always submits.
        const Lines expectedEvents =
            stratum::String(c.script).contains("{ret}") ? Lines({"SubmitEditText 13"}) : Lines();
        EXPECT_EQ(takeEvents(), expectedEvents);
    }
}

TEST_F(EditBoxTest, FilterRefusesTypedCharactersOutsideIt)
{
    box->setFilter("0123456789");
    run(box, "a5b7");
    EXPECT_EQ(box->getText(), "57");
}

TEST_F(EditBoxTest, KeysReachTheBoxOnlyWhileItHoldsTheFocusOrHasNoDataset)
{
    // Three states are tried: the focus on another box, on none, and on this one. Having no
    // focused object is not enough for a box in a dataset to take keys.
    EditBox* other = makeBox("other", 100, 40);
    dataset->focus(other);
    run(box, "ab{bksp}");
    EXPECT_EQ(box->getText(), "");
    dataset->removeFocus();
    run(box, "ab");
    EXPECT_EQ(box->getText(), "");
    dataset->focus(box);
    run(box, "ab");
    EXPECT_EQ(box->getText(), "ab");

    // A box outside a dataset has nobody to ask for the focus and takes the keys directly. It
    // still needs the font, since a character the font lacks is refused. After "xy" the left key
    // puts the caret at 1, and backspace removes the x.
    EditBox loose("loose");
    loose.setFont("f");
    run(&loose, "xy{left}{bksp}");
    EXPECT_EQ(loose.getText(), "y");
}

TEST_F(EditBoxTest, CaretAndSelectionAreClampedToTheText)
{
    box->setSelectable(true);
    box->setText("abcdef");
    box->setCaretIndex(99);
    EXPECT_EQ(box->getCaretIndex(), 6);
    box->setCaretIndex(2);
    // With the caret at 2 of 6 characters the count may run from -2 to 4, so -5 and 9 end at those
    // bounds.
    box->setSelectionCount(-5);
    EXPECT_EQ(box->getSelectionCount(), -2);
    box->setSelectionCount(9);
    EXPECT_EQ(box->getSelectionCount(), 4);
    // The shorter text moves the caret to its end, 2, and leaves nothing after it to select.
    box->setText("ab");
    EXPECT_EQ(box->getCaretIndex(), 2);
    EXPECT_EQ(box->getSelectionCount(), 0);
    box->setSelectable(false);
    // One character back from caret 2 would be in range, so the 0 comes from the box not being
    // selectable and not from the clamping.
    box->setSelectionCount(-1);
    EXPECT_EQ(box->getSelectionCount(), 0);
}

TEST_F(EditBoxTest, TypedTextGivesWayToTheKeyedTextWhenTheLanguageChanges)
{
    box->setProperty("text_key", "greet");
    box->setProperty("empty_text_key", "hint");
    EXPECT_EQ(box->getText(), "Hello");
    EXPECT_EQ(box->getEmptyText(), "Name");
    // Puts the caret behind "Hello" so that the typed characters are appended.
    box->setCaretIndex(5);
    run(box, "!!");
    EXPECT_EQ(box->getText(), "Hello!!");
    // Typing changes the text but leaves the key in place, and through this key the switch of
    // language finds the new text and discards the typed "!!".
    EXPECT_EQ(box->getTextKey(), "greet");
    takeEvents();
    lumenui::setLocalization("de");
    EXPECT_EQ(box->getText(), "Hallo");
    EXPECT_EQ(box->getEmptyText(), "Vorname");
    // One event for the text. The replaced empty text reports nothing, and since the key itself is
    // unchanged there is no TextKeyChanged.
    EXPECT_EQ(takeEvents(), Lines({"TextChanged"}));
}

TEST_F(EditBoxTest, PropertiesReadBackInTheirTextForms)
{
    // Where value and read-back differ, the setter normalizes: a "0x" prefix is dropped, "*x"
    // keeps its first character, "TRUE" is accepted in capitals, and caret_offset_y reads back the
    // single coordinate.
    const struct
    {
        const char* name;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"empty_text", "Type here", "Type here"},
        {"empty_text_color", "0x80808040", "80808040"},
        {"max_length", "12", "12"},
        {"password_char", "*x", "*"},
        {"password_char", "", ""},
        {"filter", "abc", "abc"},
        {"caret_offset", "1,-2", "1.000000,-2.000000"},
        {"caret_offset_y", "3.5", "3.500000"},
        {"multi_line", "TRUE", "1"},
        {"selectable", "false", "0"},
        {"selection_color", "00C000C0", "00C000C0"},
        {"disabled_offset", "1", "1"},
        {"font", "f", "f"},
        {"effect", "border", "border"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.name) + "=" + c.value);
        EditBox fresh("fresh");
        // Captures from here on, so a warning from either the setter or the getter fails the row.
        LogCapture log;
        EXPECT_TRUE(fresh.setProperty(c.name, c.value));
        EXPECT_EQ(fresh.getProperty(c.name), c.readBack);
        EXPECT_EQ(log.lines(), Lines());
    }
    EditBox fresh("fresh");
    // A colour that cannot be parsed throws before anything is stored, so the default is still
    // there afterwards.
    EXPECT_THROW(fresh.setProperty("selection_color", "green"), stratum::_Exception);
    EXPECT_EQ(fresh.getProperty("selection_color"), "7F7F7FFF");
    const harray<lumenui::PropertyDescription> list = fresh.getPropertyDescriptions();
    // Counted from the end, because the box's own 15 entries follow the inherited ones. Adding or
    // moving an entry in that tail shifts these positions.
    EXPECT_EQ(list[list.size() - 15].name, "empty_text");
    EXPECT_EQ(list[list.size() - 11].type, lumenui::PropertyDescription::CHAR);
    EXPECT_EQ(list[list.size() - 1].name, "disabled_offset");
}

TEST_F(EditBoxTest, CursorIndexIsTheCaretIndexWithADeprecationWarning)
{
    box->setText("abcd");
    LogCapture log;
    // Setter and getter each log their own warning, in the order of the calls. getCaretIndex() in
    // between logs none.
    EXPECT_TRUE(box->setProperty("cursor_index", "3"));
    EXPECT_EQ(box->getCaretIndex(), 3);
    EXPECT_EQ(box->getProperty("cursor_index"), "3");
    EXPECT_EQ(log.lines(), Lines({"[lumenui] WARNING: 'cursor_index=' is deprecated. Use 'caret_index=' instead.",
                                  "[lumenui] WARNING: 'cursor_index' is deprecated. Use 'caret_index' instead."}));
}

TEST_F(EditBoxTest, CloneCopiesTheSettingsAndText)
{
    box->setProperty("selectable", "1");
    box->setProperty("selection_color", "00C000C0");
    box->setProperty("max_length", "8");
    box->setText("abc");
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<EditBox> copy(box->clone());
    EXPECT_EQ(copy->getClassName(), "EditBox");
    EXPECT_EQ(copy->getText(), "abc");
    EXPECT_TRUE(copy->isSelectable());
    // The text 00C000C0 read as red, green, blue, alpha: hex C0 is 192.
    EXPECT_EQ(copy->getSelectionColor(), lumen::Color(0, 192, 0, 192));
    EXPECT_EQ(copy->getMaxLength(), 8);
}

// Geometry. A 200 x 40 box centres one line vertically: (40 - 24 - 4) / 2 = 6.

TEST_F(EditBoxTest, CaretRectangleFollowsTheAlignment)
{
    // The caret is 1 wide, so right alignment ends at 200 - 1 = 199, and "abc" starts 30 before
    // that at 169. Centred "abcd" is 40 wide and starts at 80, which puts caret 2 at 100. The last
    // row shows that a trailing space counts towards the position.
    const struct
    {
        const char* horz;
        const char* text;
        int caret;
        float x;
    } cases[] = {
        {"left", "abc", 3, 30.0f},     {"left", "abc", 0, 0.0f},    {"left", "", 0, 0.0f},
        {"right", "abc", 3, 199.0f},   {"right", "abc", 0, 169.0f}, {"right", "", 0, 199.0f},
        {"center", "abcd", 2, 100.0f}, {"center", "", 0, 100.0f},   {"left_wrapped", "ab cd", 4, 40.0f},
        {"left", "ab ", 3, 30.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.horz) + " '" + c.text + "' " + stratum::String(c.caret));
        box->setProperty("horz_formatting", c.horz);
        box->setText(c.text);
        box->setCaretIndex(c.caret);
        // Zero elapsed time: the geometry is brought up to date without advancing the blinking.
        box->update(0.0f);
        EXPECT_EQ(rectText(box->getCaretRect()), rectText(planar::Rectangle(c.x, 6.0f, 1.0f, 24.0f)));
        EXPECT_EQ(box->getScrollStepX(), 0);
    }
}

TEST_F(EditBoxTest, MultiLineCaretStandsOnTheLineOfItsCharacter)
{
    box->setSize(200, 100);
    box->setMultiLine(true);
    box->setProperty("vert_formatting", "top");
    box->setText("ab\ncd");
    // Index 2 is before the line break and stands at the end of the first line, x 20. Index 3 is
    // after it and stands at the start of the second, y 24.
    const std::pair<int, planar::Vector2> cases[] = {{2, {20, 0}}, {3, {0, 24}}, {5, {20, 24}}, {0, {0, 0}}};
    for (const auto& [caret, position] : cases)
    {
        box->setCaretIndex(caret);
        box->update(0.0f);
        EXPECT_EQ(box->getCaretRect().getPosition(), position) << caret;
    }
}

TEST_F(EditBoxTest, PressPlacesTheCaretByHalvesOfCharactersAndFocusesTheBox)
{
    dataset->removeFocus();
    box->setText("abcd");
    takeEvents();
    // The line covers y 6 to 30 and c covers x 20 to 30, so 22 falls before its middle and 26
    // after it. A press above the text goes to its start and one below to its end, whatever the x.
    const struct
    {
        float x, y;
        int caret;
    } cases[] = {
        {22, 15, 2}, // left half of c
        {26, 15, 3}, // right half of c
        {80, 15, 4}, // right of the line
        {25, 2, 0},  // above the first line
        {25, 38, 4}, // below the last line
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::format("%g,%g", c.x, c.y));
        // None of the rows expects 1, so a press that did nothing would show.
        box->setCaretIndex(1);
        pressAt(c.x, c.y);
        EXPECT_EQ(box->getCaretIndex(), c.caret);
        EXPECT_EQ(dataset->getFocusedObject(), box);
        releaseAt(c.x, c.y);
    }
    // Each of the five rows gives a press, a release and a click.
    EXPECT_EQ(takeEvents().size(), 3 * 5);
}

TEST_F(EditBoxTest, PressOnAMultiLineTextFindsTheLineIncludingAnEmptyOne)
{
    box->setSize(200, 100);
    box->setMultiLine(true);
    box->setProperty("vert_formatting", "top");
    box->setText("ab\n\ncd");
    const struct
    {
        float x, y;
        int caret;
    } cases[] = {{4, 10, 0}, {6, 10, 1}, {50, 10, 2}, {5, 30, 3}, {50, 30, 3}, {14, 55, 5}, {50, 90, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::format("%g,%g", c.x, c.y));
        pressAt(c.x, c.y);
        releaseAt(c.x, c.y);
        EXPECT_EQ(box->getCaretIndex(), c.caret);
    }
}

TEST_F(EditBoxTest, PressWhereTheLastOneWasStillPlacesTheCaret)
{
    box->setText("abcd");
    pressAt(12, 20);
    releaseAt(12, 20);
    EXPECT_EQ(box->getCaretIndex(), 1);
    run(box, "{end}");
    box->update(0.0f);
    EXPECT_EQ(box->getCaretIndex(), 4);
    // The cursor has not moved since the first press, but the caret has. The box must not skip the
    // placement because the position is the same.
    pressAt(12, 20);
    EXPECT_EQ(box->getCaretIndex(), 1);
}

TEST_F(EditBoxTest, DraggingSelectsFromThePressToTheCursor)
{
    box->setSelectable(true);
    box->setText("abcdef");
    takeEvents();
    pressAt(12, 20);
    EXPECT_EQ(box->getCaretIndex(), 1);
    lumenui::setCursorPosition(planar::Vector2(42, 20));
    // While the key is held, update() moves the caret to the cursor and keeps the pressed place
    // fixed. At x 42 the caret is 4 and the count 1 - 4 = -3; at x 3 the caret is 0 and the count
    // 1 - 0 = 1.
    box->update(0.0f);
    EXPECT_EQ(box->getCaretIndex(), 4);
    EXPECT_EQ(box->getSelectionCount(), -3);
    lumenui::setCursorPosition(planar::Vector2(3, 20));
    box->update(0.0f);
    EXPECT_EQ(box->getCaretIndex(), 0);
    EXPECT_EQ(box->getSelectionCount(), 1);
    releaseAt(3, 20);
    box->update(0.0f);
    EXPECT_EQ(texts(box->getSelectionRects()), Lines({"0,6,10,24"}));
    EXPECT_EQ(takeEvents(), Lines({"MouseDown 1", "MouseUp 1", "Click 1"}));
}

TEST_F(EditBoxTest, ControllerButtonsPressAndTriggerTheBox)
{
    // Puts the cursor inside the 200 x 40 box before the buttons are sent.
    lumenui::setCursorPosition(planar::Vector2(20, 20));
    // A refused button returns false and leaves no event, so the list below starts with button 11.
    EXPECT_FALSE(box->onButtonDown(3));
    EXPECT_TRUE(box->onButtonDown(11));
    EXPECT_TRUE(box->isPushed());
    EXPECT_TRUE(box->onButtonUp(11));
    EXPECT_EQ(takeEvents(), Lines({"ButtonDown 11", "ButtonUp 11", "ButtonTrigger 11"}));
}

TEST_F(EditBoxTest, SelectionRectanglesCoverTheSelectedPartOfEachLine)
{
    box->setSize(200, 100);
    box->setSelectable(true);
    box->setMultiLine(true);
    box->setProperty("vert_formatting", "top");
    // The first two rows describe the same characters 1 to 3 from either end and must give the
    // same rectangle. In "ab\ncd" from 1 over 3 characters, the selection is b, the break and c:
    // the break adds no width, and each line gets its own rectangle.
    const struct
    {
        const char* text;
        int caret, count;
        Lines rects;
    } cases[] = {
        {"abcdef", 1, 3, {"10,0,30,24"}},
        {"abcdef", 4, -3, {"10,0,30,24"}},
        {"ab\ncd", 1, 3, {"10,0,10,24", "0,24,10,24"}},
        {"ab\ncd\nef", 0, 8, {"0,0,20,24", "0,24,20,24", "0,48,20,24"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::format("%s %d %d", c.text, c.caret, c.count));
        box->setText(c.text);
        box->setCaretIndex(c.caret);
        // Set last, since the count is clamped against the text and the caret.
        box->setSelectionCount(c.count);
        box->update(0.0f);
        EXPECT_EQ(texts(box->getSelectionRects()), c.rects);
    }
}

TEST_F(EditBoxTest, LeftAlignedLineScrollsByLineHeightsAndNeverRightOfItsStart)
{
    box->setSize(100, 40);
    for (int typed = 1; typed <= 20; ++typed)
    {
        run(box, "w");
        box->update(0.0f);
        const planar::Rectangle caret = box->getCaretRect();
        SCOPED_TRACE(typed);
        EXPECT_LE(box->getScrollStepX(), 0);
        // The caret keeps one line height from the right edge, and the text is drawn scrolled with it.
        EXPECT_LE(caret.x + 24.0f, 100.0f);
        if (box->getScrollStepX() < 0)
        {
            // Together with the bound above this fixes the step: no more scrolling than needed.
            // Seven characters fit, as 70 + 24 = 94. Eight give 104, so one step puts the caret at
            // 56. Twenty need six steps: 200 - 144 = 56, while five would leave 80 + 24 = 104.
            EXPECT_GT(caret.x + 24.0f, 100.0f - 24.0f);
        }
        EXPECT_EQ(caret.x, typed * 10.0f + box->getScrollStepX() * 24.0f);
        EXPECT_EQ(box->getTextOffset().x, box->getScrollStepX() * 24.0f);
    }
    EXPECT_EQ(box->getScrollStepX(), -6);
    run(box, "{home}");
    box->update(0.0f);
    EXPECT_EQ(box->getScrollStepX(), 0);
    EXPECT_EQ(box->getCaretRect().x, 0.0f);
    // A second press at the start must not push the scroll past 0.
    run(box, "{home}");
    box->update(0.0f);
    EXPECT_EQ(box->getScrollStepX(), 0);

    // Without horizontal scrolling the caret may leave the box.
    box->setDisabledOffset(true);
    run(box, "{end}");
    box->update(0.0f);
    EXPECT_EQ(box->getScrollStepX(), 0);
    EXPECT_EQ(box->getCaretRect().x, 200.0f);
}

TEST_F(EditBoxTest, MultiLineScrollsVerticallyToKeepTheCaretInside)
{
    box->setMultiLine(true);
    box->setProperty("vert_formatting", "top");
    box->setText("a\nb\nc");
    run(box, "{end}");
    box->update(0.0f);
    // The third line starts at 48: two line heights up bring it to the top.
    EXPECT_EQ(box->getScrollStepY(), -2);
    EXPECT_EQ(box->getCaretRect().y, 0.0f);
    EXPECT_EQ(box->getTextOffset().y, -48.0f);
    run(box, "{home}");
    box->update(0.0f);
    EXPECT_EQ(box->getScrollStepY(), 0);
    EXPECT_EQ(box->getCaretRect().y, 0.0f);
}

TEST_F(EditBoxTest, UpAndDownGoLineByLine)
{
    box->setSize(200, 100);
    box->setMultiLine(true);
    box->setProperty("vert_formatting", "top");
    box->setText("abc\nde\nfgh");
    box->setCaretIndex(2);
    box->update(0.0f);
    // The lines start at 0, 4 and 7. Down from 2, at x 20, gives 6 and then 9; on the last line it
    // goes to the end, 10. Up from 10, at x 30, stops at the end of the shorter "de", 6, and the
    // next up starts from there at x 20 and gives 2. The x of the longer line is not remembered.
    const std::pair<const char*, int> steps[] = {{"{down}", 6}, {"{down}", 9}, {"{down}", 10}, {"{down}", 10},
                                                 {"{up}", 6},   {"{up}", 2},   {"{up}", 0},    {"{up}", 0}};
    for (const auto& [key, caret] : steps)
    {
        run(box, key);
        EXPECT_EQ(box->getCaretIndex(), caret) << key;
        box->update(0.0f);
    }
}

TEST_F(EditBoxTest, DownRightAfterTypingStartsFromTheMovedCaret)
{
    box->setSize(200, 100);
    box->setMultiLine(true);
    box->setProperty("vert_formatting", "top");
    box->setText("abc\nde");
    box->update(0.0f);
    // There is no update between the two keys. Typing moves the caret to 1, at x 10, and down must
    // start from there and reach 5 + 1 = 6. The position of the last update, x 0, would give 5.
    run(box, "x{down}");
    EXPECT_EQ(box->getText(), "xabc\nde");
    EXPECT_EQ(box->getCaretIndex(), 6);
}

TEST_F(EditBoxTest, ShiftWithUpAndDownSelectsLines)
{
    box->setSize(200, 100);
    box->setMultiLine(true);
    box->setSelectable(true);
    box->setProperty("vert_formatting", "top");
    box->setText("abc\nde");
    box->update(0.0f);
    run(box, "{shift}{down}");
    EXPECT_EQ(box->getCaretIndex(), 4);
    // The selection stays anchored at 0, where the caret stood when shift went down, so it covers
    // the first line with its break.
    EXPECT_EQ(box->getSelectionCount(), -4);
}

TEST_F(EditBoxTest, CaretBlinksEveryHalfSecondAndRestartsVisibleAfterAMove)
{
    box->setText("abc");
    box->setCaretIndex(3);
    // The phase advances twice as fast as time and wraps at 1; the first half is the visible one.
    const std::pair<float, bool> steps[] = {{0.1f, true}, {0.2f, false}, {0.15f, false}, {0.1f, true}};
    // The phase goes 0.2, 0.6, 0.9 and then 1.1, which wraps to 0.1 and is visible again.
    for (const auto& [step, visible] : steps)
    {
        box->update(step);
        EXPECT_EQ(box->isCaretBlinkVisible(), visible);
    }
    box->update(0.3f);
    EXPECT_FALSE(box->isCaretBlinkVisible());
    run(box, "{left}");
    EXPECT_EQ(box->getCaretIndex(), 2);
    // The move itself restarts the phase from the hidden 0.7, with no update needed.
    EXPECT_TRUE(box->isCaretBlinkVisible());
}

} // namespace

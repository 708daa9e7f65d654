// DebugUI_Console: the log capture, evaluation, history and log view of the debug overlay's Lua console.
#include "debug/DebugUI_Console.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include <lua.hpp>

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hmutex.h"
#include "debug/DebugShared.h"
#include "debug/DebugUI.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/ObjectDestructor.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/Exceptions.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/LabelBase.h"
#include "ui/widgets/TextImageButton.h"

DebugUI_Console* DebugUI_Console::instance = nullptr;

namespace
{

const char* const rootName = DebugUI_Console::ROOT_NAME;
const char* const tagColors[] = {"FF0000", "FF7F00", "FFFF00", "7FFF00", "00FF00",
                                 "00FF7F", "00FFFF", "00AAFF", "00CCFF", "CCAA00"};
// The pending entries kept while the console is closed: the log view never shows more than this many.
const int pendingLimit = 100;

// Guards `DebugUI_Console::instance` and its pending entries. The log capture takes it inside the logger's own
// lock, so whoever holds it must not log. Never destroyed: threads may log while the process exits.
stratum::Mutex& pendingLock()
{
    static stratum::Mutex* mutex = new stratum::Mutex("DebugUI_Console");
    return *mutex;
}

// Square brackets are the text renderer's tags: shown text must not open or close one.
stratum::String escapeTags(const stratum::String& text)
{
    return text.replaced("[", "<").replaced("]", ">");
}

// The colour of a log line's tag: a sum over the bytes before the first "]", each a signed byte weighted by its
// 1-based position.
const char* tagColor(const stratum::String& line)
{
    int32_t sum = 0;
    for (size_t i = 0; i < line.size() && line[i] != ']' && line[i] != '\0'; ++i)
    {
        sum += static_cast<int32_t>(static_cast<signed char>(line[i])) * static_cast<int32_t>(i + 1);
    }
    return tagColors[static_cast<uint32_t>(sum) % 10];
}

stratum::String resultLine(lua_State* L, int index)
{
    stratum::String color;
    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        return "[c:00FFFF][b]nil[/b][/c]";
    case LUA_TNUMBER:
        color = "FFCC00";
        break;
    case LUA_TSTRING:
        color = lua_isnumber(L, index) ? "FFCC00" : "FF5FFF";
        break;
    case LUA_TBOOLEAN:
        color = "7FFF00";
        break;
    default:
        color = "FFFFFF";
        break;
    }
    return "[c:" + color + "][b]" + LuaInterface::valueToString(L, index) + "[/b][/c]";
}

// A widget made by the type registered under its class name.
std::unique_ptr<lumenui::Object> createWidget(const char* typeName, const stratum::String& name)
{
    std::unique_ptr<lumenui::Object> object(lumenui::createObject(typeName, name));
    if (object == nullptr)
    {
        throw stratum::_Exception(stratum::String("DebugUI_Console: no object type ") + typeName, __FILE__,
                                  __LINE__);
    }
    return object;
}

void setAnchors(lumenui::Object* object, bool left, bool right, bool top, bool bottom)
{
    object->setAnchorLeft(left);
    object->setAnchorRight(right);
    object->setAnchorTop(top);
    object->setAnchorBottom(bottom);
}

void setProperties(lumenui::Object* object, std::initializer_list<std::pair<const char*, const char*>> properties)
{
    for (const auto& [name, value] : properties)
    {
        object->setProperty(name, value);
    }
}

// A command's failure, cut as the error screen cuts a report; a cut one goes to the log whole.
stratum::String errorLine(const stratum::String& message)
{
    const stratum::String shown = UI::cutReport(message);
    if (shown.size() != message.size())
    {
        stratum::Log::error("console", message);
    }
    return "[c:FF3F00][b]" + escapeTags(shown) + "[/b][/c]";
}

} // namespace

DebugUI_Console::DebugUI_Console()
{
    stratum::Mutex::ScopeLock lock(&pendingLock());
    instance = this;
}

DebugUI_Console::~DebugUI_Console()
{
    stratum::Mutex::ScopeLock lock(&pendingLock());
    if (instance == this)
    {
        instance = nullptr;
    }
}

void DebugUI_Console::onLogMessage(const stratum::String& tag, const stratum::String& text)
{
    if (tag != "scripting" && (text.startsWith("WARNING: ") || text.startsWith("DEBUG: ")))
    {
        return;
    }
    // Joined by hand: a formatted text is cut to nothing beyond 32 KB. Cut as the error screen cuts a report: the
    // view lays its lines out every frame.
    queue("[" + tag + "] " + UI::cutReport(text));
}

void DebugUI_Console::queue(const stratum::String& entry)
{
    stratum::Mutex::ScopeLock lock(&pendingLock());
    if (instance == nullptr)
    {
        return;
    }
    harray<stratum::String>& pending = instance->pendingLines;
    // The oldest would leave the log view anyway once these entered it.
    if (pending.size() >= pendingLimit)
    {
        pending.removeFirst();
    }
    pending.add(entry);
}

harray<stratum::String> DebugUI_Console::getPendingLines() const
{
    stratum::Mutex::ScopeLock lock(&pendingLock());
    return pendingLines;
}

bool DebugUI_Console::isPassThroughKey(int key)
{
    switch (key)
    {
    case 8:   // Backspace
    case 16:  // Shift
    case 17:  // Ctrl
    case 35:  // End
    case 36:  // Home
    case 39:  // Right
    case 46:  // Delete
    case 162: // left Ctrl
    case 163: // right Ctrl
        return true;
    default:
        return false;
    }
}

int DebugUI_Console::getLineLimit()
{
    return (tarn::ui != nullptr && tarn::ui->getIdiom() == 2) ? 40 : 100;
}

stratum::String DebugUI_Console::getHistoryFilename()
{
    return tarn::getUserFolder() + "console.txt";
}

void DebugUI_Console::addLine(const stratum::String& line)
{
    if (!isDebugMode())
    {
        return;
    }
    const int limit = getLineLimit();
    while (lines.size() >= limit)
    {
        lines.removeFirst();
    }
    if (line.startsWith("[") && !line.startsWith("[c:"))
    {
        stratum::String entry = line.substring(1, -1);
        const size_t close = entry.find(']');
        if (close != stratum::String::npos)
        {
            entry.replace(close, 1, ":[/c]");
        }
        lines.add(stratum::String("[c:") + tagColor(line) + "]" + entry);
        return;
    }
    lines.add(line);
}

bool DebugUI_Console::isOpen() const
{
    if (tarn::ui == nullptr || tarn::ui->getChapter() == nullptr)
    {
        return false;
    }
    return tarn::ui->getChapter()->tryGetObject(rootName) != nullptr;
}

lumenui::Object* DebugUI_Console::findPart(const stratum::String& suffix) const
{
    if (tarn::ui == nullptr || tarn::ui->getChapter() == nullptr)
    {
        return nullptr;
    }
    return tarn::ui->getChapter()->tryGetObject(rootName + suffix);
}

void DebugUI_Console::scrollToBottom()
{
    lumenui::Object* container = findPart("/log_container");
    lumenui::Object* scrollArea = findPart("/log_scrollarea");
    if (container == nullptr || scrollArea == nullptr)
    {
        return;
    }
    const float y = container->getHeight() - scrollArea->getHeight();
    scrollArea->setY(y < 0.0f ? y : 0.0f);
}

void DebugUI_Console::refreshLog()
{
    lumenui::Label* label = dynamic_cast<lumenui::Label*>(findPart("/log"));
    if (label == nullptr)
    {
        return;
    }
    stratum::String text;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
        {
            text += "\n";
        }
        text += lines[i];
    }
    label->setText(text);
    if (scrib::mainRenderer == nullptr)
    {
        return;
    }
    float height = scrib::mainRenderer->getTextHeight(label->getFont(), text, label->getWidth());
    if (height == label->getHeight())
    {
        return;
    }
    lumenui::Object* container = findPart("/log_container");
    lumenui::Object* scrollArea = findPart("/log_scrollarea");
    if (container == nullptr || scrollArea == nullptr)
    {
        return;
    }
    const float containerHeight = container->getHeight();
    height = std::max(height, containerHeight);
    const float oldY = scrollArea->getY();
    const float oldHeight = scrollArea->getHeight();
    label->setHeight(height);
    scrollArea->setHeight(height);
    // A view at or near its bottom follows the newest entries; one scrolled back stays where it is. Content that
    // fitted the view could not be scrolled back, so it follows too (else the first entries to overflow an
    // opened view would leave the newest out of sight).
    if (oldHeight <= containerHeight || std::fabs(oldHeight + oldY - containerHeight) < 0.1f * containerHeight)
    {
        scrollArea->setY(containerHeight - height);
    }
}

void DebugUI_Console::update(float timeStep)
{
    const bool open = isOpen();
    if (open)
    {
        harray<stratum::String> entries;
        {
            stratum::Mutex::ScopeLock lock(&pendingLock());
            entries.swap(pendingLines);
        }
        if (!entries.empty())
        {
            for (const stratum::String& entry : entries)
            {
                addLine(entry);
            }
            refreshLog();
        }
    }
    if (!command.empty())
    {
        const stratum::String pending = command;
        command = "";
        evaluate(pending);
    }
    if (!open)
    {
        return;
    }
    lumenui::Object* root = findPart("");
    if (root == nullptr)
    {
        return;
    }
    const bool animated = root->isAnimated();
    if (animated)
    {
        autoScrollTime = 0.5f;
    }
    if (animated || autoScrollTime > 0.0f)
    {
        scrollToBottom();
    }
    autoScrollTime = std::max(0.0f, autoScrollTime - timeStep);
}

void DebugUI_Console::evaluate(const stratum::String& text)
{
    lua_State* L = LuaInterface::mainState;
    if (L == nullptr)
    {
        return;
    }
    const stratum::String environment = tarn::activeScene != nullptr ? tarn::activeScene->getFullName() : "";
    const int top = lua_gettop(L);
    try
    {
        const int count = LuaInterface::executeWithResults(L, "return (" + text + ")", environment, "console");
        const int first = lua_gettop(L) - count + 1;
        if (count <= 0 || (count == 1 && lua_isnil(L, first)))
        {
            lua_settop(L, top);
            return;
        }
        stratum::String printed;
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
            {
                printed += "\n";
            }
            printed += resultLine(L, first + i);
        }
        lua_settop(L, top);
        queue(printed);
        return;
    }
    catch (const stratum::_Exception& e)
    {
        lua_settop(L, top);
        if (!e.getMessage().startsWith("Syntax Error: "))
        {
            queue(errorLine(e.getMessage()));
            return;
        }
    }
    // Not an expression: run it as a statement.
    try
    {
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults(text, environment, results, "console");
        for (const stratum::String& result : results)
        {
            queue("[c:FFFF00]" + result + "[/c]");
        }
    }
    catch (const stratum::_Exception& e)
    {
        queue(errorLine(e.getMessage()));
    }
}

void DebugUI_Console::submit(const stratum::String& text)
{
    if (text.trimmed().empty())
    {
        return;
    }
    scrollToBottom();
    queue("[c:CCFF00][b]>>> " + escapeTags(text) + "[/b][/c]");
    if (history.empty() || history.back() != text)
    {
        history.add(text);
    }
    browseList.clear();
    // A history file that cannot be written (read-only or full user folder) costs the saved line only.
    try
    {
        stratum::File file;
        file.open(getHistoryFilename(), stratum::File::APPEND);
        file.writeLine(text);
        file.close();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error("DebugUI", "The command was not added to the history file: " + e.getMessage());
    }
    command = text;
}

bool DebugUI_Console::browseHistory(int direction, stratum::String& entry)
{
    if (history.empty())
    {
        return false;
    }
    if (lastBrowseDirection == 0)
    {
        lastBrowseDirection = direction;
    }
    if (browseList.empty())
    {
        browseList = history;
        lastBrowseDirection = direction;
    }
    // Turning round first undoes the previous step, so the entry shown before comes back.
    const int rotations = direction == lastBrowseDirection ? 1 : 2;
    for (int i = 0; i < rotations; ++i)
    {
        if (direction < 0)
        {
            entry = browseList.removeLast();
            browseList.insertAt(0, entry);
        }
        else
        {
            entry = browseList.removeFirst();
            browseList.add(entry);
        }
    }
    lastBrowseDirection = direction;
    return true;
}

void DebugUI_Console::loadHistory()
{
    if (historyLoaded)
    {
        return;
    }
    historyLoaded = true;
    const stratum::String filename = getHistoryFilename();
    if (!stratum::File::exists(filename))
    {
        return;
    }
    // The history is the player's file: one that cannot be read is reported and the console opens without it.
    harray<stratum::String> loaded;
    try
    {
        stratum::File file;
        file.open(filename);
        file.requireReadableWhole();
        loaded = file.readLines();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error("DebugUI", "The console's history is skipped: " + e.getMessage());
        return;
    }
    history.insertAt(history.size(), loaded);
    if (history.size() > 100)
    {
        history = history.sub(history.size() - 100, 100);
    }
    // The file's final line break leaves an empty last line.
    if (!history.empty() && history.back().empty())
    {
        history.removeLast();
    }
}

void DebugUI_Console::open()
{
    if (isOpen() || tarn::ui == nullptr || tarn::ui->getChapter() == nullptr)
    {
        return;
    }
    lumenui::Object* uiRoot = tarn::ui->getRootObject();
    if (uiRoot == nullptr)
    {
        return;
    }
    loadHistory();
    const float width = uiRoot->getWidth();
    const float height = uiRoot->getHeight();
    const planar::Vector2 scale = getDebugOverlayScale();
    const stratum::String fontName = stratum::format("debug:%.2f", scale.y);
    DebugUI::createDebugFont();
    float fontHeight = 0.0f;
    if (scrib::mainRenderer != nullptr)
    {
        if (scrib::Font* font = scrib::mainRenderer->getFont(fontName))
        {
            fontHeight = font->getScale() * font->getHeight() * font->getBaseScale();
        }
    }
    const float inputHeight = std::max(height * 0.04f * scale.y, 1.5f * fontHeight);
    const stratum::String name = rootName;

    // Every widget is adopted by the UI dataset as it is made: a name a game object already holds refuses it
    // without a leak, and the console stays closed.
    auto ownedRoot = std::make_unique<lumenui::ImageBox>(name);
    ownedRoot->setZOrder(100000000);
    ownedRoot->setAlpha(0);
    setAnchors(ownedRoot.get(), true, true, true, true);
    lumenui::ImageBox* root = nullptr;
    lumenui::Object* scrollArea = nullptr;
    lumenui::Object* input = nullptr;
    lumenui::TextImageButton* button = nullptr;
    try
    {
        root = uiRoot->adoptChild(std::move(ownedRoot));
        // The image first: an image box of height 0 takes its image's height.
        root->setImageByName("0x0000007F");
        root->setRect(0.0f, 0.0f, width, 0.0f);

        // The root grows from height 0: what stands below its top starts at negative y and moves into place with
        // the bottom edge.
        auto ownedContainer = createWidget("Container", name + "/log_container");
        ownedContainer->setRect(width * 0.005f, 0.0f, width * 0.99f, -(height * 0.005f + inputHeight));
        setAnchors(ownedContainer.get(), true, true, true, true);
        lumenui::Object* container = root->adoptChild(std::move(ownedContainer));

        auto ownedArea = createWidget("ScrollArea", name + "/log_scrollarea");
        ownedArea->setRect(0.0f, 0.0f, container->getWidth(), 0.0f);
        setProperties(ownedArea.get(), {{"allow_drag", "1"}});
        setAnchors(ownedArea.get(), true, true, true, false);
        scrollArea = container->adoptChild(std::move(ownedArea));

        auto scrollBar = createWidget("ScrollBarV", name + "/log_scrollbar");
        scrollBar->setRect(container->getWidth() - 5.0f, 0.0f, 5.0f, container->getHeight());
        setAnchors(scrollBar.get(), false, true, true, true);
        container->adoptChild(std::move(scrollBar));

        auto log = std::make_unique<lumenui::Label>(name + "/log");
        log->setRect(0.0f, 0.0f, scrollArea->getWidth(), 0.0f);
        setProperties(log.get(), {{"horz_formatting", "left_wrapped"}, {"vert_formatting", "bottom"}});
        log->setFont(fontName);
        setAnchors(log.get(), true, true, true, false);
        scrollArea->adoptChild(std::move(log));

        auto ownedInput = createWidget("EditBox", name + "/input");
        ownedInput->setRect(width * 0.005f, -inputHeight, width * 0.84f, inputHeight);
        setProperties(ownedInput.get(), {{"font", fontName.c_str()},
                                         {"effect", "border"},
                                         {"selectable", "1"},
                                         {"selection_color", "00C000C0"}});
        setAnchors(ownedInput.get(), true, true, false, true);
        input = root->adoptChild(std::move(ownedInput));

        auto ownedButton = std::make_unique<lumenui::TextImageButton>(name + "/ok");
        ownedButton->setRect(width * 0.85f, -inputHeight, width * 0.145f, inputHeight);
        setProperties(ownedButton.get(), {{"background_color", "0000007F"},
                                          {"text_color", "0xFFFFFF"},
                                          {"hover_text_color", "0xFFCC00"},
                                          {"pushed_text_color", "0x00FF00"}});
        setAnchors(ownedButton.get(), false, true, false, true);
        button = root->adoptChild(std::move(ownedButton));
    }
    catch (const lumenui::_ObjectExistsException& e)
    {
        stratum::Log::error(DEBUG_LOG_TAG, "The console cannot open: " + e.getMessage());
        if (root != nullptr)
        {
            tarn::ui->getChapter()->destroyObjects(root);
        }
        return;
    }

    input->registerEvent("SubmitEditText",
                         new lumenui::MemberCallbackEvent<DebugUI_Console>(this, &DebugUI_Console::execute));
    button->registerEvent("Click",
                          new lumenui::MemberCallbackEvent<DebugUI_Console>(this, &DebugUI_Console::execute));

    // The smallest scale down to half at which "Execute" stays on one line.
    float buttonScale = scale.y;
    stratum::String buttonFont = fontName;
    if (scrib::mainRenderer != nullptr)
    {
        const float buttonWidth = button->getWidth();
        while (scrib::mainRenderer->getTextHeight(buttonFont, "Execute", buttonWidth) >
                   scrib::mainRenderer->getTextHeight(buttonFont, "-", buttonWidth) &&
               buttonScale > scale.y * 0.5f)
        {
            buttonScale -= 0.05f;
            buttonFont = stratum::format("debug:%f", buttonScale);
        }
    }
    button->setFont(buttonFont);
    button->setText("Execute");

    // The pending entries enter the new view.
    DebugUI* debugUI = tarn::ui->getDebugUI();
    if (debugUI != nullptr && debugUI->getConsole() == this)
    {
        float noTime = 0.0f;
        debugUI->update(noTime);
    }
    else
    {
        update(0.0f);
    }
    refreshLog();
    scrollArea->setY(height * 0.44f - scrollArea->getHeight());

    for (const auto& entry : lumenui::datasets)
    {
        entry.second->removeFocus();
    }
    root->resizeY(height * 0.49f, 3.0f);
    root->fadeAlpha(255, 3.0f);
    input->setFocused(true);
}

void DebugUI_Console::close()
{
    lumenui::Object* root = findPart("");
    if (root == nullptr || findPart("/destructor") != nullptr || root->isAnimated())
    {
        return;
    }
    root->fadeAlpha(0, 3.0f);
    root->resizeY(0.0f, 3.0f);
    auto destructor = std::make_unique<ObjectDestructor>(stratum::String(rootName) + "/destructor");
    destructor->setDelay(0.4f);
    root->adoptChild(std::move(destructor));
}

void DebugUI_Console::stepHistory(int direction)
{
    stratum::String entry;
    if (!browseHistory(direction, entry))
    {
        return;
    }
    lumenui::Object* input = findPart("/input");
    lumenui::LabelBase* text = dynamic_cast<lumenui::LabelBase*>(input);
    if (text == nullptr)
    {
        return;
    }
    text->setText(entry);
    const int caret = std::min(static_cast<int>(entry.size()), entry.utf8Length());
    input->setProperty("caret_index", stratum::format("%d", caret));
    if (!input->isFocused())
    {
        input->setFocused(true);
    }
}

void DebugUI_Console::execute(lumenui::EventArgs*)
{
    lumenui::Object* input = findPart("/input");
    lumenui::LabelBase* text = dynamic_cast<lumenui::LabelBase*>(input);
    submit(text != nullptr ? text->getText() : stratum::String());
    if (text != nullptr)
    {
        text->setText("");
    }
    if (input != nullptr)
    {
        input->setFocused(true);
    }
}

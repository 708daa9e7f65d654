// UI's script error screen: the report, its layout in the debug font and its two buttons.
#include "engine/ui/UI.h"
#include "engine/ui/UI_Shared.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/DebugSceneRecords.h"
#include "engine/MemoryBudget.h"
#include "engine/DialogManager.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ItemReceiver.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/CameraState.h"
#include "host/sys/Clock.h"
#include "host/sys/FontList.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/RenderLine.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "ui/MemberCallbackEvent.h"
#include "platform/lumenUtil.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/objects/Object.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarV.h"

using tarn::uishared::LOG_TAG;
using tarn::uishared::quoted;

namespace
{

// The screen's parts are named after it. The names only label them: the screen is kept in a watch, and a name a
// game's dataset file already took stops the build, with the failure left in the log.
const char* const ERROR_SCREEN = "tarn_ui_error_bg";
const char* const WARNING_MARK = "WARNING: ";
UI::DebugFontMaker debugFontMaker = nullptr;
int scriptErrorCount = 0;
stratum::String firstScriptError;

// The line that ends a report with failures left out.
stratum::String notShownLine(int count)
{
    return stratum::format("\n\n[c:00FFFF]%d more script error%s, in the log.[/c]", count, count == 1 ? "" : "s");
}

// Without the debug overlay's font a system font stands in, a monospaced one when there is one.
void makeStandInDebugFont()
{
    if (lumen::mainRenderSystem == nullptr)
    {
        return;
    }
    std::vector<host::sys::SystemFont> fonts;
    host::sys::listSystemFonts(fonts);
    std::string file = fonts.empty() ? std::string() : fonts.front().file;
    for (const host::sys::SystemFont& font : fonts)
    {
        if (font.name.find("Mono") != std::string::npos)
        {
            file = font.file;
            break;
        }
    }
    if (file != "")
    {
        scrib::mainRenderer->registerFont(new scribttf::FontTtf(file, "debug", 44.0f, 0.5f, 0.0f), true);
    }
}

// The failure as the screen shows it: head, stack trace and context apart, the captions coloured.
stratum::String makeErrorReport(const stratum::String& message, bool warning)
{
    stratum::String text = message;
    stratum::String head;
    stratum::String trace;
    if (message.split("\nstack traceback:\n", head, trace))
    {
        stratum::String stack;
        stratum::String context;
        if (!trace.split("Context: ", stack, context))
        {
            stack = "";
            context = "";
        }
        text = "[x:1.30]" + head + "[/x]\n\n[c:00FF00]STACK TRACE[/c]\n" + stack +
               "[c:00FF00]-----------------[/c]\nContext: " + context;
    }
    text = text.replaced("Context:", "[c:FFFF00]Context:[/c]").replaced("C++ file:", "[c:FFFF00]C++ file:[/c]");
    if (warning)
    {
        text = text.replaced(WARNING_MARK, "");
        text += "\n[c:00FF00]-----------------[/c]\n[c:00FFFF]This is a 'Warning Error'. It's not a critical issue so "
                "it won't show up in a Release build, however you should treat it as seriously as any other "
                "error.[/c]";
    }
    return text;
}

struct ErrorScreenSizes
{
    stratum::String fontName;
    stratum::String titleFontName;
    float buttonWidth = 0.0f;
    float buttonHeight = 0.0f;
    // The report's height at the label's width.
    float textHeight = 0.0f;
};

// The debug font at a scale that makes its lines about a fifth of an inch high on the display.
ErrorScreenSizes measureErrorScreen(float rootScaleY, const planar::Rectangle& area, const stratum::String& report)
{
    ErrorScreenSizes sizes;
    scrib::Renderer* renderer = scrib::mainRenderer;
    if (renderer == nullptr)
    {
        // A process without a text renderer draws no text: the buttons take their largest size and the report
        // counts as fitting.
        sizes.fontName = "debug:1.000000";
        sizes.titleFontName = "debug:1.500000";
        sizes.buttonWidth = 0.45f * area.w;
        sizes.buttonHeight = 0.17f * area.h;
        return sizes;
    }
    if (!renderer->hasFont("debug"))
    {
        (debugFontMaker != nullptr ? debugFontMaker : makeStandInDebugFont)();
    }
    scrib::Font* font = renderer->getFont("debug");
    const float lineHeight = font != nullptr ? font->getLineHeight() * font->getScale() : 0.0f;
    if (!(lineHeight > 0.0f) || !(rootScaleY > 0.0f))
    {
        throw stratum::_Exception("The script error screen has no usable font 'debug'", __FILE__, __LINE__);
    }
    const float scale = 0.2f / (rootScaleY * lineHeight / lumen::getSystemInfo().displayDpi);
    sizes.fontName = "debug:" + stratum::format("%f", scale);
    sizes.titleFontName = "debug:" + stratum::format("%f", 1.5f * scale);
    const float unlimited = 100000.0f;
    sizes.buttonWidth = std::min(1.5f * renderer->getTextWidth(sizes.fontName, "Quit Game"), 0.45f * area.w);
    sizes.buttonHeight =
        std::min(1.5f * renderer->getTextHeight(sizes.fontName, "Quit Game", unlimited), 0.17f * area.h);
    sizes.textHeight = renderer->getTextHeight(sizes.fontName, report, 0.9f * area.w);
    return sizes;
}

// A label of the error screen in the debug font at the given scale.
std::unique_ptr<lumenui::Label> makeErrorScreenLabel(const stratum::String& name, const stratum::String& font,
                                                     const char* formatting)
{
    auto label = std::make_unique<lumenui::Label>(name);
    label->setFont(font);
    label->setProperty("horz_formatting", formatting);
    return label;
}

} // namespace

void UI::setDebugFontMaker(DebugFontMaker maker)
{
    debugFontMaker = maker;
}

bool UI::isScriptErrorScreenShown() const
{
    return errorScreen != nullptr;
}

stratum::String UI::cutReport(const stratum::String& text)
{
    const stratum::String kept = stratum::wholeCharacterPrefix(text, MAX_SCRIPT_ERROR_REPORT_BYTES);
    if (kept.size() == text.size())
    {
        return text;
    }
    return kept + stratum::format("... %llu more bytes, in the log",
                                  static_cast<unsigned long long>(text.size() - kept.size()));
}

int UI::getScriptErrorCount()
{
    return scriptErrorCount;
}

const stratum::String& UI::getFirstScriptError()
{
    return firstScriptError;
}

void UI::showScriptError(const stratum::String& message)
{
    const bool warning = message.contains(WARNING_MARK);
    stratum::Log::writePlain("scripting", warning ? message : "Scripting Error: " + message);
    scriptErrorMessage = message;
    if (chapter == nullptr || rootObject == nullptr)
    {
        // Nothing to show the report on yet: the log line is all, and the error counts as none the screen showed.
        return;
    }
    // The driven run's exit code counts the errors that reached the screen.
    if (!warning && scriptErrorCount++ == 0)
    {
        firstScriptError = message;
    }
    if (isScriptErrorScreenShown())
    {
        // A failure raised under the screen (by the cursor's script, a burst of delayed calls) joins the report
        // shown; the screen is made anew at the next update, so that a report grown too long gets its scroll bar.
        scriptErrorWarningOnly = scriptErrorWarningOnly && warning;
        scriptErrorScreenStale = true;
        if (scriptErrorReports < MAX_SCRIPT_ERROR_REPORTS)
        {
            scriptErrorReport += "\n\n" + makeErrorReport(cutReport(message), warning);
            ++scriptErrorReports;
        }
        else
        {
            ++scriptErrorsNotShown;
        }
        return;
    }
    scriptErrorReport = makeErrorReport(cutReport(message), warning);
    scriptErrorReports = 1;
    scriptErrorsNotShown = 0;
    scriptErrorWarningOnly = warning;
    scriptErrorScreenStale = false;
    buildScriptErrorScreen(scriptErrorWarningOnly);
}

void UI::refreshScriptErrorScreen()
{
    if (!scriptErrorScreenStale)
    {
        return;
    }
    scriptErrorScreenStale = false;
    if (lumenui::Object* screen = errorScreen)
    {
        errorScreen = nullptr;
        chapter->destroyObjects(screen);
        buildScriptErrorScreen(scriptErrorWarningOnly);
    }
}

void UI::buildScriptErrorScreen(bool warning)
{
    ++scriptErrorScreenBuilds;
    const stratum::String text =
        scriptErrorsNotShown > 0 ? scriptErrorReport + notShownLine(scriptErrorsNotShown) : scriptErrorReport;
    const planar::Rectangle area = rootObject->getRect();
    ErrorScreenSizes sizes;
    try
    {
        sizes = measureErrorScreen(rootObject->getScale().y, area, text);
    }
    catch (const stratum::_Exception& e)
    {
        tarn::showFatalErrorBox("TARN ERROR!", e.getMessage());
        return;
    }
    const stratum::String font = sizes.fontName;
    // Every part made so far, so that a failure part-way leaves nothing of the screen behind.
    std::vector<lumenui::BaseObject*> parts;
    const auto made = [&parts](auto* part)
    {
        parts.push_back(part);
        return part;
    };
    try
    {
        lumenui::ImageBox* background = made(chapter->adopt(std::make_unique<lumenui::ImageBox>(ERROR_SCREEN)));
        // Sized first: an image given to an object without a size would size it and move its pivot.
        background->setRect(0.0f, 0.0f, area.w, area.h);
        background->setImageByName("0x000000AF");
        background->setZOrder(5000);
        background->setAnchorLeft(true);
        background->setAnchorRight(true);
        background->setAnchorTop(true);
        background->setAnchorBottom(true);
        rootObject->addChild(background);

        auto ownedTitle =
            makeErrorScreenLabel(stratum::String(ERROR_SCREEN) + "/title", sizes.titleFontName, "center_wrapped");
        ownedTitle->setText(warning ? "Warning!" : "Scripting Error!");
        ownedTitle->setTextColor(lumen::Color(warning ? "00FFFF" : "FFFF00"));
        lumenui::Label* title = made(chapter->adopt(std::move(ownedTitle)));
        title->setRect(0.0f, 0.0f, area.w, 0.17f * area.h);
        background->addChild(title);

        lumenui::Label* label =
            made(chapter->adopt(makeErrorScreenLabel(stratum::String(ERROR_SCREEN) + "/label", font, "left_wrapped")));
        const planar::Rectangle labelRect(0.05f * area.w, 0.175f * area.h, 0.9f * area.w,
                                          0.82f * area.h - 1.5f * sizes.buttonHeight);
        label->setRect(labelRect);
        const float textHeight = sizes.textHeight;
        if (textHeight > labelRect.h)
        {
            lumenui::Container* container = made(
                chapter->adopt(std::make_unique<lumenui::Container>(stratum::String(ERROR_SCREEN) + "/container")));
            lumenui::ScrollArea* scrollArea = made(
                chapter->adopt(std::make_unique<lumenui::ScrollArea>(stratum::String(ERROR_SCREEN) + "/scrollarea")));
            lumenui::ScrollBarV* scrollBar = made(
                chapter->adopt(std::make_unique<lumenui::ScrollBarV>(stratum::String(ERROR_SCREEN) + "/scrollbar")));
            container->setRect(labelRect);
            scrollArea->setRect(0.0f, 0.0f, labelRect.w, textHeight);
            // The report stays inside its area until the scroll area widget clips it itself.
            scrollArea->setClip(true);
            scrollArea->setProperty("allow_drag", "1");
            scrollBar->setRect(labelRect.w, 0.0f, 0.01f * area.w, labelRect.h);
            scrollBar->setProperty("color", "FFFFFF");
            scrollBar->setProperty("use_fading", "0");
            label->setRect(0.0f, 0.0f, labelRect.w, textHeight);
            scrollArea->addChild(label);
            container->addChild(scrollArea);
            container->addChild(scrollBar);
            background->addChild(container);
        }
        else
        {
            background->addChild(label);
        }
        label->setText(text);

        struct Button
        {
            const char* name;
            const char* text;
            float x;
            void (UI::*click)(lumenui::EventArgs*);
        };
        const Button buttons[] = {
            {"/quit", "Quit Game", 0.48f * area.w - sizes.buttonWidth, &UI::onErrorScreenQuit},
            {"/continue", "Continue", 0.52f * area.w, &UI::onErrorScreenContinue},
        };
        for (const Button& entry : buttons)
        {
            auto owned = std::make_unique<lumenui::TextImageButton>(stratum::String(ERROR_SCREEN) + entry.name);
            owned->setText(entry.text);
            owned->setProperty("background_color", "0000007F");
            owned->setFont(font);
            lumenui::TextImageButton* button = made(chapter->adopt(std::move(owned)));
            button->setRect(entry.x, area.h - 1.5f * sizes.buttonHeight, sizes.buttonWidth, sizes.buttonHeight);
            button->registerEvent("Click", new lumenui::MemberCallbackEvent<UI>(this, entry.click));
            background->addChild(button);
        }
        errorScreen = background;
    }
    catch (const stratum::_Exception& e)
    {
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        {
            if (!(*part)->isRetired())
            {
                chapter->destroyObjects(*part);
            }
        }
        stratum::Log::error(LOG_TAG, "The script error screen could not be built: " + e.getMessage() +
                                         ". The failure is in the log above.");
    }
}

void UI::dismissScriptError()
{
    onErrorScreenContinue(nullptr);
}

void UI::onErrorScreenContinue(lumenui::EventArgs*)
{
    if (lumenui::Object* screen = errorScreen)
    {
        errorScreen = nullptr;
        chapter->destroyObjects(screen);
    }
    scriptErrorMessage = "";
    scriptErrorReport = "";
    scriptErrorReports = 0;
    scriptErrorsNotShown = 0;
    scriptErrorScreenStale = false;
}

void UI::onErrorScreenQuit(lumenui::EventArgs*)
{
    try
    {
        LuaInterface::execute(LuaInterface::mainState, "tarn.endProgram()");
    }
    catch (const stratum::_Exception& e)
    {
        // A script that replaced tarn.endProgram still lets the player quit.
        stratum::Log::error(LOG_TAG, "Quitting through tarn.endProgram() failed: " + e.getMessage());
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->terminateMainLoop();
        }
    }
}

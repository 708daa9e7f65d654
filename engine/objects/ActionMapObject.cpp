/*
 * Makes areas of a scene clickable by colour, taken from an action map or, with no map set, from a
 * single-coloured rectangle or ellipse. A pointer position becomes a colour in getColorAt(); hit
 * test, press and release all build on that. A release turns the colour into the name of a script
 * table such as _FF0000 and sends code calling it through the "Action" event to executeAction().
 * The pressed colour is static, so objects share one press. In select mode the object instead
 * supplies its parent's hit test. A developer view can draw the areas.
 */
#include "engine/objects/ActionMapObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/EngineLog.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ActionMap.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/UI.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "ui/CallbackEvent.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"

// The colour word the current press began on; 0 means no press on a colour.
std::uint32_t ActionMapObject::pressedColor = 0;
bool ActionMapObject::debugDraw = false;
// A second name for debugDraw, not a copy: writing either one switches the view.
bool& ActionMapObject::debugViewEnabled = ActionMapObject::debugDraw;

namespace
{

using tarn::LOG_TAG;
const char* const ACTION_EVENT = "Action";
// Seconds in which a second click on the same colour still counts as a double click; update() runs
// the time down.
const float DOUBLE_CLICK_TIME = 0.5f;
// Indexed by the Shape value and cast back to it in setProperty(), so the order must match the
// enum.
const char* const SHAPE_WORDS[] = {"none", "rect", "ellipse"};
const int SHAPE_COUNT = 3;
// One point every 4 degrees from 0 to 360; the 91st repeats the first and closes the curve.
const int ELLIPSE_POINTS = 91;
// Alpha of the developer view's fills and markers.
const unsigned char VIEW_ALPHA = 128;
const unsigned char MARKER_ALPHA = 127;
// Larger maps are not rastered for the developer view.
const int MAX_DEBUG_RASTER_SIDE = 16384;

std::uint32_t pack(const lumen::Color& colour)
{
    return colour.toUInt();
}

// "X,Y" read as two floats; a missing or unreadable part counts as 0.
planar::Vector2 parsePoint(const stratum::String& text)
{
    stratum::String x = text;
    stratum::String y;
    text.split(",", x, y);
    float values[2] = {0.0f, 0.0f};
    const stratum::String parts[2] = {x, y};
    for (int i = 0; i < 2; ++i)
    {
        if (!stratum::scanFloat(parts[i].c_str(), values[i]))
        {
            values[i] = 0.0f;
        }
    }
    return planar::Vector2(values[0], values[1]);
}

// Truncates towards zero; false for a value no int holds (an object of width 0, a point far away).
bool truncateToInt(double value, int& result)
{
    // Written as a negated "in range" test so that NaN, which fails both comparisons, is refused
    // too. The extra 1 on either side admits values that truncate into range, such as
    // 2147483647.5.
    if (!(value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
          value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
    {
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

// 300 gives 512, 256 stays 256, and 0 or less gives 1, so a texture side is never 0.
int nextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
    {
        result *= 2;
    }
    return result;
}

// Painted pixels of the box whose 5 x 5 neighbourhood on the raster is painted throughout turn white, the other
// painted pixels black.
void outlinePaintedArea(std::vector<unsigned char>& raster, int width, int height, int left, int top, int right,
                        int bottom)
{
    std::vector<unsigned char> painted(static_cast<std::size_t>(width) * height);
    for (std::size_t index = 0; index < painted.size(); ++index)
    {
        // Paint is recognised by alpha, which the shading below leaves alone. The flags cover the
        // whole raster because a neighbourhood reaches two pixels past the box.
        painted[index] = raster[index * 4 + 3] != 0;
    }
    for (int y = top; y <= bottom; ++y)
    {
        for (int x = left; x <= right; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (!painted[at])
            {
                continue;
            }
            bool inner = true;
            // Clamped to the raster, so pixels beyond the map's edge do not count as unpainted and
            // an area touching that edge gets no black line there. Elsewhere the line is two
            // pixels wide: of a lone 5 x 5 square only the centre turns white.
            for (int ny = std::max(y - 2, 0); inner && ny <= std::min(y + 2, height - 1); ++ny)
            {
                for (int nx = std::max(x - 2, 0); inner && nx <= std::min(x + 2, width - 1); ++nx)
                {
                    inner = painted[static_cast<std::size_t>(ny) * width + nx] != 0;
                }
            }
            const unsigned char shade = inner ? 255 : 0;
            raster[at * 4] = raster[at * 4 + 1] = raster[at * 4 + 2] = shade;
        }
    }
}

} // namespace

ActionMapObject::ActionMapObject(const stratum::String& name) : TarnObject(name), lumenui::ButtonBase()
{
    // The code string given to triggerEvent() for this event reaches onActionEvent() in the event
    // arguments.
    registerEvent(ACTION_EVENT, new lumenui::CallbackEvent(&ActionMapObject::onActionEvent));
}

// Both objects refer to the same ActionMap afterwards, so a centre moved through one is seen by
// the other. The debug texture is not taken over; the copy builds its own when drawn.
ActionMapObject::ActionMapObject(const ActionMapObject& other)
    : TarnObject(other), lumenui::ButtonBase(other), actionMap(other.actionMap), shapeColor(other.shapeColor),
      selectMode(other.selectMode), singleColorClick(other.singleColorClick),
      lastClickedColor(other.lastClickedColor), shape(other.shape)
{
    // The "Action" handler copied with the events calls a plain function with the queued object, so it serves
    // the copy as it is.
}

ActionMapObject::~ActionMapObject()
{
    // The events' destructor drops this object's queued actions, so none runs after it is gone.
    releaseParentHitTest();
}

// Takes the hit test off the parent only if it is the one this class installs; a different
// callback stays in place.
void ActionMapObject::releaseParentHitTest()
{
    if (selectMode && parent != nullptr && parent->getIsPointInsideCallback() == &ActionMapObject::isPointInsideCallback)
    {
        parent->setIsPointInsideCallback(nullptr);
    }
}

void ActionMapObject::notifyEvent(const stratum::String& type, lumenui::EventArgs* args)
{
    // The old parent lives on after a detach, so waiting for the destructor would leave it with a
    // hit test that no longer finds this child.
    if (type == lumenui::Event::DetachedFromObject)
    {
        releaseParentHitTest();
    }
    TarnObject::notifyEvent(type, args);
}

lumenui::Object* ActionMapObject::createInstance(const stratum::String& name)
{
    return new ActionMapObject(name);
}

ActionMapObject* ActionMapObject::clone() const
{
    return new ActionMapObject(*this);
}

stratum::String ActionMapObject::getClassName() const
{
    return "tarn.ActionMap";
}

harray<lumenui::PropertyDescription> ActionMapObject::getPropertyDescriptions() const
{
    static harray<lumenui::PropertyDescription> own;
    if (own.empty())
    {
        // A name ending in ":%" takes an argument after the colon, which getProperty() and
        // setProperty() split off.
        for (const char* name : {"color:%", "raw_color:%", "color_rect:%", "color_rect", "environment", "colors",
                                 "center:%", "file", "shape", "color"})
        {
            own += lumenui::PropertyDescription(name, lumenui::PropertyDescription::STRING);
        }
        own += lumenui::PropertyDescription("select_mode", lumenui::PropertyDescription::BOOL);
        own += lumenui::PropertyDescription("single_color_click", lumenui::PropertyDescription::BOOL);
    }
    return TarnObject::getPropertyDescriptions() + own;
}

// Own names are tried first, then ButtonBase, then TarnObject.
stratum::String ActionMapObject::getProperty(const stratum::String& name)
{
    stratum::String kind;
    stratum::String argument;
    const bool parametric = name.split(":", kind, argument);
    if (parametric && (kind == "color" || kind == "raw_color"))
    {
        const planar::Vector2 point = parsePoint(argument);
        // "color" takes the current press and selected item into account, "raw_color" reports the
        // bare colour. A red map region reads "FF0000FF", a miss "00000000".
        const std::uint32_t colour = kind == "color" ? getActiveColorAt(point.x, point.y) : getColorAt(point.x, point.y);
        return stratum::format("%08X", colour);
    }
    if (parametric && kind == "color_rect")
    {
        return getColorRect(argument);
    }
    if (name == "color_rect")
    {
        return getColorRect(shapeColor.hex());
    }
    if (parametric && kind == "center")
    {
        if (actionMap == nullptr)
        {
            // Without a map the pivot stands in for the centre, whatever colour was asked for.
            return stratum::format("%d,%d", static_cast<int>(pivot.x), static_cast<int>(pivot.y));
        }
        for (const ActionMap::Region& region : actionMap->getRegions())
        {
            // Compared as text, so the argument must be six digits as %06X writes them, for
            // example "FF8000". A colour the map lacks falls through to the base classes below.
            if (stratum::format("%06X", region.colour >> 8) == argument)
            {
                return stratum::format("%d,%d", region.centerX, region.centerY);
            }
        }
    }
    else if (name == "environment")
    {
        return environment;
    }
    else if (name == "colors")
    {
        return getColors();
    }
    else if (name == "file")
    {
        return actionMap != nullptr ? actionMap->getName() : stratum::String();
    }
    else if (name == "shape")
    {
        return shape >= 0 && shape < SHAPE_COUNT ? stratum::String(SHAPE_WORDS[shape])
                                                 : stratum::format("unknown(%d)", static_cast<int>(shape));
    }
    else if (name == "color")
    {
        return shapeColor.hex(true);
    }
    else if (name == "select_mode")
    {
        return selectMode ? "1" : "0";
    }
    else if (name == "single_color_click")
    {
        return singleColorClick ? "1" : "0";
    }
    const stratum::String value = lumenui::ButtonBase::getProperty(name);
    // An empty answer from ButtonBase is taken as "unknown there", so TarnObject is asked next.
    return value != "" ? value : TarnObject::getProperty(name);
}

bool ActionMapObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    stratum::String kind;
    stratum::String argument;
    if (name.split(":", kind, argument) && kind == "center")
    {
        setCenter(argument, value);
        return true;
    }
    if (name == "environment")
    {
        environment = value;
        return true;
    }
    if (name == "file")
    {
        setFile(value);
        return true;
    }
    if (name == "shape")
    {
        for (int index = 0; index < SHAPE_COUNT; ++index)
        {
            if (value == SHAPE_WORDS[index])
            {
                setShape(static_cast<Shape>(index));
                return true;
            }
        }
        throw stratum::_Exception("Unknown ActionMapObject shape: " + value, __FILE__, __LINE__);
    }
    if (name == "color")
    {
        setShapeColor(lumen::Color(value.c_str()));
        return true;
    }
    if (name == "select_mode")
    {
        // Only the text "1" switches it on; any other value, "true" included, switches it off.
        setSelectMode(value == "1");
        return true;
    }
    if (name == "single_color_click")
    {
        singleColorClick = value == "1";
        return true;
    }
    // TarnObject sees the property only when ButtonBase has not accepted it.
    return lumenui::ButtonBase::setProperty(name, value) || TarnObject::setProperty(name, value);
}

void ActionMapObject::setShape(Shape value)
{
    shape = value;
    deleteDebugTexture();
}

void ActionMapObject::setShapeColor(const lumen::Color& value)
{
    shapeColor = value;
    // createDebugTexture() picks the regions by this colour, so a texture built for the old one
    // has to go.
    deleteDebugTexture();
}

// In select mode the object leaves hit testing itself and the parent asks isPointInsideCallback()
// instead. The parent must already be attached: without one, only the flag, hitTest and the
// texture change.
void ActionMapObject::setSelectMode(bool value)
{
    selectMode = value;
    hitTest = value ? DisabledRecursive : Enabled;
    if (parent != nullptr)
    {
        parent->setIsPointInsideCallback(value ? &ActionMapObject::isPointInsideCallback : nullptr);
    }
    // Select mode paints the area white with a black edge, other modes in its region colours, so
    // the texture depends on the mode.
    deleteDebugTexture();
}

// An empty name lets go of the map and the shape takes over. Any other name is looked up in the
// chapter that is the object's dataset, so the object must belong to one first.
void ActionMapObject::setFile(const stratum::String& value)
{
    if (value == "")
    {
        actionMap = nullptr;
        return;
    }
    Chapter* chapter = dynamic_cast<Chapter*>(getDataset());
    if (chapter == nullptr)
    {
        throw stratum::_Exception("ActionMapObject '" + getName() + "' is not in a chapter, action map '" + value +
                                      "' cannot be found",
                                  __FILE__, __LINE__);
    }
    actionMap = chapter->getActionMap(value);
}

// Lets go of the map if the given dataset is the chapter owning it, so that no pointer to it is
// kept here. Returns a description of what was released, or "" if nothing here came from that
// dataset.
stratum::String ActionMapObject::releaseResourcesOf(const lumenui::Dataset* going)
{
    const auto* chapter = dynamic_cast<const Chapter*>(going);
    if (actionMap == nullptr || chapter == nullptr || !chapter->ownsActionMap(actionMap))
    {
        return "";
    }
    // Built before the pointer is cleared, since it needs the map's name.
    const stratum::String mapName = chapter->getName() + "." + actionMap->getName();
    actionMap = nullptr;
    deleteDebugTexture();
    return "action map '" + mapName + "'";
}

void ActionMapObject::setCenter(const stratum::String& colourText, const stratum::String& value)
{
    const lumen::Color colour(colourText.c_str());
    const harray<stratum::String> parts = value.split(",");
    if (parts.size() != 2)
    {
        throw stratum::_Exception(
            "Error while setting action map object center property, expecting value in format 'X,Y', got: " + value,
            __FILE__, __LINE__);
    }
    if (actionMap != nullptr)
    {
        // ActionMap::setCenter() compares with the low byte forced to FF, so a colour with any
        // other alpha moves nothing. Map centres are whole pixels; the pivot below keeps
        // fractions.
        actionMap->setCenter(pack(colour), parts[0].toInt(), parts[1].toInt());
    }
    else
    {
        pivot = planar::Vector2(parts[0].toFloat(), parts[1].toFloat());
    }
}

stratum::String ActionMapObject::getColorRect(const stratum::String& colourText)
{
    if (actionMap == nullptr)
    {
        return stratum::format("0,0,%d,%d", static_cast<int>(rect.w), static_cast<int>(rect.h));
    }
    // Alpha is cleared because the comparison is with the region's word as loaded, whose fourth
    // byte is normally 0; getColorAt() would report FF there.
    const std::uint32_t key = pack(lumen::Color(colourText.c_str())) & 0xFFFFFF00u;
    for (const ActionMap::Region& region : actionMap->getRegions())
    {
        if (region.colour == key)
        {
            // Position and extent in map pixels; the extent is the difference of the edges, so 10
            // to 19 gives 9.
            return stratum::format("%d,%d,%d,%d", region.left, region.top, region.right - region.left,
                                   region.bottom - region.top);
        }
    }
    return "0,0,0,0";
}

// Gives the map's colours in file order, such as "FF0000,00FF00", or the shape's single colour
// when there is no map.
stratum::String ActionMapObject::getColors()
{
    if (actionMap == nullptr)
    {
        return shapeColor.hex(true);
    }
    harray<stratum::String> colours;
    for (const ActionMap::Region& region : actionMap->getRegions())
    {
        colours += stratum::format("%06X", region.colour >> 8);
    }
    return colours.joined(",");
}

// Takes a point in the coordinates the cursor uses and returns the colour word there, or 0 for
// nothing clickable.
std::uint32_t ActionMapObject::getColorAt(float x, float y)
{
    const planar::Vector2 local = transformToLocalSpace(planar::Vector2(x, y), nullptr);
    if (actionMap != nullptr)
    {
        int mapX = 0;
        int mapY = 0;
        // Scales from object size to map pixels: on an 800 pixel wide map shown 400 wide, local x
        // 100 is map x 200. A width or height of 0 makes the quotient infinite or NaN, which
        // truncateToInt() refuses.
        if (!truncateToInt(static_cast<double>(actionMap->getWidth()) / rect.w * local.x, mapX) ||
            !truncateToInt(static_cast<double>(actionMap->getHeight()) / rect.h * local.y, mapY))
        {
            return 0;
        }
        return actionMap->getColorAt(mapX, mapY);
    }
    bool inside = false;
    if (shape == ShapeRect)
    {
        // Left and top edges belong to the rectangle, right and bottom do not, so adjoining
        // rectangles never both claim a point.
        inside = local.x >= 0.0f && local.x < rect.w && local.y >= 0.0f && local.y < rect.h;
    }
    else if (shape == ShapeEllipse)
    {
        // Measures from the centre in units of the full width and height, which turns the ellipse
        // into a circle of radius 0.5; hence 0.25, its square. At 200 x 100, point (150, 50) gives
        // u 0.25 and v 0, sum 0.0625: inside.
        const float u = local.x / rect.w - 0.5f;
        const float v = local.y / rect.h - 0.5f;
        inside = u * u + v * v < 0.25f;
    }
    // A shape whose colour word is 0 looks the same as a miss and cannot be clicked.
    return inside ? pack(shapeColor) : 0;
}

// Gives the colour the pointer may react to during the current press. The pressed colour itself
// passes first. Any other is hidden while the button is down under single-colour clicking, and
// during any press on a colour unless an inventory item is selected, so an item can still be
// carried from one colour to another.
std::uint32_t ActionMapObject::getActiveColorAt(float x, float y)
{
    const std::uint32_t colour = getColorAt(x, y);
    if (colour == pressedColor)
    {
        return colour;
    }
    const bool primaryDown = tarn::ui != nullptr && tarn::ui->isPrimaryPointerDown();
    if (singleColorClick && primaryDown)
    {
        return 0;
    }
    if (pressedColor != 0 && Inventory::getSelectedItem() == "")
    {
        return 0;
    }
    return colour;
}

bool ActionMapObject::isPointInside(const planar::Vector2& point)
{
    // The base test comes first, so the map is consulted, and possibly loaded, only for points the
    // base accepts. Uncoloured parts do not catch the pointer.
    return TarnObject::isPointInside(point) && getColorAt(point.x, point.y) != 0;
}

// Runs for the parent of select-mode objects: the point is inside as soon as one ActionMapObject
// child accepts it.
bool ActionMapObject::isPointInsideCallback(lumenui::Object* parent, const planar::Vector2& point)
{
    bool found = false;
    for (lumenui::Object* child : parent->getChildObjects())
    {
        ActionMapObject* map = dynamic_cast<ActionMapObject*>(child);
        if (map == nullptr)
        {
            continue;
        }
        // Set even if the point misses, since it decides between answering "outside" and falling
        // back to the parent's rectangle.
        found = true;
        if (!map->isPointInside(point))
        {
            continue;
        }
        const std::uint32_t wanted = pack(map->shapeColor);
        // A shape colour of 0 accepts every colour of the map. Otherwise the whole words must
        // agree, and as map colours come back with FF in the low byte, the shape colour needs
        // alpha 255.
        if (wanted == 0 || map->getColorAt(point.x, point.y) == wanted)
        {
            return true;
        }
    }
    if (found)
    {
        return false;
    }
    stratum::Log::warningFormatted(
        LOG_TAG, "ActionMapObject::isPointInsideCallback - no ActionMapObject found in children of object '%s'",
        parent->getName().c_str());
    const planar::Vector2 local = parent->transformToLocalSpace(point, nullptr);
    return local.x >= 0.0f && local.x < parent->getWidth() && local.y >= 0.0f && local.y < parent->getHeight();
}

void ActionMapObject::update(float timeDelta)
{
    // _onMouseUp() leaves pressedColor as it was, so a finished press is cleared here, as is one
    // whose release reached no object. The first object updated does it for all of them.
    if (pressedColor != 0 && (tarn::ui == nullptr || !tarn::ui->isPrimaryPointerDown()))
    {
        pressedColor = 0;
    }
    TarnObject::update(timeDelta);
    updateHover();
    if (doubleClickTime > 0.0f)
    {
        doubleClickTime -= timeDelta;
        if (doubleClickTime <= 0.0f)
        {
            doubleClickTime = 0.0f;
        }
    }
}

bool ActionMapObject::_onMouseDown(int keyCode)
{
    if (!allowedKeys.contains(keyCode))
    {
        return false;
    }
    // The pointer may have moved since the last update(), so hover is worked out afresh before it
    // is relied on.
    updateHover();
    if (!hovered)
    {
        return false;
    }
    pushed = true;
    const std::uint32_t colour = getColorAt(lumenui::getCursorPosition());
    // No colour here: the press is reported as not taken and pressedColor keeps its value, though
    // pushed is already set.
    if (colour == 0)
    {
        return false;
    }
    pressedColor = colour;
    return true;
}

// Ends the press without a click, for every object, as pressedColor is shared.
void ActionMapObject::_onMouseCancel(int)
{
    pushed = false;
    updateHover();
    pressedColor = 0;
}

// Turns a release into a click, a double click or the use of an item. Returns true once the
// release lies on a colour, even when the press rules then suppress the click.
bool ActionMapObject::_onMouseUp(int keyCode)
{
    updateHover();
    if (hovered)
    {
        // A release over a colour counts even when the press began elsewhere.
        pushed = true;
    }
    if (!allowedKeys.contains(keyCode))
    {
        return false;
    }
    updateHover();
    if (!pushed || !hovered)
    {
        pushed = false;
        return false;
    }
    pushed = false;
    const std::uint32_t colour = getColorAt(lumenui::getCursorPosition());
    if (colour == 0)
    {
        return false;
    }
    // A selected item skips this test and may be used on a colour other than the pressed one. With
    // no item, pressing red and releasing on green does nothing; a press on no colour followed by
    // a release on green clicks, unless singleColorClick is on.
    if (colour != pressedColor && Inventory::getSelectedItem() == "" && (pressedColor != 0 || singleColorClick))
    {
        // The press began on another colour, or single-colour clicking wants the press on this one.
        return true;
    }
    // Drops the low byte: 0xFF0000FF becomes FF0000 and the script table is "_FF0000".
    const std::uint32_t rgb = colour >> 8;
    const stratum::String table = stratum::format("_%06X", rgb);
    const stratum::String doubleClickEvent = "DoubleClick" + table;
    // Must be worked out before the next two lines overwrite the previous click. Without a handler
    // for the double-click event, the second click stays an ordinary action.
    const bool doubleClick = rgb == lastClickedColor && doubleClickTime > 0.0f && hasEvent(doubleClickEvent);
    lastClickedColor = rgb;
    doubleClickTime = DOUBLE_CLICK_TIME;
    // Read before Click goes out, so a handler that changes the selection cannot alter which
    // branch runs below.
    const stratum::String item = Inventory::getSelectedItem();
    triggerEvent(lumenui::Event::Click, 1);
    if (item != "")
    {
        // Quoted as a Lua literal so that quotes or backslashes in the item name cannot break the
        // generated code.
        const stratum::String literal = LuaInterface::toStringLiteral(item);
        // The script calls the table's first entry if the table exists and its allow_items is 1. A
        // result of true selects the item again, anything else clears the selection. If the colour
        // takes no items, the selection is cleared and ui.OnUseItemFail, when defined, gets the
        // item. An item in hand takes precedence over a double click.
        triggerEvent(ACTION_EVENT,
                     "if " + table + " ~= nil and " + table + "['allow_items'] == 1 then\nret=" + table +
                         "[1]()\n\t\t\tif ret ~= true then \t\t\tui.selectItem('') \t\t\telse \t\t\tui.selectItem(" +
                         literal +
                         ") \t\t\tend\n\t\t\telse \t\t\tui.selectItem('') \t\t\tif ui.OnUseItemFail ~= nil then "
                         "ui.OnUseItemFail(" +
                         literal + ") end \t\t\tend",
                     nullptr);
    }
    else if (doubleClick)
    {
        triggerEvent(doubleClickEvent);
        // Ends the window, so a quick third click is a plain action again and not a second double
        // click.
        doubleClickTime = 0.0f;
    }
    else
    {
        // A colour the scripts define no table for is passed over silently by the nil test.
        triggerEvent(ACTION_EVENT, "if " + table + " ~= nil then " + table + "[1]() end", nullptr);
    }
    return true;
}

// Static, so it finds its object through the arguments; if that is no ActionMapObject, the code is
// not run.
void ActionMapObject::onActionEvent(lumenui::EventArgs* args)
{
    ActionMapObject* object = dynamic_cast<ActionMapObject*>(args->object);
    if (object != nullptr)
    {
        object->executeAction(args->string);
    }
}

// An empty environment means the active scene runs the code, and with no active scene it is
// dropped. Otherwise it runs in the named environment.
void ActionMapObject::executeAction(const stratum::String& code)
{
    if (environment == "")
    {
        if (tarn::activeScene != nullptr)
        {
            tarn::activeScene->execute(code, true);
        }
        return;
    }
    try
    {
        LuaInterface::execute(LuaInterface::mainState, code, environment, "");
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::writePlain(LOG_TAG, "scripting error: " + e.getMessage());
        if (tarn::ui != nullptr)
        {
            tarn::ui->showScriptError("Error while executing ActionMap action in namespace '" + environment +
                                      "':\n\n" + e.getMessage());
        }
    }
}

void ActionMapObject::deleteDebugTexture()
{
    debugTexture.reset();
}

void ActionMapObject::_draw()
{
    if (!debugDraw)
    {
        return;
    }
    const planar::Rectangle drawRect = getDrawRect();
    const planar::Vector2 viewportSize = tarn::viewport != nullptr ? tarn::viewport->getSize() : getSize();
    // Half a percent of the viewport's diagonal, so markers keep their relative size: 1920 x 1080
    // has a diagonal of about 2203 and gives about 11.
    const float markerSize = 0.005f * std::sqrt(viewportSize.x * viewportSize.x + viewportSize.y * viewportSize.y);
    if (actionMap != nullptr)
    {
        createDebugTexture(drawRect);
        if (!selectMode)
        {
            for (const ActionMap::Region& region : actionMap->getRegions())
            {
                drawMarker(static_cast<float>(region.centerX), static_cast<float>(region.centerY), drawRect,
                           markerSize);
            }
        }
        // A map takes precedence; the shape is drawn only without one.
        return;
    }
    const lumen::Color fill = selectMode ? lumen::Color(255, 255, 255, VIEW_ALPHA)
                                         : lumen::Color(shapeColor.r, shapeColor.g, shapeColor.b, VIEW_ALPHA);
    const lumen::Color outline(0, 0, 0, 255);
    if (shape == ShapeRect)
    {
        lumen::RenderSystem::drawFilledRect(drawRect, fill);
        if (selectMode)
        {
            lumen::RenderSystem::drawRect(drawRect, outline);
        }
    }
    else if (shape == ShapeEllipse)
    {
        const planar::Vector2 centre = drawRect.getCenter();
        lumen::PlainVertex fan[ELLIPSE_POINTS + 1];
        // The hub of the fan; the rim points follow from index 1.
        fan[0] = {centre.x, centre.y, 0.0f};
        for (int index = 0; index < ELLIPSE_POINTS; ++index)
        {
            const double angle = index * 4.0 * M_PI / 180.0;
            fan[index + 1] = {centre.x + static_cast<float>(std::sin(angle)) * drawRect.w / 2.0f,
                              centre.y + static_cast<float>(std::cos(angle)) * drawRect.h / 2.0f, 0.0f};
        }
        lumen::mainRenderSystem->render(lumen::RenderOperation::TriangleFan, fan, ELLIPSE_POINTS + 1, fill);
        if (selectMode)
        {
            // Starting at fan + 1 leaves out the hub, and the repeated last point closes the line.
            lumen::mainRenderSystem->render(lumen::RenderOperation::LineStrip, fan + 1, ELLIPSE_POINTS, outline);
        }
    }
    if (!selectMode)
    {
        // The pivot is cut to whole numbers so the marker sits where the "center" property reports
        // it.
        drawMarker(static_cast<float>(static_cast<int>(pivot.x)), static_cast<float>(static_cast<int>(pivot.y)),
                   drawRect, markerSize);
    }
}

// Scales from object size to drawn size: with rect.w 200 drawn 400 wide, cx 50 lies 100 right of
// the drawn left edge. Half the marker size is taken off to centre it there.
void ActionMapObject::drawMarker(float cx, float cy, const planar::Rectangle& drawRect, float size)
{
    // Centres are in the object's own coordinates.
    const planar::Rectangle marker(cx * drawRect.w / rect.w + drawRect.x - size / 2.0f,
                                   cy * drawRect.h / rect.h + drawRect.y - size / 2.0f, size, size);
    lumen::RenderSystem::drawFilledRect(marker, lumen::Color(0, 0, 0, MARKER_ALPHA));
    lumen::RenderSystem::drawRect(marker, lumen::Color(255, 255, 255, MARKER_ALPHA));
}

// Builds the texture when there is none yet and draws it on each call. Setters that change its
// look only delete it and leave the rebuilding to this method.
void ActionMapObject::createDebugTexture(const planar::Rectangle& drawRect)
{
    const int mapWidth = actionMap->getWidth();
    const int mapHeight = actionMap->getHeight();
    // A map not loaded yet is not rastered in this call. Outside select mode, _draw() then loads
    // it through getRegions() for the markers, so a later call can build the texture.
    if (debugTexture == nullptr && actionMap->isLoaded() && mapWidth > 0 && mapHeight > 0 &&
        mapWidth <= MAX_DEBUG_RASTER_SIDE && mapHeight <= MAX_DEBUG_RASTER_SIDE)
    {
        std::vector<unsigned char> raster(static_cast<std::size_t>(mapWidth) * mapHeight * 4, 0);
        // A shape colour of 0 apart from its alpha, black included, selects all regions; any other
        // selects those of exactly that colour.
        const std::uint32_t key = pack(shapeColor) & 0xFFFFFF00u;
        // The box starts inside out so that the first region's edges replace these values.
        int left = mapWidth;
        int top = mapHeight;
        int right = 0;
        int bottom = 0;
        for (const ActionMap::Region& region : actionMap->getRegions())
        {
            if (key != 0 && region.colour != key)
            {
                continue;
            }
            region.paint(raster.data(), mapWidth, mapHeight);
            if (key != 0)
            {
                left = region.left, top = region.top, right = region.right, bottom = region.bottom;
            }
            else
            {
                left = std::min(left, region.left), top = std::min(top, region.top);
                right = std::max(right, region.right), bottom = std::max(bottom, region.bottom);
            }
        }
        // The box shows what lies on the raster; a file's rectangles may reach beyond the map.
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, mapWidth - 1), bottom = std::min(bottom, mapHeight - 1);
        // With no region painted the box is still inside out; the difference is negative and
        // becomes 0, which leads to a 1 x 1 texture.
        const int boxWidth = std::max(right - left, 0);
        const int boxHeight = std::max(bottom - top, 0);
        if (selectMode)
        {
            outlinePaintedArea(raster, mapWidth, mapHeight, left, top, right, bottom);
        }
        // The box goes into the top left corner of a power-of-two texture: 300 x 200 is placed in
        // 512 x 256 and the rest stays transparent.
        const int textureWidth = nextPowerOfTwo(boxWidth);
        const int textureHeight = nextPowerOfTwo(boxHeight);
        std::vector<unsigned char> pixels(static_cast<std::size_t>(textureWidth) * textureHeight * 4, 0);
        for (int row = 0; row < boxHeight; ++row)
        {
            std::copy_n(raster.begin() + (static_cast<std::ptrdiff_t>(top + row) * mapWidth + left) * 4,
                        static_cast<std::ptrdiff_t>(boxWidth) * 4,
                        pixels.begin() + static_cast<std::ptrdiff_t>(row) * textureWidth * 4);
        }
        stratum::Log::debugFormatted(LOG_TAG, "%s.amp: creating %d x %d debug texture", actionMap->getName().c_str(),
                                     textureWidth, textureHeight);
        if (lumen::mainRenderSystem != nullptr)
        {
            std::unique_ptr<lumen::Texture> texture(lumen::mainRenderSystem->newTexture(false));
            if (texture != nullptr && texture->create(textureWidth, textureHeight, pixels.data(),
                                                      lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED))
            {
                // Kept only after create() succeeded; otherwise debugTexture stays null and the
                // next drawing tries again.
                debugTexture = std::move(texture);
            }
        }
        // Kept in map pixels beside the texture, because later calls draw without the raster and
        // still need to know where it belongs.
        debugTextureRect = planar::Rectangle(static_cast<float>(left), static_cast<float>(top),
                                             static_cast<float>(boxWidth), static_cast<float>(boxHeight));
    }
    if (debugTexture == nullptr)
    {
        return;
    }
    const int textureWidth = debugTexture->getWidth();
    const int textureHeight = debugTexture->getHeight();
    if (textureHeight == 0)
    {
        stratum::Log::warningFormatted(LOG_TAG, "Texture '%s' has height = 0 (possibly not loaded yet?)",
                                       debugTexture->getFilename().c_str());
    }
    if (textureWidth == 0)
    {
        stratum::Log::warningFormatted(LOG_TAG, "Texture '%s' has width = 0 (possibly not loaded yet?)",
                                       debugTexture->getFilename().c_str());
    }
    // From map pixels to drawn size: an 800 pixel wide map drawn 400 wide has scale 0.5, so a box
    // at x 100 starts 50 right of the drawn left edge.
    const float scaleX = drawRect.w / static_cast<float>(mapWidth);
    const float scaleY = drawRect.h / static_cast<float>(mapHeight);
    const planar::Rectangle& box = debugTextureRect;
    lumen::mainRenderSystem->setTexture(debugTexture.get());
    // Only the part holding the box is shown: 300 of 512 pixels is a texture coordinate of about
    // 0.586. A texture side of 0 gives 0 instead of a division by zero.
    lumen::RenderSystem::drawTexturedRect(
        planar::Rectangle(box.x * scaleX + drawRect.x, box.y * scaleY + drawRect.y, box.w * scaleX, box.h * scaleY),
        planar::Rectangle(0.0f, 0.0f, textureWidth > 0 ? box.w / textureWidth : 0.0f,
                          textureHeight > 0 ? box.h / textureHeight : 0.0f));
    // The markers drawn next are plain coloured rectangles, so the texture must not stay bound.
    lumen::mainRenderSystem->setTexture(nullptr);
}

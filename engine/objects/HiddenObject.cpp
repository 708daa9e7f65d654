/*
 * Turns a click on a picture into a one-time write of a script variable, with a larger hit area on
 * touch devices. The press is left to the button base class, and the release decides what happens:
 * with an empty hand the object is found, otherwise the held item is dropped and the failed use
 * goes through an event back to this class and on to the UI. The hit area factor is shared by all
 * instances and is set when the factory creates one. Errors in the script's variable name or value
 * are reported, and they stop the event and the scene reset from following.
 */
#include "engine/objects/HiddenObject.h"

#include "base/hlog.h"
#include "engine/DebugSceneRecords.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/ui/UI.h"
#include "platform/RenderSystem.h"
#include "ui/BaseImage.h"
#include "ui/EventArgs.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"

namespace
{

const char* const ITEM_USE_FAIL = "_ItemUseFail";
const char* const FOUND = "Found";
const int IDIOM_MOBILE = 2;
const int IDIOM_TABLET = 3;

} // namespace

float HiddenObject::hitScale = 1.0f;

HiddenObject::HiddenObject(const stratum::String& name) : TarnImageBox(name)
{
    registerEvent(ITEM_USE_FAIL, new lumenui::MemberCallbackEvent<HiddenObject>(this, &HiddenObject::onItemUseFail));
}

HiddenObject::HiddenObject(const HiddenObject& other) : TarnImageBox(other), var(other.var), value(other.value)
{
    // The copied handler is inert; the copy binds its own.
    registerEvent(ITEM_USE_FAIL, new lumenui::MemberCallbackEvent<HiddenObject>(this, &HiddenObject::onItemUseFail));
}

HiddenObject::~HiddenObject() = default;

HiddenObject* HiddenObject::clone() const
{
    return new HiddenObject(*this);
}

lumenui::Object* HiddenObject::createInstance(const stratum::String& name)
{
    // Without a UI the idiom counts as 1, which leaves hitScale as it is. The factor is static, so
    // creating one object here changes the hit area of those that already exist, while clone and
    // the constructors never touch it.
    const int idiom = tarn::ui != nullptr ? tarn::ui->getIdiom() : 1;
    if (idiom == IDIOM_TABLET)
    {
        hitScale = 1.5f;
    }
    else if (idiom == IDIOM_MOBILE)
    {
        hitScale = 2.0f;
    }
    return new HiddenObject(name);
}

stratum::String HiddenObject::getClassName() const
{
    return "tarn.HiddenObject";
}

harray<lumenui::PropertyDescription> HiddenObject::getPropertyDescriptions() const
{
    harray<lumenui::PropertyDescription> descriptions = TarnImageBox::getPropertyDescriptions();
    for (const char* name : {"item", "var", "value"})
    {
        descriptions += lumenui::PropertyDescription(name, lumenui::PropertyDescription::STRING);
    }
    return descriptions;
}

stratum::String HiddenObject::getProperty(const stratum::String& name)
{
    if (name == "item")
    {
        return item;
    }
    if (name == "var")
    {
        return var;
    }
    if (name == "value")
    {
        return value;
    }
    return TarnImageBox::getProperty(name);
}

bool HiddenObject::setProperty(const stratum::String& name, const stratum::String& newValue)
{
    if (name == "item")
    {
        setItem(newValue);
        return true;
    }
    if (name == "var")
    {
        var = newValue;
        return true;
    }
    if (name == "value")
    {
        value = newValue;
        return true;
    }
    return TarnImageBox::setProperty(name, newValue);
}

void HiddenObject::setItem(const stratum::String& name)
{
    item = name;
    tarn::recordSceneItem(name);
}

bool HiddenObject::isPointInside(const planar::Vector2& point)
{
    if (hitScale == 1.0f)
    {
        return TarnImageBox::isPointInside(point);
    }
    // The base class test reads the object's scale, so the scale is enlarged just for the call and
    // then put back. With a scale of 0.5 and hitScale 2 the point is tested at scale 1.0. The
    // saved value must be restored before returning, or every test would enlarge the picture
    // further.
    const planar::Vector2 own = getScale();
    setScale(own * hitScale);
    const bool inside = TarnImageBox::isPointInside(point);
    setScale(own);
    return inside;
}

void HiddenObject::_draw()
{
    lumen::Color color = getDrawColor();
    if (!isDerivedEnabled())
    {
        // A disabled object, or one below a disabled parent, is drawn at half its alpha: 255
        // becomes 127.
        color.a /= 2;
    }
    const planar::Rectangle rect = getDrawRect();
    if (lumenui::debugEnabled)
    {
        // The hit area as touch input sees it.
        const planar::Vector2 size = getSize() * hitScale;
        // The rectangle is laid out relative to the pivot: with pivot (50, 20) and hitScale 2 its
        // corner is (-100, -40) and its size is doubled, so the area grows around the pivot.
        const planar::Vector2 corner = getPivot() * -hitScale;
        const planar::Rectangle hit(corner.x, corner.y, size.x, size.y);
        lumen::RenderSystem::drawFilledRect(hit, lumen::Color(0, 164, 128, 96));
        lumen::RenderSystem::drawRect(hit, lumen::Color(255, 255, 255, 96));
    }
    if (image != nullptr)
    {
        image->draw(rect, color);
    }
}

bool HiddenObject::_onMouseDown(int keyCode)
{
    return lumenui::ButtonBase::_onMouseDown(keyCode);
}

bool HiddenObject::_onMouseUp(int keyCode)
{
    if (!allowedKeys.contains(keyCode))
    {
        return false;
    }
    // Hover is refreshed before it is read, so the pointer's place at release decides. Pressing
    // the object and letting go elsewhere is no click, and pushed is cleared in both cases.
    updateHover();
    const bool click = pushed && hovered;
    pushed = false;
    if (!click)
    {
        return false;
    }
    // Releases of other allowed keys are reported as handled but neither find the object nor use
    // an item.
    if (keyCode != 1)
    {
        return true;
    }
    const stratum::String held = tarn::ui != nullptr ? tarn::ui->getSelectedItem() : stratum::String();
    if (held == "")
    {
        onFound();
        return true;
    }
    // A non-empty held means tarn::ui is not null. The selection is cleared before the event runs,
    // and the local copy still carries the item's name into it.
    tarn::ui->setSelectedItem("");
    triggerEvent(ITEM_USE_FAIL, 0, held);
    return true;
}

void HiddenObject::onFound()
{
    // A var that names no game variable (a typo, or none given) is the script's error, and the object stays unfound.
    auto found = tarn::variables.variables.find(var);
    if (found == tarn::variables.variables.end())
    {
        reportScriptError("Hidden object '" + getFullName() + "' cannot be found: its var '" + var +
                          "' names no game variable (vars.create makes one)");
        return;
    }
    VariableDictionary::Variable& state = found->second;
    // This makes finding happen once: a further click sees the value already stored and raises
    // neither the event nor a reset.
    if (state.getValue() == value)
    {
        return;
    }
    try
    {
        // The write comes before the event and the reset, so a refused value leaves through the
        // catch with nothing announced.
        state.setValue(value, false);
    }
    catch (const stratum::_Exception& e)
    {
        reportScriptError("Hidden object '" + getFullName() + "' cannot be found: " + e.getMessage());
        return;
    }
    triggerEvent(FOUND);
    tarn::queueSceneReset();
}

void HiddenObject::reportScriptError(const stratum::String& message)
{
    if (tarn::ui != nullptr)
    {
        tarn::ui->showScriptError(message);
    }
    else
    {
        stratum::Log::error("tarn", message);
    }
}

void HiddenObject::onItemUseFail(lumenui::EventArgs* args)
{
    if (tarn::ui != nullptr)
    {
        tarn::ui->onUseItemFail(args->string);
    }
}

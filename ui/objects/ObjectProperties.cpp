// lumenui::Object: the string-keyed properties of visual objects.
#include "ui/objects/Object.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "base/hlog.h"
#include "platform/lumenUtil.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

struct HitTestWord
{
    const char* word;
    Object::HitTest mode;
};

const HitTestWord hitTestWords[] = {
    {"enabled", Object::Enabled},
    {"disabled", Object::Disabled},
    {"disabled_recursive", Object::DisabledRecursive},
};

stratum::String boolText(bool value)
{
    return value ? "1" : "0";
}

stratum::String hitTestWord(Object::HitTest mode)
{
    for (const HitTestWord& entry : hitTestWords)
    {
        if (entry.mode == mode)
        {
            return entry.word;
        }
    }
    return "";
}

struct DeprecatedKey
{
    const char* key;
    const char* replacement;
};

const DeprecatedKey deprecatedPivotKeys[] = {{"center", "pivot"}, {"center_x", "pivot_x"}, {"center_y", "pivot_y"}};

// Out-of-range channel values saturate instead of wrapping (256 would otherwise read as 0).
unsigned char channelValue(const stratum::String& text)
{
    return static_cast<unsigned char>(std::clamp(text.toInt(), 0, 255));
}

void warnDeprecatedRead(const char* key, const char* replacement)
{
    stratum::Log::warning(logTag, stratum::String("'") + key + "' is deprecated. Use '" + replacement + "' instead.");
}

void warnDeprecatedWrite(const char* key, const char* replacement)
{
    stratum::Log::warning(logTag,
                          stratum::String("'") + key + "=' is deprecated. Use '" + replacement + "=' instead.");
}

} // namespace

harray<PropertyDescription> Object::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        using P = PropertyDescription;
        const std::pair<const char*, P::Type> entries[] = {
            {"rect", P::RECT},
            {"position", P::VECTOR2},
            {"size", P::VECTOR2},
            {"x", P::FLOAT},
            {"y", P::FLOAT},
            {"w", P::FLOAT},
            {"h", P::FLOAT},
            {"visible", P::BOOL},
            {"hit_test", P::ENUM},
            {"click_through", P::BOOL},
            {"inherit_alpha", P::BOOL},
            {"red", P::UCHAR},
            {"green", P::UCHAR},
            {"blue", P::UCHAR},
            {"alpha", P::UCHAR},
            {"color", P::COLOR},
            {"angle", P::FLOAT},
            {"scale", P::VECTOR2},
            {"scale_x", P::FLOAT},
            {"scale_y", P::FLOAT},
            {"pivot", P::VECTOR2},
            {"pivot_x", P::FLOAT},
            {"pivot_y", P::FLOAT},
            {"center", P::VECTOR2},
            {"center_x", P::FLOAT},
            {"center_y", P::FLOAT},
            {"anchor_left", P::BOOL},
            {"anchor_right", P::BOOL},
            {"anchor_top", P::BOOL},
            {"anchor_bottom", P::BOOL},
            {"retain_anchor_aspect", P::BOOL},
            {"clip", P::BOOL},
            {"use_disabled_alpha", P::BOOL},
            {"focus_index", P::INT},
        };
        for (const auto& [key, type] : entries)
        {
            own += PropertyDescription(key, type);
        }
    }
    return BaseObject::getPropertyDescriptions() + own;
}

const Object::PropertyAccess* Object::_findPropertyAccess(const stratum::String& name)
{
    using V = stratum::String;
    static const PropertyAccess table[] = {
        {"rect", [](Object& o) -> V { return lumen::rectangleToString(o.rect); },
         [](Object& o, const V& v) { return o.setRect(lumen::stringToRectangle(v)), true; }},
        {"position", [](Object& o) -> V { return lumen::vector2ToString(o.getPosition()); },
         [](Object& o, const V& v) { return o.setPosition(lumen::stringToVector2(v)), true; }},
        {"size", [](Object& o) -> V { return lumen::vector2ToString(o.getSize()); },
         [](Object& o, const V& v) { return o.setSize(lumen::stringToVector2(v)), true; }},
        {"x", [](Object& o) -> V { return V(o.rect.x); }, [](Object& o, const V& v) { return o.rect.x = v.toFloat(), true; }},
        {"y", [](Object& o) -> V { return V(o.rect.y); }, [](Object& o, const V& v) { return o.rect.y = v.toFloat(), true; }},
        {"w", [](Object& o) -> V { return V(o.rect.w); }, [](Object& o, const V& v) { return o.setWidth(v.toFloat()), true; }},
        {"h", [](Object& o) -> V { return V(o.rect.h); },
         [](Object& o, const V& v) { return o.setHeight(v.toFloat()), true; }},
        {"visible", [](Object& o) -> V { return boolText(o.visible); },
         [](Object& o, const V& v) { return o.visible = v.toBool(), true; }},
        {"hit_test", [](Object& o) -> V { return hitTestWord(o.hitTest); },
         [](Object& o, const V& v) { return o._setHitTestWord(v); }},
        {"click_through",
         [](Object& o) -> V
         {
             warnDeprecatedRead("click_through", "hit_test");
             return boolText(o.hitTest == DisabledRecursive);
         },
         [](Object& o, const V& v)
         {
             const bool on = v.toBool();
             stratum::Log::warning(logTag, on ? "'click_through=\"1\"' is deprecated. Use "
                                                "'hit_test=\"disabled_recursive\"' instead."
                                              : "'click_through=\"0\"' is deprecated. Use 'hit_test=\"enabled\"' instead.");
             o.hitTest = on ? DisabledRecursive : Enabled;
             return true;
         }},
        {"inherit_alpha", [](Object& o) -> V { return boolText(o.inheritAlpha); },
         [](Object& o, const V& v) { return o.inheritAlpha = v.toBool(), true; }},
        {"red", [](Object& o) -> V { return V(int(o.color.r)); },
         [](Object& o, const V& v) { return o.color.r = channelValue(v), true; }},
        {"green", [](Object& o) -> V { return V(int(o.color.g)); },
         [](Object& o, const V& v) { return o.color.g = channelValue(v), true; }},
        {"blue", [](Object& o) -> V { return V(int(o.color.b)); },
         [](Object& o, const V& v) { return o.color.b = channelValue(v), true; }},
        {"alpha", [](Object& o) -> V { return V(int(o.color.a)); },
         [](Object& o, const V& v) { return o.color.a = channelValue(v), true; }},
        {"color", [](Object& o) -> V { return o.color.hex(); }, [](Object& o, const V& v) { return o.color.set(v), true; }},
        {"angle", [](Object& o) -> V { return V(o.angle); }, [](Object& o, const V& v) { return o.angle = v.toFloat(), true; }},
        {"scale", [](Object& o) -> V { return lumen::vector2ToString(o.scaleFactor); },
         [](Object& o, const V& v) { return o.scaleFactor = lumen::stringToVector2(v), true; }},
        {"scale_x", [](Object& o) -> V { return V(o.scaleFactor.x); },
         [](Object& o, const V& v) { return o.scaleFactor.x = v.toFloat(), true; }},
        {"scale_y", [](Object& o) -> V { return V(o.scaleFactor.y); },
         [](Object& o, const V& v) { return o.scaleFactor.y = v.toFloat(), true; }},
        {"pivot", [](Object& o) -> V { return lumen::vector2ToString(o.pivot); },
         [](Object& o, const V& v) { return o.pivot = lumen::stringToVector2(v), true; }},
        {"pivot_x", [](Object& o) -> V { return V(o.pivot.x); },
         [](Object& o, const V& v) { return o.pivot.x = v.toFloat(), true; }},
        {"pivot_y", [](Object& o) -> V { return V(o.pivot.y); },
         [](Object& o, const V& v) { return o.pivot.y = v.toFloat(), true; }},
        {"anchor_left", [](Object& o) -> V { return boolText(o.anchorLeft); },
         [](Object& o, const V& v) { return o.anchorLeft = v.toBool(), true; }},
        {"anchor_right", [](Object& o) -> V { return boolText(o.anchorRight); },
         [](Object& o, const V& v) { return o.anchorRight = v.toBool(), true; }},
        {"anchor_top", [](Object& o) -> V { return boolText(o.anchorTop); },
         [](Object& o, const V& v) { return o.anchorTop = v.toBool(), true; }},
        {"anchor_bottom", [](Object& o) -> V { return boolText(o.anchorBottom); },
         [](Object& o, const V& v) { return o.anchorBottom = v.toBool(), true; }},
        {"retain_anchor_aspect", [](Object& o) -> V { return boolText(o.retainAnchorAspect); },
         [](Object& o, const V& v) { return o.retainAnchorAspect = v.toBool(), true; }},
        {"clip", [](Object& o) -> V { return boolText(o.clip); }, [](Object& o, const V& v) { return o.clip = v.toBool(), true; }},
        {"use_disabled_alpha", [](Object& o) -> V { return boolText(o.useDisabledAlpha); },
         [](Object& o, const V& v) { return o.useDisabledAlpha = v.toBool(), true; }},
        {"focus_index", [](Object& o) -> V { return V(o.getFocusIndex()); },
         [](Object& o, const V& v) { return o.focusIndex = v.toInt(), true; }},
        // Written only: the four anchors at once.
        {"anchors", nullptr, [](Object& o, const V& v) { return o._setAnchors(v); }},
    };
    // Every property read and write of a script or a dataset passes here: a hashed look-up, not a walk of the table.
    static const std::unordered_map<std::string_view, const PropertyAccess*> byKey = []
    {
        std::unordered_map<std::string_view, const PropertyAccess*> keys;
        for (const PropertyAccess& entry : table)
        {
            keys.emplace(entry.key, &entry);
        }
        return keys;
    }();
    const auto found = byKey.find(std::string_view(name));
    return found != byKey.end() ? found->second : nullptr;
}

stratum::String Object::getProperty(const stratum::String& name)
{
    // The deprecated pivot keys answer as their replacements after a warning.
    for (const DeprecatedKey& entry : deprecatedPivotKeys)
    {
        if (name == entry.key)
        {
            warnDeprecatedRead(entry.key, entry.replacement);
            return getProperty(entry.replacement);
        }
    }
    const PropertyAccess* access = _findPropertyAccess(name);
    if (access != nullptr && access->get != nullptr)
    {
        return access->get(*this);
    }
    return BaseObject::getProperty(name);
}

bool Object::setProperty(const stratum::String& name, const stratum::String& value)
{
    for (const DeprecatedKey& entry : deprecatedPivotKeys)
    {
        if (name == entry.key)
        {
            warnDeprecatedWrite(entry.key, entry.replacement);
            return setProperty(entry.replacement, value);
        }
    }
    const PropertyAccess* access = _findPropertyAccess(name);
    if (access != nullptr)
    {
        return access->set(*this, value);
    }
    return BaseObject::setProperty(name, value);
}

bool Object::_setHitTestWord(const stratum::String& value)
{
    for (const HitTestWord& entry : hitTestWords)
    {
        if (value == entry.word)
        {
            hitTest = entry.mode;
            return true;
        }
    }
    stratum::Log::warning(logTag, "'hit_test=' does not support value '" + value + "'.");
    return false;
}

bool Object::_setAnchors(const stratum::String& value)
{
    harray<stratum::String> items = value.replaced(" ", "").lowerCase().split(',', -1, true);
    anchorLeft = items.contains("all") || items.contains("left");
    anchorRight = items.contains("all") || items.contains("right");
    anchorTop = items.contains("all") || items.contains("top");
    anchorBottom = items.contains("all") || items.contains("bottom");
    harray<stratum::String> unsupported;
    for (const stratum::String& item : items)
    {
        if (item != "left" && item != "right" && item != "top" && item != "bottom" && item != "none" && item != "all")
        {
            unsupported.add(item);
        }
    }
    if (unsupported.size() > 0)
    {
        stratum::Log::warning(logTag, "'anchors=' does not support values '" + unsupported.joined(",") + "'.");
        return false;
    }
    return true;
}

} // namespace lumenui

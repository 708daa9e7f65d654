// lumenui::Object: the string-keyed properties of visual objects.
#include "ui/objects/Object.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "base/hlog.h"
#include "platform/lumenUtil.h"
#include "ui/PropertyText.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Gives string-keyed access to an object's fields, as text and, for numeric and boolean ones,
// directly as numbers. One static table maps each key to its accessors; getProperty and
// setProperty try that table, then the deprecated pivot keys, then BaseObject. getPropertyNumber
// and setPropertyNumber leave a request in a thread-local slot and call the same overridable
// getProperty or setProperty, so that overrides keep their say, and Object takes the numeric way
// only if the request arrives unchanged. Callers obtain the accessor for these from
// findNumberAccess beforehand.
struct HitTestWord
{
    const char* word;
    Object::HitTest mode;
};

// Serves both directions, hitTestWord for reading and _setHitTestWord for writing, so a word that
// was accepted reads back the same. A new mode needs an entry here to be readable and writable.
const HitTestWord hitTestWords[] = {
    {"enabled", Object::Enabled},
    {"disabled", Object::Disabled},
    {"disabled_recursive", Object::DisabledRecursive},
};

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

// Pure renames, whose values pass through unchanged. click_through is deprecated as well but has
// its own table entry, because its value must be translated into a hit test mode.
const DeprecatedKey deprecatedPivotKeys[] = {{"center", "pivot"}, {"center_x", "pivot_x"}, {"center_y", "pivot_y"}};

// Out-of-range channel values saturate instead of wrapping (256 would otherwise read as 0).
unsigned char channelValue(const stratum::String& text)
{
    // 300 becomes 255 and -5 becomes 0.
    return static_cast<unsigned char>(std::clamp(text.toInt(), 0, 255));
}

// The number a float's text reads back as; false where only the text tells.
bool readFloat(float property, double& value)
{
    float read = 0.0f;
    // Returning false makes getProperty fall back to the text accessor, so a number is given only
    // where it equals what parsing the text would give.
    if (!stratum::floatTextValue(property, read))
    {
        return false;
    }
    value = read;
    return true;
}

// An integer's text reads back as the float nearest to it, as the conversion rounds.
bool readInt(int property, double& value)
{
    // A float has 24 significant bits, so 16777217 gives 16777216, while channel values from 0 to
    // 255 stay exact.
    value = static_cast<float>(property);
    return true;
}

bool readFlag(bool property, double& value)
{
    // The table's number writers for flags take anything but 0.0 as true, so both values survive a
    // read followed by a write.
    value = property ? 1.0 : 0.0;
    return true;
}

// channelValue of a whole number's text.
unsigned char channelNumber(double value)
{
    // The cast drops the fraction before the clamp: 254.9 gives 254.
    return static_cast<unsigned char>(std::clamp(static_cast<int>(value), 0, 255));
}

// A number read or write in progress (see Object::getPropertyNumber): Object's accessor answers it only when
// getProperty or setProperty is given the very name (and value text) that the request was made with, i.e. when
// every override before it handed them on unchanged. The first answer ends it.
struct NumberRequest
{
    // Compared by address, not by content, so it must be the very string object passed to
    // getProperty or setProperty.
    const stratum::String* name;
    // Null for a read. For a write it is matched by address like the name.
    const stratum::String* text;
    const Object::PropertyAccess* access;
    // Set by reads only; a write reports its outcome through setProperty's return value.
    bool answered;
    // Result of a read, input of a write.
    double value;
};
// Points at a request on the stack of getPropertyNumber and is set only while that call is in
// progress. Being thread-local, it cannot be picked up by a property read on another thread. Reads
// and writes have separate slots, so a read made during a write does not disturb the pending
// write.
thread_local NumberRequest* pendingRead = nullptr;
thread_local NumberRequest* pendingWrite = nullptr;

// What Object's getProperty hands back when it answered a request without text: no property's text looks so.
const stratum::String& answeredText()
{
    // The hex escape ends at the n because that is no hex digit; a word starting with a to f would
    // be swallowed into the escape.
    static const stratum::String text("\x01number\x01");
    return text;
}

// Puts the request in place for one call and the one it replaced back after it, exceptions included.
class PendingRequest
{
public:
    // outer takes the slot's old value before the body overwrites it, so requests can nest: an
    // override that starts another number read gets its own request, and the earlier one returns
    // to the slot afterwards.
    PendingRequest(NumberRequest*& slot, NumberRequest& request) : slot(slot), outer(slot) { slot = &request; }
    // Restores the outer request whether or not the accessor has already cleared the slot.
    ~PendingRequest() { slot = outer; }
    // A copy would put the outer request back a second time, possibly while a later request is in
    // the slot.
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;

private:
    NumberRequest*& slot;
    NumberRequest* outer;
};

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

// The list of own entries is built on the first call and shared by all objects. It still names the
// deprecated keys, but leaves out anchors, which cannot be read. A property added to the access
// table has to be added here as well to be described.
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
    // The base class's descriptions come first, then the ones from here.
    return BaseObject::getPropertyDescriptions() + own;
}

// Returns null for an unknown key. A found entry belongs to the static table and stays valid, so
// callers may keep the pointer.
const Object::PropertyAccess* Object::_findPropertyAccess(const stratum::String& name)
{
    using V = stratum::String;
    // Each entry holds the key, the text getter and the text setter, then optionally the flag
    // marker (true for booleans), the number reader and the number writer. Entries without the
    // last two are served as text only. Most setters use the comma operator to assign and then
    // yield true, so they report success whatever the text was; hit_test and anchors can report
    // failure. Where a setter method such as setWidth is used for text, the number writer must
    // call the same one, or the two ways would differ in effect.
    static const PropertyAccess table[] = {
        {"rect", [](Object& o) -> V { return lumen::rectangleToString(o.rect); },
         [](Object& o, const V& v) { return o.setRect(lumen::stringToRectangle(v)), true; }},
        {"position", [](Object& o) -> V { return lumen::vector2ToString(o.getPosition()); },
         [](Object& o, const V& v) { return o.setPosition(lumen::stringToVector2(v)), true; }},
        {"size", [](Object& o) -> V { return lumen::vector2ToString(o.getSize()); },
         [](Object& o, const V& v) { return o.setSize(lumen::stringToVector2(v)), true; }},
        {"x", [](Object& o) -> V { return V(o.rect.x); },
         [](Object& o, const V& v) { return o.rect.x = v.toFloat(), true; },
         false, [](Object& o, double& n) { return readFloat(o.rect.x, n); },
         [](Object& o, double n) { return o.rect.x = static_cast<float>(n), true; }},
        {"y", [](Object& o) -> V { return V(o.rect.y); },
         [](Object& o, const V& v) { return o.rect.y = v.toFloat(), true; },
         false, [](Object& o, double& n) { return readFloat(o.rect.y, n); },
         [](Object& o, double n) { return o.rect.y = static_cast<float>(n), true; }},
        {"w", [](Object& o) -> V { return V(o.rect.w); },
         [](Object& o, const V& v) { return o.setWidth(v.toFloat()), true; },
         false, [](Object& o, double& n) { return readFloat(o.rect.w, n); },
         [](Object& o, double n) { return o.setWidth(static_cast<float>(n)), true; }},
        {"h", [](Object& o) -> V { return V(o.rect.h); },
         [](Object& o, const V& v) { return o.setHeight(v.toFloat()), true; }, false,
         [](Object& o, double& n) { return readFloat(o.rect.h, n); },
         [](Object& o, double n) { return o.setHeight(static_cast<float>(n)), true; }},
        {"visible", [](Object& o) -> V { return boolText(o.visible); },
         [](Object& o, const V& v) { return o.visible = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.visible, n); },
         [](Object& o, double n) { return o.visible = n != 0.0, true; }},
        {"hit_test", [](Object& o) -> V { return hitTestWord(o.hitTest); },
         [](Object& o, const V& v) { return o._setHitTestWord(v); }},
        {"click_through",
         [](Object& o) -> V
         {
             warnDeprecatedRead("click_through", "hit_test");
             // Only DisabledRecursive reads as true, so an object in plain Disabled mode looks the
             // same as an enabled one through this key.
             return boolText(o.hitTest == DisabledRecursive);
         },
         [](Object& o, const V& v)
         {
             const bool on = v.toBool();
             stratum::Log::warning(logTag, on ? "'click_through=\"1\"' is deprecated. Use "
                                                "'hit_test=\"disabled_recursive\"' instead."
                                              : "'click_through=\"0\"' is deprecated. Use 'hit_test=\"enabled\"' instead.");
             // Switching off yields Enabled, so an earlier Disabled mode is not kept: writing back
             // the value just read changes Disabled to Enabled.
             o.hitTest = on ? DisabledRecursive : Enabled;
             return true;
         }},
        {"inherit_alpha", [](Object& o) -> V { return boolText(o.inheritAlpha); },
         [](Object& o, const V& v) { return o.inheritAlpha = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.inheritAlpha, n); },
         [](Object& o, double n) { return o.inheritAlpha = n != 0.0, true; }},
        {"red", [](Object& o) -> V { return V(int(o.color.r)); },
         [](Object& o, const V& v) { return o.color.r = channelValue(v), true; }, false,
         [](Object& o, double& n) { return readInt(o.color.r, n); },
         [](Object& o, double n) { return o.color.r = channelNumber(n), true; }},
        {"green", [](Object& o) -> V { return V(int(o.color.g)); },
         [](Object& o, const V& v) { return o.color.g = channelValue(v), true; }, false,
         [](Object& o, double& n) { return readInt(o.color.g, n); },
         [](Object& o, double n) { return o.color.g = channelNumber(n), true; }},
        {"blue", [](Object& o) -> V { return V(int(o.color.b)); },
         [](Object& o, const V& v) { return o.color.b = channelValue(v), true; }, false,
         [](Object& o, double& n) { return readInt(o.color.b, n); },
         [](Object& o, double n) { return o.color.b = channelNumber(n), true; }},
        {"alpha", [](Object& o) -> V { return V(int(o.color.a)); },
         [](Object& o, const V& v) { return o.color.a = channelValue(v), true; }, false,
         [](Object& o, double& n) { return readInt(o.color.a, n); },
         [](Object& o, double n) { return o.color.a = channelNumber(n), true; }},
        {"color", [](Object& o) -> V { return o.color.hex(); }, [](Object& o, const V& v) { return o.color.set(v), true; }},
        {"angle", [](Object& o) -> V { return V(o.angle); },
         [](Object& o, const V& v) { return o.angle = v.toFloat(), true; },
         false, [](Object& o, double& n) { return readFloat(o.angle, n); },
         [](Object& o, double n) { return o.angle = static_cast<float>(n), true; }},
        {"scale", [](Object& o) -> V { return lumen::vector2ToString(o.scaleFactor); },
         [](Object& o, const V& v) { return o.scaleFactor = lumen::stringToVector2(v), true; }},
        {"scale_x", [](Object& o) -> V { return V(o.scaleFactor.x); },
         [](Object& o, const V& v) { return o.scaleFactor.x = v.toFloat(), true; }, false,
         [](Object& o, double& n) { return readFloat(o.scaleFactor.x, n); },
         [](Object& o, double n) { return o.scaleFactor.x = static_cast<float>(n), true; }},
        {"scale_y", [](Object& o) -> V { return V(o.scaleFactor.y); },
         [](Object& o, const V& v) { return o.scaleFactor.y = v.toFloat(), true; }, false,
         [](Object& o, double& n) { return readFloat(o.scaleFactor.y, n); },
         [](Object& o, double n) { return o.scaleFactor.y = static_cast<float>(n), true; }},
        {"pivot", [](Object& o) -> V { return lumen::vector2ToString(o.pivot); },
         [](Object& o, const V& v) { return o.pivot = lumen::stringToVector2(v), true; }},
        {"pivot_x", [](Object& o) -> V { return V(o.pivot.x); },
         [](Object& o, const V& v) { return o.pivot.x = v.toFloat(), true; }, false,
         [](Object& o, double& n) { return readFloat(o.pivot.x, n); },
         [](Object& o, double n) { return o.pivot.x = static_cast<float>(n), true; }},
        {"pivot_y", [](Object& o) -> V { return V(o.pivot.y); },
         [](Object& o, const V& v) { return o.pivot.y = v.toFloat(), true; }, false,
         [](Object& o, double& n) { return readFloat(o.pivot.y, n); },
         [](Object& o, double n) { return o.pivot.y = static_cast<float>(n), true; }},
        {"anchor_left", [](Object& o) -> V { return boolText(o.anchorLeft); },
         [](Object& o, const V& v) { return o.anchorLeft = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.anchorLeft, n); },
         [](Object& o, double n) { return o.anchorLeft = n != 0.0, true; }},
        {"anchor_right", [](Object& o) -> V { return boolText(o.anchorRight); },
         [](Object& o, const V& v) { return o.anchorRight = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.anchorRight, n); },
         [](Object& o, double n) { return o.anchorRight = n != 0.0, true; }},
        {"anchor_top", [](Object& o) -> V { return boolText(o.anchorTop); },
         [](Object& o, const V& v) { return o.anchorTop = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.anchorTop, n); },
         [](Object& o, double n) { return o.anchorTop = n != 0.0, true; }},
        {"anchor_bottom", [](Object& o) -> V { return boolText(o.anchorBottom); },
         [](Object& o, const V& v) { return o.anchorBottom = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.anchorBottom, n); },
         [](Object& o, double n) { return o.anchorBottom = n != 0.0, true; }},
        {"retain_anchor_aspect", [](Object& o) -> V { return boolText(o.retainAnchorAspect); },
         [](Object& o, const V& v) { return o.retainAnchorAspect = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.retainAnchorAspect, n); },
         [](Object& o, double n) { return o.retainAnchorAspect = n != 0.0, true; }},
        {"clip", [](Object& o) -> V { return boolText(o.clip); },
         [](Object& o, const V& v) { return o.clip = v.toBool(), true; },
         true, [](Object& o, double& n) { return readFlag(o.clip, n); },
         [](Object& o, double n) { return o.clip = n != 0.0, true; }},
        {"use_disabled_alpha", [](Object& o) -> V { return boolText(o.useDisabledAlpha); },
         [](Object& o, const V& v) { return o.useDisabledAlpha = v.toBool(), true; }, true,
         [](Object& o, double& n) { return readFlag(o.useDisabledAlpha, n); },
         [](Object& o, double n) { return o.useDisabledAlpha = n != 0.0, true; }},
        {"focus_index", [](Object& o) -> V { return V(o.getFocusIndex()); },
         [](Object& o, const V& v) { return o.focusIndex = v.toInt(), true; }, false,
         [](Object& o, double& n) { return readInt(o.getFocusIndex(), n); },
         [](Object& o, double n) { return o.focusIndex = static_cast<int>(n), true; }},
        // Written only: the four anchors at once.
        {"anchors", nullptr, [](Object& o, const V& v) { return o._setAnchors(v); }},
    };
    // Every property read and write of a script or a dataset passes here: a hashed look-up, not a walk of the table.
    static const std::unordered_map<std::string_view, const PropertyAccess*> byKey = []
    {
        // The views point into the table's string literals, which live as long as the program, so
        // no key text is copied. The map itself is filled once, on first use, and only read after
        // that.
        std::unordered_map<std::string_view, const PropertyAccess*> keys;
        for (const PropertyAccess& entry : table)
        {
            keys.emplace(entry.key, &entry);
        }
        return keys;
    }();
    // Looking up by view avoids building a string for the key; the view is needed only during the
    // find.
    const auto found = byKey.find(std::string_view(name));
    return found != byKey.end() ? found->second : nullptr;
}

stratum::String Object::getProperty(const stratum::String& name)
{
    // The request's own name: its accessor was found by it.
    if (NumberRequest* request = pendingRead; request != nullptr && request->name == &name)
    {
        // Cleared before the accessor runs, so that any property read the accessor sets off is
        // handled as an ordinary text read.
        pendingRead = nullptr;
        if (request->access->read(*this, request->value))
        {
            request->answered = true;
            return answeredText();
        }
        // The number could not stand for the text, so the real text goes back. answered stays
        // false, which tells getPropertyNumber to take this text as the result.
        return request->access->get(*this);
    }
    // The table holds no deprecated key.
    const PropertyAccess* access = _findPropertyAccess(name);
    // The getter is null for anchors, which therefore falls through to BaseObject when read.
    if (access != nullptr && access->get != nullptr)
    {
        return access->get(*this);
    }
    // The deprecated pivot keys answer as their replacements after a warning.
    for (const DeprecatedKey& entry : deprecatedPivotKeys)
    {
        if (name == entry.key)
        {
            warnDeprecatedRead(entry.key, entry.replacement);
            // The replacement becomes a new string with another address, so it cannot match a
            // pending request and is answered as text. It is found in the table, so the recursion
            // ends after one step.
            return getProperty(entry.replacement);
        }
    }
    return BaseObject::getProperty(name);
}

bool Object::setProperty(const stratum::String& name, const stratum::String& value)
{
    // The request's own name and text: its accessor was found by the name.
    if (NumberRequest* request = pendingWrite; request != nullptr && request->name == &name && request->text == &value)
    {
        // Both addresses had to match: an override that passes on a changed text, or a copy of it,
        // ends up in the text setter below. The slot is cleared first so that property writes made
        // by the accessor are treated as ordinary ones.
        pendingWrite = nullptr;
        return request->access->write(*this, request->value);
    }
    const PropertyAccess* access = _findPropertyAccess(name);
    if (access != nullptr)
    {
        // Every table entry has a setter, so unlike the getter it needs no null check. The result
        // is the setter's own, false for example on an unknown hit_test word.
        return access->set(*this, value);
    }
    for (const DeprecatedKey& entry : deprecatedPivotKeys)
    {
        if (name == entry.key)
        {
            warnDeprecatedWrite(entry.key, entry.replacement);
            // The value is handed on untouched: center_x with 12 is the same as pivot_x with 12,
            // apart from the warning.
            return setProperty(entry.replacement, value);
        }
    }
    return BaseObject::setProperty(name, value);
}

// Gives the accessor only if the key can be both read and written as a number and is of the
// requested kind: x is found with flag false, visible with flag true, and the reverse gives null.
// Keys such as rect, color or click_through have no number functions and also give null, as do the
// deprecated pivot keys, which are not in the table; these must go through text.
const Object::PropertyAccess* Object::findNumberAccess(const stratum::String& name, bool flag)
{
    const PropertyAccess* access = _findPropertyAccess(name);
    const bool typed = access != nullptr && access->get != nullptr && access->read != nullptr &&
                       access->write != nullptr && access->flag == flag;
    return typed ? access : nullptr;
}

// On true only value is set, on false only text is, and text then holds what a plain getProperty
// returns. The object is asked through its own getProperty, so an override that answers the key
// itself is respected.
bool Object::getPropertyNumber(BaseObject& object, const stratum::String& name, const PropertyAccess& access,
                               double& value, stratum::String& text)
{
    NumberRequest request{&name, nullptr, &access, false, 0.0};
    stratum::String answer = [&]
    {
        // The lambda's scope limits the request to this one call. Were it still in place further
        // down, the second getProperty could pick it up and return the marker again.
        const PendingRequest pending(pendingRead, request);
        return object.getProperty(name);
    }();
    if (!request.answered)
    {
        // Either an override answered without asking Object, or the number had no faithful form.
        // In both cases the answer is already the final text and no second call is needed.
        text.swap(answer);
        return false;
    }
    const stratum::String& answered = answeredText();
    // An answered request is not enough: the marker must also have come back unaltered. The size
    // comparison settles most mismatches before the characters are compared.
    if (answer.size() == answered.size() && answer.compare(answered) == 0)
    {
        value = request.value;
        return true;
    }
    // An override made something of Object's answer: only the text path gives what it means.
    stratum::String again = object.getProperty(name);
    // An override that appends "px", for example, returned the marker with "px" behind it the
    // first time. The second call runs without a request and yields the real text with "px", at
    // the cost of running the override twice.
    text.swap(again);
    return false;
}

// text must be the text form of value, since an override, or BaseObject, may act on the text while
// Object's accessor uses the number. Which of the two was used is not reported; the result is
// simply that of setProperty.
bool Object::setPropertyNumber(BaseObject& object, const stratum::String& name, const PropertyAccess& access,
                               const stratum::String& text, double value)
{
    NumberRequest request{&name, &text, &access, false, value};
    const PendingRequest pending(pendingWrite, request);
    // Both strings are passed on by reference, which keeps the addresses that setProperty compares
    // with the request.
    return object.setProperty(name, text);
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
    // An unknown word leaves hitTest as it was.
    stratum::Log::warning(logTag, "'hit_test=' does not support value '" + value + "'.");
    return false;
}

bool Object::_setAnchors(const stratum::String& value)
{
    // Spaces and case do not matter: "Left, TOP" is split into left and top.
    harray<stratum::String> items = value.replaced(" ", "").lowerCase().split(',', -1, true);
    // Each flag is assigned, not added to, so sides that are not listed are switched off: "left"
    // alone clears the other three. "none" matches no side and thereby clears all four, while
    // "all" wins over anything listed beside it.
    anchorLeft = items.contains("all") || items.contains("left");
    anchorRight = items.contains("all") || items.contains("right");
    anchorTop = items.contains("all") || items.contains("top");
    anchorBottom = items.contains("all") || items.contains("bottom");
    harray<stratum::String> unsupported;
    for (const stratum::String& item : items)
    {
        if (item != "left" && item != "right" && item != "top" && item != "bottom" && item != "none" && item != "all")
        {
            // The flags are already set by now. With "left,foo" the left anchor is on and the
            // others are off, even though foo is logged and the call returns false.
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

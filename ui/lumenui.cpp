// lumenui: the UI framework's module level: settings, object and animator factories, the dataset registry,
// localisation, the viewport and the cursor.
#include "ui/lumenui.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "platform/FrameHold.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/Animator.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/Exceptions.h"
#include "ui/NameWatch.h"
#include "ui/Texture.h"
#include "ui/animators/Animators.h"
#include "ui/animators/FrameAnimation.h"
#include "ui/animators/PivotMovers.h"
#include "ui/animators/ProgressChanger.h"
#include "ui/animators/TileScrollers.h"
#include "ui/objects/ButtonBase.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/objects/Object.h"
#include "ui/widgets/CallbackObject.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/EditBox.h"
#include "ui/widgets/FilledRect.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/LumenuiListBox.h"
#include "ui/widgets/ProgressBar.h"
#include "ui/widgets/ProgressCircle.h"
#include "ui/widgets/Rect.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarButtons.h"
#include "ui/widgets/ScrollBarH.h"
#include "ui/widgets/ScrollBarV.h"
#include "ui/widgets/TextImageButton.h"
#include "ui/widgets/ToggleButton.h"
#include "ui/widgets/TreeView.h"

namespace lumenui
{

// Holds the framework's global state and the calls that start, drive and end it. init resets
// settings and fills the two factory maps, through which createObject and createAnimator turn type
// names into instances. Registered datasets are handed events, updates and texture unloading in
// turn, with retired ones passed over until freeRetiredObjects deletes them. Adding or removing a
// dataset raises a generation number, which shows that a name may now resolve differently. destroy
// deletes the datasets and empties the maps, so that init can fill them again.
stratum::String logTag = "lumenui";
bool debugEnabled = false;
bool hoverEffectEnabled = true;
bool limitCursorToViewport = true;
lumen::Texture::LoadMode defaultTextureLoadMode = lumen::Texture::LOAD_ASYNC;
bool defaultManagedTextures = false;
planar::Rectangle viewport;
stratum::String defaultTextsPath = "texts";
stratum::String defaultLocalization = "";
stratum::String localization = "";
// Datasets in this map are deleted by destroy, whereas unregisterDataset only takes one out and
// leaves it alive.
stratum::Map<stratum::String, Dataset*> datasets;
stratum::Map<stratum::String, ObjectFactory> objectFactories;
stratum::Map<stratum::String, AnimatorFactory> animatorFactories;

namespace
{

const char source[] = "lumenui";
// Raised by destroy and lowered by init; while it is set, registerDataset ignores new datasets.
bool destroying = false;
unsigned long long nameGeneration = 0;
ForgetListener forgetListener = nullptr;
planar::Vector2 cursorPosition;
// Out of the registry, waiting for freeRetiredObjects.
harray<Dataset*> retiredDatasets;

// Deletes the retired datasets; false when there were none. Deleting one may retire others.
bool deleteRetiredDatasets()
{
    if (retiredDatasets.empty())
    {
        return false;
    }
    // The list is taken over whole first, because a destructor below may retire another dataset
    // and so add to retiredDatasets, which would disturb a loop running over it. The newcomer
    // waits for the next call.
    const harray<Dataset*> going = std::move(retiredDatasets);
    retiredDatasets.clear();
    for (Dataset* dataset : going)
    {
        delete dataset;
    }
    return true;
}

// One renamed type: the name still accepted, and the name whose factory is used in its place.
struct DeprecatedType
{
    const char* name;
    const char* replacement;
};

// A request for ColoredQuad is answered by the FilledRect factory, so a replacement has to be a
// registered type or the creation gives null.
const DeprecatedType deprecatedObjectTypes[] = {{"ColoredQuad", "FilledRect"}};
// The successors of the centre movers drive the pivot.
const DeprecatedType deprecatedAnimatorTypes[] = {{"TiledScrollerX", "TileScrollerX"},
                                                  {"TiledScrollerY", "TileScrollerY"},
                                                  {"CenterMoverX", "PivotMoverX"},
                                                  {"CenterMoverY", "PivotMoverY"}};

// The successor of a deprecated type, told with a warning; null for any other type.
template <size_t N> const char* replacementOf(const stratum::String& typeName, const DeprecatedType (&table)[N])
{
    for (const DeprecatedType& entry : table)
    {
        if (typeName == entry.name)
        {
            stratum::Log::warning(logTag, stratum::String("'") + entry.name + "' is deprecated. Use '" +
                                              entry.replacement + "' instead.");
            return entry.replacement;
        }
    }
    return nullptr;
}

// The lower bound is tested first, so a negative value gives 0 even when last is negative too, as
// with a viewport of zero width.
float clampCoordinate(float value, float last)
{
    if (value < 0.0f)
    {
        return 0.0f;
    }
    return value > last ? last : value;
}

template <typename Factory>
void registerFactory(stratum::Map<stratum::String, Factory>& factories, const char* kind,
                     const stratum::String& typeName, Factory factory)
{
    // Checked before the assignment, which would otherwise silently replace the factory already
    // there.
    if (factories.hasKey(typeName))
    {
        throw _ObjectFactoryExistsException(kind, typeName);
    }
    factories[typeName] = factory;
}

// The type name is looked up as given unless deprecated, without a copy: object.create comes here every time.
template <typename Factory, size_t N>
auto create(const stratum::Map<stratum::String, Factory>& factories, const DeprecatedType (&deprecated)[N],
            const stratum::String& typeName, const stratum::String& name) -> decltype(Factory()(name))
{
    // The replacement comes before the lookup, so a factory registered under a deprecated name is
    // not reached from here.
    const char* replacement = replacementOf(typeName, deprecated);
    auto found = replacement != nullptr ? factories.find(stratum::String(replacement)) : factories.find(typeName);
    // An unknown type gives null, not an exception, so the caller has to test the result.
    return found != factories.end() ? found->second(name) : nullptr;
}

// The key of a widget factory is the class name its objects report.
template <typename T> void registerWidget()
{
    // A throwaway instance is built just to ask for its class name, so a widget type must be
    // constructible this early, while init is still running.
    T probe("");
    registerObjectFactory(probe.getClassName(), &T::createInstance);
}

// Expects maps without these types: a name registered twice throws, so a second init with no
// destroy in between fails at the first widget.
void registerBuiltInFactories()
{
    registerWidget<CallbackObject>();
    registerWidget<Container>();
    registerWidget<EditBox>();
    registerWidget<FilledRect>();
    registerWidget<GridView>();
    registerWidget<GridViewCell>();
    registerWidget<GridViewRow>();
    registerWidget<GridViewRowTemplate>();
    registerWidget<ImageBox>();
    registerWidget<ImageButton>();
    registerWidget<Label>();
    registerWidget<ListBox>();
    registerWidget<ListBoxItem>();
    registerWidget<OptionButton>();
    registerWidget<ProgressBar>();
    registerWidget<ProgressCircle>();
    registerWidget<Rect>();
    registerWidget<ScrollArea>();
    registerWidget<ScrollBarButtonBackground>();
    registerWidget<ScrollBarButtonBackward>();
    registerWidget<ScrollBarButtonForward>();
    registerWidget<ScrollBarButtonSlider>();
    registerWidget<ScrollBarH>();
    registerWidget<ScrollBarV>();
    registerWidget<TreeView>();
    registerWidget<TreeViewExpander>();
    registerWidget<TreeViewImage>();
    registerWidget<TreeViewLabel>();
    registerWidget<TreeViewNode>();
    registerWidget<TextImageButton>();
    registerWidget<ToggleButton>();
    using namespace Animators;
    // Animators are keyed by these literals instead of a probe, so each string has to be kept
    // equal to the name the class returns from getClassName.
    const std::pair<const char*, AnimatorFactory> animators[] = {
        {"AlphaChanger", AlphaChanger::createInstance},   {"BlueChanger", BlueChanger::createInstance},
        {"FrameAnimation", FrameAnimation::createInstance}, {"GreenChanger", GreenChanger::createInstance},
        {"MoverX", MoverX::createInstance},               {"MoverY", MoverY::createInstance},
        {"ProgressChanger", ProgressChanger::createInstance},
        {"RedChanger", RedChanger::createInstance},       {"ResizerX", ResizerX::createInstance},
        {"ResizerY", ResizerY::createInstance},           {"Rotator", Rotator::createInstance},
        {"ScalerX", ScalerX::createInstance},             {"ScalerY", ScalerY::createInstance},
        {"TileScrollerX", TileScrollerX::createInstance}, {"TileScrollerY", TileScrollerY::createInstance},
        {"ZOrderChanger", ZOrderChanger::createInstance},
        {"PivotMoverX", PivotMoverX::createInstance},   {"PivotMoverY", PivotMoverY::createInstance}};
    for (const auto& [typeName, factory] : animators)
    {
        registerAnimatorFactory(typeName, factory);
    }
}

} // namespace

void init()
{
    stratum::Log::writePlain(logTag, "Initializing LumenUI.");
    destroying = false;
    limitCursorToViewport = true;
    hoverEffectEnabled = true;
    debugEnabled = false;
    defaultTextsPath = "texts";
    localization = "";
    textureIdleUnloadTime = 0.0f;
    defaultManagedTextures = false;
    defaultTextureLoadMode = lumen::Texture::LOAD_ASYNC;
    // Without a main window the viewport keeps the size it had; its x and y are left alone in
    // either case.
    if (lumen::mainWindow != nullptr)
    {
        const planar::Vector2 size = lumen::mainWindow->getSize();
        viewport.w = size.x;
        viewport.h = size.y;
    }
    // Assigned, not appended, so a restart does not pile up entries.
    ButtonBase::allowedKeys = harray<int>({1});
    ButtonBase::allowedButtons = harray<int>({11});
    registerBuiltInFactories();
}

void destroy()
{
    stratum::Log::writePlain(logTag, "Destroying LumenUI.");
    // Set before the first deletion, so that a destructor that tries to register a dataset cannot
    // feed the loop below with new entries.
    destroying = true;
    // Each leaves the registry before it is deleted: an unloading dataset may walk the others (a chapter lets go of
    // the images they show), and must find only those still there.
    while (!datasets.empty())
    {
        const auto first = datasets.begin();
        Dataset* dataset = first->second;
        datasets.erase(first);
        delete dataset;
    }
    // Deleting one dataset may retire another, so this repeats until a pass finds the list empty.
    // It runs after the registry loop to catch those retired there as well.
    while (deleteRetiredDatasets())
    {
    }
    _namesChanged();
    // With the maps empty, a later init can register the built-in types again without meeting the
    // duplicate exception.
    objectFactories.clear();
    animatorFactories.clear();
}

bool isDestroying()
{
    return destroying;
}

void registerObjectFactory(const stratum::String& typeName, ObjectFactory factory)
{
    registerFactory(objectFactories, "Object", typeName, factory);
}

void unregisterObjectFactory(const stratum::String& typeName)
{
    // Deprecated names are not translated here: createObject accepts ColoredQuad, but the built-in
    // factory is stored, and removed, as FilledRect.
    if (!objectFactories.removeKey(typeName))
    {
        throw _ObjectFactoryNotExistsException("Object", typeName, source, 330);
    }
}

void registerAnimatorFactory(const stratum::String& typeName, AnimatorFactory factory)
{
    registerFactory(animatorFactories, "Animator", typeName, factory);
}

Object* createObject(const stratum::String& typeName, const stratum::String& objectName)
{
    return create(objectFactories, deprecatedObjectTypes, typeName, objectName);
}

Animator* createAnimator(const stratum::String& typeName, const stratum::String& animatorName)
{
    return create(animatorFactories, deprecatedAnimatorTypes, typeName, animatorName);
}

void registerDataset(const stratum::String& name, Dataset* dataset)
{
    // Ignored without an error during shutdown; the dataset then stays outside the registry, and
    // the caller still has to deal with it.
    if (destroying)
    {
        return;
    }
    // Throws before the map is touched, so the dataset registered first keeps the name.
    if (datasets.hasKey(name))
    {
        throw stratum::_Exception(
            "Unable to register dataset '" + name + "', another dataset with the same name exists!", source, 527);
    }
    datasets[name] = dataset;
    _namesChanged();
}

bool unregisterDataset(const stratum::String& name)
{
    // The number rises even when no dataset has this name; the false result tells that case apart.
    _namesChanged();
    return datasets.removeKey(name);
}

// Deletion is put off until freeRetiredObjects or destroy, so code still working with the dataset
// further up the call stack can finish. The retired mark also keeps a second call from queuing it
// again, which would delete it twice.
void retireDataset(Dataset* dataset)
{
    if (dataset == nullptr || dataset->isRetired())
    {
        return;
    }
    dataset->_retire();
    retiredDatasets.add(dataset);
}

// A reader that keeps the number from its last lookup can tell, when it differs, that the lookup
// has to be repeated.
unsigned long long getNameGeneration()
{
    return nameGeneration;
}

void _namesChanged()
{
    ++nameGeneration;
}

void setForgetListener(ForgetListener listener)
{
    // There is one listener at a time: a new one replaces the last, and null turns the calls off.
    forgetListener = listener;
}

void _objectForgotten(const BaseObject* object)
{
    if (forgetListener != nullptr)
    {
        forgetListener(object);
    }
}

// For callers that cannot go on without the dataset; findDataset answers the same question with
// null.
Dataset* getDatasetByName(const stratum::String& name)
{
    Dataset* dataset = findDataset(name);
    if (dataset == nullptr)
    {
        throw stratum::_Exception("Dataset '" + name + "' doesn't exist!", source, 516);
    }
    return dataset;
}

Dataset* findDataset(const stratum::String& name)
{
    auto found = datasets.find(name);
    return found != datasets.end() ? found->second : nullptr;
}

void notifyEvent(const stratum::String& type)
{
    for (Dataset* dataset : datasets.values())
    {
        // Handling the event in one dataset may retire another that is still ahead in this walk,
        // and that one must not be told any more.
        if (!dataset->isRetired())
        {
            dataset->notifyEvent(type, nullptr);
        }
    }
}

void processEvents()
{
    for (Dataset* dataset : datasets.values())
    {
        if (!dataset->isRetired())
        {
            dataset->processEvents();
        }
    }
}

void update(float timeDelta)
{
    for (Dataset* dataset : datasets.values())
    {
        if (!dataset->isRetired())
        {
            dataset->update(timeDelta);
        }
    }
}

void freeRetiredObjects()
{
    if (lumen::framesHeld())
    {
        // A script's call is on the stack, and its caller may hold what is pending.
        stratum::Log::warning(logTag, "Nothing is freed inside a script's call; the frame's end frees it.");
        return;
    }
    // Freeing runs destructors, which may destroy more (parts of an owner) and retire datasets (the more-games
    // screen's): until nothing is pending, within a bound against a destructor that destroys on every round; what is
    // left waits for the next call. A dataset retired during the walk is still there, and passed over: its
    // destructor frees what it holds when the retired datasets go after the walk.
    constexpr int MAX_FREE_ROUNDS = 16;
    for (int round = 0; round < MAX_FREE_ROUNDS; ++round)
    {
        bool freed = false;
        for (Dataset* dataset : datasets.values())
        {
            // Asking hasRetired first leaves freed false when nothing is pending, which is what
            // ends the rounds early.
            if (!dataset->isRetired() && dataset->hasRetired())
            {
                dataset->freeRetired();
                freed = true;
            }
        }
        // The call stands left of the operator so that it runs in each round; with freed first, a
        // true value would skip it.
        freed = deleteRetiredDatasets() || freed;
        if (!freed)
        {
            return;
        }
    }
}

void unloadUnusedTextures()
{
    for (Dataset* dataset : datasets.values())
    {
        if (!dataset->isRetired())
        {
            dataset->unloadUnusedTextures();
        }
    }
}

stratum::String getLocalization()
{
    return localization;
}

stratum::String getDefaultLocalization()
{
    return defaultLocalization;
}

stratum::String getDefaultTextsPath()
{
    return defaultTextsPath;
}

bool isLocaleName(const stratum::String& name)
{
    // The tests look for substrings, so two dots are refused even inside a name such as "en..gb",
    // while an empty name passes.
    return name.size() <= kMaxLocaleNameBytes && !name.contains("/") && !name.contains("\\") && !name.contains("..") &&
           name.find('\0') == std::string::npos;
}

// The wording has to follow the tests in isLocaleName, as setLocalization quotes it in its
// exception.
stratum::String describeLocaleNames()
{
    return stratum::format("a locale names a folder, at most %d bytes, without '/', '\\', '..' or a NUL byte",
                           static_cast<int>(kMaxLocaleNameBytes));
}

void setLocalization(const stratum::String& name)
{
    // Checked before anything is stored, so a refused name leaves the current localisation and the
    // datasets as they were.
    if (!isLocaleName(name))
    {
        const bool cut = name.size() > kMaxQuotedLocaleBytes;
        // An overlong name is shortened at a character boundary, so the message does not end in
        // half a multi-byte character; the byte count beside it is still that of the full name.
        const stratum::String quoted = stratum::wholeCharacterPrefix(name, kMaxQuotedLocaleBytes);
        throw stratum::_Exception(stratum::format("'%s%s' (%d bytes) is no locale name: %s", quoted.c_str(),
                                                  cut ? "..." : "", static_cast<int>(name.size()),
                                                  describeLocaleNames().c_str()),
                                  __FILE__, __LINE__);
    }
    stratum::Log::writePlain(logTag, "Setting localization to: " + name);
    const stratum::String previous = localization;
    localization = name;
    // Setting the current name again is logged but costs no reload and sends no event.
    if (name == previous)
    {
        return;
    }
    for (Dataset* dataset : datasets.values())
    {
        if (dataset->isLoaded())
        {
            dataset->reloadTexts();
            dataset->reloadTextures();
        }
    }
    // A second walk, so that a handler of the event finds the reload calls made for every loaded
    // dataset, not just for those ahead of its own.
    for (Dataset* dataset : datasets.values())
    {
        if (dataset->isLoaded())
        {
            dataset->notifyEvent(Event::LocalizationChanged, nullptr);
        }
    }
}

planar::Vector2 transformWindowPoint(const planar::Vector2& windowPoint)
{
    const int width = lumen::mainWindow != nullptr ? lumen::mainWindow->getWidth() : 0;
    const int height = lumen::mainWindow != nullptr ? lumen::mainWindow->getHeight() : 0;
    // A minimised window has no client area to scale from.
    if (width <= 0 || height <= 0)
    {
        return windowPoint;
    }
    // Scales window pixels to viewport units and drops the fraction before taking off the offset:
    // with a viewport 1024 wide at x 0 and a window 2048 wide, window x 1001 gives 500.5 and so
    // 500.
    float x = static_cast<float>(static_cast<int>(viewport.w * windowPoint.x / width)) - viewport.x;
    float y = static_cast<float>(static_cast<int>(viewport.h * windowPoint.y / height)) - viewport.y;
    if (!limitCursorToViewport)
    {
        return planar::Vector2(x, y);
    }
    // The last coordinate is the size minus one: in a viewport 1024 wide, a scaled x of 1050 is
    // held at 1023.
    return planar::Vector2(clampCoordinate(x, viewport.w - 1), clampCoordinate(y, viewport.h - 1));
}

planar::Vector2 getCursorPosition()
{
    return cursorPosition;
}

// Stored as given, so any scaling or limiting has to happen before the call.
void setCursorPosition(const planar::Vector2& position)
{
    cursorPosition = position;
}

// Takes effect from the next transformWindowPoint; the stored cursor position is not converted and
// no dataset is notified.
void setViewport(const planar::Rectangle& value)
{
    viewport = value;
}

} // namespace lumenui

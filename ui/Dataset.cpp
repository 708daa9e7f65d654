// lumenui::Dataset: the event queue.
#include "ui/Dataset.h"

#include <memory>
#include <unordered_set>

#include "platform/Window.h"
#include "platform/lumen.h"
#include "base/hdir.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "platform/RenderSystem.h"
#include "ui/Animator.h"
#include "ui/BaseImage.h"
#include "ui/Event.h"
#include "ui/Exceptions.h"
#include "ui/FormattedTextKey.h"
#include "ui/NameWatch.h"
#include "ui/TextEntryReader.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"
#include "ui/EventArgs.h"

namespace lumenui
{

namespace
{
const char source[] = "Dataset";

// A list a walk borrows and hands back emptied, its memory kept for the next walk, so destroying an object allocates
// nothing once the lists have grown. A walk nested in another (a watch that destroys more) finds it lent and starts
// with a fresh one.
class LentList
{
public:
    explicit LentList(harray<BaseObject*>& spare) : spare(spare), list(std::move(spare)) { list.clear(); }
    ~LentList()
    {
        list.clear();
        spare = std::move(list);
    }
    LentList(const LentList&) = delete;
    LentList& operator=(const LentList&) = delete;

    harray<BaseObject*>& operator*() { return list; }

private:
    harray<BaseObject*>& spare;
    harray<BaseObject*> list;
};
} // namespace

Dataset::Dataset(const stratum::String& filename, const stratum::String& name)
    : name(name), filename(stratum::Path::normalise(filename)),
      filePath(stratum::Path::normalise(stratum::Path::directoryOf(this->filename)))
{
    dataset = this;
    if (this->name == "")
    {
        this->name = stratum::Path::withoutExtension(stratum::Path::fileNameOf(this->filename));
    }
    registerDataset(this->name, this);
}

Dataset::~Dataset()
{
    if (!isDestroying() && !retired)
    {
        unregisterDataset(name);
    }
    if (loaded)
    {
        if (focusedObject != nullptr && lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->hideVirtualKeyboard();
        }
        unload();
    }
    freeRetired();
    clearIncludeDocuments();
    _destroyEvents();
    dataset = nullptr;
    for (QueuedCall& call : eventQueue)
    {
        delete call.second;
    }
    eventQueue.clear();
}

void Dataset::queueCallback(Event* event, EventArgs* args)
{
    eventQueue.add(QueuedCall(event, args));
}

void Dataset::processEvents()
{
    // The calls queued before the pass began all run. Calls queued while it runs join it, so a chain of handlers (a
    // click passed on to a slot, which queues the use) completes in one frame, except a call of a handler that
    // already ran in this pass: it stays queued for the next pass, so a handler that triggers its own event, or two
    // that trigger each other, let the frame end. Calls before the cursor are those left for the next pass; calls
    // from the boundary on were queued during the pass.
    int cursor = 0;
    int boundary = eventQueue.size();
    passCursors.add(&cursor);
    passCursors.add(&boundary);
    struct Leave
    {
        harray<int*>& cursors;
        ~Leave() { cursors.removeAt(cursors.size() - 1); cursors.removeAt(cursors.size() - 1); }
    } leave{passCursors};
    std::unordered_set<Event*> ran;
    // Handlers made anew for every call (a clone per click, say) are bounded too.
    int budget = eventQueue.size() + MAX_CALLS_QUEUED_DURING_A_PASS;
    // A handler may retire the dataset: the rest of its queue went with its nodes.
    while (!retired && cursor < eventQueue.size() && budget > 0)
    {
        Event* event = eventQueue[cursor].first;
        if (!ran.insert(event).second && cursor >= boundary)
        {
            ++cursor;
            continue;
        }
        --budget;
        const QueuedCall call = eventQueue[cursor];
        takeFromQueue(cursor);
        runCall(call);
    }
}

void Dataset::takeFromQueue(int index)
{
    eventQueue.removeAt(index);
    for (int* cursor : passCursors)
    {
        if (*cursor > index)
        {
            --*cursor;
        }
    }
}

void Dataset::runCall(const QueuedCall& call)
{
    // Restores the running list and frees the record and an orphaned handler even when the handler throws.
    struct Running
    {
        Dataset* owner;
        Event* event;
        std::unique_ptr<EventArgs> args;
        ~Running()
        {
            owner->executingEvents.removeLast();
            if (!owner->executingEvents.contains(event) && owner->orphanedEvents.removeAll(event) > 0)
            {
                delete event;
            }
        }
    };
    executingEvents.add(call.first);
    Running running{this, call.first, std::unique_ptr<EventArgs>(call.second)};
    call.first->execute(call.second);
}

void Dataset::removeCallbackFromQueue(Event* event)
{
    if (event == nullptr || eventQueue.empty())
    {
        return;
    }
    for (int i = eventQueue.size() - 1; i >= 0; --i)
    {
        if (eventQueue[i].first == event)
        {
            delete eventQueue[i].second;
            takeFromQueue(i);
        }
    }
}

bool Dataset::_adoptIfExecuting(Event* event)
{
    if (!executingEvents.contains(event))
    {
        return false;
    }
    if (!orphanedEvents.contains(event))
    {
        orphanedEvents.add(event);
    }
    return true;
}

void Dataset::notifyEvent(const stratum::String& type, EventArgs* args)
{
    for (Object* object : objects.values())
    {
        object->notifyEvent(type, args);
    }
    for (Animator* animator : animators.values())
    {
        animator->notifyEvent(type, args);
    }
}

void Dataset::update(float timeDelta)
{
    for (const auto& entry : textures)
    {
        entry.second->update(timeDelta);
    }
    if (root != nullptr && root->getParent() == nullptr && root->isAwake())
    {
        root->update(timeDelta);
    }
    for (const auto& entry : objects)
    {
        entry.second->clearChildUnderCursor();
    }
}

void Dataset::unloadUnusedTextures()
{
    for (const auto& entry : textures)
    {
        if (entry.second->isManaged() && entry.second->getIdleTime() > 1.0f)
        {
            entry.second->unload();
        }
    }
}

void Dataset::unload()
{
    if (!loaded)
    {
        throw stratum::_Exception("Unable to unload dataset '" + name + "', data not loaded!", source, 913);
    }
    if (focusedObject != nullptr)
    {
        focusedObject = nullptr;
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->hideVirtualKeyboard();
        }
    }
    harray<BaseObject*> nodes;
    nodes.reserve(animators.size() + objects.size());
    for (const auto& entry : animators)
    {
        nodes.add(entry.second);
    }
    for (const auto& entry : objects)
    {
        nodes.add(entry.second);
    }
    animators.clear();
    objects.clear();
    root = nullptr;
    _namesChanged();
    _retireForgotten(nodes);
    for (const auto& entry : images)
    {
        retiredImages.add(entry.second);
    }
    images.clear();
    for (const auto& entry : textures)
    {
        entry.second->unload();
        retiredTextures.add(entry.second);
    }
    textures.clear();
    texts.clear();
    loaded = false;
    triggerEvent(Event::DatasetUnloaded);
}

void Dataset::_retireForgotten(const harray<BaseObject*>& nodes)
{
    const std::unordered_set<BaseObject*> among(nodes.begin(), nodes.end());
    for (BaseObject* node : nodes)
    {
        if (Object* object = node->asObject())
        {
            harray<BaseObject*> outside;
            for (Object* child : object->getChildObjects())
            {
                if (among.count(child) == 0)
                {
                    outside.add(child);
                }
            }
            for (Animator* child : object->getChildAnimators())
            {
                if (among.count(child) == 0)
                {
                    outside.add(child);
                }
            }
            for (BaseObject* child : outside)
            {
                object->removeChild(child);
            }
        }
        Object* parent = node->getParent();
        if (parent != nullptr && among.count(parent) == 0)
        {
            parent->removeChild(node);
        }
    }
    for (BaseObject* node : nodes)
    {
        node->_retire();
        if (node->getParent() == nullptr)
        {
            retiredNodes.add(node);
        }
    }
    for (BaseObject* node : nodes)
    {
        node->_destroyEvents();
    }
}

void Dataset::_retire()
{
    if (retired)
    {
        return;
    }
    // Also while the framework is destroyed, which would otherwise delete it once more from the registry.
    if (findDataset(name) == this)
    {
        unregisterDataset(name);
    }
    retired = true;
    if (loaded)
    {
        unload();
    }
    _destroyEvents();
}

bool Dataset::_isRegistered(BaseObject* object) const
{
    auto object_ = objects.find(object->getName());
    if (object_ != objects.end())
    {
        return object_->second == object;
    }
    auto animator = animators.find(object->getName());
    return animator != animators.end() && animator->second == object;
}

bool Dataset::_claimName(BaseObject* node)
{
    // Objects and animators share one name space: a name is looked for in the other map, then claimed in its own,
    // which fails when taken there. try_emplace makes no entry for a taken name.
    const stratum::String& nodeName = node->getName();
    // The other map is often empty (a scene without animators): no hashing for it then.
    if (Object* object = node->asObject())
    {
        return (animators.empty() || !animators.hasKey(nodeName)) && objects.try_emplace(nodeName, object).second;
    }
    if (Animator* animator = node->asAnimator())
    {
        return (objects.empty() || !objects.hasKey(nodeName)) && animators.try_emplace(nodeName, animator).second;
    }
    return !objects.hasKey(nodeName) && !animators.hasKey(nodeName);
}

void Dataset::registerObjects(BaseObject* root)
{
    EventArgs args(this);
    const auto registerNode = [&](BaseObject* node)
    {
        if (!_claimName(node))
        {
            throw _ObjectExistsException("Object", node->getName(), name, source, 966);
        }
        node->dataset = this;
        // A new name changes no name that was found before.
        node->notifyEvent(Event::RegisteredInDataset, &args);
    };
    // The descendants as they are before any is registered; a leaf, what object.create makes, needs no list.
    harray<BaseObject*> descendants;
    if (!root->getChildObjects().empty() || !root->getChildAnimators().empty())
    {
        descendants = root->getDescendants();
    }
    registerNode(root);
    for (BaseObject* node : descendants)
    {
        registerNode(node);
    }
}

namespace
{

// A deleted object leaves its children alone: a refused tree goes here, children before their parents.
void deleteTree(BaseObject* node)
{
    for (BaseObject* child : node->getChildren())
    {
        deleteTree(child);
    }
    if (Object* parent = node->getParent())
    {
        parent->removeChild(node);
    }
    delete node;
}

} // namespace

void Dataset::adoptNode(std::unique_ptr<BaseObject> node)
{
    if (node->getChildObjects().empty() && node->getChildAnimators().empty())
    {
        // A leaf, what object.create makes: claiming its name is the whole check, and nothing else to undo.
        if (!_claimName(node.get()))
        {
            const stratum::String nodeName = node->getName();
            deleteTree(node.release());
            throw _ObjectExistsException("Object", nodeName, name, source, 966);
        }
        BaseObject* leaf = node.release();
        leaf->dataset = this;
        EventArgs args(this);
        leaf->notifyEvent(Event::RegisteredInDataset, &args);
        return;
    }
    harray<stratum::String> names;
    for (BaseObject* each : harray<BaseObject*>({node.get()}) + node->getDescendants())
    {
        const stratum::String nodeName = each->getName();
        if (objects.hasKey(nodeName) || animators.hasKey(nodeName) || names.contains(nodeName))
        {
            deleteTree(node.release());
            throw _ObjectExistsException("Object", nodeName, name, source, 966);
        }
        names.add(nodeName);
    }
    registerObjects(node.release());
}

Dataset* Dataset::_ownerOf(BaseObject* object, const char* verb, int line)
{
    if (_isRegistered(object))
    {
        return this;
    }
    // A node of no dataset has nowhere to be forwarded to.
    if (object->dataset == this || object->dataset == nullptr)
    {
        throw _ObjectNotExistsException("Object", object->getName(), name, source, line);
    }
    stratum::Log::writeFormatted(logTag, "Dataset '%s' %s object from another dataset: '%s'", name.c_str(), verb,
                                 object->getFullName().c_str());
    return object->dataset;
}

void Dataset::_forget(BaseObject* object)
{
    _objectForgotten(object);
    if (object == root)
    {
        // The first object can be destroyed like any other; update must not reach it afterwards.
        root = nullptr;
    }
    const auto entry = objects.find(object->getName());
    if (entry == objects.end())
    {
        animators.removeKey(object->getName());
        return;
    }
    Object* visual = static_cast<Object*>(object);
    if (!visual->isFocused())
    {
        objects.erase(entry);
        return;
    }
    // Giving the focus up may change the map: the name is looked up again.
    visual->setFocused(false);
    objects.removeKey(object->getName());
}

void Dataset::unregisterObjects(BaseObject* object)
{
    Dataset* owner = _ownerOf(object, "unregistering", 1000);
    if (owner != this)
    {
        owner->unregisterObjects(object);
        return;
    }
    for (BaseObject* child : object->getChildren())
    {
        unregisterObjects(child);
    }
    _forget(object);
    object->dataset = nullptr;
}

void Dataset::destroyObjects(BaseObject* object)
{
    Dataset* owner = _ownerOf(object, "destroying", 178);
    if (owner != this)
    {
        owner->destroyObjects(object);
        return;
    }
    if (object->getParent() != nullptr)
    {
        object->getParent()->removeChild(object);
    }
    _retireTree(object);
}

void Dataset::_retireTree(BaseObject* node)
{
    // Every node of the tree is forgotten before any handler goes: a watch's call finds none of them by name.
    LentList lentNodes(spareWalk[0]);
    LentList lentPending(spareWalk[1]);
    harray<BaseObject*>& nodes = *lentNodes;
    harray<BaseObject*>& pending = *lentPending;
    pending.add(node);
    while (!pending.empty())
    {
        BaseObject* each = pending.removeLast();
        for (BaseObject* child : each->getChildren())
        {
            Dataset* other = child->dataset;
            Object* parent = each->asObject();
            if (other != nullptr && other != this && parent != nullptr && other->_isRegistered(child))
            {
                // Freed with its own dataset, which may unload before this one.
                parent->removeChild(child);
                other->_retireTree(child);
                continue;
            }
            pending.add(child);
        }
        if (_isRegistered(each))
        {
            _forget(each);
        }
        each->_retire();
        nodes.add(each);
    }
    retiredNodes.add(node);
    for (BaseObject* each : nodes)
    {
        each->_destroyEvents();
    }
}

void Dataset::freeRetired()
{
    const harray<BaseObject*> roots = std::move(retiredNodes);
    retiredNodes.clear();
    // Emptied for each root, so their memory serves every root.
    harray<Animator*> animatorList;
    harray<Object*> objectList;
    for (BaseObject* root : roots)
    {
        // The tree as it is now: code that held a node may have attached more to it since.
        harray<BaseObject*> tree = root->getDescendants();
        tree.insert(tree.begin(), root);
        animatorList.clear();
        objectList.clear();
        for (BaseObject* each : tree)
        {
            if (each->dataset != nullptr && !each->isRetired() && each->dataset->_isRegistered(each))
            {
                each->dataset->_forget(each);
            }
            if (Object* object = each->asObject())
            {
                objectList.add(object);
            }
            else if (Animator* animator = each->asAnimator())
            {
                animatorList.add(animator);
            }
            else
            {
                if (each->getParent() != nullptr)
                {
                    each->getParent()->removeChild(each);
                }
                delete each;
            }
        }
        _deleteNodes(animatorList, objectList);
    }
    // After the nodes that may show them.
    const harray<BaseImage*> imageList = std::move(retiredImages);
    retiredImages.clear();
    for (BaseImage* image : imageList)
    {
        delete image;
    }
    const harray<Texture*> textureList = std::move(retiredTextures);
    retiredTextures.clear();
    for (Texture* texture : textureList)
    {
        delete texture;
    }
}

void Dataset::registerImage(BaseImage* image)
{
    if (images.hasKey(image->getName()))
    {
        throw _ObjectExistsException("Image", image->getName(), name, source, 1028);
    }
    images[image->getName()] = image;
    image->setDataset(this);
}

void Dataset::unregisterImage(BaseImage* image)
{
    if (!images.removeKey(image->getName()))
    {
        throw _ObjectNotExistsException("Image", image->getName(), name, source, 1039);
    }
    image->setDataset(nullptr);
}

void Dataset::registerTexture(Texture* texture)
{
    if (textures.hasKey(texture->getName()))
    {
        throw _ObjectExistsException("Texture", texture->getName(), name, source, 1050);
    }
    textures[texture->getName()] = texture;
}

void Dataset::unregisterTexture(Texture* texture)
{
    if (!textures.removeKey(texture->getName()))
    {
        throw _ObjectNotExistsException("Texture", texture->getName(), name, source, 1060);
    }
}

template <typename M>
typename M::mapped_type Dataset::_find(const M& map, const stratum::String& name)
{
    auto found = map.find(name);
    return found != map.end() ? found->second : nullptr;
}

template <typename T>
T* Dataset::_lookup(const stratum::HashMap<stratum::String, T*>& map, T* (Dataset::*inOther)(const stratum::String&),
                    const char* kind, const stratum::String& name, int line, int otherLine)
{
    stratum::String datasetName, inner;
    if (name.split('.', datasetName, inner))
    {
        Dataset* other = findDataset(datasetName);
        if (other == nullptr)
        {
            if (kind == nullptr)
            {
                return nullptr;
            }
            throw _ObjectNotExistsException(kind, name, this->name, source, otherLine);
        }
        return (other->*inOther)(inner);
    }
    T* found = _find(map, name);
    if (found == nullptr && kind != nullptr)
    {
        throw _ObjectNotExistsException(kind, name, this->name, source, line);
    }
    return found;
}

Object* Dataset::getObject(const stratum::String& name)
{
    return _lookup(objects, &Dataset::getObject, "Object", name, 1110, 1121);
}

Animator* Dataset::getAnimator(const stratum::String& name)
{
    return _lookup(animators, &Dataset::getAnimator, "Animator", name, 1133, 1144);
}

Object* Dataset::tryGetObject(const stratum::String& name)
{
    return _lookup(objects, &Dataset::tryGetObject, nullptr, name, 0, 0);
}

Animator* Dataset::tryGetAnimator(const stratum::String& name)
{
    return _lookup(animators, &Dataset::tryGetAnimator, nullptr, name, 0, 0);
}

BaseImage* Dataset::getImage(const stratum::String& name)
{
    if (name == "null")
    {
        stratum::Log::warning(logTag,
                              "The 'null' image name has been deprecated. Use an empty string instead to define 'no image'.");
        return nullptr;
    }
    // An image's own name may contain dots: the local map is asked first.
    if (BaseImage* image = _find(images, name))
    {
        return image;
    }
    stratum::String datasetName, inner;
    if (name.split('.', datasetName, inner))
    {
        Dataset* other = findDataset(datasetName);
        if (other == nullptr)
        {
            throw _ObjectNotExistsException("Image", name, this->name, source, 1242);
        }
        return other->getImage(inner);
    }
    throw _ObjectNotExistsException("Image", name, this->name, source, 1233);
}

bool Dataset::hasImage(const stratum::String& name) const
{
    return images.hasKey(name);
}

Texture* Dataset::getTexture(const stratum::String& name)
{
    Texture* texture = _find(textures, name);
    if (texture == nullptr)
    {
        throw _ObjectNotExistsException("Texture", name, this->name, source, 1211);
    }
    return texture;
}

stratum::String Dataset::getTextsPath()
{
    const stratum::String base = stratum::Path::join(filePath, textsPath != "" ? textsPath : getDefaultTextsPath());
    const stratum::String candidate = stratum::Path::normalise(stratum::Path::join(base, getLocalization()));
    if (stratum::ResourceDirectory::exists(candidate))
    {
        return candidate;
    }
    return stratum::Path::normalise(stratum::Path::join(base, getDefaultLocalization()));
}

void Dataset::loadTexts(const stratum::String& folder)
{
    stratum::Log::writePlain(logTag, "Loading texts: " + folder);
    TextEntryReader(texts).readFolder(folder);
}

void Dataset::reloadTexts()
{
    texts.clear();
    loadTexts(getTextsPath());
}

void Dataset::reloadTextures()
{
    for (Texture* texture : textures.values())
    {
        texture->reload(makeLocalizedTextureName(texture->getName()));
    }
}

stratum::String Dataset::makeLocalizedTextureName(const stratum::String& filename)
{
    const stratum::String localization = getLocalization();
    if (localization == "" || lumen::mainRenderSystem == nullptr)
    {
        return filename;
    }
    const stratum::String candidate = stratum::Path::join(
        stratum::Path::join(stratum::Path::directoryOf(filename), localization), stratum::Path::fileNameOf(filename));
    const stratum::String found = lumen::mainRenderSystem->findTextureResource(candidate);
    return found != "" ? found : filename;
}

bool Dataset::findTextEntry(const stratum::String& key, stratum::String* out)
{
    stratum::String datasetName, inner;
    if (key.split('.', datasetName, inner))
    {
        return getDatasetByName(datasetName)->findTextEntry(inner, out);
    }
    auto found = texts.find(key);
    if (found != texts.end())
    {
        if (out != nullptr)
        {
            *out = found->second;
        }
        return true;
    }
    if (out != nullptr)
    {
        *out = "ERROR: Text '" + key + "' not found!";
    }
    return false;
}

stratum::String Dataset::getText(const stratum::String& key)
{
    stratum::String text;
    findTextEntry(key, &text);
    return text;
}

bool Dataset::hasText(const stratum::String& key)
{
    return findTextEntry(key, nullptr);
}

stratum::String Dataset::getTextFromKey(const stratum::String& key)
{
    return parseFormattedKey(key);
}

stratum::String Dataset::parseFormattedKey(const stratum::String& key)
{
    return FormattedTextKey([this](const stratum::String& k) { return getText(k); },
                            [this](const stratum::String& k) { return hasText(k); })
        .evaluate(key);
}

void throwInvalidObjectTypeCast(const stratum::String& kind, const stratum::String& name,
                                const stratum::String& datasetName)
{
    throw _InvalidObjectTypeCast(kind, name, datasetName);
}

void Dataset::focus(Object* object)
{
    removeFocus();
    focusedObject = object;
    object->notifyEvent(Event::FocusGained, nullptr);
    object->triggerEvent(Event::FocusGained);
}

void Dataset::removeFocus()
{
    if (focusedObject == nullptr)
    {
        return;
    }
    if (lumen::mainWindow != nullptr)
    {
        lumen::mainWindow->hideVirtualKeyboard();
    }
    Object* former = focusedObject;
    focusedObject = nullptr;
    former->triggerEvent(Event::FocusLost);
}

} // namespace lumenui

// lumenui::Dataset: a named set of UI nodes and the first-in-first-out queue of their handler calls.
#pragma once

#include <memory>
#include <utility>

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "ui/EventReceiver.h"

namespace stratxml
{
class Document;
class Node;
} // namespace stratxml

namespace lumenui
{

class Animator;
class BaseImage;
class BaseObject;
class Object;
class Texture;

// Throws _InvalidObjectTypeCast for an object found under name that is not of the requested class.
[[noreturn]] void throwInvalidObjectTypeCast(const stratum::String& kind, const stratum::String& name,
                                             const stratum::String& datasetName);

// Owns the objects, animators, images and textures registered in it and the texts of its texts folder; finds
// them by plain names and, across datasets, by "<dataset>.<name>". The queue borrows handlers and owns the
// argument records.
class Dataset : public EventReceiver
{
public:
    using QueuedCall = std::pair<Event*, EventArgs*>;

    // Registers itself under name, or under the file's name without its extension when name is empty.
    Dataset(const stratum::String& filename, const stratum::String& name = "");
    // Unregisters itself (unless the framework is being destroyed or it was retired), unloads when loaded, frees what
    // is pending, then drops the dataset's own handlers and every queued call with its record. A dataset a script can
    // reach is deleted only through lumenui::retireDataset.
    ~Dataset() override;

    // Tells every object, then every animator, in name order.
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    // Counts the textures' idle time, updates the root's tree and forgets every object's cursor hit test.
    virtual void update(float timeDelta);
    // The lookups throw _ObjectNotExistsException for a missing name.
    virtual Texture* getTexture(const stratum::String& name);
    virtual BaseImage* getImage(const stratum::String& name);
    // The text of a key, or "ERROR: Text '<key>' not found!".
    virtual stratum::String getText(const stratum::String& key);
    virtual bool hasText(const stratum::String& key);
    // Also builds texts from formatted keys ("{format}arguments").
    virtual stratum::String getTextFromKey(const stratum::String& key);
    virtual Object* getObject(const stratum::String& name);
    virtual Animator* getAnimator(const stratum::String& name);
    // Called with the root element of every dataset file and with each root-level element the loader does not
    // know; the base does nothing.
    virtual void parseExternalXmlNode(stratxml::Node* node);
    // Makes the node of an Object or Animator element whose type no factory knows; null when it cannot either.
    virtual BaseObject* parseExternalObjectClass(stratxml::Node* node, const stratum::String& objectName,
                                                 planar::Rectangle rect);

    template <typename T> T getObject(const stratum::String& name)
    {
        T object = dynamic_cast<T>(getObject(name));
        if (object == nullptr)
        {
            throwInvalidObjectTypeCast("Object", name, this->name);
        }
        return object;
    }
    // Null for a missing name, also behind a dotted name whose dataset does not exist.
    Object* tryGetObject(const stratum::String& name);
    Animator* tryGetAnimator(const stratum::String& name);
    // Only this dataset's own images, without dotted names.
    bool hasImage(const stratum::String& name) const;

    // Reads the texts and the dataset file with its includes, then marks the dataset loaded and queues
    // DatasetLoaded. A failure is logged and rethrown as stratum::_Exception with the same message, and takes
    // back everything the failed load registered (destroyed as by unload) and the texts it read.
    void load();
    // Throws when the dataset is not loaded. Every node goes at once as destroyObjects takes one (all forgotten before
    // any handler goes); nodes of other datasets attached to them, and their own parents elsewhere, are detached and
    // left alone. The images, and the textures (whose pictures are unloaded now), go with the nodes' memory in
    // freeRetired: the unload may come from script code an engine walk of this dataset is running (an immediate
    // scene switch). Queues DatasetUnloaded; the dataset may load again at once.
    void unload();

    // Reads one dataset file (and what it includes) into this dataset.
    void readFile(const stratum::String& filename);
    // A root-level Include: one file, or with "*" in the file name every file of its folder ending in the rest.
    void readIncludes(const stratum::String& path);
    void parseTexture(stratxml::Node* node);
    // The steps of parseTexture: the texture with its load mode, filter and wrap; the image of the whole texture
    // (a Texture element without children); one child image, and the deprecated Image with tile attributes.
    std::unique_ptr<Texture> createTexture(stratxml::Node* node, const stratum::String& fullPath);
    void addWholeTextureImage(Texture* texture, const stratum::String& file, const stratum::String& textureName);
    void parseTextureImage(stratxml::Node* child, Texture* texture, const stratum::String& imageName);
    void parseImageWithTiles(stratxml::Node* child, Texture* texture, const stratum::String& imageName);
    void parseCompositeImage(stratxml::Node* node);
    void parseTextureGroup(stratxml::Node* node);
    void parseObject(stratxml::Node* node);
    // Creates, registers and attaches the node of an Object or Animator element with its subtree, or reads an
    // object Include; null for other elements.
    BaseObject* recursiveObjectParse(stratxml::Node* node, Object* parent, const stratum::String& namePrefix,
                                     const stratum::String& nameSuffix, const planar::Vector2& offset);
    // The root of the included tree; null for a wildcard path, whose files are read without prefix, suffix or
    // offset.
    BaseObject* parseObjectIncludes(const stratum::String& path, Object* parent, const stratum::String& namePrefix,
                                    const stratum::String& nameSuffix, const planar::Vector2& offset);
    BaseObject* parseObjectIncludeFile(const stratum::String& path, Object* parent,
                                       const stratum::String& namePrefix, const stratum::String& nameSuffix,
                                       const planar::Vector2& offset);
    // An object include file, parsed once per load.
    stratxml::Document* getIncludeDocument(const stratum::String& filename);
    void clearIncludeDocuments();
    // Registers root and its descendants (objects and animators share one name space) and notifies each
    // RegisteredInDataset; a taken name throws _ObjectExistsException, keeping those registered before it.
    void registerObjects(BaseObject* root);
    // Takes over a node made by hand (not yet attached to a parent) and registers it with its subtree, all or
    // nothing: a name that is taken, or used twice in the subtree, throws _ObjectExistsException with nothing
    // registered, and the node is deleted. Returns the node, now owned through the dataset.
    template <typename T> T* adopt(std::unique_ptr<T> node)
    {
        T* object = node.get();
        adoptNode(std::unique_ptr<BaseObject>(node.release()));
        return object;
    }
    void adoptNode(std::unique_ptr<BaseObject> node);
    // Hands the node and its subtree back to the caller; a node of another dataset is forwarded there.
    void unregisterObjects(BaseObject* object);
    // Destroys the node with its subtree at once for everything but memory: the node is detached, every node of the
    // subtree is forgotten by name, loses its handlers (with their queued calls; watches hear it now) and is left out
    // of running update passes. The memory is freed by freeRetired (lumenui::freeRetiredObjects at the end of the
    // frame) or when the dataset is deleted, so a caller that ran a script still holds valid memory. A descendant of
    // another dataset goes to that dataset's own pending list.
    void destroyObjects(BaseObject* object);
    // Frees the nodes destroyed since the last call, then the images and textures an unload left; only where no
    // caller can still hold one.
    void freeRetired();
    bool hasRetired() const { return !retiredNodes.empty() || !retiredImages.empty() || !retiredTextures.empty(); }
    // Out of the registry and unloaded for good (lumenui::retireDataset); walks over the datasets pass it over.
    void _retire();
    void registerImage(BaseImage* image);
    void unregisterImage(BaseImage* image);
    void registerTexture(Texture* texture);
    void unregisterTexture(Texture* texture);
    // Unloads the managed textures idle for more than a second.
    void unloadUnusedTextures();

    // The folder of this dataset's texts for the current localisation.
    stratum::String getTextsPath();
    // Reads every file of the folder into the texts.
    void loadTexts(const stratum::String& folder);
    void reloadTexts();
    // Swaps every texture for the variant of the current localisation.
    void reloadTextures();
    // "<folder>/<localisation>/<file>" when such a texture file exists, else filename.
    stratum::String makeLocalizedTextureName(const stratum::String& filename);
    // Looks a key up here or, for "<dataset>.<key>", in that dataset; out gets the text or the error text.
    bool findTextEntry(const stratum::String& key, stratum::String* out);
    stratum::String parseFormattedKey(const stratum::String& key);

    const stratum::String& getName() const { return name; }
    const stratum::String& getFilename() const { return filename; }
    const stratum::String& getFilePath() const { return filePath; }
    void setTextsPath(const stratum::String& value) { textsPath = value; }
    bool isLoaded() const { return loaded; }
    Object* getRoot() const { return root; }
    const stratum::HashMap<stratum::String, Object*>& getObjects() const { return objects; }
    const stratum::HashMap<stratum::String, Animator*>& getAnimators() const { return animators; }
    const stratum::Map<stratum::String, Texture*>& getTextures() const { return textures; }
    const stratum::Map<stratum::String, BaseImage*>& getImages() const { return images; }
    const stratum::Map<stratum::String, stratum::String>& getTexts() const { return texts; }

    // Appends the call; the queue takes ownership of args.
    void queueCallback(Event* event, EventArgs* args);
    // Runs the queued calls first in, first out, including calls queued while it runs, except calls queued while it
    // runs of a handler that already ran in it: those stay queued for the next run, so a handler that keeps
    // triggering itself ends the frame. At most MAX_CALLS_QUEUED_DURING_A_PASS calls beyond those queued before it
    // run.
    // A handler's exception leaves the calls behind it queued for the next run.
    void processEvents();
    // Drops every queued call of event with its record, keeping the order of the rest.
    void removeCallbackFromQueue(Event* event);
    static constexpr int MAX_CALLS_QUEUED_DURING_A_PASS = 10000;
    // Files one load (or one include a script reads) may enter, each include counted every time it is read: a game
    // splits its dataset into tens of files and includes an object file a few hundred times at most, while two
    // includes of the next file on each of 26 levels would read 2^27.
    static constexpr int MAX_FILES_PER_READ = 4096;
    // Objects and animators one load (or one include a script reads) may build over all its files: a chapter holds a
    // few thousand, while 4095 reads of one include file of 2000 objects would build eight million.
    static constexpr int MAX_NODES_PER_READ = 65536;
    const harray<QueuedCall>& getEventQueue() const { return eventQueue; }

    Object* getFocusedObject() const { return focusedObject; }
    // Moves the focus: the holder loses it (FocusLost queued), the object is notified and gets FocusGained
    // queued. Focusing the holder again makes it lose and regain the focus.
    void focus(Object* object);
    // The holder, if any, loses the focus (FocusLost queued).
    void removeFocus();
    // Forgets the holder without events; for an object being deleted.
    void _clearFocus() { focusedObject = nullptr; }

    // Takes over a handler whose receiver lets go of it while that handler runs, and deletes it once the call
    // has returned; false when event is not running.
    bool _adoptIfExecuting(Event* event);

protected:
    stratum::String name;
    stratum::String filename;
    stratum::String filePath;
    stratum::String textsPath;
    bool loaded = false;
    Object* focusedObject = nullptr;
    Object* root = nullptr;
    // Hashed: a name is claimed or looked up on every create, destroy and find; listings go in name order.
    stratum::HashMap<stratum::String, Object*> objects;
    stratum::HashMap<stratum::String, Animator*> animators;
    stratum::Map<stratum::String, Texture*> textures;
    stratum::Map<stratum::String, BaseImage*> images;
    stratum::Map<stratum::String, stratum::String> texts;
    harray<QueuedCall> eventQueue;
    // The positions of the running passes (nested when a handler runs a pass); calls before one are left for the
    // next pass.
    harray<int*> passCursors;
    stratum::Map<stratum::String, stratxml::Document*> includeDocuments;

private:
    // Names generated in this load, with the type each was made from: a name written later in the files takes
    // precedence and the generated one moves on to the next free number.
    stratum::Map<stratum::String, stratum::String> generatedNames;
    // The files being read, outermost first: an include of one of them is a cycle.
    harray<stratum::String> readingFiles;
    // Files entered since the outermost one, itself included.
    int filesEntered = 0;
    // Objects and animators built since the outermost file was entered.
    int nodesBuilt = 0;
    // Fails with the chain when path is being read already or the read entered MAX_FILES_PER_READ files, else adds
    // it to the files being read.
    void _enterFile(const stratum::String& path);
    // Counts one more node of the read; fails with the chain past MAX_NODES_PER_READ.
    void _countNode();
    // A name for a node without one that no object or animator of this dataset has.
    stratum::String _generateName(const stratum::String& type);
    // Gives the node registered under a name generated in this load the next free generated name.
    void _moveGeneratedName(const stratum::String& name);
    void _applyPropertyElement(stratxml::Node* node, BaseObject* includedRoot, const stratum::String& path,
                               const stratum::String& prefix, const stratum::String& suffix);
    // Deletes animators and objects without either deleting another: each is detached and orphaned first.
    static void _deleteNodes(const harray<Animator*>& animatorList, const harray<Object*>& objectList);

    void runCall(const QueuedCall& call);
    // Removes the call at index and keeps the running passes' positions on their calls.
    void takeFromQueue(int index);
    // Whether the node is the one registered under its name.
    bool _isRegistered(BaseObject* object) const;
    // This dataset for its own registered node; another node's dataset after the forwarding log line.
    Dataset* _ownerOf(BaseObject* object, const char* verb, int line);
    // Enters the node in the map of its kind; false, with nothing entered, when an object or animator has its name.
    bool _claimName(BaseObject* node);
    // Removes a registered node from its map, taking the focus from it first.
    void _forget(BaseObject* object);
    // The pending part of destroyObjects for a detached node of this dataset (or of none).
    void _retireTree(BaseObject* node);
    // Retires nodes already forgotten by name, all of them before any handler goes: each tree they make is detached
    // from a parent outside them, and children outside them are detached and left to their owners.
    void _retireForgotten(const harray<BaseObject*>& nodes);
    // Detached roots of destroyed subtrees, waiting for freeRetired.
    harray<BaseObject*> retiredNodes;
    // What unloads and failed loads let go of, freed after the retired nodes that may still show it.
    harray<BaseImage*> retiredImages;
    harray<Texture*> retiredTextures;
    // The memory of _retireTree's two lists, kept between calls.
    harray<BaseObject*> spareWalk[2];
    template <typename M> static typename M::mapped_type _find(const M& map, const stratum::String& name);
    // A plain name in map, or a dotted one in the named dataset; a missing name throws with kind, or gives null
    // when kind is null.
    template <typename T>
    T* _lookup(const stratum::HashMap<stratum::String, T*>& map, T* (Dataset::*inOther)(const stratum::String&),
               const char* kind, const stratum::String& name, int line, int otherLine);

    // The handlers running now, innermost last (a handler may run the queue again).
    harray<Event*> executingEvents;
    // Running handlers their receivers have let go of.
    harray<Event*> orphanedEvents;
};

} // namespace lumenui

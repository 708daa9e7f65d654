/*
 * Builds a particle effect from its XML file and makes independent copies of a loaded one. Loading
 * walks the elements, creates spaces, emitters and affectors as it meets them, and notes by name
 * which affectors a space and which texture an emitter wants. Only after the whole tree is read
 * are those names bound to objects, so an element may refer to one that stands later in the file.
 * Copying replays the recorded attributes and names into new objects and binds them again by the
 * same step. The system owns its spaces and affectors and deletes them; texture records are only
 * pointed to.
 */
#include "particles/System.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/xml/Document.h"
#include "base/xml/Node.h"
#include "base/xml/Property.h"
#include "particles/Affector.h"
#include "particles/Emitter.h"
#include "particles/FileFormat.h"
#include "particles/Space.h"
#include "particles/affectors/TimedAffectors.h"
#include "particles/lumenparticle.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{

namespace
{

// The source lines the errors of a system have always been reported with.
constexpr int kAffectorReferenceLine = 298;
constexpr int kTextureReferenceLine = 310;
constexpr int kAffectorTypeLine = 375;

// An exception's text without its "[source:line] " prefix.
stratum::String plainText(const stratum::_Exception& error)
{
    // In "[x.cpp:12] bad value" the "] " is found at 9, so the text from 11 on, "bad value", is
    // kept. Callers add their own file and line, and without this cut the message would carry two
    // places. A message without such a prefix comes back unchanged.
    const stratum::String message = error.getMessage();
    if (message.startsWith("["))
    {
        const int end = static_cast<int>(message.find("] "));
        if (end > 0)
        {
            return message.substring(end + 2, -1);
        }
    }
    return message;
}

// When a name occurs twice in the element, the later value replaces the earlier one.
stratum::Map<stratum::String, stratum::String> attributesOf(stratxml::Node* node)
{
    stratum::Map<stratum::String, stratum::String> attributes;
    for (stratxml::Property* property = node->firstProperty(); property != nullptr; property = property->next())
    {
        attributes[property->getName()] = property->getValue();
    }
    return attributes;
}

} // namespace

System::System(const stratum::String& filename, const stratum::String& name)
    : ActiveObject(name, "System"), filename(filename)
{
}

// The affector container starts empty on purpose: taking over the other system's pointers would
// make both systems delete the same affectors. The flag of the "full" warning and the line numbers
// are not taken over, so a copy warns anew and its binding errors carry no line.
System::System(const System& other) : ActiveObject(other), AffectorContainer(), filename(other.filename), loaded(other.loaded)
{
    try
    {
        for (const auto& [textureName, record] : other.textures)
        {
            // A null record is passed on as null, so a reference to it fails in the copy just as
            // it does in the original.
            registerTexture(record != nullptr ? loadTexture(record->getFilename(), record->isCached()) : nullptr,
                            textureName);
        }
        for (Affector* original : other.affectors)
        {
            auto found = other.affectorAttributes.find(original);
            if (found != other.affectorAttributes.end())
            {
                _createAffector(found->second, 0);
            }
        }
        for (Space* original : other.spaces)
        {
            // The copied space arrives without emitters or affectors. It is put in the list at
            // once, so that the cleanup below reaches it if a later step throws.
            Space* space = new Space(*original);
            spaces.add(space);
            space->setSystem(this);
            // The reference maps are keyed by object, so each entry has to be stored again under
            // the new space or emitter. The names in them stay the same and are looked up among
            // this system's own affectors and textures.
            auto references = other.affectorReferences.find(original);
            if (references != other.affectorReferences.end())
            {
                affectorReferences[space] = references->second;
            }
            for (Emitter* originalEmitter : original->getEmitters())
            {
                Emitter* emitter = new Emitter(*originalEmitter);
                space->addEmitter(emitter);
                auto texture = other.textureReferences.find(originalEmitter);
                if (texture != other.textureReferences.end())
                {
                    textureReferences[emitter] = texture->second;
                }
            }
        }
        _resolveReferences();
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so what was built so
        // far has to be deleted here before the error goes on.
        _deleteContent();
        throw;
    }
}

System::~System()
{
    _deleteContent();
}

// Spaces go before the affectors, because they hold pointers to affectors they do not own. The
// maps keyed by spaces, emitters and affectors keep their entries, whose keys then point to
// deleted objects; call this only for a system that is about to end, as the destructor and the
// failed copy do.
void System::_deleteContent()
{
    for (Space* space : spaces)
    {
        delete space;
    }
    spaces.clear();
    for (Affector* affector : affectors)
    {
        delete affector;
    }
    affectors.clear();
}

template <typename Target>
void System::_apply(Target* target, stratxml::Node* node, const stratum::String& property,
                    const stratum::String& value)
{
    // The warning comes first, so it is logged even when the conversion below throws.
    _warnNonNumber(target->getPropertyDescriptions(), target->getName(), property, value, node->getLine());
    try
    {
        target->setProperty(property, value);
    }
    catch (const stratum::_Exception& error)
    {
        // The owner is named as it is called at this moment: an attribute that stands before the
        // name attribute is reported under the name the object had until then.
        throw stratum::_Exception(plainText(error) + stratum::format(" (attribute '%s' of '%s'), in file %s, line %d",
                                                                     property.c_str(), target->getName().c_str(),
                                                                     filename.c_str(), node->getLine()),
                                  "System", node->getLine());
    }
}

void System::_warnNonNumber(const harray<lumenui::PropertyDescription>& descriptions, const stratum::String& owner,
                            const stratum::String& property, const stratum::String& value, int line) const
{
    // A property without a description is passed over in silence, and the search ends at the first
    // description with the right name.
    for (const lumenui::PropertyDescription& description : descriptions)
    {
        if (description.name == property)
        {
            if (fileFormat::hasNonNumber(description.type, value))
            {
                const char* what = description.type == PropertyType::Int ? "a whole number" : "a number";
                stratum::Log::warningFormatted(logTag, "Attribute '%s' of '%s' is not %s: '%s', in file %s, line %d",
                                               property.c_str(), owner.c_str(), what, value.c_str(), filename.c_str(),
                                               line);
            }
            return;
        }
    }
}

void System::_throwUnknownAffectorType(const stratum::String& written, bool timed, int line) const
{
    stratum::String text = "Affector type '" + written + "' does not exist!";
    // The caller looked up the written type with the timed suffix added and found nothing. If the
    // type exists as written, the fault lies in the 'timings' and the message says so.
    if (timed && affectorFactories.hasKey(written))
    {
        text = "Affector type '" + written + "' cannot have 'timings'!";
        // Here the file already wrote the suffixed type and gave 'timings' as well, so the suffix
        // was looked for twice. Cutting the suffix's length off the end yields the type the file
        // should name.
        if (written.endsWith(fileFormat::kTimedSuffix))
        {
            const stratum::String plain = written.substring(0, static_cast<int>(written.size() - std::strlen(fileFormat::kTimedSuffix)));
            text += " A timed affector is written with the type it times and 'timings', as in type=\"" + plain + "\".";
        }
    }
    throw stratum::_Exception(text + stratum::format(", in file %s, line %d", filename.c_str(), line), "System",
                              kAffectorTypeLine);
}

void System::load()
{
    // A system without a file name, or one already loaded, is left as it is; a second call is
    // harmless and only logs.
    if (filename == "" || loaded)
    {
        stratum::Log::writePlain(logTag, "Already loaded: " + filename);
        return;
    }
    stratum::Log::writePlain(logTag, "Loading system: " + filename);
    // Set before the file is opened, so a load that throws is not tried again by a later call.
    // What was created up to the error stays owned by this system and goes with it.
    loaded = true;
    std::unique_ptr<stratxml::Document> document = std::make_unique<stratxml::Document>(filename);
    stratxml::Node* root = document->getRoot();
    // Cleared so that the test below can tell whether the file gave a name. If it did not, the
    // file name up to its first dot is used: "fx/smoke.xml" gives "fx/smoke", directory included.
    name = "";
    for (stratxml::Property* property = root->firstProperty(); property != nullptr; property = property->next())
    {
        _apply<ActiveObject>(this, root, property->getName(), property->getValue());
    }
    if (name == "")
    {
        const harray<stratum::String> parts = filename.split(".", -1, true);
        name = parts.size() > 0 ? parts[0] : filename;
    }
    for (stratxml::Node* child = root->firstChild(); child != nullptr; child = child->nextSibling())
    {
        if (*child == fileFormat::kSpace)
        {
            _loadSpace(child);
        }
        else if (*child == fileFormat::kAffector)
        {
            // Without a space the affector is only defined: it acts on no particles until some
            // space refers to it by name.
            _loadAffector(child, nullptr);
        }
        else if (*child == fileFormat::kTexture)
        {
            _loadTexture(child, nullptr);
        }
    }
    // Has to come last, since the names may belong to affectors and textures from any part of the
    // file.
    _resolveReferences();
}

// Counts afresh on each call from the spaces' own numbers of living particles. With 65000 alive,
// 65536 - 65000 leaves room for 536; at or above the bound the result is 0.
int System::_room() const
{
    int living = 0;
    for (const Space* space : spaces)
    {
        living += space->getAlive();
    }
    return std::max(kMaxLiving - living, 0);
}

void System::_reportFull(const Emitter& emitter)
{
    if (fullReported)
    {
        return;
    }
    fullReported = true;
    stratum::Log::warningFormatted(logTag,
                                   "Particle system '%s' (%s) keeps at most %d living particles; emitter '%s' makes "
                                   "no more until some die",
                                   name.c_str(), filename.c_str(), kMaxLiving, emitter.getName().c_str());
}

void System::_loadSpace(stratxml::Node* node)
{
    Space* space = new Space();
    // Listed before its attributes are read, so that a space whose attribute throws is still
    // deleted with the system.
    spaces.add(space);
    space->setSystem(this);
    for (stratxml::Property* property = node->firstProperty(); property != nullptr; property = property->next())
    {
        _apply(space, node, property->getName(), property->getValue());
    }
    for (stratxml::Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
    {
        if (*child == fileFormat::kEmitter)
        {
            _loadEmitter(child, space);
        }
        else if (*child == fileFormat::kAffector)
        {
            _loadAffector(child, space);
        }
    }
}

void System::_loadEmitter(stratxml::Node* node, Space* space)
{
    Emitter* emitter = new Emitter();
    // The space owns the emitter from here on, so an error in the attributes or textures below
    // does not leak it.
    space->addEmitter(emitter);
    for (stratxml::Property* property = node->firstProperty(); property != nullptr; property = property->next())
    {
        _apply(emitter, node, property->getName(), property->getValue());
    }
    for (stratxml::Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
    {
        if (*child == fileFormat::kTexture)
        {
            // An emitter draws with one texture: when it has several texture elements that give a
            // reference, the last one counts, though the earlier ones are registered too.
            _loadTexture(child, emitter);
        }
    }
}

// Makes an affector through the factory of its type, then sets the attributes one by one. Both
// loading and copying come through here: a line above 0 means the values come from the file and
// are checked with warnings, while 0 means they were recorded earlier.
Affector* System::_createAffector(const stratum::Map<stratum::String, stratum::String>& attributes, int line)
{
    stratum::Map<stratum::String, stratum::String> recorded = attributes;
    const stratum::String type = recorded[fileFormat::kType];
    auto factory = affectorFactories.find(type);
    // _loadAffector has checked the type before it calls, with a more detailed error, so for a
    // loaded file this does not normally trigger.
    if (factory == affectorFactories.end())
    {
        const stratum::String text = "Affector type '" + type + "' does not exist!";
        if (line > 0)
        {
            throw stratum::_Exception(text + stratum::format(", in file %s, line %d", filename.c_str(), line), "System",
                                      kAffectorTypeLine);
        }
        throw stratum::_Exception(text, "System", kAffectorTypeLine);
    }
    auto given = recorded.find(fileFormat::kName);
    Affector* affector = factory->second(given != recorded.end() ? given->second : "");
    // Owned by the system before any attribute is set, so an attribute that throws does not leak
    // it.
    affectors.add(affector);
    // The affector's own name is recorded rather than the one given, which may be absent.
    // References go by name, so a copy must re-create the affector under exactly this one.
    recorded[fileFormat::kName] = affector->getName();
    affectorAttributes[affector] = recorded;
    for (const auto& [property, value] : recorded)
    {
        // The type has done its work in choosing the factory and is not a property to set.
        if (property == fileFormat::kType)
        {
            continue;
        }
        if (line > 0)
        {
            _warnNonNumber(affector->getPropertyDescriptions(), affector->getName(), property, value, line);
            // Too few keys only cause a warning; the value is still set below.
            if (property == fileFormat::kTimings && Affectors::countTimingKeys(value) < 2)
            {
                stratum::Log::warningFormatted(logTag,
                                               "Incorrect usage of 'timings' for Affector '%s': '%s' needs at least "
                                               "two 'time:value' keys of different times, in file %s, line %d",
                                               affector->getName().c_str(), value.c_str(), filename.c_str(), line);
            }
        }
        try
        {
            affector->setProperty(property, value);
        }
        catch (const stratum::_Exception& error)
        {
            throw stratum::_Exception(plainText(error) +
                                          stratum::format(" (attribute '%s' of '%s'), in file %s, line %d",
                                                          property.c_str(), affector->getName().c_str(),
                                                          filename.c_str(), line),
                                      "System", line);
        }
    }
    return affector;
}

// A type defines a new affector, and a space that contains the element also refers to it. Without
// a type, a reference alone points to an affector defined elsewhere. If both are given the type
// wins, and an element with neither is ignored.
void System::_loadAffector(stratxml::Node* node, Space* space)
{
    stratum::Map<stratum::String, stratum::String> attributes = attributesOf(node);
    stratum::String reference;
    if (attributes.hasKey(fileFormat::kType))
    {
        const stratum::String written = attributes[fileFormat::kType];
        const bool timed = attributes.hasKey(fileFormat::kTimings);
        if (timed)
        {
            // The presence of 'timings' selects the timed variant. The suffixed type is what gets
            // recorded, so a copy finds the timed factory directly and must not add the suffix
            // again.
            attributes[fileFormat::kType] = written + fileFormat::kTimedSuffix;
        }
        if (!affectorFactories.hasKey(attributes[fileFormat::kType]))
        {
            _throwUnknownAffectorType(written, timed, node->getLine());
        }
        reference = _createAffector(attributes, node->getLine())->getName();
    }
    else if (attributes.hasKey(fileFormat::kReference))
    {
        reference = attributes[fileFormat::kReference];
    }
    else
    {
        return;
    }
    if (space != nullptr)
    {
        // Name and line are added together, so the same index in both lists belongs to the same
        // element; the binding step relies on this for its errors.
        affectorReferences[space].add(reference);
        affectorReferenceLines[space].add(node->getLine());
    }
}

void System::_loadTexture(stratxml::Node* node, Emitter* emitter)
{
    const stratum::Map<stratum::String, stratum::String> attributes = attributesOf(node);
    stratum::String reference;
    auto file = attributes.find(fileFormat::kFilename);
    if (file != attributes.end())
    {
        auto given = attributes.find(fileFormat::kName);
        // Without a name, the texture is known by its file name as written, not by the joined
        // path. In "fx/smoke.xml" a texture with filename "puff" is loaded from "fx/puff", but
        // references call it "puff".
        reference = given != attributes.end() ? given->second : file->second;
        auto cached = attributes.find(fileFormat::kCached);
        const stratum::String path = stratum::Path::join(stratum::Path::directoryOf(filename), file->second, false);
        Texture* texture = loadTexture(path, cached != attributes.end() && cached->second.toBool());
        // A texture that could not be loaded does not stop the load here; the path is kept for a
        // later message. An error follows only if an emitter refers to the texture. Without a
        // render system the picture cannot be looked up, so nothing is noted.
        if (texture == nullptr && lumen::mainRenderSystem != nullptr &&
            lumen::mainRenderSystem->findTextureResource(path) == "")
        {
            missingPictures[reference] = path;
        }
        registerTexture(texture, reference);
    }
    else if (attributes.hasKey(fileFormat::kReference))
    {
        reference = attributes.find(fileFormat::kReference)->second;
    }
    else
    {
        return;
    }
    if (emitter != nullptr)
    {
        textureReferences[emitter] = reference;
        textureReferenceLines[emitter] = node->getLine();
    }
}

bool System::registerTexture(Texture* texture, const stratum::String& textureName)
{
    const stratum::String key = textureName != "" ? textureName : lumen::generateName(name + "_Texture");
    // A null texture counts as a value too, so a second null is refused under its new name.
    // Binding treats a missing name and a null texture alike, so the reference fails either way.
    if (textures.hasKey(key) || textures.hasValue(texture))
    {
        return false;
    }
    textures[key] = texture;
    return true;
}

// Binds the recorded names: first the affectors of each space, in the order the file listed them,
// then the texture of each emitter. The first name that cannot be found ends it with an exception,
// leaving the earlier bindings in place.
void System::_resolveReferences()
{
    for (Space* space : spaces)
    {
        auto references = affectorReferences.find(space);
        if (references == affectorReferences.end())
        {
            continue;
        }
        // In a copy there are no recorded lines, and the lookup creates an empty list. That is why
        // the index is checked below before a line is put into the error.
        const harray<int>& lines = affectorReferenceLines[space];
        for (int i = 0; i < references->second.size(); ++i)
        {
            const stratum::String& reference = references->second[i];
            Affector* affector = getAffector(reference);
            if (affector == nullptr)
            {
                const stratum::String text = "Affector reference '" + reference + "' does not exist!";
                if (i < lines.size())
                {
                    throw stratum::_Exception(
                        text + stratum::format(", in file %s, line %d", filename.c_str(), lines[i]), "System",
                        kAffectorReferenceLine);
                }
                throw stratum::_Exception(text, "System", kAffectorReferenceLine);
            }
            space->addAffector(affector);
        }
    }
    for (Space* space : spaces)
    {
        for (Emitter* emitter : space->getEmitters())
        {
            auto reference = textureReferences.find(emitter);
            // An emitter without a texture element is no error; it is just left without a texture
            // from here.
            if (reference == textureReferences.end())
            {
                continue;
            }
            auto texture = textures.find(reference->second);
            if (texture == textures.end() || texture->second == nullptr)
            {
                // The cause, when it is a picture file that is not there, follows the message.
                auto missing = missingPictures.find(reference->second);
                stratum::String text = "Texture reference '" + reference->second + "' does not exist!";
                if (missing != missingPictures.end())
                {
                    text += " Its picture file '" + missing->second + "' is missing";
                }
                auto line = textureReferenceLines.find(emitter);
                if (line != textureReferenceLines.end())
                {
                    throw stratum::_Exception(
                        text + stratum::format(", in file %s, line %d", filename.c_str(), line->second), "System",
                        kTextureReferenceLine);
                }
                throw stratum::_Exception(text, "System", kTextureReferenceLine);
            }
            emitter->setTexture(texture->second->getTexture());
        }
    }
}

void System::draw(const lumen::Color& color, const planar::Vector2& offset)
{
    // A fully transparent colour draws nothing, so the spaces are not asked at all.
    if (!visible || color.a == 0)
    {
        return;
    }
    for (Space* space : spaces)
    {
        space->draw(color, offset);
    }
}

// With equal names the first space in file order is returned; without a match the result is null.
Space* System::getSpace(const stratum::String& spaceName) const
{
    for (Space* space : spaces)
    {
        if (space->getName() == spaceName)
        {
            return space;
        }
    }
    return nullptr;
}

// Builds a new list on each call, space by space. The emitters in it still belong to their spaces,
// so the pointers last no longer than the system does.
harray<Emitter*> System::getEmitters() const
{
    harray<Emitter*> result;
    for (Space* space : spaces)
    {
        for (Emitter* emitter : space->getEmitters())
        {
            result.add(emitter);
        }
    }
    return result;
}

// Emitter names are not required to be unique across spaces: the first match wins, with the spaces
// searched in order, and null means there is none.
Emitter* System::getEmitter(const stratum::String& emitterName) const
{
    for (Emitter* emitter : getEmitters())
    {
        if (emitter->getName() == emitterName)
        {
            return emitter;
        }
    }
    return nullptr;
}

} // namespace lumenparticle

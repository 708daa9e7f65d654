// lumenparticle::System: one particle effect as its XML file describes it: spaces with emitters, the affectors
// they use and the textures the emitters draw with. Systems are loaded once per file and handed out as copies.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/planar/Vector2.h"
#include "particles/ActiveObject.h"
#include "platform/Color.h"
#include "ui/PropertyDescription.h"

namespace stratxml
{
class Node;
}

namespace lumenparticle
{
class Emitter;
class Space;
class Texture;

class System : public ActiveObject, public AffectorContainer
{
public:
    // The most particles the emitters of one system keep living together, over all its spaces (each emitter also
    // stops at its own limit): one emitter at its cap fits, forty would stall every frame.
    static constexpr int kMaxLiving = 65536;

    // An empty name becomes "System" and a running number; nothing is read until load.
    explicit System(const stratum::String& filename = "", const stratum::String& name = "");
    // Re-creates the affectors from their recorded attributes, copies spaces and emitters without particles and
    // shares the texture records.
    System(const System& other);
    ~System() override;

    // Reads the file once; errors of the file are thrown as stratum::_Exception naming the file and the line of
    // the element at fault.
    void load();
    void draw(const lumen::Color& color, const planar::Vector2& offset);
    stratum::Map<stratum::String, Texture*> getTextures() const { return textures; }
    // False, changing nothing, when the name or the record is registered already.
    bool registerTexture(Texture* texture, const stratum::String& name = "");
    Space* getSpace(const stratum::String& name) const;
    harray<Emitter*> getEmitters() const;
    Emitter* getEmitter(const stratum::String& name) const;

    // How many more particles the emitters may make now; never below 0.
    int _room() const;
    // Warns, once per system, that the bound held the emitter back.
    void _reportFull(const Emitter& emitter);

    const stratum::String& getFilename() const { return filename; }
    bool isLoaded() const { return loaded; }
    const harray<Space*>& getSpaces() const { return spaces; }

protected:
    void _loadSpace(stratxml::Node* node);
    void _loadEmitter(stratxml::Node* node, Space* space);
    void _loadAffector(stratxml::Node* node, Space* space);
    void _loadTexture(stratxml::Node* node, Emitter* emitter);
    void _resolveReferences();
    Affector* _createAffector(const stratum::Map<stratum::String, stratum::String>& attributes, int line);
    // Runs one attribute's setProperty, turning a conversion error into one that names the file and line.
    template <typename Target>
    void _apply(Target* target, stratxml::Node* node, const stratum::String& name, const stratum::String& value);
    // Warns, naming the file, when a text read as a number is not one; the value is used as it reads.
    void _warnNonNumber(const harray<lumenui::PropertyDescription>& descriptions, const stratum::String& owner,
                        const stratum::String& property, const stratum::String& value, int line) const;
    // The error for a type without a factory, naming the type as the file wrote it.
    [[noreturn]] void _throwUnknownAffectorType(const stratum::String& written, bool timed, int line) const;
    // Deletes the spaces (with their emitters and particles) and the affectors.
    void _deleteContent();

    stratum::String filename;
    bool loaded = false;
    harray<Space*> spaces;
    stratum::Map<stratum::String, Texture*> textures;
    stratum::Map<Affector*, stratum::Map<stratum::String, stratum::String>> affectorAttributes;
    stratum::Map<Space*, harray<stratum::String>> affectorReferences;
    stratum::Map<Emitter*, stratum::String> textureReferences;
    // Lines of the elements that made each reference, for the errors of resolution; empty in copies.
    stratum::Map<Space*, harray<int>> affectorReferenceLines;
    stratum::Map<Emitter*, int> textureReferenceLines;
    // The path of each texture whose picture file was not found, named in the error of a reference to it.
    stratum::Map<stratum::String, stratum::String> missingPictures;
    bool fullReported = false;
};

} // namespace lumenparticle

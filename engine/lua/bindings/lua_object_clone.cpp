// object.clone and object.attachFromFile: ready-made objects added to a running tree.
#include <memory>
#include <unordered_set>

#include <lua.hpp>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/planar/Vector2.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/bindings/lua_object.h"
#include "engine/objects/EngineOwned.h"
#include "platform/lumenUtil.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lua_object
{

clone::clone() : LuaCppFunction("clone", "o?s", 3) {}

void clone::execute()
{
    lumenui::BaseObject* found = LuaInterface::getObject(state, 1);
    const lumenui::Object* source = dynamic_cast<lumenui::Object*>(found);
    if (source == nullptr)
    {
        LuaInterface::raiseError(state, stratum::format("object.clone() supports only object types, '%s' is of class "
                                                        "'%s'",
                                                        found->getName().c_str(), found->getClassName().c_str()));
    }
    // The copy is the object alone (its class's own parts aside): its children are not copied.
    if (!source->isCopyable())
    {
        LuaInterface::raiseError(state, "object.clone(): '" + source->getName() + "' is of class '" +
                                            source->getClassName() + "', which cannot be copied.");
    }
    const int count = lua_gettop(state);
    lumenui::Object* parent = count >= 2 && !lua_isnil(state, 2) ? getObjectArg(2) : source->getParent();
    if (parent == nullptr)
    {
        LuaInterface::raiseError(state, "object.clone(): '" + source->getName() +
                                            "' has no parent, the copy needs a parent argument.");
    }
    const stratum::String copyName = count >= 3 ? getStringArg(3) : lumen::generateName(source->getClassName());
    // The copy's descendants keep their names: an engine object's parts would come out under the engine's names.
    refuseReservedName(state, "object.clone", copyName);
    for (const lumenui::BaseObject* descendant : source->getDescendants())
    {
        refuseReservedName(state, "object.clone", descendant->getName());
    }
    std::unique_ptr<lumenui::Object> copy(source->clone());
    // Copying may run script (an animator's custom function on attach), which may have destroyed the parent.
    if (parent->isRetired())
    {
        LuaInterface::raiseError(state, "object.clone(): '" + parent->getName() +
                                            "', the copy's parent, was destroyed while the copy was made.");
    }
    copy->setName(copyName);
    lumenui::Dataset* dataset = parent->getDataset();
    // The copy's subtree keeps the source's names: all of it is registered or none.
    lumenui::Object* added = dataset != nullptr ? dataset->adopt(std::move(copy)) : copy.release();
    try
    {
        parent->addChild(added);
    }
    catch (const stratum::_Exception&)
    {
        // Nothing half-added stays behind.
        if (dataset != nullptr)
        {
            dataset->destroyObjects(added);
        }
        else
        {
            delete added;
        }
        throw;
    }
    pushObject(added);
}

attachFromFile::attachFromFile() : LuaCppFunction("attachFromFile", "osssnn", 6) {}

void attachFromFile::execute()
{
    lumenui::Object* parent = getObjectArg(1);
    stratum::String file = getFileNameArg(2, "object.attachFromFile");
    lumenui::Dataset* dataset = parent->getDataset();
    stratum::String datasetName;
    stratum::String rest;
    if (file.split(":", datasetName, rest))
    {
        dataset = lumenui::getDatasetByName(datasetName);
        file = rest;
    }
    if (dataset == nullptr)
    {
        LuaInterface::raiseError(state, "object.attachFromFile(): parent '" + parent->getName() +
                                            "' belongs to no dataset.");
    }
    const int count = lua_gettop(state);
    stratum::String prefix = count >= 3 ? getStringArg(3) : stratum::String();
    if (prefix.empty())
    {
        prefix = lumen::generateName(parent->getName()) + "/";
    }
    const stratum::String suffix = count >= 4 ? getStringArg(4) : stratum::String();
    // Both coordinates or none: a lone x is ignored.
    planar::Vector2 offset;
    if (count == 6)
    {
        offset.x = static_cast<float>(LuaInterface::optNumber(state, 5, 0.0));
        offset.y = static_cast<float>(LuaInterface::optNumber(state, 6, 0.0));
    }
    refuseReservedName(state, "object.attachFromFile", prefix);
    const harray<lumenui::BaseObject*> children = parent->getChildren();
    const std::unordered_set<lumenui::BaseObject*> before(children.begin(), children.end());
    // A file refused part-way (a tree too deep, a taken name, a name of the engine's) leaves nothing of itself
    // under the parent; a set, so that a parent of many children costs one look-up each.
    const auto takeBack = [&]
    {
        for (lumenui::BaseObject* child : parent->getChildren())
        {
            if (before.count(child) == 0)
            {
                dataset->destroyObjects(child);
            }
        }
    };
    lumenui::BaseObject* root = nullptr;
    try
    {
        root = dataset->parseObjectIncludeFile(stratum::Path::join(dataset->getFilePath(), file), parent, prefix,
                                               suffix, offset);
    }
    catch (const stratum::_Exception&)
    {
        takeBack();
        throw;
    }
    if (root != nullptr)
    {
        for (const lumenui::BaseObject* node : harray<lumenui::BaseObject*>({root}) + root->getDescendants())
        {
            if (tarn::refuseReservedName(node->getName()) != "")
            {
                const stratum::String name = node->getName();
                takeBack();
                refuseReservedName(state, "object.attachFromFile", name);
            }
        }
    }
    if (root == nullptr)
    {
        LuaInterface::raiseError(state, "object.attachFromFile(): '" + file +
                                            "' holds no object: the root element of an include file, of any name, "
                                            "holds one <Object> (or <Animator>) element.");
    }
    pushObject(root);
    pushString(dataset->getName() + "." + prefix);
}

} // namespace lua_object

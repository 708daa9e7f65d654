// The framework's exceptions: registration clashes, missing names, failed typed look-ups and tree misuse.
#pragma once

#include "base/hexception.h"

namespace lumenui
{

// kind + " already exists: " + name + " in " + dataset name.
class _ObjectExistsException : public stratum::_Exception
{
public:
    _ObjectExistsException(const stratum::String& kind, const stratum::String& name,
                           const stratum::String& datasetName, const stratum::String& sourceFile, int line);
    stratum::String getType() const override;
};

// kind + " doesn't exist: " + name + " in " + dataset name.
class _ObjectNotExistsException : public stratum::_Exception
{
public:
    _ObjectNotExistsException(const stratum::String& kind, const stratum::String& name,
                              const stratum::String& datasetName, const stratum::String& sourceFile, int line);
    stratum::String getType() const override;
};

// A typed look-up found the name but not the class; always located in the dataset module.
class _InvalidObjectTypeCast : public stratum::_Exception
{
public:
    _InvalidObjectTypeCast(const stratum::String& kind, const stratum::String& name,
                           const stratum::String& datasetName);
    stratum::String getType() const override;
};

// Attaching a node that already has a parent; always located in the object module.
class _ObjectHasParentException : public stratum::_Exception
{
public:
    _ObjectHasParentException(const stratum::String& childName, const stratum::String& parentName);
    stratum::String getType() const override;
};

// Detaching a node from an object it is not a child of; always located in the object module.
class _ObjectNotChildException : public stratum::_Exception
{
public:
    _ObjectNotChildException(const stratum::String& childName, const stratum::String& parentName);
    stratum::String getType() const override;
};

// Registering a second factory under one name; always located in the framework module.
class _ObjectFactoryExistsException : public stratum::_Exception
{
public:
    _ObjectFactoryExistsException(const stratum::String& kind, const stratum::String& name);
    stratum::String getType() const override;
};

// Removing a factory that is not registered ("doesn't exists" is the system's own wording).
class _ObjectFactoryNotExistsException : public stratum::_Exception
{
public:
    _ObjectFactoryNotExistsException(const stratum::String& kind, const stratum::String& name,
                                     const stratum::String& sourceFile, int line);
    stratum::String getType() const override;
};

} // namespace lumenui

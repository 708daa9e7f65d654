// The declaration and shared definitions of an animator class that drives one value of its parent.
#pragma once

#include "ui/Animator.h"

// Each class: construction from a name with the animator defaults, a copy, its class name (the name its
// factory is registered under), a factory returning a new instance owned by the caller, and the value step.
#define LUMENUI_DECLARE_ANIMATOR(ClassName)                                                                            \
    class ClassName : public Animator                                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit ClassName(const stratum::String& name);                                                               \
        ClassName* clone() const override;                                                                             \
        stratum::String getClassName() const override;                                                                \
        void update(float timeDelta) override;                                                                         \
        static Animator* createInstance(const stratum::String& name);                                                  \
                                                                                                                       \
    protected:                                                                                                         \
        float _getObjectValue() override;                                                                              \
        void _setObjectValue(float value) override;                                                                    \
    }

// The shared definitions, for a source file inside namespace lumenui::Animators; Step is _updateValue or
// _updateChannel.
#define LUMENUI_DEFINE_ANIMATOR(ClassName, Step)                                                                       \
    ClassName::ClassName(const stratum::String& name) : Animator(name) {}                                              \
    ClassName* ClassName::clone() const { return new ClassName(*this); }                                               \
    stratum::String ClassName::getClassName() const { return #ClassName; }                                             \
    void ClassName::update(float timeDelta) { Step(timeDelta); }                                                       \
    Animator* ClassName::createInstance(const stratum::String& name) { return new ClassName(name); }


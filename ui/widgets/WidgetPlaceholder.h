// lumenui::WidgetPlaceholder: a plain object that stands for a widget class until that widget is built, so
// that datasets naming it load and every registered type name creates an object of its class name.
#pragma once

#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"
#include "ui/widgets/ProgressBase.h"

namespace lumenui
{

// The name is a template argument, so each class name makes its own type with its own
// createInstance, although the bodies are the same. The argument has to be an array with static
// storage, like those in widgetNames; a string literal is not accepted there.
template <const char* ClassName> class WidgetPlaceholder : public Object
{
public:
    explicit WidgetPlaceholder(const stratum::String& name) : Object(name) {}
    // The implicit copy constructor does the work, so the copy holds whatever Object's copy
    // constructor gives it; this class adds no state.
    WidgetPlaceholder* clone() const override { return new WidgetPlaceholder(*this); }
    stratum::String getClassName() const override { return ClassName; }
    // Inside the template the bare class name means this instantiation, so the new object reports
    // the same ClassName as the type it was created through.
    static Object* createInstance(const stratum::String& name) { return new WidgetPlaceholder(name); }
};

// The progress widgets are image boxes that also carry a progress value.
template <const char* ClassName> class ProgressPlaceholder : public ImageBox, public ProgressBase
{
public:
    // Only the image box takes the name; the progress part is default-constructed.
    explicit ProgressPlaceholder(const stratum::String& name) : ImageBox(name) {}
    ProgressPlaceholder* clone() const override { return new ProgressPlaceholder(*this); }
    stratum::String getClassName() const override { return ClassName; }
    static Object* createInstance(const stratum::String& name) { return new ProgressPlaceholder(name); }
};

namespace widgetNames
{
// Inline gives each array one address in the whole program. Template arguments of pointer type are
// compared by address, so source files that include this header agree on the placeholder types.
// The separate namespace lets the aliases below reuse the same names.
inline constexpr char CallbackObject[] = "CallbackObject";
inline constexpr char FilledRect[] = "FilledRect";
inline constexpr char GridView[] = "GridView";
inline constexpr char GridViewCell[] = "GridViewCell";
inline constexpr char GridViewRow[] = "GridViewRow";
inline constexpr char GridViewRowTemplate[] = "GridViewRowTemplate";
inline constexpr char OptionButton[] = "OptionButton";
// This name and the next go to ProgressPlaceholder, the others to WidgetPlaceholder.
inline constexpr char ProgressBar[] = "ProgressBar";
inline constexpr char ProgressCircle[] = "ProgressCircle";
inline constexpr char Rect[] = "Rect";
inline constexpr char TreeView[] = "TreeView";
inline constexpr char TreeViewExpander[] = "TreeViewExpander";
inline constexpr char TreeViewImage[] = "TreeViewImage";
inline constexpr char TreeViewLabel[] = "TreeViewLabel";
inline constexpr char TreeViewNode[] = "TreeViewNode";
inline constexpr char ToggleButton[] = "ToggleButton";
} // namespace widgetNames

using CallbackObject = WidgetPlaceholder<widgetNames::CallbackObject>;
using FilledRect = WidgetPlaceholder<widgetNames::FilledRect>;
using GridView = WidgetPlaceholder<widgetNames::GridView>;
using GridViewCell = WidgetPlaceholder<widgetNames::GridViewCell>;
using GridViewRow = WidgetPlaceholder<widgetNames::GridViewRow>;
using GridViewRowTemplate = WidgetPlaceholder<widgetNames::GridViewRowTemplate>;
using OptionButton = WidgetPlaceholder<widgetNames::OptionButton>;
using ProgressBar = ProgressPlaceholder<widgetNames::ProgressBar>;
using ProgressCircle = ProgressPlaceholder<widgetNames::ProgressCircle>;
using Rect = WidgetPlaceholder<widgetNames::Rect>;
using TreeView = WidgetPlaceholder<widgetNames::TreeView>;
using TreeViewExpander = WidgetPlaceholder<widgetNames::TreeViewExpander>;
using TreeViewImage = WidgetPlaceholder<widgetNames::TreeViewImage>;
using TreeViewLabel = WidgetPlaceholder<widgetNames::TreeViewLabel>;
using TreeViewNode = WidgetPlaceholder<widgetNames::TreeViewNode>;
using ToggleButton = WidgetPlaceholder<widgetNames::ToggleButton>;

} // namespace lumenui

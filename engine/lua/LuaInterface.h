// LuaInterface: the engine's one Lua state; running code in it, moving values across, registering bindings, raising errors.
//
// Lua is built as C here: a Lua error is a longjmp, and a longjmp past a C++ object with a destructor is undefined.
// The rule that keeps every binding safe:
// - Every native function the engine registers runs through one boundary (see registerFunction) that calls it
//   inside try, leaves the C++ scope and only then raises the Lua error. Inside a binding, raiseError and the
//   argument checks throw instead of jumping; an engine exception that escapes a binding becomes a script error.
// - Any Lua API call may raise: an allocation failure, or a __gc finaliser the collector runs inside it. So the
//   state only collects and only lets an allocation fail while script code runs: inside a protected call the
//   engine makes through protectedCall (LuaBoundary.h) and outside every binding. While a binding or other engine
//   code runs the collector is stopped, and an allocation is met even where script code's would fail: past the
//   state's heap limit (which binds script code only), and when the C heap refuses, from a reserve the state gives
//   back to it (taken again before script code runs). The failure is remembered and the binding's boundary raises
//   "not enough memory" once the binding's frame is gone. Bindings may therefore push freely while C++ objects live
//   in their frame. What does not hold: a binding the C heap refuses again once the reserve is spent ends the
//   process with a log line, since the library's error would longjmp through its frame.
// - What still raises: metamethods (lua_gettable, lua_settable, lua_concat, ... on values scripts made), lua_error,
//   the raising luaL_check* and lua_call. Bindings call none of them while a C++ object lives in their frame; they
//   reach metamethods through protectedGetTable and run script code through protectedCall (execute, callFunction).
// - A binding class has one static instance: per-call state lives on the C++ stack (see LuaCppFunction::call),
//   so a binding that runs script code survives that code calling it again.
#pragma once

#include <atomic>
#include <initializer_list>
#include <variant>

#include "base/hcontainer.h"
#include "base/hexception.h"
#include "base/hstring.h"

struct lua_State;
struct luaL_Reg;

namespace lumenui
{
class BaseObject;
class Dataset;
class PropertyDescription;
} // namespace lumenui
typedef int (*lua_CFunction)(lua_State* L);

namespace LuaInterface
{

// The engine's state, from init to destroy; changed by the main thread only. Atomic because the termination
// signal's handler reads it to interrupt a running script: destroy clears it before closing the state.
extern std::atomic<lua_State*> mainState;

// Creates the state, opens the standard libraries, makes the tables "tarn", "ui" and "cfg", registers the
// globals error and warning and every script namespace, runs the "-e" setting and the scripts of "data/lib/" (a
// failing one logs "ERROR: " with the message and ends the process through the fatal box "Scripting Error!").
void init();
// Closes the state; does nothing when there is none.
void destroy();
stratum::String getLuaVersion();
// A line under the tag "scripting".
void log(const stratum::String& message);
// An error raised outside every protected call: the fatal box "TARN: Lua Internal Error"; does not return.
void onUnprotectedError(const stratum::String& text);
// The library's panic text: a line under the tag "lua".
void onPanic(const stratum::String& text);
// Makes the script running in the state, if any, fail with the error "interrupted" at its next instruction, once.
// Safe in a signal handler: it only arms a debug hook.
void interruptScript();
// What a termination request arms: the same, in the main state and in every coroutine, but only for a script still
// running INTERRUPT_AFTER_SECONDS after the call (looked at every RUNAWAY_LOOK_INSTRUCTIONS instructions). The frame
// that sees the request takes it back (clearInterruption), so an ordinary script running as the request comes
// finishes, and only one that runs away from the frame is interrupted, whatever it calls. Safe in a signal handler.
constexpr double INTERRUPT_AFTER_SECONDS = 1.0;
constexpr int RUNAWAY_LOOK_INSTRUCTIONS = 1000;
void interruptRunawayScript();
// Takes back an interruption no script met yet (the request came while no script ran), so that the scripts of the
// quit path it leads to run normally. A hook a script set itself stays.
void clearInterruption();

// What the frame asks of the UI controller while it exists (debug mode for warnings, developer-mode timing
// of every Lua call). The UI controller installs itself with setController and removes itself with nullptr.
class Controller
{
public:
    virtual ~Controller();
    virtual bool isDebugMode() const = 0;
    virtual bool isDeveloperMode() const = 0;
    virtual void setLuaCallStart(unsigned int tick) = 0;
    virtual void addLuaTime() = 0;
};
void setController(Controller* controller);
Controller* getController();

// ---- Running code -------------------------------------------------------------------------------------------------
// An environment is "" (the globals), a global table's name, or "<global table>.<field>".

// Runs the code with the traceback as message handler; throws _LuaError on any failure. The stack is left as found.
void execute(lua_State* L, const stratum::String& code, const stratum::String& environment = "",
             const stratum::String& chunkName = "");
// Runs the code keeping all results; returns their count. On success the results lie on top of the stack with
// the table "debug" and its "traceback" directly below them; the caller removes all of them.
int executeWithResults(lua_State* L, const stratum::String& code, const stratum::String& environment = "",
                       const stratum::String& chunkName = "");
// Runs the code on the main state and gives the text of every result (valueToString), first result first.
int executeAndGetResults(const stratum::String& code, const stratum::String& environment,
                         harray<stratum::String>& results, const stratum::String& chunkName = "");
// Where failing code came from: the chunk name, "pre-compiled code", or the code (cut after 199 bytes).
stratum::String describeChunk(const stratum::String& code, const stratum::String& chunkName);

// A point a handler receives as the table {x=, y=}.
struct Point
{
    double x = 0.0;
    double y = 0.0;
};
// A value a handler receives: a number, a boolean, a string, or a list of strings or points (a sequence table).
using Argument = std::variant<double, bool, stratum::String, harray<stratum::String>, harray<Point>>;

// Calls the function the dotted name designates (looked up in the environment's table when one is given) with the
// arguments pushed as values and the traceback as message handler. Returns false, calling nothing, when the name
// designates no function, a container along it is not a table or the look-up raises (a guard on undefined globals;
// an interruption still throws); the last two log a warning once per name. With results, the text of every result
// (valueToString) is added to them, first result first. A failing call throws _LuaError described by the context
// ("function '<name>'" when it is empty). The stack is left as found.
bool callFunction(lua_State* L, const stratum::String& name, std::initializer_list<Argument> arguments = {},
                  harray<stratum::String>* results = nullptr, const stratum::String& environment = "",
                  const stratum::String& context = "");

// Dotted-name queries ("ui.OnPointerPressed"); a container along the path that is not a table throws
// stratum::_Exception "lua symbol not found: ...", a raising look-up _LuaError.
bool symbolExists(const stratum::String& name);
// Whether an optional handler is defined: never throws. A look-up that raises or meets a non-table answers false
// and logs a warning once per name.
bool isFunction(const stratum::String& name);
// Whether the global of exactly that name (dots and all) is a function, looked up as _G[name] is; a failing
// look-up throws _LuaError. Compiles nothing, so it suits a per-frame question.
bool isGlobalFunction(const stratum::String& name);
bool isTable(lua_State* L, const stratum::String& name);
stratum::String getGlobalString(const stratum::String& name);
// The Lua type name ("nil", "boolean", "number", "string", "table", ...) of what the name designates.
stratum::String getGlobalTypeName(const stratum::String& name);
// The Lua truth of what the name designates: false for nil and false, true for anything else.
bool getGlobalBoolean(const stratum::String& name);
stratum::String getGlobalStringOfMainState(const stratum::String& name);

// ---- Engine environments ------------------------------------------------------------------------------------------
// The tables chapter and scene code runs in are kept by the engine (in the registry) under their environment names,
// and found there first when code runs in an environment. Scripts see them as globals too (`<chapter>`,
// `<chapter>.<scene>`, `<chapter>.scene`, `chapter`), but the engine never reads those back: a game that reuses one
// of the names breaks only its own use of it. None of these runs script code.

// Makes the chapter's table (falling back to the globals) and sets the global of the chapter's name to it.
void createChapterEnvironment(const stratum::String& chapter);
// Forgets the chapter's table and its scenes' tables; clears the global of its name when that still holds the table.
void dropChapterEnvironment(const stratum::String& chapter);
// Makes the scene's table, with root_object the root's handle, falling back to the globals; the chapter's table gets
// it as the field of the scene's name and as its field "scene".
void createSceneEnvironment(const stratum::String& chapter, const stratum::String& scene, lumenui::BaseObject* root);
// Forgets the scene's table and clears the chapter table's fields that still hold it.
void dropSceneEnvironment(const stratum::String& chapter, const stratum::String& scene);
// Sets the global `chapter` to the chapter's table, unless a script has put a value of its own there.
void setCurrentChapterGlobal(const stratum::String& chapter);
// A field of an engine environment as the environment reads it, without metamethods: the table's own value, else
// the global of that name. The type is Lua's type name; strings and numbers give their text, booleans "1" or "0".
struct RawField
{
    stratum::String type = "nil";
    stratum::String text;
};
RawField getRawEnvironmentField(const stratum::String& environment, const stratum::String& field);

// Reads a script from the game data; throws stratum::_Exception "Lua file '<path>' not found".
void readScriptFile(const stratum::String& path, stratum::String& text);
// How deep loadScriptsFromFolder walks below its folder: a script library nests a folder or two; deeper is a walk
// gone wrong (folders mounted into themselves), which would run every script once per level.
constexpr int MAX_SCRIPT_FOLDER_DEPTH = 8;
// Runs every ".lua" file of the folder (sorted by lower-cased name), then each sub-folder, depth first. A sub-folder
// that is a symbolic link is not entered (a warning), nor one deeper than MAX_SCRIPT_FOLDER_DEPTH (an error). The
// first failing file ends the walk: its error is thrown (_LuaError, or the read error).
void loadScriptsFromFolder(const stratum::String& folder, const stratum::String& environment);

// ---- Values -------------------------------------------------------------------------------------------------------
// Each push returns the count of values pushed, so a binding can return it as its result count.
int pushNumber(lua_State* L, float value);
int pushString(lua_State* L, const char* text);
int pushString(lua_State* L, const stratum::String& text);
int pushStrings(lua_State* L, const harray<stratum::String>& texts);
// A property's value text as the Lua type of its description: number ("%f", 0 when unreadable) for the numeric
// codes, boolean (false for "false" and "0") for BOOL, else the text.
int pushPropertyValue(lua_State* L, const stratum::String& value, const lumenui::PropertyDescription& description);

bool toBoolean(lua_State* L, int index);
// A string, a number (converted in place) or a boolean as text; anything else raises a script error.
const char* getString(lua_State* L, int index);
// getString of an argument that names a file, a folder or a profile, whole with its length. The file system would
// cut the name at a zero byte, so one raises "<function>(): the name '<name>' holds a zero byte ..." (shown as "\0").
stratum::String getFileName(lua_State* L, int index, const char* function);
// The argument as a number (a number or a numeric string), else the library's number argument error.
double checkNumber(lua_State* L, int index);
// As checkNumber, with nil or no argument counting as fallback.
double optNumber(lua_State* L, int index, double fallback);
// The full userdata at index when its metatable is the registry metatable of that class name, else null.
void* testUserdata(lua_State* L, int index, const char* className);
// testUserdata or the library's argument error: "userdata expected, got <type>" for a value that is not a full
// userdata, "<class> expected, got userdata" for another class. Never reads another class's memory.
void* checkUserdata(lua_State* L, int index, const char* className);
// Readable text of any value, for logs and the debug console.
stratum::String valueToString(lua_State* L, int index);
// The value on top as text when it is a string or a number, else "Lua Internal Error"; pops nothing.
stratum::String getErrorText(lua_State* L);

// Field readers; the table is at stack index 1 unless an index is given (getTableNumber: the top).
bool tryGetTableString(lua_State* L, const stratum::String& key, stratum::String& out);
stratum::String getTableString(lua_State* L, int index, const stratum::String& key);
stratum::String getTableStringOrDefault(lua_State* L, const stratum::String& key, const stratum::String& defaultValue);
float getTableNumber(lua_State* L, const stratum::String& key);
float getTableNumberOrDefault(lua_State* L, const stratum::String& key, float defaultValue);

// ---- Objects ------------------------------------------------------------------------------------------------------
// Scripts hold objects as handles: tables whose "__name" is the full name, with "__object__metatable".

// Pushes a handle, or nil for null; returns 1.
int pushObjectTable(lua_State* L, lumenui::BaseObject* object);
// The object or animator a name, or a table with a string or number "__name", designates; anything else, or a name
// that designates nothing, raises a script error.
lumenui::BaseObject* getObject(lua_State* L, int index);
// A name without "." in the active scene's chapter, "<dataset>.<name>" in that dataset; objects before animators.
// Raises a script error when nothing has that name.
lumenui::BaseObject* findObject(lua_State* L, const stratum::String& name);
// The registered dataset of that name; for another name raises failurePrefix followed by the framework's message.
lumenui::Dataset* getDataset(lua_State* L, const stratum::String& name, const stratum::String& failurePrefix);
// What object.getProperty returns: the value of a property the object describes (a "name:<parameter>" by its
// "name:%" family), typed by its description; else "parent" (a handle or nil), "type" (the class name) and the
// "derived_" geometry relative to the UI root or the active scene's root; nil for any other name.
int pushObjectProperty(lua_State* L, lumenui::BaseObject* object, const stratum::String& name);

// ---- Registration -------------------------------------------------------------------------------------------------

// The prefix namespace registrars put in front of their function names ("" or "<namespace>.").
extern stratum::String namespacePrefix;
void setNamespacePrefix(const stratum::String& name);

// Makes the function reachable from Lua under a plain or dotted name, behind the error boundary. The tables of a
// dotted name are created when missing; a non-table along the path throws _LuaError.
void registerFunction(lua_CFunction function, const stratum::String& name);
// One row of a script table's list of functions: the function and its full dotted name.
struct FunctionEntry
{
    lua_CFunction function;
    const char* name;
};
// Registers every row with registerFunction, in order.
void registerFunctions(std::initializer_list<FunctionEntry> functions);
// A userdata class: methods in the global table of that name, metamethods in the registry metatable of that name;
// both lists end with an empty entry. Every function runs behind the error boundary.
void registerClass(const stratum::String& name, const luaL_Reg* methods, const luaL_Reg* metamethods,
                   bool indexToMethods, lua_CFunction constructor = nullptr);

// Argument checks of free functions; each raises a script error on failure. Signature letters: s string,
// n number, b boolean, t table, f function, o object (string or table), ? anything.
// Names and signatures are plain C strings: the checks run on every call and build no text unless they fail.
void checkArgumentCount(lua_State* L, int count, const char* name, const char* signature = nullptr);
void checkArgumentCountRange(lua_State* L, int minimum, int maximum, const char* name, const char* signature = nullptr);
void checkArgumentTypes(lua_State* L, const char* name, const char* signature);
// nil, userdata and threads pass every letter, 't' too: a binding that needs a table it walks asks here, and any
// other value raises the type message.
void checkTableArgument(lua_State* L, int index, const char* name, const char* signature);
// "name(string, [number])": letters from position `required` on are optional.
stratum::String getSignatureText(const stratum::String& name, const stratum::String& signature, int required);
// The name a signature letter stands for in messages.
stratum::String getLetterName(char letter);
// Whether a value of the Lua type passes the letter.
bool argumentMatches(int luaType, char letter);

// ---- Errors -------------------------------------------------------------------------------------------------------

// Raises a script error: the calling script line's position followed by the message, unchanged. Inside a
// binding it throws, and the boundary raises the Lua error once the binding's frame is gone.
[[noreturn]] void raiseError(lua_State* L, const stratum::String& message);
// The library's argument error at that argument: "bad argument #<n> to '<function>' (<detail>)", not counting a
// method's self, or "calling '<method>' on bad self (<detail>)".
[[noreturn]] void raiseArgumentError(lua_State* L, int index, const stratum::String& detail);
// The argument error "<expected> expected, got <type name>" ("no value" for an absent argument).
[[noreturn]] void raiseTypeError(lua_State* L, int index, const char* expected);
// In debug mode raises "WARNING: " + message; otherwise logs it under "scripting warning" and returns.
void reportWarning(lua_State* L, const stratum::String& message);
// The text the globals error and warning build from their arguments.
stratum::String makeErrorText(lua_State* L);
// The script error for an exception a binding caught: a script error already raised goes on as it is, any other
// exception becomes raiseError with its message.
[[noreturn]] void raiseCaught(lua_State* L, const stratum::_Exception& e);

// Runs an engine operation inside a binding and gives its result; an exception out of it becomes the script's error
// with the exception's message and the script position (raiseCaught).
template <typename Operation> auto converting(lua_State* L, Operation&& operation) -> decltype(operation())
{
    try
    {
        return operation();
    }
    catch (const stratum::_Exception& e)
    {
        raiseCaught(L, e);
    }
}

} // namespace LuaInterface

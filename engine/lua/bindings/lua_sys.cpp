#include "engine/lua/bindings/lua_sys.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <lua.hpp>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/hresource.h"
#include "engine/Config.h"
#include "engine/EngineLog.h"
#include "engine/MemoryBudget.h"
#include "engine/Profile.h"
#include "engine/Session.h"
#include "engine/kudosys/kudosys.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tarnUtil.h"
#include "engine/vask.h"
#include "host/sys/Environment.h"
#include "host/sys/Files.h"
#include "platform/Application.h"
#include "platform/RenderSystem.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/Texture.h"

namespace lua_sys
{

namespace
{

using tarn::LOG_TAG;
const int BLOCK = 2048;

// The button codes of the system box and the names scripts give them.
const struct
{
    int flag;
    const char* name;
} BUTTONS[] = {{lumen::MessageBoxButton::OK, "ok"},
               {lumen::MessageBoxButton::CANCEL, "cancel"},
               {lumen::MessageBoxButton::YES, "yes"},
               {lumen::MessageBoxButton::NO, "no"}};

// Filled and emptied within one sys.messageBox call.
stratum::Map<stratum::String, std::unique_ptr<LuaInterface::LuaCallbackEvent>> messageBoxCallbacks;
bool pausedBeforeMessageBox = false;

void clearMessageBoxCallbacks()
{
    messageBoxCallbacks.clear();
}

void onMessageBoxResult(int flag)
{
    for (const auto& button : BUTTONS)
    {
        if (button.flag == flag)
        {
            auto found = messageBoxCallbacks.find(button.name);
            if (found != messageBoxCallbacks.end())
            {
                found->second->execute(nullptr);
            }
        }
    }
    clearMessageBoxCallbacks();
    if (!pausedBeforeMessageBox)
    {
        tarn::setPaused(false);
    }
}

int pushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

int pushText(lua_State* L, const stratum::String& text)
{
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// The library's string check: a string or a number, else its argument error.
stratum::String checkText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
    {
        LuaInterface::raiseTypeError(L, index, "string");
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return stratum::String(text, static_cast<int>(length));
}

// checkText of an argument that names a file or folder; a zero byte in it is a script error.
stratum::String checkFileName(lua_State* L, int index, const char* function)
{
    checkText(L, index);
    return LuaInterface::getFileName(L, index, function);
}

// A special folder under the home, made when missing; "." when it cannot be.
stratum::String specialFolder(const char* variable, const char* fallbackName)
{
    const std::optional<std::string> given = host::sys::environmentVariable(variable);
    const stratum::String folder = given && !given->empty() && (*given)[0] == '/'
                                       ? stratum::String(*given)
                                       : stratum::Path::join(host::sys::homeFolder(), fallbackName);
    if (!stratum::Directory::exists(folder) && !stratum::Directory::create(folder))
    {
        return ".";
    }
    return folder;
}

int listdir(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sys.listdir", "s");
    const stratum::String folder = LuaInterface::getFileName(L, 1, "sys.listdir");
    harray<stratum::String> names;
    try
    {
        names = stratum::ResourceDirectory::directories(folder) + stratum::ResourceDirectory::files(folder);
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, e.getMessage());
    }
    lua_newtable(L);
    int index = 0;
    harray<stratum::String> seen;
    for (const stratum::String& name : names)
    {
        if (seen.contains(name))
        {
            continue;
        }
        seen.add(name);
        pushText(L, name);
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

bool resourceFileExists(const stratum::String& path)
{
    return stratum::File::exists(stratum::Resource::makeFullPath(path));
}

int resourceExists(lua_State* L)
{
    const stratum::String path = checkFileName(L, 1, "sys.resourceExists");
    return pushBoolean(L, resourceFileExists(path) || stratum::ResourceDirectory::exists(path));
}

int setTextureExtensions(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sys.setTextureExtensions", "s");
    const stratum::String list = LuaInterface::getString(L, 1);
    try
    {
        tarn::setTextureExtensions(list);
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, e.getMessage());
    }
    return 0;
}

int getTextureExtensions(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sys.getTextureExtensions", "s");
    return 0;
}

int setTextureIdleUnloadTime(lua_State* L)
{
    const double seconds = LuaInterface::checkNumber(L, 1);
    stratum::Log::writeFormatted("scripting", "Setting idle texture unload time to: %.1f seconds", seconds);
    lumenui::textureIdleUnloadTime = static_cast<float>(seconds);
    return 0;
}

int isFullscreen(lua_State* L)
{
    return pushBoolean(L, lumen::mainWindow != nullptr && lumen::mainWindow->isFullscreen());
}

int setFullscreen(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sys.setFullscreen", "b");
    const bool on = lua_toboolean(L, 1) != 0;
    if (lumen::mainWindow != nullptr && on != lumen::mainWindow->isFullscreen())
    {
        lumen::mainWindow->setFullscreen(on);
    }
    return 0;
}

// Fills the callbacks, picks the buttons and titles, and only then pauses and shows the box; every error of its own
// leaves no callback behind.
int messageBox(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 3, 4, "sys.messageBox", "sstt");
    const stratum::String title = LuaInterface::getString(L, 1);
    const stratum::String text = LuaInterface::getString(L, 2);
    clearMessageBoxCallbacks();
    stratum::Map<int, stratum::String> titles;
    try
    {
        // Events that are no table (nil, userdata) hold no button: the configuration error below says so.
        if (lua_istable(L, 3))
        {
            lua_pushnil(L);
            while (lua_next(L, 3) != 0)
            {
                lua_pushvalue(L, -2);
                const stratum::String button = LuaInterface::getString(L, -1);
                const stratum::String code = LuaInterface::getString(L, -2);
                lua_pop(L, 2);
                messageBoxCallbacks[button] = std::make_unique<LuaInterface::LuaCallbackEvent>(code, "");
            }
        }
        const bool yesNo = messageBoxCallbacks.hasKey("yes") && messageBoxCallbacks.hasKey("no");
        const bool cancel = messageBoxCallbacks.hasKey("cancel");
        int buttons = 0;
        if (yesNo)
        {
            buttons = lumen::MessageBoxButton::YES | lumen::MessageBoxButton::NO |
                      (cancel ? lumen::MessageBoxButton::CANCEL : 0);
        }
        else if (messageBoxCallbacks.hasKey("ok"))
        {
            buttons = lumen::MessageBoxButton::OK | (cancel ? lumen::MessageBoxButton::CANCEL : 0);
        }
        else
        {
            LuaInterface::raiseError(L, "sys.messageBox(): invalid button configuration, allowed combinations are: "
                                        "yes-no-cancel, yes-no, ok-cancel, ok");
        }
        if (lua_gettop(L) < 4 || !lua_istable(L, 4))
        {
            titles = {{lumen::MessageBoxButton::OK, "OK"},
                      {lumen::MessageBoxButton::CANCEL, "Cancel"},
                      {lumen::MessageBoxButton::YES, "Yes"},
                      {lumen::MessageBoxButton::NO, "No"}};
        }
        else
        {
            int flag = lumen::MessageBoxButton::OK;
            lua_pushnil(L);
            while (lua_next(L, 4) != 0)
            {
                lua_pushvalue(L, -2);
                const stratum::String key = LuaInterface::getString(L, -1);
                const stratum::String value = LuaInterface::getString(L, -2);
                lua_pop(L, 2);
                if (!messageBoxCallbacks.hasKey(key))
                {
                    LuaInterface::raiseError(L, "sys.messageBox(): invalid button title given: '" + key +
                                                    "', button not defined in event table.");
                }
                for (const auto& button : BUTTONS)
                {
                    flag = key == button.name ? button.flag : flag;
                }
                titles[flag] = value;
            }
            if (titles.size() != messageBoxCallbacks.size())
            {
                LuaInterface::raiseError(
                    L, "sys.messageBox(): event table and title table must have the same number of elements.");
            }
        }
        pausedBeforeMessageBox = tarn::paused;
        if (!tarn::paused)
        {
            tarn::setPaused(true);
        }
        lumen::showMessageBox(title, text, buttons, 0, onMessageBoxResult, titles);
    }
    catch (...)
    {
        clearMessageBoxCallbacks();
        throw;
    }
    return 0;
}

int cleanMemory(lua_State*)
{
    stratum::Log::writePlain("scripting", "executing manual cleanMemory()");
    tarn::cleanMemory();
    return 0;
}

int isWindowFocused(lua_State* L)
{
    return pushBoolean(L, lumen::mainWindow != nullptr && lumen::mainWindow->isFocused());
}

int openUrl(lua_State* L)
{
    vask::openUrl(checkText(L, 1));
    return 0;
}

// Where a file a script reads lies: the game data first, then (when userFolder) the user folder, where no link may
// lead out; raises a script error when it is in neither. Refuses names that climb out, absolute ones and those with a
// zero byte or "\\".
stratum::String findReadableFile(lua_State* L, const stratum::String& path, const char* function, bool userFolder)
{
    if (!stratum::Path::isConfinedName(path))
    {
        LuaInterface::raiseError(L, stratum::String(function) + "(): unable to open file '" + path +
                                        (userFolder ? "', only game data and files of the user folder can be read."
                                                    : "', only game data can be exported."));
    }
    if (resourceFileExists(path))
    {
        return stratum::Resource::makeFullPath(path);
    }
    const stratum::String userPath = tarn::getUserFolder() + path;
    const bool inUserFolder = userFolder && stratum::Path::liesInside(tarn::getUserFolder(), userPath);
    if (inUserFolder && stratum::File::exists(userPath))
    {
        return userPath;
    }
    // A named pipe would hold the frame until a writer came; a folder has no text.
    if (stratum::File::existsNotRegular(stratum::Resource::makeFullPath(path)) ||
        (inUserFolder && stratum::File::existsNotRegular(userPath)))
    {
        LuaInterface::raiseError(L, stratum::String(function) + "(): unable to open file '" + path +
                                        "', not a regular file.");
    }
    LuaInterface::raiseError(L, stratum::String(function) + "(): unable to open file '" + path + "', file not found.");
}

// Every byte of the file, zero bytes included. False with errno set when the file cannot be opened or a read
// ends before the size the file had when opened; throws stratum::_FileTooLargeException for a file (or one growing
// while it is read) past stratum::kMaxWholeFileBytes.
bool readBytes(const stratum::String& path, std::string& bytes)
{
    bytes.clear();
    const std::unique_ptr<host::sys::File> file = host::sys::File::open(stratum::Path::normalise(path), "rb");
    if (file == nullptr)
    {
        return false;
    }
    const std::int64_t size = file->size();
    if (size > stratum::kMaxWholeFileBytes)
    {
        throw stratum::_FileTooLargeException(path, size, stratum::kMaxWholeFileBytes, __FILE__, __LINE__);
    }
    char block[BLOCK];
    std::size_t read = 0;
    errno = 0;
    do
    {
        read = file->read(block, BLOCK);
        bytes.append(block, read);
        if (static_cast<std::int64_t>(bytes.size()) > stratum::kMaxWholeFileBytes)
        {
            throw stratum::_FileTooLargeException(path, static_cast<std::int64_t>(bytes.size()),
                                                  stratum::kMaxWholeFileBytes, __FILE__, __LINE__);
        }
    } while (read == BLOCK);
    if (size < 0 || static_cast<std::int64_t>(bytes.size()) < size)
    {
        errno = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

// Game data first, then the player's files in the user folder; nothing outside those two.
int readFile(lua_State* L)
{
    const stratum::String path = findReadableFile(L, checkFileName(L, 1, "sys.readFile"), "sys.readFile", true);
    stratum::String text;
    try
    {
        text = stratum::File::readText(path);
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, e.getMessage());
    }
    return pushText(L, text);
}

int initLuaSocket(lua_State* L)
{
    if (LuaInterface::isTable(L, "socket"))
    {
        return 0;
    }
    stratum::Log::writePlain(LOG_TAG, "initializing luasocket");
    LuaInterface::execute(L, "local core = require('socket.core') if type(socket) ~= 'table' then socket = core end");
    return 0;
}

int pushPoint(lua_State* L, float x, float y)
{
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y);
    lua_setfield(L, -2, "y");
    return 1;
}

int infoIndex(lua_State* L)
{
    const stratum::String key = LuaInterface::getString(L, 2);
    const lumen::SystemInfo info = lumen::getSystemInfo();
    if (key == "name")
    {
        return pushText(L, info.name);
    }
    if (key == "osVersion")
    {
        lua_pushnumber(L, info.osVersion);
        return 1;
    }
    if (key == "arch")
    {
        return pushText(L, info.architecture);
    }
    if (key == "cpuCores")
    {
        lua_pushnumber(L, info.cpuCores);
        return 1;
    }
    if (key == "ram")
    {
        lua_pushnumber(L, info.ram);
        return 1;
    }
    if (key == "maxTextureSize")
    {
        lua_pushnumber(L, lumen::mainRenderSystem != nullptr ? lumen::mainRenderSystem->getCaps().maxTextureSize : 0);
        return 1;
    }
    if (key == "displayDpi")
    {
        lua_pushnumber(L, static_cast<int>(info.displayDpi));
        return 1;
    }
    if (key == "locale")
    {
        return pushText(L, info.locale);
    }
    if (key == "localeVariant")
    {
        return pushText(L, info.localeVariant);
    }
    if (key == "appId")
    {
        return pushText(L, lumen::getPackageName());
    }
    if (key == "inputMode")
    {
        const int mode = lumen::mainWindow != nullptr ? lumen::mainWindow->getInputMode() : -1;
        return pushText(L, mode == 0 ? "mouse" : mode == 1 ? "touch" : "unknown");
    }
    if (key == "displayResolution")
    {
        return pushPoint(L, info.displayResolution.x, info.displayResolution.y);
    }
    if (key == "windowResolution")
    {
        lumen::Window* window = lumen::mainWindow;
        return pushPoint(L, window != nullptr ? static_cast<float>(window->getWidth()) : 0.0f,
                         window != nullptr ? static_cast<float>(window->getHeight()) : 0.0f);
    }
    if (key == "platform")
    {
        return pushText(L, "linux");
    }
    LuaInterface::raiseError(L, "Invalid sys.info param: " + key);
}

int infoNewIndex(lua_State* L)
{
    LuaInterface::raiseError(L, "Setting properties to sys.info is not allowed!");
}

// Files the game keeps for the player in the user folder, which an export must never replace: the settings, the
// log and its segments, the achievements store and every profile's folder (its save and backup).
bool isPlayersOwnFile(const stratum::String& nameInUserFolder)
{
    const stratum::String first = stratum::Path::splitSegments(stratum::Path::normalise(nameInUserFolder))[0];
    const stratum::String log = tarn::logFileName;
    return first == tarn::userConfigName || first == log || first == log + ".hlog" || first == kudosys::FOLDER_NAME ||
           Profile::holdsProfile(first);
}

// The source is a game-data file, read as sys.readFile reads one (never the user folder's: the player's settings and
// saves are not the game's to hand out). The destination is a file inside the documents folder
// ("%documents%/..."), the desktop ("%desktop%/...") or, without a placeholder, the game's user folder. Wherever
// the resolved destination lands in the user folder (the documents folder may be the home folder, or "."), the
// player's own files are refused. It is written as one step: a failed export leaves what was there and no part
// of the copy, and is a script error.
class exportFile : public LuaInterface::LuaCppFunction
{
public:
    exportFile() : LuaCppFunction("exportFile", "ss") {}

protected:
    void execute() override
    {
        const stratum::String source = getFileNameArg(1, "sys.exportFile");
        const stratum::String destination = getFileNameArg(2, "sys.exportFile");
        stratum::String folder;
        stratum::String rest = destination;
        if (destination.startsWith("%documents%/"))
        {
            folder = getDocumentsFolder();
            rest = destination.substr(12);
        }
        else if (destination.startsWith("%desktop%/"))
        {
            folder = getDesktopFolder();
            rest = destination.substr(10);
        }
        else
        {
            folder = tarn::getUserFolder();
        }
        if (!stratum::Path::isConfinedName(rest) || rest.contains("%documents%") || rest.contains("%desktop%"))
        {
            LuaInterface::raiseError(state, "sys.exportFile(): refusing to write '" + destination +
                                                "', only files inside the documents folder, the desktop or the user "
                                                "folder can be written.");
        }
        const stratum::String path = stratum::Path::join(folder, rest);
        // Checked before any folder is made: a link on the way must not get a folder made outside.
        if (!stratum::Path::liesInside(folder, path))
        {
            LuaInterface::raiseError(state, "sys.exportFile(): refusing to write '" + destination +
                                                "', it leads out of its folder.");
        }
        // Judged by where the file lands, not by the route that named it.
        // Where that cannot be told, it is refused: the player's files come first.
        stratum::String nameInUserFolder;
        if (!stratum::Path::nameInside(tarn::getUserFolder(), path, nameInUserFolder))
        {
            LuaInterface::raiseError(state, "sys.exportFile(): refusing to write '" + destination +
                                                "', it cannot be told whether it lands among the player's own "
                                                "files.");
        }
        if (nameInUserFolder != "" && isPlayersOwnFile(nameInUserFolder))
        {
            LuaInterface::raiseError(state, "sys.exportFile(): refusing to write '" + destination +
                                                "', the game keeps the player's own files there.");
        }
        const stratum::String sourcePath = findReadableFile(state, source, "sys.exportFile", false);
        stratum::Log::writeFormatted(LOG_TAG, "Exporting resource file '%s' to '%s'", source.c_str(), path.c_str());
        std::string bytes;
        bool read = false;
        try
        {
            read = readBytes(sourcePath, bytes);
        }
        catch (const stratum::_Exception& e)
        {
            LuaInterface::raiseError(state, "sys.exportFile(): " + e.getMessage() + " Nothing was written.");
        }
        if (!read)
        {
            const int error = errno;
            LuaInterface::raiseError(state, "sys.exportFile(): unable to read '" + source + "', " +
                                                std::strerror(error) + "; nothing was written.");
        }
        const stratum::String parent = stratum::Path::directoryOf(path);
        if (!stratum::Directory::exists(parent))
        {
            stratum::Directory::create(parent);
        }
        // replaceFile leaves no part of the new file behind when it fails.
        if (!host::sys::replaceFile(stratum::Path::normalise(path), bytes.data(), bytes.size()))
        {
            const int error = errno;
            LuaInterface::raiseError(state, "sys.exportFile(): unable to write '" + path + "', " +
                                                std::strerror(error) + "; what was there is kept.");
        }
    }
};

} // namespace

stratum::String getDocumentsFolder()
{
    return specialFolder("XDG_DOCUMENTS_DIR", "Documents");
}

stratum::String getDesktopFolder()
{
    return specialFolder("XDG_DESKTOP_DIR", "Desktop");
}

void registerNamespace()
{
    LuaInterface::namespacePrefix = "";
    LuaInterface::registerFunctions({
        {listdir, "sys.listdir"},
        {resourceExists, "sys.resourceExists"},
        {setTextureExtensions, "sys.setTextureExtensions"},
        {getTextureExtensions, "sys.getTextureExtensions"},
        {setTextureIdleUnloadTime, "sys.setTextureIdleUnloadTime"},
        {isFullscreen, "sys.isFullscreen"},
        {setFullscreen, "sys.setFullscreen"},
        {messageBox, "sys.messageBox"},
        {cleanMemory, "sys.cleanMemory"},
        {isWindowFocused, "sys.isWindowFocused"},
        {openUrl, "sys.openUrl"},
        {readFile, "sys.readFile"},
        {initLuaSocket, "sys.initLuaSocket"},
        {infoIndex, "sys._info_index"},
        {infoNewIndex, "sys._info_newindex"},
    });
    LuaInterface::setNamespacePrefix("sys");
    LuaInterface::registerBinding<exportFile>("exportFile");
    LuaInterface::namespacePrefix = "";
    LuaInterface::execute(LuaInterface::mainState,
                          "sys.info = {}; setmetatable(sys.info, {__index = sys._info_index, "
                          "__newindex = sys._info_newindex}); sys._info_index = nil; sys._info_newindex = nil");
}

} // namespace lua_sys

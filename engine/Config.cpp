// Settings files: the line grammar, the three-file merge, conditional and player-adjustable keys.
#include "engine/Config.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "engine/EngineLog.h"
#include "engine/tarnUtil.h"
#include "platform/Application.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"

#include <cstdio>

namespace tarn
{

stratum::Map<stratum::String, stratum::String> config;
const char* const userConfigName = "tarn.cfg";
const char* const logFileName = "game.log";

namespace
{

using tarn::LOG_TAG;
const char* const gameConfigPath = "cfg/tarn.cfg";
const char* const localConfigPath = "cfg/tarn.cfg.local";
// The setting whose Lua text LuaInterface::init runs.
const char* const codeLineKey = "-e";

// A NUL byte counts too: the settings file's reader would end the value there.
bool hasLineBreak(const stratum::String& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool isTitleCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_';
}

// Logs a failure to read a settings file; with showErrors the player sees it and the process ends.
bool failReading(const stratum::_Exception& e, bool showErrors)
{
    stratum::Log::writePlain(LOG_TAG, e.getMessage());
    if (showErrors)
    {
        lumen::showMessageBox("TARN ERROR", e.getMessage(), lumen::MessageBoxButton::OK, 0);
        exitWithError();
    }
    return false;
}

// Whether the file's lines end in CR alone: it then reads as one line, whose first statement hides the rest.
bool linesEndInCarriageReturnAlone(const stratum::String& path)
{
    try
    {
        stratum::Resource resource;
        resource.open(path);
        resource.requireReadableWhole();
        std::string bytes(static_cast<std::size_t>(resource.size()), '\0');
        const int read = bytes.empty() ? 0 : resource.readData(bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(read > 0 ? read : 0));
        return bytes.find('\r') != std::string::npos && bytes.find('\n') == std::string::npos;
    }
    catch (const stratum::_Exception&)
    {
        return false;
    }
}

// The user folder is named after the title: without one it would be the maker's folder, which every such game of
// the maker shares, settings, saves and achievements alike.
void checkTitle()
{
    const stratum::String& title = config["title"];
    stratum::String refusal;
    if (title.empty())
    {
        refusal = "Missing 'title' property in cfg file, the game's user folder is named after it";
    }
    for (unsigned char c : title)
    {
        if (!isTitleCharacter(c))
        {
            refusal = "Invalid 'title' property in cfg file, only alphanumeric characters and ' ', '-' are allowed";
            break;
        }
    }
    if (refusal.empty())
    {
        return;
    }
    if (linesEndInCarriageReturnAlone(gameConfigPath))
    {
        refusal += stratum::String(" ('") + gameConfigPath + "' ends its lines in CR alone, so it reads as one line)";
    }
    throw stratum::_Exception(refusal, __FILE__, __LINE__);
}

// Where the setting's "/" splits the key's first "."-part into a setting and a value that setting must have,
// the target (the second "."-part) is given the key's value. Returns every such key, for removal.
harray<stratum::String> applyConditionalKeys(stratum::Map<stratum::String, stratum::String>& pending)
{
    harray<stratum::String> conditional;
    for (const stratum::String& key : config.keys())
    {
        if (!key.contains("/"))
        {
            continue;
        }
        harray<stratum::String> parts = key.split(".");
        stratum::String setting;
        stratum::String expected;
        parts[0].split("/", setting, expected);
        if (config[setting] == expected)
        {
            pending[parts[1]] = config[key];
        }
        conditional.add(key);
    }
    return conditional;
}

// A "cfg.<name>" key gives the setting <name> its default: the setting keeps any value it already has.
// A key that only begins with "cfg" (such as "cfgVersion") is an ordinary setting.
void applyPlayerDefaults(stratum::Map<stratum::String, stratum::String>& pending)
{
    for (const stratum::String& key : config.keys())
    {
        if (!key.startsWith("cfg") || !key.contains("."))
        {
            continue;
        }
        const stratum::String name = key.split(".")[1];
        auto existing = config.find(name);
        pending[name] = existing != config.end() ? existing->second : config[key];
    }
}

// What the player's settings file could not give, for the log at load and the error screen once the UI is up.
harray<stratum::String> playerSettingsReports;
// The game's own value of every setting the player's file gave (none for a setting only the player's file has).
stratum::Map<stratum::String, std::optional<stratum::String>> gameValuesOfPlayerSettings;
// Why the last load could not read the player's file ("" when it could, or there was none): until a load reads it,
// it is not written over, since the settings hold the game's values in place of the player's.
stratum::String playerSettingsUnread;

void reportPlayerSettings(const stratum::String& text)
{
    stratum::Log::warning(LOG_TAG, text);
    playerSettingsReports.add(text);
}

bool isSectionLine(const stratum::String& line)
{
    return line.startsWith("[") && line.endsWith("]");
}

// Empty lines and comments.
bool isIgnoredLine(const stratum::String& line)
{
    return line.empty() || line.startsWith("#") || line.startsWith("--");
}

stratum::String invalidLineText(const stratum::String& line)
{
    return "invalid cfg line '" + line +
           "', statements must be in format <key>: <value>. empty lines and #/-- comment lines are ignored.";
}

// Every statement of the text; a line that is none is thrown, or with skipped kept among the first few there and
// counted. The text is walked line by line and the lines past the first few are only counted, so a file of
// millions of bad lines costs no more than the file.
stratum::Map<stratum::String, stratum::String> parseLines(const stratum::String& text, harray<stratum::String>* skipped,
                                                          int* skippedCount)
{
    stratum::Map<stratum::String, stratum::String> result;
    stratum::String prefix;
    int skippedLines = 0;
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const stratum::String line(text.substr(start, end - start));
        start = end + 1;
        if (isSectionLine(line))
        {
            prefix = line == "[]" ? stratum::String() : line.replaced("[", "").replaced("]", "") + ".";
            continue;
        }
        if (isIgnoredLine(line))
        {
            continue;
        }
        stratum::String key;
        stratum::String value;
        if (!line.split(": ", key, value))
        {
            if (skipped != nullptr)
            {
                if (++skippedLines <= kMaxPlayerSettingsReports)
                {
                    skipped->add(line);
                }
                continue;
            }
            throw stratum::_Exception(invalidLineText(line), __FILE__, __LINE__);
        }
        result[prefix + key] = value;
    }
    if (skippedCount != nullptr)
    {
        *skippedCount = skippedLines;
    }
    return result;
}

// The player's file is the player's data: what cannot be read of it is reported and skipped, never a reason the
// game cannot start.
stratum::Map<stratum::String, stratum::String> readPlayerSettings(const stratum::String& path)
{
    if (stratum::Directory::exists(path))
    {
        reportPlayerSettings("The player's settings '" + path + "' cannot be read and are skipped: it is a folder.");
        return {};
    }
    stratum::String text;
    try
    {
        text = stratum::File::readText(path);
    }
    catch (const stratum::_FileTooLargeException& e)
    {
        // No settings file grows that large: it is damaged, and goes aside before a save writes a new one.
        const stratum::String aside = stratum::File::moveAside(path);
        const int moveError = errno;
        if (aside.empty())
        {
            playerSettingsUnread = e.getMessage() + " It could not be moved aside: " + std::strerror(moveError) + ".";
        }
        reportPlayerSettings("The player's settings '" + path + "' cannot be read and are skipped: " +
                             (aside.empty() ? playerSettingsUnread + " It is kept as it is and not written over."
                                            : e.getMessage() + " It is moved aside to '" + aside + "'."));
        return {};
    }
    catch (const stratum::_Exception& e)
    {
        // An error opening or reading is no damage: the file is the player's and is kept as it is.
        playerSettingsUnread = e.getMessage();
        reportPlayerSettings("The player's settings '" + path + "' cannot be read and are skipped: " + e.getMessage() +
                             " They are not written over until they can be read.");
        return {};
    }
    harray<stratum::String> skipped; // the first ones, reported
    int skippedCount = 0;
    stratum::Map<stratum::String, stratum::String> statements = parseLines(text, &skipped, &skippedCount);
    // Each report goes to the log and the error screen: a file of a million bad lines must not cost a million.
    for (int i = 0; i < skipped.size(); ++i)
    {
        reportPlayerSettings("The player's settings '" + path + "' hold the line '" + settingExcerpt(skipped[i]) +
                             "', which is no '<key>: <value>' statement; it is skipped.");
    }
    if (skippedCount > kMaxPlayerSettingsReports)
    {
        reportPlayerSettings(stratum::format("The player's settings '%s' hold %d more lines that are no '<key>: "
                                             "<value>' statement; they are skipped.",
                                             path.c_str(), skippedCount - kMaxPlayerSettingsReports));
    }
    return statements;
}

// The key would set the Lua line, directly, as a player-adjustable or as a conditional key.
bool namesCodeLine(const stratum::String& key)
{
    return key == codeLineKey || key.endsWith(stratum::String(".") + codeLineKey);
}

// Keeps of the player's statements those the game declares (a "cfg.<name>" key of its files); reports the others.
void keepDeclaredPlayerSettings(stratum::Map<stratum::String, stratum::String>& statements, const stratum::String& path,
                                const stratum::Map<stratum::String, stratum::String>& local, bool localSetsCodeLine)
{
    harray<stratum::String> refused; // the first ones, reported
    int refusedCount = 0;
    bool codeLineRefused = false;
    for (auto it = statements.begin(); it != statements.end();)
    {
        const stratum::String declaration = "cfg." + it->first;
        if (config.hasKey(declaration) || local.hasKey(declaration))
        {
            ++it;
            continue;
        }
        if (namesCodeLine(it->first))
        {
            codeLineRefused = true;
        }
        else if (++refusedCount <= kMaxPlayerSettingsReports)
        {
            refused.add(it->first);
        }
        it = statements.erase(it);
    }
    // The developer's own line wins over the player's anyway.
    if (codeLineRefused && !localSetsCodeLine)
    {
        stratum::Log::warning(LOG_TAG,
                              "'-e' is taken from the game's settings only; the player's settings cannot set it");
    }
    for (const stratum::String& key : refused)
    {
        reportPlayerSettings("The player's settings '" + path + "' give '" + settingExcerpt(key) +
                             "', which the game does not let the player keep (it declares no 'cfg." +
                             settingExcerpt(key) + "'); it is skipped.");
    }
    if (refusedCount > kMaxPlayerSettingsReports)
    {
        reportPlayerSettings(stratum::format("The player's settings '%s' give %d more settings the game does not let "
                                             "the player keep; they are skipped.",
                                             path.c_str(), refusedCount - kMaxPlayerSettingsReports));
    }
}

struct NumberSetting
{
    const char* key;
    double lowest;
    double highest;
};

// The engine's settings that are numbers, with the range each may take.
const NumberSetting numberSettings[] = {
    {"windowModeResolutionFactor", 0.1, 1.0},
    {"master_volume", 0.0, 100.0},
    {"music_volume", 0.0, 100.0},
    {"fx_volume", 0.0, 100.0},
    {"voice_volume", 0.0, 100.0},
    {"ambient_volume", 0.0, 100.0},
    {"numConcurrentMessageBoxes", 1.0, 100.0},
    {"zoomPhaseInDistance", 0.0, 1000.0},
};

// The scales "texture_extensions" may give its extensions.
const double kLowestTextureScale = 0.01;
const double kHighestTextureScale = 16.0;

// The engine's switches: 0 or 1.
const char* const switchSettings[] = {"fullscreen",   "resizable_window", "debug_mode",  "developer_mode",
                                      "fps_counter",  "audio_mute",       "landing_page"};

const char* const windowSideKeys[] = {"width", "height"};

// A width other than 0 gives the window its size only with a height from 1 up: a height of 0 beside it would make a
// window of no pixels. Such a pair falls back, the player's height first, then the player's width.
void checkWindowSidePair()
{
    const auto pairFault = []
    {
        const std::optional<double> width = readSettingNumber(getConfigValue("width"));
        const std::optional<double> height = readSettingNumber(getConfigValue("height"));
        return width && *width != 0.0 && !(height && *height >= 1.0);
    };
    const char* const reason = "a window needs a height from 1 beside a width other than 0";
    for (const char* key : {"height", "width"})
    {
        if (pairFault())
        {
            fallBackToGameSetting(key, reason);
        }
    }
}

} // namespace

std::optional<double> readSettingNumber(const stratum::String& value)
{
    if (value.empty())
    {
        return std::nullopt;
    }
    char* end = nullptr;
    const double number = stratum::parseDouble(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !std::isfinite(number))
    {
        return std::nullopt;
    }
    return number;
}

bool isWindowSide(double side)
{
    return side == 0.0 || (side >= 1.0 && side <= kMaxWindowSide);
}

stratum::String settingExcerpt(const stratum::String& text)
{
    const stratum::String kept = stratum::wholeCharacterPrefix(text, kMaxQuotedSettingBytes);
    if (kept.size() == text.size())
    {
        return text;
    }
    return kept + stratum::format("... (%llu more bytes)", static_cast<unsigned long long>(text.size() - kept.size()));
}

stratum::String playerSettingFault(const stratum::String& key, const stratum::String& value)
{
    for (const char* side : windowSideKeys)
    {
        if (key == side)
        {
            const std::optional<double> number = readSettingNumber(value);
            return number && isWindowSide(*number)
                       ? ""
                       : stratum::format("neither 0 (the display's size) nor a number from 1 to %g", kMaxWindowSide);
        }
    }
    for (const NumberSetting& setting : numberSettings)
    {
        if (key != setting.key)
        {
            continue;
        }
        const std::optional<double> number = readSettingNumber(value);
        if (!number || *number < setting.lowest || *number > setting.highest)
        {
            return stratum::format("not a number from %g to %g", setting.lowest, setting.highest);
        }
        return "";
    }
    for (const char* setting : switchSettings)
    {
        if (key == setting)
        {
            return value == "0" || value == "1" ? "" : "neither 0 nor 1";
        }
    }
    if (key == "texture_extensions")
    {
        for (const stratum::String& entry : value.split(","))
        {
            stratum::String extension;
            stratum::String scale;
            const std::optional<double> number = entry.split(":", extension, scale) ? readSettingNumber(scale) : 1.0;
            if (!number || *number < kLowestTextureScale || *number > kHighestTextureScale)
            {
                return stratum::format("a scale that is no number from %g to %g", kLowestTextureScale,
                                       kHighestTextureScale);
            }
        }
        return "";
    }
    if (key == "locale" && !lumenui::isLocaleName(value))
    {
        return "no locale name: " + lumenui::describeLocaleNames();
    }
    return "";
}

stratum::Map<stratum::String, stratum::String> parseConfigText(const stratum::String& text,
                                                               harray<stratum::String>* skipped, int* skippedCount)
{
    return parseLines(text, skipped, skippedCount);
}

stratum::Map<stratum::String, stratum::String> parseConfigFileText(const stratum::String& path,
                                                                   const stratum::String& text)
{
    const stratum::String mark = "\xEF\xBB\xBF";
    if (!text.startsWith(mark))
    {
        return parseConfigText(text);
    }
    // The mark is read as the start of the first line, so that line is a statement, or invalid without ": ".
    const stratum::String marked(text.substr(0, text.find('\n')));
    const stratum::String first(marked.substr(mark.size()));
    const stratum::String note =
        path + " starts with a byte order mark (the bytes EF BB BF); save it as UTF-8 without one";
    if (!first.contains(": "))
    {
        throw stratum::_Exception(invalidLineText(marked) + " " + note, __FILE__, __LINE__);
    }
    // The mark would become part of the first key: a first line "title: ..." would leave the game without a title,
    // and so without a user folder of its own. A comment or section holding ": " gives a key no setting has.
    if (!isSectionLine(first) && !isIgnoredLine(first))
    {
        throw stratum::_Exception(note, __FILE__, __LINE__);
    }
    return parseConfigText(text);
}

stratum::Map<stratum::String, stratum::String> parseConfigFile(const stratum::String& path, bool fromResource)
{
    return parseConfigFileText(path, fromResource ? stratum::Resource::readText(path) : stratum::File::readText(path));
}

bool loadConfig(bool showErrors)
{
    config.clear();
    playerSettingsReports.clear();
    gameValuesOfPlayerSettings.clear();
    playerSettingsUnread = "";
    try
    {
        config = parseConfigFile(gameConfigPath, true);
    }
    catch (const stratum::_Exception& e)
    {
        return failReading(e, showErrors);
    }
    try
    {
        checkTitle();
    }
    catch (const stratum::_Exception& e)
    {
        // At start the player is told why and the game ends; a script reloading the settings gets the error.
        if (!showErrors)
        {
            throw;
        }
        return failReading(e, showErrors);
    }
    // The Lua line runs at start, so only the game's own files may set it; see the end of the load.
    std::optional<stratum::String> codeLine;
    if (config.hasKey(codeLineKey))
    {
        codeLine = config[codeLineKey];
    }
    stratum::String userFolder;
    try
    {
        userFolder = getUserFolder();
        stratum::Log::setFilename(userFolder + logFileName);
    }
    catch (const stratum::_Exception& e)
    {
        // A user folder that cannot be made or written keeps neither the log nor the player's progress.
        if (!showErrors)
        {
            throw;
        }
        return failReading(e, showErrors);
    }

    const stratum::String userConfigPath = stratum::Path::join(userFolder, userConfigName);
    // A damaged file (a folder in its place included) is the player's and is never written over.
    const bool userConfigFound = stratum::File::exists(userConfigPath) || stratum::Directory::exists(userConfigPath);
    stratum::Map<stratum::String, stratum::String> player;
    stratum::Map<stratum::String, stratum::String> local;
    try
    {
        if (userConfigFound)
        {
            player = readPlayerSettings(userConfigPath);
        }
        if (stratum::File::exists(localConfigPath) || stratum::Resource::exists(localConfigPath))
        {
            local = parseConfigFile(localConfigPath, true);
        }
    }
    catch (const stratum::_Exception& e)
    {
        return failReading(e, showErrors);
    }
    keepDeclaredPlayerSettings(player, userConfigPath, local, local.hasKey(codeLineKey));
    for (const auto& statement : player)
    {
        // What the game gives the setting without the player's file: its own value, else its declared default.
        auto game = config.find(statement.first);
        if (game == config.end())
        {
            game = config.find("cfg." + statement.first);
        }
        gameValuesOfPlayerSettings[statement.first] =
            game != config.end() ? std::optional<stratum::String>(game->second) : std::nullopt;
        config[statement.first] = statement.second;
    }
    if (local.hasKey(codeLineKey))
    {
        codeLine = local[codeLineKey];
    }
    for (const auto& statement : local)
    {
        // The developer's override wins over the player's file: a fallback would undo it.
        gameValuesOfPlayerSettings.removeKey(statement.first);
        config[statement.first] = statement.second;
    }
    // The player's values the engine uses are checked before anything reads them, conditional keys included.
    for (const stratum::String& key : gameValuesOfPlayerSettings.keys())
    {
        const stratum::String fault = playerSettingFault(key, config[key]);
        if (!fault.empty())
        {
            fallBackToGameSetting(key, fault);
        }
    }
    checkWindowSidePair();

    stratum::Map<stratum::String, stratum::String> pending;
    const harray<stratum::String> conditionalKeys = applyConditionalKeys(pending);
    applyPlayerDefaults(pending);
    for (const auto& record : pending)
    {
        config[record.first] = record.second;
    }
    for (const stratum::String& key : conditionalKeys)
    {
        config.removeKey(key);
    }
    const stratum::String mergedCodeLine = getConfigValue(codeLineKey);
    if (mergedCodeLine != (codeLine ? *codeLine : stratum::String()))
    {
        stratum::Log::warning(LOG_TAG,
                              "'-e' is taken from the game's settings only; the player's settings cannot set it");
    }
    if (codeLine)
    {
        config[codeLineKey] = *codeLine;
    }
    else
    {
        config.removeKey(codeLineKey);
    }
    if (!userConfigFound)
    {
        try
        {
            saveUserConfig();
        }
        catch (const stratum::_Exception& e)
        {
            // The defaults are written again at the next start.
            stratum::Log::error(LOG_TAG, "The player's settings could not be written: " + e.getMessage());
        }
    }
    return true;
}

bool fallBackToGameSetting(const stratum::String& key, const stratum::String& reason)
{
    auto found = gameValuesOfPlayerSettings.find(key);
    if (found == gameValuesOfPlayerSettings.end())
    {
        return false;
    }
    const std::optional<stratum::String> game = found->second;
    gameValuesOfPlayerSettings.erase(found);
    reportPlayerSettings("The player's setting '" + key + ": " + settingExcerpt(getConfigValue(key)) +
                         "' cannot be used (" + reason + "); the game's own " +
                         (game ? "'" + settingExcerpt(*game) + "'" : stratum::String("default (none)")) + " is used.");
    if (game)
    {
        config[key] = *game;
    }
    else
    {
        config.removeKey(key);
    }
    return true;
}

harray<stratum::String> takePlayerSettingsReports()
{
    harray<stratum::String> reports = playerSettingsReports;
    playerSettingsReports.clear();
    return reports;
}

stratum::String getConfigValue(const stratum::String& key)
{
    auto found = config.find(key);
    return found != config.end() ? found->second : stratum::String();
}

void setConfigValue(const stratum::String& key, const stratum::String& value)
{
    if (hasLineBreak(key) || hasLineBreak(value))
    {
        throw stratum::_Exception("Unable to set setting '" + key + "', settings cannot hold line breaks or NUL bytes.",
                                  __FILE__, __LINE__);
    }
    config[key] = value;
}

void saveUserConfig()
{
    const stratum::String path = stratum::Path::join(getUserFolder(), userConfigName);
    if (!playerSettingsUnread.empty())
    {
        throw stratum::_Exception("The player's settings are not saved: '" + path +
                                      "' could not be read at the last load and is kept as it is (" +
                                      playerSettingsUnread + ")",
                                  __FILE__, __LINE__);
    }
    writeUserConfig(path);
}

void writeUserConfig(const stratum::String& path)
{
    stratum::String text;
    for (const stratum::String& key : config.keys())
    {
        if (!key.startsWith("cfg."))
        {
            continue;
        }
        const stratum::String name = key.substr(4);
        const stratum::String& value = config[name];
        if (hasLineBreak(name) || hasLineBreak(value))
        {
            throw stratum::_Exception("Unable to save setting '" + name + "', settings cannot hold line breaks or NUL bytes.",
                                      __FILE__, __LINE__);
        }
        text += name + ": " + value + "\n";
    }
    stratum::File::writeReplacing(path, text);
}

void setTextureExtensions(const stratum::String& text)
{
    harray<stratum::String> extensions;
    harray<float> scales;
    for (const stratum::String& entry : text.split(","))
    {
        stratum::String extension;
        stratum::String scaleText;
        float scale = 1.0f;
        if (entry.split(":", extension, scaleText))
        {
            if (!stratum::scanFloat(scaleText.c_str(), scale))
            {
                scale = 0.0f;
            }
        }
        else
        {
            extension = entry;
        }
        extensions.add(extension);
        scales.add(scale);
    }
    lumenui::setTextureExtensionScales(extensions, scales);
    const harray<lumenui::Dataset*> registered = lumenui::datasets.values();
    for (lumenui::Dataset* dataset : registered)
    {
        dataset->reloadTextures();
    }
}

} // namespace tarn

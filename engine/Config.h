// The settings map and its files: the game's settings, the player's settings file and the developer
// override, merged with conditional ("<setting>/<value>.<target>") and player-adjustable ("cfg.<name>") keys.
#pragma once

#include <cstddef>
#include <optional>

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"

namespace tarn
{

// Every setting, by key; filled by loadConfig.
extern stratum::Map<stratum::String, stratum::String> config;
// The player's settings file and the log, by their names in the user folder.
extern const char* const userConfigName;
extern const char* const logFileName;

// Empties and rebuilds config from "cfg/tarn.cfg", the player's "tarn.cfg" in the user folder and
// "cfg/tarn.cfg.local", starts the log file in the user folder and writes the player's file when it is
// missing. A game file that cannot be read ends the process after an error box with showErrors, else gives
// false. The player's file never does: a line of it that is no statement, a setting the game does not declare, or
// the whole file when it cannot be read, is skipped with a warning (see takePlayerSettingsReports), a value
// playerSettingFault refuses falls back to the game's, and a damaged file is never written over.
bool loadConfig(bool showErrors);
// When the player's file gave the setting (and the developer's override did not), reports that it cannot be used
// for the reason, puts back the game's own value (or removes the setting the game lacks) and gives true.
bool fallBackToGameSetting(const stratum::String& key, const stratum::String& reason);
// The reports of the player's settings since the last load or call, for the error screen; empties them.
harray<stratum::String> takePlayerSettingsReports();
// The player's settings file gives only the settings the game declares under "[cfg]" (its "cfg.<name>" keys, the
// ones saveUserConfig writes); the others are reported and skipped. Of its lines that are no statement, and of the
// settings it may not give, the first kMaxPlayerSettingsReports are reported one by one and the rest counted.
constexpr int kMaxPlayerSettingsReports = 5;
// A report quotes at most this many bytes of a line, key or value of the player's settings.
constexpr std::size_t kMaxQuotedSettingBytes = 80;
// The largest width or height the settings may give the window.
constexpr double kMaxWindowSide = 8192.0;
// The value read as a whole, finite number ("640px", "abc", "nan" and "" are none).
std::optional<double> readSettingNumber(const stratum::String& value);
// A side the settings may give the window: 0 (the display's size, a width only decides it) or from 1 to
// kMaxWindowSide.
bool isWindowSide(double side);
// The text whole when it is at most kMaxQuotedSettingBytes long, else its start (cut between characters) and
// "... (<n> more bytes)".
stratum::String settingExcerpt(const stratum::String& text);
// Why the player's settings cannot give the setting this value ("" when they can): the engine's numbers must be
// finite and in their range, its switches 0 or 1, the locale a locale name (lumenui::isLocaleName).
stratum::String playerSettingFault(const stratum::String& key, const stratum::String& value);
// The statements of one settings file; throws stratum::_Exception for a bad line or an unreadable file.
stratum::Map<stratum::String, stratum::String> parseConfigFile(const stratum::String& path, bool fromResource);
// The statements of the text of the settings file path, as parseConfigFile reads them. A UTF-8 byte order mark is
// read as the start of the first line: a first line that is a statement without it is refused naming the file and
// the mark, one that is invalid with it is refused with the mark noted, and a comment or section holding ": " is the
// statement it makes with the mark.
stratum::Map<stratum::String, stratum::String> parseConfigFileText(const stratum::String& path,
                                                                   const stratum::String& text);
// The statements of a settings text, as parseConfigFileText reads one without a byte order mark. With skipped, a
// line that is no statement is passed over (as the player's file is read) instead of thrown: the first
// kMaxPlayerSettingsReports such lines are added to skipped and every one is counted in skippedCount when given.
stratum::Map<stratum::String, stratum::String> parseConfigText(const stratum::String& text,
                                                               harray<stratum::String>* skipped = nullptr,
                                                               int* skippedCount = nullptr);
// "" for a missing key, which is not created.
stratum::String getConfigValue(const stratum::String& key);
// Refuses a key or value with a line break, which no settings file can hold, with stratum::_Exception.
void setConfigValue(const stratum::String& key, const stratum::String& value);
// Writes the player's settings file "tarn.cfg" in the user folder. Throws stratum::_Exception, writing nothing, while
// the last load could not read it (an error opening or reading it, not its damage): the settings then hold the
// game's values in place of the player's.
void saveUserConfig();
// One "<name>: <value>" line per "cfg.<name>" key, in key order. Replaces the file as one step, and
// writes nothing when a name or value holds a line break (stratum::_Exception).
void writeUserConfig(const stratum::String& path);

// "png:0.5,jpg": extensions, each with an optional scale (1.0 without one), become the texture extension list;
// then every registered dataset reloads its textures.
void setTextureExtensions(const stratum::String& text);

} // namespace tarn

#pragma once

#include <string>

#include "engine/context.h"

// The directory of the last file chosen in any file dialog, kept in
// context.lastDirectory and, between runs, in the directory file.
namespace kvw {

// Name of the directory file, in the user's configuration directory.
inline constexpr const char* kDirectoryFileName = "kvw_dd2D.tmp";

// Where the directory file lives: $XDG_CONFIG_HOME/kvwft/kvw_dd2D.tmp, or
// $HOME/.config/kvwft/kvw_dd2D.tmp when XDG_CONFIG_HOME is unset, empty or not
// an absolute path. Empty when neither variable gives a location.
[[nodiscard]] std::string DirectoryFilePath();

// Called once at start-up: the first word of the directory file (text up to
// the first white space) becomes context.lastDirectory. A missing or
// unreadable file, or one holding no word, changes nothing.
void RestoreDirectory(Context& context);

// Called when a file dialog closes (with the chosen name, empty when it was
// cancelled) and when a macro file has been chosen: the name's directory is
// written to the directory file, creating its folder, and becomes
// context.lastDirectory. When the file cannot be written nothing changes.
void RememberDirectory(Context& context, const std::string& chosenFileName);

}  // namespace kvw

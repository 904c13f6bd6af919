#pragma once
// The per-user folders the program reads and writes, after the XDG base
// directory and user-directory conventions. Each answers an absolute path
// (never made or checked here):
//
//   gameDataFolder()   $XDG_DATA_HOME/varnotrek, or ~/.local/share/varnotrek
//   gameConfigFolder() $XDG_CONFIG_HOME/varnotrek, or ~/.config/varnotrek
//   picturesFolder()   $XDG_PICTURES_DIR; else the XDG_PICTURES_DIR line of
//                      the config home's user-dirs.dirs ("$HOME/…" or an
//                      absolute path); else ~/Pictures
//
// A variable that is unset, empty or not absolute counts as unset. HOME
// unset or not absolute counts as /tmp. Any thread (reads the environment
// and, for the pictures, one small file).
#include <string>

namespace core {

std::string gameDataFolder();
std::string gameConfigFolder();
std::string picturesFolder();

}  // namespace core

#pragma once
// The program's profile values (language, installation, bar layout, tool bar
// buttons) live in a key-value file of INI form in the data folder, beside the
// settings file, under the same section and key names the program always used.

#include <filesystem>

// Data folder + "Registry.ini".
std::filesystem::path GetRegistryFile();

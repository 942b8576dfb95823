#pragma once
// Reads of the settings store that leave a value exactly as it was when its
// key is missing: the store's own reads hand the default back through its
// eight-decimal text.

#include "core/settings/IniFilePath.h"

#include <cstdint>
#include <string>

inline void ReadSetting(const IniFilePath& store, const std::string& section, const std::string& key, double& value)
{
    const std::string text = store.IniReadString(section, key, "");
    if (!text.empty())
        value = IniParseDouble(text);
}

inline void ReadSetting(const IniFilePath& store, const std::string& section, const std::string& key, int32_t& value)
{
    const std::string text = store.IniReadString(section, key, "");
    if (!text.empty())
        value = IniParseInt(text);
}

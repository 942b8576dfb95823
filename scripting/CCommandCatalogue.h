#pragma once
// The commands a user may bind to a hot key or give an alias: keyword,
// description and category of each, read once at start-up from "CadComm.cmd"
// of the data folder, read-only afterwards.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CCommandCatalogue {
public:
    static constexpr const char* kFileName = "CadComm.cmd";
    static constexpr int32_t kMacroCategory = 0;

    // The prompt of a menu command number ("status text\ntool tip"), empty
    // when there is none; records with an empty description take its first line.
    using CommandText = std::function<std::string(int32_t commandNumber)>;

    // Fills the lists from folder / "CadComm.cmd". A file that cannot be read
    // is reported and leaves the list empty; malformed lines are reported by
    // the record parser and skipped.
    void Load(const std::filesystem::path& folder, const CommandText& commandText = {});

    int32_t GetCount() const { return static_cast<int32_t>(m_names.size()); }
    std::string GetName(int32_t index) const { return m_names[static_cast<std::size_t>(index)]; }
    std::string GetDescription(int32_t index) const { return m_descriptions[static_cast<std::size_t>(index)]; }
    int32_t GetCategory(int32_t index) const { return m_categories[static_cast<std::size_t>(index)]; }
    // Exact, letter case counts; -1 when none.
    int32_t FindName(const std::string& keyword) const;
    int32_t FindDescription(const std::string& description) const;
    std::string NameFromDescription(const std::string& description) const;
    int32_t GetCategoryCount() const { return static_cast<int32_t>(m_categoryNames.size()); }
    std::string GetCategoryName(int32_t category) const;

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_descriptions;
    std::vector<int32_t> m_categories;
    std::vector<std::string> m_categoryNames;
};

// The program-wide catalogue.
CCommandCatalogue& GetCommandCatalogue();

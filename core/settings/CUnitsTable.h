#pragma once
// The measuring units offered when a drawing's unit is chosen: "Ombrix.uni" in the
// data folder, one unit a line: name and symbol in double quotes, factor and
// selection value as numbers.

#include "core/geometry/CPointList.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class CUnitsTable {
public:
    // Reads the units file of the data folder.
    CUnitsTable();
    // Reads the given units file; an unreadable file is reported and leaves the table empty.
    explicit CUnitsTable(const std::filesystem::path& path);

    int GetCount() const { return static_cast<int>(m_names.size()); }
    const std::string& GetName(int i) const { return m_names.at(i); }
    const std::string& GetSymbol(int i) const { return m_symbols.at(i); }
    double GetFactor(int i) const { return m_values.Points().at(i)->x; }
    double GetSelectionValue(int i) const { return m_values.Points().at(i)->y; }

    // The items of a unit list: name and unit index, in file order; with restricted,
    // only the units whose selection value exceeds 0.5.
    std::vector<std::pair<std::string, int>> GetListItems(bool restricted) const;

    // The first unit whose factor is within 1e-7 of factor: name and symbol set, true.
    // Otherwise the outputs stay as they were.
    bool FindByFactor(double factor, std::string& name, std::string& symbol) const;

private:
    void Read(const std::filesystem::path& path);

    std::vector<std::string> m_names;
    std::vector<std::string> m_symbols;
    CPointList m_values;  // x factor, y selection value
};

// The item to select after a list was refilled: the first whose text begins with
// remembered, compared without regard to case; else the first item; -1 for no items.
int FindItemBeginningWith(const std::vector<std::string>& texts, const std::string& remembered);

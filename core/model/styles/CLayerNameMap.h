#pragma once
// The layers of several drawings by name: layer records grouped by "<file>|<name
// after the last |>", so that a drawing's layer and the external reference layers of
// the same name switch together (the Layers manager of a multi-file set).

#include <functional>
#include <map>
#include <string>
#include <vector>

class CLayer;
class CLayerTable;

class CLayerNameMap {
public:
    using Filter = bool (*)(const CLayer& layer, const void* argument);
    // The display name of a line-pattern index ("Solid line" for -3 and so on).
    using PatternName = std::function<std::string(int index)>;

    static std::string MakeKey(const std::string& prefix, const std::string& layerName);

    void RemoveAll() { m_map.clear(); }
    // Files every named layer of table under prefix, marks it with prefix as its file
    // and, with pattern names, gives it its pattern's name and collects the names
    // (sorted, once each).
    void AddLayerTable(const std::string& prefix, CLayerTable& table, const PatternName& patternName,
                       std::vector<std::string>* patternNames);
    void SetVisibleByName(const std::string& prefix, const std::string& name, bool value);
    void SetSnapByName(const std::string& prefix, const std::string& name, bool value);
    void SetPrintByName(const std::string& prefix, const std::string& name, bool value);
    // Copies of the first layer of each key into target, read-only (no add, no select,
    // locked): order 0 by key, 1 by layer number; other orders list nothing.
    void FillLayerList(const std::string& groupText, CLayerTable& target, const std::string& fileFilter,
                       const std::string& nameFilter, int order, Filter categoryFilter,
                       const void* categoryArgument) const;

    int GetKeyCount() const { return static_cast<int>(m_map.size()); }
    const std::vector<CLayer*>* Find(const std::string& key) const;

    // The file name a layer record carries (empty for a layer of the drawing itself).
    static const std::string& FileNameOf(const CLayer& layer);
    static void SetFileNameOf(CLayer& layer, const std::string& file);

private:
    std::map<std::string, std::vector<CLayer*>> m_map;
};

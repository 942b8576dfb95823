#pragma once
// The Layers manager's view over the layers of several drawings: layer records grouped
// by "<file>|<name after the last |>", so that a drawing's layer and the external
// reference layers of the same name switch together.

#include <map>
#include <memory>
#include <string>
#include <vector>

// What the map needs of a layer record of a drawing's table.
class ILayerRecord {
public:
    virtual ~ILayerRecord() = default;
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual int GetNumber() const = 0;
    virtual int GetLinePattern() const = 0;
    virtual void SetLinePatternName(const std::string& name) = 0;
    virtual void SetFileName(const std::string& file) = 0;
    virtual std::string GetFileName() const = 0;
    virtual void SetOn(bool on) = 0;
    virtual void SetSnap(bool snap) = 0;  // switching snap on also switches the layer on
    virtual void SetPrint(bool print) = 0;
    virtual void SetAdd(bool add) = 0;
    virtual void SetSelect(bool select) = 0;
    virtual void SetLock(bool lock) = 0;
    virtual std::unique_ptr<ILayerRecord> Clone() const = 0;
};

// A drawing's layer table as the map walks and fills it.
class ILayerTable {
public:
    virtual ~ILayerTable() = default;
    virtual int GetCount() const = 0;
    virtual ILayerRecord* GetAt(int index) = 0;
    // False (the layer is not kept) when a layer of that name is there already.
    virtual bool AddLayer(std::unique_ptr<ILayerRecord> layer) = 0;
};

// Display names of line patterns: "Solid line" -3, "ByBlock" -2, "ByLayer" -1.
class ILinePatternNames {
public:
    virtual ~ILinePatternNames() = default;
    virtual std::string GetDisplayName(int index) const = 0;
};

class CLayerNameMap {
public:
    using Filter = bool (*)(const ILayerRecord& layer, const void* argument);

    static std::string MakeKey(const std::string& prefix, const std::string& layerName);

    void RemoveAll() { m_map.clear(); }
    void AddLayerTable(const std::string& prefix, ILayerTable& table, const ILinePatternNames* patterns,
                       std::vector<std::string>* patternNames);
    void SetVisibleByName(const std::string& prefix, const std::string& name, bool value);
    void SetSnapByName(const std::string& prefix, const std::string& name, bool value);
    void SetPrintByName(const std::string& prefix, const std::string& name, bool value);
    // order 0 by key, 1 by layer number; other orders list nothing.
    void FillLayerList(const std::string& groupText, ILayerTable& target, const std::string& fileFilter,
                       const std::string& nameFilter, int order, Filter categoryFilter,
                       const void* categoryArgument) const;

    int GetKeyCount() const { return static_cast<int>(m_map.size()); }
    const std::vector<ILayerRecord*>* Find(const std::string& key) const;

private:
    std::map<std::string, std::vector<ILayerRecord*>> m_map;
};

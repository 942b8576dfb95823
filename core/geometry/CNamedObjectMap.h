#pragma once
// The views a user saved by name in a drawing ("Save actual view by name",
// "Restore view by name"), stored in the drawing file.

#include "core/geometry/CViewRect.h"

#include <map>
#include <memory>
#include <string>

class CMemFile;

class CNamedObjectMap {
public:
    CNamedObjectMap() = default;
    CNamedObjectMap(const CNamedObjectMap&) = delete;
    CNamedObjectMap& operator=(const CNamedObjectMap&) = delete;
    virtual ~CNamedObjectMap() = default;

    // Stores the view under the name, replacing a view stored there before.
    void Add(const std::string& name, const CRect2D& rect);
    // Null when no view has the name. Names are compared exactly.
    CViewRect* Lookup(const std::string& name) const;
    void Remove(const std::string& name);
    void RemoveAll() { m_views.clear(); }
    std::size_t GetCount() const { return m_views.size(); }
    const std::map<std::string, std::unique_ptr<CViewRect>>& Views() const { return m_views; }

    // Block: version "v1.00", count (int32), then per view its name (string) and
    // rectangle (left, right, bottom, top). Returns true.
    bool Write(CMemFile& file) const;
    // Adds the views of a block to the map (it is not emptied first; a name read
    // again replaces the earlier view). Refuses a newer version with message 64033.
    // A block cut short or with a count larger than its bytes can hold is a format
    // error: false, and the map is left as it was.
    bool Read(CMemFile& file);

private:
    std::map<std::string, std::unique_ptr<CViewRect>> m_views;
};

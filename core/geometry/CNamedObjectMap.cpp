/*
 * Keeps rectangles under unique names and moves them to and from a versioned block. Read collects
 * the entries in a temporary list and passes them to Add only once the last one has been read, so
 * a failure midway changes nothing.
 */
#include "core/geometry/CNamedObjectMap.h"

#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

#include <utility>
#include <vector>

namespace {

constexpr const char* kNamedViewsVersion = "v1.00";
// The least a view takes in a block: an empty name's length and four doubles.
constexpr std::size_t kMinViewBytes = sizeof(uint32_t) + 4 * sizeof(double);

}  // namespace

void CNamedObjectMap::Add(const std::string& name, const CRect2D& rect)
{
    // Replacing an entry destroys the old CViewRect, so a pointer obtained earlier from Lookup for
    // this name becomes invalid.
    m_views[name] = std::make_unique<CViewRect>(rect);
}

CViewRect* CNamedObjectMap::Lookup(const std::string& name) const
{
    const auto it = m_views.find(name);
    return it == m_views.end() ? nullptr : it->second.get();
}

void CNamedObjectMap::Remove(const std::string& name)
{
    m_views.erase(name);
}

bool CNamedObjectMap::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kNamedViewsVersion);
    file.WriteInt32(static_cast<int32_t>(m_views.size()));
    for (const auto& [name, view] : m_views) {
        WriteStringToMemFile(file, name);
        view->m_rect.Write(file);
    }
    return true;
}

bool CNamedObjectMap::Read(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kNamedViewsVersion, version))
        return false;
    int32_t count = 0;
    // The count is checked against the block before it sizes the reserve below; at 36 bytes a view
    // at least, 100 views need 3600 bytes.
    if (!file.ReadInt32(count) || !file.CheckCount(count, kMinViewBytes))
        return false;
    // Read the whole block before the map changes.
    std::vector<std::pair<std::string, CRect2D>> views;
    views.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        CRect2D rect;
        if (!ReadStringFromMemFile(file, name) || !rect.Read(file))
            return false;
        views.emplace_back(std::move(name), rect);
    }
    // Added in block order, so if a name occurs twice the later rectangle stays.
    for (const auto& [name, rect] : views)
        Add(name, rect);
    return true;
}

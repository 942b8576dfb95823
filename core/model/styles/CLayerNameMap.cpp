/*
 * Gathers layer records of several drawings under shared keys, so that one call can switch a whole
 * group and one list can show a single entry for it. AddLayerTable fills the map, the three
 * Set...ByName methods look a group up through MakeKey and Find, and FillLayerList copies the
 * first record of each group that passes the filters. The map holds plain pointers into the layer
 * tables, so a table must keep its layers for as long as the map refers to them.
 */
#include "core/model/styles/CLayerNameMap.h"

#include "core/model/styles/CLayerTable.h"

#include "core/settings/ShellUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

std::string Lower(std::string s)
{
    // The cast to unsigned char is needed because std::tolower is undefined for the negative
    // values a plain char can hold.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string BeforeFirstBar(const std::string& s)
{
    const std::size_t bar = s.find('|');
    return bar == std::string::npos ? s : s.substr(0, bar);
}

// Width of the number that orders layers by number.
constexpr std::size_t kNumberWidth = 8;

}  // namespace

// Cuts layerName at its last bar but keeps prefix whole: "plan" with "ref|Walls" gives
// "plan|Walls", the same key as "plan" with "Walls". Letter case is kept, so keys that differ in
// case are separate groups.
std::string CLayerNameMap::MakeKey(const std::string& prefix, const std::string& layerName)
{
    const std::size_t bar = layerName.rfind('|');
    const std::string tail = bar == std::string::npos ? layerName : layerName.substr(bar + 1);
    return prefix + "|" + tail;
}

const std::vector<CLayer*>* CLayerNameMap::Find(const std::string& key) const
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

const std::string& CLayerNameMap::FileNameOf(const CLayer& layer)
{
    // The layer record keeps the name of its file in its first text.
    return layer.text1;
}

void CLayerNameMap::SetFileNameOf(CLayer& layer, const std::string& file)
{
    layer.text1 = file;
}

// Does not clear the map, so tables can be added one after another; the first record filed under a
// key is the one FillLayerList later shows.
void CLayerNameMap::AddLayerTable(const std::string& prefix, CLayerTable& table, const PatternName& patternName,
                                  std::vector<std::string>* patternNames)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (!layer || layer->name.empty())
            continue;
        std::vector<CLayer*>& records = m_map[MakeKey(prefix, layer->name)];
        if (patternName) {
            const std::string name = patternName(layer->linePattern);
            layer->linePatternName = name;
            if (patternNames) {
                // The binary search relies on patternNames being sorted on entry; inserting at the
                // found place keeps it so.
                const auto at = std::lower_bound(patternNames->begin(), patternNames->end(), name);
                if (at == patternNames->end() || *at != name)
                    patternNames->insert(at, name);
            }
        }
        SetFileNameOf(*layer, prefix);
        records.push_back(layer);
    }
}

void CLayerNameMap::SetVisibleByName(const std::string& prefix, const std::string& name, bool value)
{
    if (const auto* records = Find(MakeKey(prefix, name)))
        for (CLayer* r : *records)
            r->SetOn(value ? 1 : 0);
}

// Switching snap on also switches the layers on, through CLayer::SetSnap; switching it off leaves
// their visibility alone.
void CLayerNameMap::SetSnapByName(const std::string& prefix, const std::string& name, bool value)
{
    if (const auto* records = Find(MakeKey(prefix, name)))
        for (CLayer* r : *records)
            r->SetSnap(value ? 1 : 0);
}

void CLayerNameMap::SetPrintByName(const std::string& prefix, const std::string& name, bool value)
{
    if (const auto* records = Find(MakeKey(prefix, name)))
        for (CLayer* r : *records)
            r->SetPrint(value ? 1 : 0);
}

// Works in two passes: the first picks and sorts the keys, the second copies their layers. Target
// is not emptied first.
void CLayerNameMap::FillLayerList(const std::string& groupText, CLayerTable& target, const std::string& fileFilter,
                                  const std::string& nameFilter, int order, Filter categoryFilter,
                                  const void* categoryArgument) const
{
    std::vector<std::string> sorted;
    for (const auto& [key, records] : m_map) {
        if (records.empty())
            continue;
        if (!fileFilter.empty() && Lower(BeforeFirstBar(key)) != Lower(fileFilter))
            continue;
        // The filters judge the group by its first record alone, the same one that is copied
        // below.
        const CLayer& first = *records.front();
        // A layer can lose its name after it was filed, since removal only clears the name.
        if (first.name.empty())
            continue;
        if (!nameFilter.empty() && !MatchWildcard(first.name, nameFilter, true))
            continue;
        if (categoryFilter && !categoryFilter(first, categoryArgument))
            continue;
        if (order == 0) {
            sorted.push_back(key);
        } else if (order == 1) {
            // Zero padding makes text order equal number order: 12 becomes "00000012" and sorts
            // before "00000100". The second pass cuts off exactly kNumberWidth characters, so this
            // holds for ids from 0 to 99999999.
            char number[32];
            std::snprintf(number, sizeof number, "%8.8i", first.id);
            sorted.push_back(number + key);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& entry : sorted) {
        const std::string key = order == 1 ? entry.substr(std::min(entry.size(), kNumberWidth)) : entry;
        const auto* records = Find(key);
        if (!records || records->empty())
            continue;
        auto copy = std::make_unique<CLayer>(*records->front());
        copy->SetAdd(0);
        copy->SetSelect(0);
        copy->SetLock(1);
        if (!groupText.empty()) {
            if (key.find('|') == std::string::npos) {
                copy->name = groupText + "|" + key;
            } else {
                // The title is the file name without folder and extension: with group "Set", key
                // "jobs/plan.dat|Walls" gives the name "Set|plan|Walls".
                const std::string file = BeforeFirstBar(key);
                SetFileNameOf(*copy, file);
                const std::string title = std::filesystem::path(file).stem().string();
                copy->name = groupText + "|" + MakeKey(title, copy->name);
            }
        }
        // AppendLayer gives the copy a new id and drops it when target already has a layer of that
        // name.
        target.AppendLayer(std::move(copy));
    }
}

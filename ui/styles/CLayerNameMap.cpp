/*
 * Groups layer records from several tables under a common key, so that one switch reaches all the
 * records sharing it. AddLayerTable() collects the records, the Set...ByName() methods change them
 * in place, and FillLayerList() writes filtered, sorted copies into another table. The map keeps
 * bare pointers and owns no record: the tables must keep them alive until RemoveAll() or the end
 * of the map's use.
 */
#include "ui/styles/CLayerNameMap.h"

#include "core/settings/ShellUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

std::string Lower(std::string s)
{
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

std::string CLayerNameMap::MakeKey(const std::string& prefix, const std::string& layerName)
{
    // Cuts at the last bar, so nested reference names lose their whole path: prefix "a.dwg" with
    // "x|y|Walls" gives "a.dwg|Walls", the same key as plain "Walls" in that file.
    const std::size_t bar = layerName.rfind('|');
    const std::string tail = bar == std::string::npos ? layerName : layerName.substr(bar + 1);
    return prefix + "|" + tail;
}

const std::vector<ILayerRecord*>* CLayerNameMap::Find(const std::string& key) const
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

void CLayerNameMap::AddLayerTable(const std::string& prefix, ILayerTable& table, const ILinePatternNames* patterns,
                                  std::vector<std::string>* patternNames)
{
    for (int i = 0; i < table.GetCount(); ++i) {
        ILayerRecord* layer = table.GetAt(i);
        if (!layer || layer->GetName().empty())
            continue;
        // Creates the group on first use. Adding the same table twice without RemoveAll() would
        // enter its records twice.
        std::vector<ILayerRecord*>& records = m_map[MakeKey(prefix, layer->GetName())];
        if (patterns) {
            const std::string name = patterns->GetDisplayName(layer->GetLinePattern());
            layer->SetLinePatternName(name);
            if (patternNames) {
                // Keeps the caller's list sorted and free of duplicates. The binary search relies
                // on the list being sorted already when it is passed in.
                const auto at = std::lower_bound(patternNames->begin(), patternNames->end(), name);
                if (at == patternNames->end() || *at != name)
                    patternNames->insert(at, name);
            }
        }
        layer->SetFileName(prefix);
        records.push_back(layer);
    }
}

void CLayerNameMap::SetVisibleByName(const std::string& prefix, const std::string& name, bool value)
{
    // The name may come with or without its reference part, as MakeKey() drops it. An unknown name
    // changes nothing.
    if (const auto* records = Find(MakeKey(prefix, name)))
        for (ILayerRecord* r : *records)
            r->SetOn(value);
}

void CLayerNameMap::SetSnapByName(const std::string& prefix, const std::string& name, bool value)
{
    if (const auto* records = Find(MakeKey(prefix, name)))
        for (ILayerRecord* r : *records)
            r->SetSnap(value);
}

void CLayerNameMap::SetPrintByName(const std::string& prefix, const std::string& name, bool value)
{
    if (const auto* records = Find(MakeKey(prefix, name)))
        for (ILayerRecord* r : *records)
            r->SetPrint(value);
}

void CLayerNameMap::FillLayerList(const std::string& groupText, ILayerTable& target, const std::string& fileFilter,
                                  const std::string& nameFilter, int order, Filter categoryFilter,
                                  const void* categoryArgument) const
{
    std::vector<std::string> sorted;
    for (const auto& [key, records] : m_map) {
        if (records.empty())
            continue;
        // Compares the part before the first bar, which is the file prefix, without regard to
        // case.
        if (!fileFilter.empty() && Lower(BeforeFirstBar(key)) != Lower(fileFilter))
            continue;
        // The record added first stands for its whole group: the name, category and number tests
        // look at it alone, and it is the one cloned below.
        const ILayerRecord& first = *records.front();
        if (first.GetName().empty())
            continue;
        if (!nameFilter.empty() && !MatchWildcard(first.GetName(), nameFilter, false))
            continue;
        if (categoryFilter && !categoryFilter(first, categoryArgument))
            continue;
        if (order == 0) {
            sorted.push_back(key);
        } else if (order == 1) {
            char number[32];
            // Zero padding makes text order equal number order: "00000009" sorts before
            // "00000010", while "9" would come after "10". Layers with equal numbers fall back to
            // key order.
            std::snprintf(number, sizeof number, "%8.8i", first.GetNumber());
            sorted.push_back(number + key);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& entry : sorted) {
        // Strips the sort number again: "00000007a.dwg|Walls" becomes "a.dwg|Walls", the key the
        // map knows.
        const std::string key = order == 1 ? entry.substr(std::min(entry.size(), kNumberWidth)) : entry;
        const auto* records = Find(key);
        if (!records || records->empty())
            continue;
        // A clone, so that the flags and names set below do not touch the drawing's own record.
        std::unique_ptr<ILayerRecord> copy = records->front()->Clone();
        copy->SetAdd(false);
        copy->SetSelect(false);
        copy->SetLock(true);
        if (!groupText.empty()) {
            if (key.find('|') == std::string::npos) {
                copy->SetName(groupText + "|" + key);
            } else {
                const std::string file = BeforeFirstBar(key);
                copy->SetFileName(file);
                const std::string title = std::filesystem::path(file).stem().string();
                // With group "G", key "dir/plan.dwg|Walls" and layer "x|Walls" the copy is named
                // "G|plan|Walls", while its file name keeps the full "dir/plan.dwg".
                copy->SetName(groupText + "|" + MakeKey(title, copy->GetName()));
            }
        }
        // The target refuses a name it already holds, so without a group text only the first of
        // several files' equally named layers is kept, in sorted order.
        target.AddLayer(std::move(copy));
    }
}

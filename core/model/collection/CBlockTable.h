#pragma once
// Block definitions: named groups of entities that inserts place with their
// own transform, kept sorted by name (case-insensitive); each holds two
// collections that share the owning collection's tables.

#include "core/geometry/SortedStringArrays.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMemFile;
class CQVKCurves;
class CCurve;

// Blocks nest inserts of other blocks at most this deep; deeper chains are
// cycles or damaged drawings.
inline constexpr int kMaxBlockNesting = 50;

// Lets the user put a block's attribute definitions in the order the insert
// dialog asks for their values; it may reorder the list it is given.
using AttributeSorter = std::function<void(std::vector<CCurve*>& attributes)>;

class CBlockDef {
public:
    explicit CBlockDef(CQVKCurves* owner);
    virtual ~CBlockDef();
    CBlockDef(const CBlockDef&) = delete;
    CBlockDef& operator=(const CBlockDef&) = delete;

    void Copy(const CBlockDef& src);
    bool WriteToMemFile(CMemFile& file) const;
    bool ReadFromMemFile(CMemFile& file);
    // The selected entities of source become the block's entities and
    // attribute definitions; sorter (may be empty) orders the attributes.
    void SetFromSelection(const CQVKCurves& source, const AttributeSorter& sorter = {});
    // Adds the block names of the inserts among the entities, and of the
    // inserts nested in their blocks down to kMaxBlockNesting levels.
    void ListInserts(CStringCountTable& names, bool clearFirst, int depth) const;
    bool IsErased() const { return eraseMark > 0; }

    std::string name;
    uint16_t flagWord = 0;
    std::unique_ptr<CQVKCurves> entities;
    double baseX = 0.0;
    double baseY = 0.0;
    uint8_t memByte = 1;
    int32_t memWords[3] = {-1, -1, -1};
    int32_t memInts[2] = {0, 0};
    std::unique_ptr<CQVKCurves> attributes;
    std::string text1;
    std::string text2;
    double scale = 1.0;
    double unitScale = 1.0;
    uint8_t byte1 = 1;
    std::string text3;
    std::string text4;
    std::string text5;
    int32_t int1 = -1;
    uint8_t byte2 = 1;
    uint8_t byte3 = 0;
    int16_t eraseMark = 0;
};

// Case-insensitive comparison with letters folded to lower case.
int CompareBlockNames(const std::string& a, const std::string& b);

class CBlockTable {
public:
    CBlockTable() = default;
    virtual ~CBlockTable() = default;
    CBlockTable(const CBlockTable&) = delete;
    CBlockTable& operator=(const CBlockTable&) = delete;

    int GetSize() const { return static_cast<int>(m_defs.size()); }
    CBlockDef* GetAt(int index) const
    {
        return index >= 0 && index < GetSize() ? m_defs[static_cast<std::size_t>(index)].get() : nullptr;
    }
    int FindPosition(const std::string& name, bool* found) const;
    CBlockDef* Find(const std::string& name) const;
    // Null when a definition of that name exists; the caller names the new one.
    CBlockDef* Add(CQVKCurves* owner, const std::string& name);
    CBlockDef* AppendNew(CQVKCurves* owner);
    void Remove(const std::string& name);
    void RemoveAll() { m_defs.clear(); }
    void EraseAt(int index, int16_t step, std::list<std::string>& reErased);
    int RestoreErased(int16_t step, const std::list<std::string>& reErased);
    void CollectInsertedNames(CStringCountTable& names) const;
    bool WriteToMemFile(CMemFile& file, bool includeErased) const;
    bool ReadFromMemFile(CMemFile& file, CQVKCurves* owner);

private:
    std::vector<std::unique_ptr<CBlockDef>> m_defs;
};

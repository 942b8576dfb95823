/*
 * Keeps block definitions, each with its own entities and attribute definitions, and moves them to
 * and from a memory file. The table is sorted by name regardless of case; finding, adding and
 * removing share one binary search, so they depend on that order. EraseAt only sets a signed mark,
 * which RestoreErased flips for undo and redo, while Remove destroys the definition. Nested
 * inserts are followed recursively, from a definition's entities through the kind operations to
 * the next definition.
 */
#include "core/model/collection/CBlockTable.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelIO.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

#include <cctype>
#include <cstdlib>

namespace {
// Heads the table and also each definition inside it, so a change affects both records.
constexpr const char* kBlockVersion = "v1.00";
// Every definition holds at least its version string.
constexpr std::size_t kMinDefinitionBytes = 4;
// The sign bit of a 16-bit step: a redo passes the negated step, so 7 (0x0007) undoes and -7
// (0xFFF9) redoes.
constexpr uint16_t kRedoBit = 0x8000;
}  // namespace

// Defines both the table's order and name equality: "DOOR" equals "door", and a name that is a
// prefix of another sorts first, so "Door" precedes "Door2".
int CompareBlockNames(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Expansions look their blocks up at every level: equal bytes need no folding.
        if (a[i] == b[i])
            continue;
        // The cast matters: tolower is undefined for the negative values a signed char can hold.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

CBlockDef::CBlockDef(CQVKCurves* owner)
    : entities(CQVKCurves::CreateSharingTables(owner)), attributes(CQVKCurves::CreateSharingTables(owner))
{
}

CBlockDef::~CBlockDef() = default;

void CBlockDef::Copy(const CBlockDef& src)
{
    // Copying onto itself would empty the source before it is read.
    if (this == &src)
        return;
    entities->RemoveAllCurves();
    for (int i = 0; i < src.entities->GetSize(); ++i)
        entities->AddNewCurve(nullptr)->Copy(*src.entities->GetAt(i));
    attributes->RemoveAllCurves();
    attributes->AppendCurves(*src.attributes, false, nullptr, false);
    // The name is copied too, so a definition already in the table can end up out of sorted order.
    name = src.name;
    flagWord = src.flagWord;
    baseX = src.baseX;
    baseY = src.baseY;
    memByte = src.memByte;
    std::copy(std::begin(src.memWords), std::end(src.memWords), memWords);
    std::copy(std::begin(src.memInts), std::end(src.memInts), memInts);
    text1 = src.text1;
    text2 = src.text2;
    scale = src.scale;
    unitScale = src.unitScale;
    byte1 = src.byte1;
    text3 = src.text3;
    text4 = src.text4;
    text5 = src.text5;
    int1 = src.int1;
    byte2 = src.byte2;
    byte3 = src.byte3;
    eraseMark = src.eraseMark;
}

// The field order must match ReadFromMemFile exactly. memByte, memWords and memInts are not
// written, and eraseMark only when the file carries memory fields.
bool CBlockDef::WriteToMemFile(CMemFile& file) const
{
    WriteStringToMemFile(file, kBlockVersion);
    WriteStringToMemFile(file, name);
    WriteValue(file, flagWord);
    if (file.CarriesMemoryFields())
        WriteValue(file, eraseMark);
    entities->WriteToMemFile(file, false, false);
    WriteValue(file, baseX);
    WriteValue(file, baseY);
    attributes->WriteToMemFile(file, false, false);
    WriteStringToMemFile(file, text1);
    WriteStringToMemFile(file, text2);
    WriteValue(file, scale);
    WriteValue(file, unitScale);
    WriteValue(file, byte1);
    WriteStringToMemFile(file, text3);
    WriteStringToMemFile(file, text4);
    WriteStringToMemFile(file, text5);
    WriteValue(file, int1);
    WriteValue(file, byte2);
    WriteValue(file, byte3);
    return true;
}

// Fields are filled in place, so a false return leaves the definition partly read.
bool CBlockDef::ReadFromMemFile(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kBlockVersion, version))
        return false;
    ReadStringFromMemFile(file, name);
    flagWord = ReadValue<uint16_t>(file);
    if (file.CarriesMemoryFields())
        eraseMark = ReadValue<int16_t>(file);
    // A collection that fails leaves the stream out of step: the definition fails.
    if (file.Failed() || !entities->ReadFromMemFile(file, false, true, false, false))
        return false;
    baseX = ReadValue<double>(file);
    baseY = ReadValue<double>(file);
    if (file.Failed() || !attributes->ReadFromMemFile(file, false, true, false, false))
        return false;
    ReadStringFromMemFile(file, text1);
    ReadStringFromMemFile(file, text2);
    scale = ReadValue<double>(file);
    unitScale = ReadValue<double>(file);
    byte1 = ReadValue<uint8_t>(file);
    ReadStringFromMemFile(file, text3);
    ReadStringFromMemFile(file, text4);
    ReadStringFromMemFile(file, text5);
    int1 = ReadValue<int32_t>(file);
    byte2 = ReadValue<uint8_t>(file);
    byte3 = ReadValue<uint8_t>(file);
    return !file.Failed();
}

// Replaces the contents with copies of the selected curves; name and base point stay. With visible
// attributes A and C and invisible B selected as A, B, C, and a sorter that swaps the visible
// ones, the result is B, C, A.
void CBlockDef::SetFromSelection(const CQVKCurves& source, const AttributeSorter& sorter)
{
    entities->RemoveAllCurves();
    attributes->RemoveAllCurves();
    // Attribute definitions pass through a scratch collection of their own
    // tables, which puts them on layer 0.
    auto pending = std::make_unique<CQVKCurves>();
    for (int i = 0; i < source.GetSize(); ++i) {
        const CCurve* c = source.GetAt(i);
        if (!c->IsSelected())
            continue;
        if (c->kind == CurveKind::Attribute)
            pending->InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
        else
            entities->AddNewCurve(nullptr)->Copy(*c);
    }
    // Invisible attributes are never asked for: they go first, in selection order.
    std::vector<CCurve*> asked;
    for (int i = 0; i < pending->GetSize(); ++i) {
        CCurve* c = pending->GetAt(i);
        if (c->kind != CurveKind::Attribute)
            continue;
        const CAttributeData* data = c->GetAttributeData();
        if (data && data->invisible == 1)
            attributes->AddNewCurve(nullptr)->Copy(*c);
        else
            asked.push_back(c);
    }
    if (asked.size() > 1 && sorter)
        sorter(asked);
    // These pointers belong to the scratch collection, which therefore has to live until this loop
    // is done.
    for (const CCurve* c : asked)
        attributes->AddNewCurve(nullptr)->Copy(*c);
}

void CBlockDef::ListInserts(CStringCountTable& names, bool clearFirst, int depth) const
{
    if (clearFirst)
        names.RemoveAll();
    for (int i = 0; i < entities->GetSize(); ++i) {
        const CCurve* c = entities->GetAt(i);
        if (c->kind != CurveKind::Insert)
            continue;
        const CKindOps& ops = GetKindOps(c->kind);
        // The name is counted even when no definition is found for it.
        names.Add(ops.InsertBlockName(*c));
        // The depth limit is what ends the recursion for a block that inserts itself, directly or
        // through others.
        if (depth + 1 > kMaxBlockNesting)
            continue;
        if (const CBlockDef* def = ops.InsertBlock(*c))
            def->ListInserts(names, false, depth + 1);
    }
}

// Returns the match, or the position where the name has to be inserted to keep the order. In A, C,
// E a search for D probes C, then E, and ends with d < 0 at probe 2, so D belongs at 2, before E.
int CBlockTable::FindPosition(const std::string& name, bool* found) const
{
    *found = false;
    const int count = GetSize();
    if (count == 0)
        return 0;
    int lo = 0, hi = count - 1, mid = hi / 2, probe = mid, d = -1;
    while (hi >= lo) {
        d = CompareBlockNames(name, m_defs[static_cast<std::size_t>(mid)]->name);
        if (d == 0) {
            *found = true;
            return mid;
        }
        if (d < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
        probe = mid;
        mid = (lo + hi) / 2;
    }
    return d <= 0 ? probe : probe + 1;
}

// Erased definitions are found too; RestoreErased relies on this.
CBlockDef* CBlockTable::Find(const std::string& name) const
{
    bool found = false;
    const int index = FindPosition(name, &found);
    return found ? m_defs[static_cast<std::size_t>(index)].get() : nullptr;
}

// Returns null when the name is taken, even by a definition marked erased. The new definition is
// not given the name here: the caller must set it before the next search.
CBlockDef* CBlockTable::Add(CQVKCurves* owner, const std::string& name)
{
    bool found = false;
    const int index = FindPosition(name, &found);
    if (found)
        return nullptr;
    auto def = std::make_unique<CBlockDef>(owner);
    CBlockDef* made = def.get();
    m_defs.insert(m_defs.begin() + index, std::move(def));
    return made;
}

// Appends without searching, so the caller answers for the sorted order. Loading relies on the
// file listing definitions in table order.
CBlockDef* CBlockTable::AppendNew(CQVKCurves* owner)
{
    m_defs.push_back(std::make_unique<CBlockDef>(owner));
    return m_defs.back().get();
}

void CBlockTable::Remove(const std::string& name)
{
    bool found = false;
    const int index = FindPosition(name, &found);
    if (found)
        m_defs.erase(m_defs.begin() + index);
}

// A mark of 0 means never erased, so step must not be 0. A definition that already has a mark
// keeps its earlier step number, made positive, and its name goes into reErased so that this step
// can still be undone.
void CBlockTable::EraseAt(int index, int16_t step, std::list<std::string>& reErased)
{
    CBlockDef* def = GetAt(index);
    if (!def)
        return;
    if (def->eraseMark != 0) {
        reErased.push_back(def->name);
        def->eraseMark = static_cast<int16_t>(std::abs(def->eraseMark));
    } else {
        def->eraseMark = step;
    }
}

int CBlockTable::RestoreErased(int16_t step, const std::list<std::string>& reErased)
{
    int changed = 0;
    for (auto& def : m_defs)
        if (def->eraseMark == step) {
            // Undoing step 5 turns mark 5 into -5; redoing passes -5 and turns it back into 5.
            def->eraseMark = static_cast<int16_t>(-step);
            ++changed;
        }
    const bool redo = (static_cast<uint16_t>(step) & kRedoBit) != 0;
    for (const std::string& name : reErased) {
        if (CBlockDef* def = Find(name)) {
            // The mark holds an older step, so only its sign is set. If step 7 erased again a
            // block marked -3, the mark became 3; undoing 7 gives -3, redoing gives 3.
            const int16_t magnitude = static_cast<int16_t>(std::abs(def->eraseMark));
            def->eraseMark = redo ? magnitude : static_cast<int16_t>(-magnitude);
        }
    }
    return changed + static_cast<int>(reErased.size());
}

// Each definition is walked from depth 0, so nested names count repeatedly: if A inserts B and B
// inserts C, C is counted under both A and B.
void CBlockTable::CollectInsertedNames(CStringCountTable& names) const
{
    names.RemoveAll();
    for (const auto& def : m_defs)
        def->ListInserts(names, false, 0);
}

bool CBlockTable::WriteToMemFile(CMemFile& file, bool includeErased) const
{
    WriteStringToMemFile(file, kBlockVersion);
    // The count must use the same condition as the writing loop, since the reader expects exactly
    // n definitions.
    int32_t n = 0;
    for (const auto& def : m_defs)
        if (includeErased || !def->IsErased())
            ++n;
    WriteValue(file, n);
    for (const auto& def : m_defs)
        if (includeErased || !def->IsErased())
            def->WriteToMemFile(file);
    return true;
}

bool CBlockTable::ReadFromMemFile(CMemFile& file, CQVKCurves* owner)
{
    std::string version;
    if (!ReadRecordVersion(file, kBlockVersion, version))
        return false;
    // A version failure leaves the table untouched; any later failure leaves it empty or partly
    // filled.
    m_defs.clear();
    const int32_t n = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(n, kMinDefinitionBytes))
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (!AppendNew(owner)->ReadFromMemFile(file))
            return false;
    return true;
}

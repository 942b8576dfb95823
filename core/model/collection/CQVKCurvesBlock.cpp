// The collection block: the stored form of a collection (units, tables,
// entity records) in drawing files, block definitions, clipboard and undo
// memory files, symbols and styles.

#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ReferencedFileScope.h"
#include "core/model/base/ModelIO.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"

#include "core/geometry/GeometryTolerances.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr char kTag[3] = {'q', 'v', 'k'};
constexpr int kHeaderBytes = 9;
// Progress windows open only for blocks larger than these.
constexpr int32_t kWriteProgressThreshold = 5000;
constexpr int32_t kReadProgressThreshold = 1000;
// Every entity record holds at least its header.
constexpr std::size_t kMinEntityRecordBytes = 18;
// Collection blocks nest through symbols in line patterns and hatch styles;
// real drawings nest a few levels, a file that nests deeper is damaged.
constexpr int kMaxBlockNesting = 16;
// A reference whose loaded drawing has no extents is dropped.
constexpr double kEmptyBoxTolerance = 1e-7;

thread_local int g_blockDepth = 0;
// Records dropped for values beyond the stored range while the outermost
// block is read (nested blocks included); told once when it ends.
thread_local int g_outOfRangeRecords = 0;

class BlockDepthScope {
public:
    BlockDepthScope() { ++g_blockDepth; }
    ~BlockDepthScope() { --g_blockDepth; }
    BlockDepthScope(const BlockDepthScope&) = delete;
    BlockDepthScope& operator=(const BlockDepthScope&) = delete;
    bool TooDeep() const { return g_blockDepth > kMaxBlockNesting; }
    bool Outermost() const { return g_blockDepth == 1; }
};

bool IsBoxNearZero(const CRect2D& r)
{
    return std::fabs(r.left) <= kEmptyBoxTolerance && std::fabs(r.top) <= kEmptyBoxTolerance &&
           std::fabs(r.right) <= kEmptyBoxTolerance && std::fabs(r.bottom) <= kEmptyBoxTolerance;
}

bool Writable(const CCurve* c, bool selectedOnly)
{
    return !c->IsErased() && c->kind > 0 && (!selectedOnly || c->IsSelected());
}
}  // namespace

void CQVKCurves::WriteHeader(CMemFile& file)
{
    char header[kHeaderBytes] = {'q', 'v', 'k', 'V', '0', '.', '0', '3', '\0'};
    file.Write(header, sizeof header);
}

bool CQVKCurves::ReadHeader(CMemFile& file, std::string* version)
{
    char buffer[kHeaderBytes + 1] = {};
    if (!file.ReadExact(buffer, kHeaderBytes) || std::memcmp(buffer, kTag, sizeof kTag) != 0) {
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    }
    const std::string text(buffer + 3);
    if (VersionIsNewer(text, kCurrentVersion)) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {std::string()}, MessageType::Error);
        return false;
    }
    if (version)
        *version = text;
    return true;
}

void CQVKCurves::WriteUnitsAndTables(CMemFile& file, bool includeErasedBlocks) const
{
    WriteHeader(file);
    WriteValue(file, globalPatternScale);
    WriteStringToMemFile(file, unitName);
    WriteStringToMemFile(file, unitAbbrev);
    WriteValue(file, unitFactor);
    WriteValue(file, defaultScale);
    if (!OwnsTables())
        return;
    m_linePatterns->WriteToMemFile(file);
    m_hatchStyles->WriteToMemFile(file);
    m_textStyles->WriteToMemFile(file);
    m_dimensionStyles->WriteToMemFile(file);
    m_layers->WriteToMemFile(file);
    m_blocks->WriteToMemFile(file, includeErasedBlocks);
}

bool CQVKCurves::WriteToMemFile(CMemFile& file, bool selectedOnly, bool showProgress) const
{
    WriteUnitsAndTables(file, false);
    int32_t count = 0;
    for (const CCurve* c : m_curves)
        if (Writable(c, selectedOnly))
            ++count;
    WriteValue(file, count);
    std::unique_ptr<ProgressScope> progress;
    if (showProgress && count > kWriteProgressThreshold)
        progress = std::make_unique<ProgressScope>(GetStringText(IDS_FILE_WRITING_PROGRESS));
    bool result = true;
    busy.store(1);
    int32_t written = 0;
    for (const CCurve* c : m_curves) {
        if (!Writable(c, selectedOnly))
            continue;
        result = c->WriteToMemFile(file);
        ++written;
        if (progress && written % (count / 50 + 1) == 0) {
            progress->Set(written * 100LL / count, 100);
            GetReporter().PumpMessages();
        }
    }
    busy.store(0);
    return result;
}

bool CQVKCurves::WriteFromId(CMemFile& file, int32_t id) const
{
    // Every entity above id: the first one made after id may be gone while
    // later ones are still there.
    WriteUnitsAndTables(file, true);
    int32_t count = 0;
    for (const CCurve* c : m_curves)
        if (c->id > id)
            ++count;
    WriteValue(file, count);
    if (count == 0)
        return false;
    busy.store(1);
    for (const CCurve* c : m_curves)
        if (c->id > id)
            c->WriteToMemFile(file);
    busy.store(0);
    return true;
}

const CCurve* CQVKCurves::FindUnstorable(bool selectedOnly) const
{
    for (const CCurve* c : m_curves)
        if (Writable(c, selectedOnly) && !IsStorable(*c))
            return c;
    if (!OwnsTables() || !m_blocks)
        return nullptr;
    for (int i = 0; i < m_blocks->GetSize(); ++i) {
        const CBlockDef* def = m_blocks->GetAt(i);
        if (!def || def->IsErased())
            continue;
        for (const CQVKCurves* part : {def->entities.get(), def->attributes.get()})
            if (const CCurve* c = part ? part->FindUnstorable(false) : nullptr)
                return c;
    }
    return nullptr;
}

bool CQVKCurves::CheckStorable(const std::string& path, bool selectedOnly) const
{
    const CCurve* c = FindUnstorable(selectedOnly);
    if (!c)
        return true;
    ReportMessage(IDS_SAVE_OUT_OF_RANGE, {path, c->id, geometry_tol::kLargestCoordinate}, MessageType::Error);
    return false;
}

int CQVKCurves::RemoveUnstorableFrom(int first)
{
    int removed = 0;
    for (int i = GetSize() - 1; i >= std::max(first, 0); --i) {
        if (IsStorable(*GetAt(i)))
            continue;
        RemoveCurveAt(i);
        ++removed;
    }
    if (removed > 0) {
        RecalcExtents(false);
        ReportMessage(IDS_OBJECTS_OUT_OF_RANGE, {removed, geometry_tol::kLargestCoordinate}, MessageType::Warning);
    }
    return removed;
}

bool CQVKCurves::ReadUnitsOnly(CMemFile& file)
{
    std::string version;
    if (!ReadHeader(file, &version))
        return false;
    const double scale = ReadValue<double>(file);
    std::string name, abbrev;
    ReadStringFromMemFile(file, name);
    ReadStringFromMemFile(file, abbrev);
    const double factor = ReadValue<double>(file);
    const double defScale = ReadValue<double>(file);
    if (file.Failed()) {
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    }
    globalPatternScale = scale;
    unitName = name;
    unitAbbrev = abbrev;
    unitFactor = factor;
    defaultScale = defScale;
    return true;
}

bool CQVKCurves::ReadFromMemFile(CMemFile& file, bool showProgress, bool clearFirst, bool tablesOnly,
                                 bool xrefsRelativeToFile)
{
    BlockDepthScope depth;
    if (depth.TooDeep()) {
        file.SetFailed();
        return false;
    }
    std::string version;
    if (!ReadHeader(file, &version))
        return false;
    if (depth.Outermost())
        g_outOfRangeRecords = 0;
    // Everything is read into a staging collection first, so that a block that
    // fails part-way leaves this collection as it was.
    CQVKCurves staged(OwnsTables());
    if (!OwnsTables())
        staged.AdoptTables(*this);
    staged.m_version = version;
    const bool ok = staged.ReadBlock(file, showProgress, tablesOnly, xrefsRelativeToFile);
    if (!ok && !staged.cancelled) {
        if (depth.Outermost() && file.Failed())
            ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    }
    // A cancelled read keeps what it read so far and still reports false.
    TakeContentsOf(staged, clearFirst, tablesOnly);
    if (depth.Outermost() && g_outOfRangeRecords > 0) {
        ReportMessage(IDS_RECORDS_OUT_OF_RANGE, {g_outOfRangeRecords, geometry_tol::kLargestCoordinate},
                      MessageType::Warning);
        g_outOfRangeRecords = 0;
    }
    return ok;
}

bool CQVKCurves::ReadBlock(CMemFile& file, bool showProgress, bool tablesOnly, bool xrefsRelativeToFile)
{
    globalPatternScale = ReadValue<double>(file);
    ReadStringFromMemFile(file, unitName);
    ReadStringFromMemFile(file, unitAbbrev);
    unitFactor = ReadValue<double>(file);
    defaultScale = ReadValue<double>(file);
    if (file.Failed())
        return false;
    if (OwnsTables()) {
        if (!m_linePatterns->ReadFromMemFile(file) || !m_hatchStyles->ReadFromMemFile(file) ||
            !m_textStyles->ReadFromMemFile(file) || !m_dimensionStyles->ReadFromMemFile(file) ||
            !m_layers->ReadFromMemFile(file) || !m_blocks->ReadFromMemFile(file, this))
            return false;
    }
    if (tablesOnly)
        return true;
    const int32_t count = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(count, kMinEntityRecordBytes))
        return false;
    // The count is bounded by the bytes left: the array is sized once.
    m_curves.reserve(m_curves.size() + static_cast<std::size_t>(count));
    std::unique_ptr<ProgressScope> progress;
    if (showProgress && count > kReadProgressThreshold)
        progress = std::make_unique<ProgressScope>(GetStringText(IDS_LOADING_PROGRESS));
    for (int32_t i = 0; i < count; ++i) {
        // The records read so far are not read again: a file over memory of
        // its own may hand their bytes back.
        file.ReleaseBefore(file.GetPosition());
        CCurve* c = AddNewCurve(nullptr);
        const RecordStatus status = c->ReadRecord(file, m_version);
        if (status == RecordStatus::FormatError) {
            // Records have no length: a record that does not read leaves the
            // rest of the block unreadable.
            file.SetFailed();
            return false;
        }
        if (status == RecordStatus::OutOfRange) {
            // Read to its end: the rest of the block still reads.
            ++g_outOfRangeRecords;
            RemoveLastCurve();
            continue;
        }
        if (status == RecordStatus::Unusable || c->kind <= 0 ||
            (c->kind == CurveKind::Xref && IsBoxNearZero(c->GetExtents()))) {
            RemoveLastCurve();
            continue;
        }
        // Inserts find their block through this collection's tables; a
        // reference loads its drawing (relative to the file being read when
        // that is itself a referenced drawing).
        if (c->kind == CurveKind::Insert)
            GetKindOps(c->kind).RebindInsertTables(*c, *this);
        else if (c->kind == CurveKind::Xref && !ReferenceLoadingDeferred())
            GetKindOps(c->kind).ReloadReference(*c, xrefsRelativeToFile ? ReferencedFileBeingRead() : std::string());
        // An index beyond the layer table goes to layer 0 here, once, so that
        // drawing never has to change an entity (negative codes such as the
        // print sheets' -1 stay).
        if (m_layers && c->layer >= m_layers->GetSize())
            c->layer = 0;
        if (progress && i % (count / 50 + 1) == 0) {
            progress->Set(static_cast<long long>(file.GetPosition()), static_cast<long long>(file.GetLength()));
            if (!GetReporter().PumpMessages()) {
                cancelled = 1;
                return false;
            }
        }
    }
    file.ReleaseBefore(file.GetPosition());
    return true;
}

void CQVKCurves::TakeContentsOf(CQVKCurves& staged, bool clearFirst, bool tablesOnly)
{
    if (clearFirst)
        RemoveAllCurves();
    globalPatternScale = staged.globalPatternScale;
    unitName = std::move(staged.unitName);
    unitAbbrev = std::move(staged.unitAbbrev);
    unitFactor = staged.unitFactor;
    defaultScale = staged.defaultScale;
    if (OwnsTables() && staged.m_owned) {
        // The block definitions read with the staged tables keep pointing at
        // the same table objects, which move here whole.
        std::swap(m_owned, staged.m_owned);
        BindOwnedTables();
        staged.BindOwnedTables();
    }
    if (tablesOnly)
        return;
    WaitUntilNotBusy();
    if (m_curves.empty()) {
        m_curves.swap(staged.m_curves);
    } else {
        m_curves.insert(m_curves.end(), staged.m_curves.begin(), staged.m_curves.end());
        staged.m_curves.clear();
    }
    m_version = kCurrentVersion;
    RecalcExtents(false);
    ResetIdCounter();
}

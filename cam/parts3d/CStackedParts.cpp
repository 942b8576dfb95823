/*
 * Keeps an ordered list of parts along one axis, works out where each starts, and moves the whole
 * stack to and from an archive. Start positions are derived data: UpdateLayout computes them from
 * each entry's gap and measured height, so it has to run after a change of order, gap or part.
 * Saving writes a settings file and the part files to the working folder and then packs them;
 * loading unpacks into a second stack and moves its contents over on success. The last function
 * derives an entry's milling step from settings held by the stack.
 */
#include "cam/parts3d/CStackedParts.h"

#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniBatch.h"
#include "mesh/CStlFile.h"
#include "mesh/CStlSolid.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace {

// Doubles that read as infinite or not a number are replaced by the default, so such a value never
// reaches the settings. Integers are taken as read, without a range check.
template <class T>
void ReadValue(const IniBatch& ini, const char* s, const char* key, T& v, T def)
{
    if constexpr (std::is_same_v<T, double>) {
        const double read = ini.ReadDouble(s, key, def);
        v = std::isfinite(read) ? read : def;
    } else {
        v = ini.ReadInt(s, key, def);
    }
}

// The type of the field picks the writer, matching the choice ReadValue makes, so a value is read
// back in the form it was written.
template <class T>
void WriteValue(IniBatch& ini, const char* s, const char* key, const T& v)
{
    if constexpr (std::is_same_v<T, double>)
        ini.WriteDouble(s, key, v);
    else
        ini.WriteInt(s, key, v);
}

// The cut settings' keys in file order.
template <class S, class Visit>
void ForEachCutKey(S& c, Visit&& visit)
{
    // Reading and writing both go through this list, so a field added here is handled in both
    // directions, and one left out is neither saved nor loaded. Changing a key string makes
    // existing files fall back to the default for that field.
    visit("KerfMM", c.KerfMM);
    visit("XOffsetMM", c.XOffsetMM);
    visit("YOffsetMM", c.YOffsetMM);
    visit("DoubleCut", c.DoubleCut);
    visit("EndFirst", c.EndFirst);
    visit("NoSafe", c.NoSafe);
    visit("ExtendInOut", c.ExtendInOut);
    visit("SafeMM", c.SafeMM);
    visit("ApplyHomeIn", c.ApplyHomeIn);
    visit("ApplyHomeOut", c.ApplyHomeOut);
    visit("XHomeInMM", c.XHomeInMM);
    visit("YHomeInMM", c.YHomeInMM);
    visit("AngleHomeInDeg", c.AngleHomeInDeg);
    visit("XHomeOutMM", c.XHomeOutMM);
    visit("YHomeOutMM", c.YHomeOutMM);
    visit("AngleHomeOutDeg", c.AngleHomeOutDeg);
    visit("SempreLento", c.SempreLento);
}

// Accuracy is not in this list because its key differs between the program's settings and a stack
// file; Read and Write handle it separately.
template <class S, class Visit>
void ForEachMillingKey(S& m, Visit&& visit)
{
    visit("FromTop", m.FromTop);
    visit("ToolDiameterMM", m.ToolDiameterMM);
    visit("XOffsetMM", m.XOffsetMM);
    visit("ZOffsetMM", m.ZOffsetMM);
    visit("SafeMM", m.SafeMM);
    visit("ApplyHomeIn", m.ApplyHomeIn);
    visit("ApplyHomeOut", m.ApplyHomeOut);
    visit("XHomeInMM", m.XHomeInMM);
    visit("ZHomeInMM", m.ZHomeInMM);
    visit("AngleHomeInDeg", m.AngleHomeInDeg);
    visit("XHomeOutMM", m.XHomeOutMM);
    visit("ZHomeOutMM", m.ZHomeOutMM);
    visit("AngleHomeOutDeg", m.AngleHomeOutDeg);
}

// "Part#<i>.ptw" or "Part#<i>.pstl" with i from 0: the only part names a stack file holds.
bool IsPartEntryName(const std::string& name)
{
    const std::string stem = "Part#";
    if (name.rfind(stem, 0) != 0)
        return false;
    std::size_t i = stem.size();
    const std::size_t digits = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9')
        ++i;
    // At least one digit is needed, and nine at most, so the number always fits a 32-bit int:
    // "Part#12.ptw" passes this test, "Part#.ptw" does not.
    if (i == digits || i - digits > 9)
        return false;
    // Everything after the digits must equal an extension exactly, so trailing text or a path
    // separator is refused.
    const std::string ext = name.substr(i);
    return ext == CTwistRotPart::kFileExtension || ext == CStlPart::kFileExtension;
}

}  // namespace

// Defaults come from a freshly constructed object, not from the current values, so reading a
// sparse section does not leave old settings behind.
void StackedCutSettings::Read(const IniBatch& ini, const char* section)
{
    const StackedCutSettings def;
    StackedCutSettings read;
    ForEachCutKey(read, [&](const char* key, auto& v) {
        using T = std::decay_t<decltype(v)>;
        T d{};
        // A second walk over the default object finds the field with the same key. The type test
        // is needed at compile time, since the visitor is instantiated for int and double fields
        // alike and only matching types may be assigned.
        ForEachCutKey(def, [&](const char* k, const auto& dv) {
            if constexpr (std::is_same_v<std::decay_t<decltype(dv)>, T>)
                if (std::string_view(k) == key)
                    d = dv;
        });
        ReadValue<T>(ini, section, key, v, d);
    });
    *this = read;
}

void StackedCutSettings::Write(IniBatch& ini, const char* section) const
{
    ForEachCutKey(*this, [&](const char* key, const auto& v) { WriteValue(ini, section, key, v); });
}

// The caller names the accuracy key: the constructor reads the program's settings under
// "LatheMillingAccuracy", while a stack file uses "Accuracy", the name Write stores.
void StackedMillingSettings::Read(const IniBatch& ini, const char* section, const char* accuracyKey)
{
    const StackedMillingSettings def;
    StackedMillingSettings read;
    ForEachMillingKey(read, [&](const char* key, auto& v) {
        using T = std::decay_t<decltype(v)>;
        T d{};
        ForEachMillingKey(def, [&](const char* k, const auto& dv) {
            if constexpr (std::is_same_v<std::decay_t<decltype(dv)>, T>)
                if (std::string_view(k) == key)
                    d = dv;
        });
        ReadValue<T>(ini, section, key, v, d);
    });
    // Clamped because the value selects a pass count: a stored 9 becomes 5 and -1 becomes 0.
    read.Accuracy = std::clamp(ini.ReadInt(section, accuracyKey, def.Accuracy), 0, 5);
    *this = read;
}

void StackedMillingSettings::Write(IniBatch& ini, const char* section) const
{
    ForEachMillingKey(*this, [&](const char* key, const auto& v) { WriteValue(ini, section, key, v); });
    ini.WriteInt(section, "Accuracy", Accuracy);
}

// --- the stack -----------------------------------------------------------------------------------------

CStackedParts::CStackedParts()
{
    const IniBatch settings;
    lathe.Read(settings, kLatheSection);
    table.Read(settings, kTableSection);
    milling.Read(settings, kMillingSection, "LatheMillingAccuracy");
    // The working copy starts from fixed values, not from the settings just read. Its tool
    // diameter is 0, so GetMillingStep gives 0 for entries of this stack until a diameter is set.
    workingMilling = StackedMillingSettings{};
    workingMilling.FromTop = 1;
    workingMilling.Accuracy = 1;
    workingMilling.ToolDiameterMM = workingMilling.XOffsetMM = workingMilling.ZOffsetMM = workingMilling.SafeMM = 0.0;
    m_workingFolder = MakeUniqueFolderName(GetTempFolder() / "StackedParts");
    // A path ending in a separator has an empty filename; taking the parent only drops that
    // separator, so the path then names the folder itself.
    if (m_workingFolder.filename().empty())
        m_workingFolder = m_workingFolder.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(m_workingFolder, ec);
}

CStackedParts::~CStackedParts()
{
    // Entries are released before their folder is deleted. The error code form of remove_all
    // reports a folder that cannot be deleted without throwing a filesystem error out of the
    // destructor.
    RemoveAllParts();
    std::error_code ec;
    std::filesystem::remove_all(m_workingFolder, ec);
}

// Common path for all additions: it hands out the next id, sets the owner and appends when the
// position is outside the list. It does not update the layout, because the entry has no part to
// measure yet.
CStackedPartEntry* CStackedParts::Insert(int position)
{
    auto entry = std::make_unique<CStackedPartEntry>(++m_lastPartId);
    entry->owner = this;
    CStackedPartEntry* added = entry.get();
    if (position < 0 || position >= GetSize())
        m_entries.push_back(std::move(entry));
    else
        m_entries.insert(m_entries.begin() + position, std::move(entry));
    return added;
}

// The entry comes back empty and without a layout. Callers fill it and then run UpdateLayout, as
// ReadParameters does once after its loop.
CStackedPartEntry* CStackedParts::AddPart()
{
    return Insert(-1);
}

// A negative position goes to the front here, whereas AddTwistRotPart and AddStlPart append for
// it. A position past the end still appends.
CStackedPartEntry* CStackedParts::InsertPart(int position)
{
    return Insert(std::max(0, position));
}

CStackedPartEntry* CStackedParts::AddTwistRotPart(int position, std::unique_ptr<CTwistRotPart> part,
                                                  const std::string& name)
{
    CStackedPartEntry* entry = Insert(position);
    entry->name = name;
    // The part must be in place before UpdateLayout, which measures the entry's box to position
    // what follows.
    entry->SetTwistRotPart(std::move(part));
    UpdateLayout();
    return entry;
}

CStackedPartEntry* CStackedParts::AddStlPart(int position, std::unique_ptr<CStlPart> part, const std::string& name)
{
    CStackedPartEntry* entry = Insert(position);
    entry->name = name;
    entry->SetStlPart(std::move(part));
    UpdateLayout();
    return entry;
}

// Ids stay with an entry while positions shift on insert, remove and swap, so code that remembers
// a part should keep the id and look the position up again.
int CStackedParts::FindPartIndex(int partId) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (m_entries[static_cast<std::size_t>(i)]->partId == partId)
            return i;
    return -1;
}

CStackedPartEntry* CStackedParts::FindPart(int partId) const
{
    // An unknown id gives -1, which GetAt answers with null.
    return GetAt(FindPartIndex(partId));
}

void CStackedParts::RemovePart(int partId)
{
    const int i = FindPartIndex(partId);
    if (i < 0)
        return;
    // Destroys the entry, so pointers to it become invalid; the remaining entries keep their ids
    // and move up to close the space.
    m_entries.erase(m_entries.begin() + i);
    UpdateLayout();
}

bool CStackedParts::SwapParts(int a, int b)
{
    if (!GetAt(a) || !GetAt(b) || a == b)
        return false;
    // Only the owning pointers change places, so pointers to either entry stay valid. Each gap
    // travels with its entry.
    std::swap(m_entries[static_cast<std::size_t>(a)], m_entries[static_cast<std::size_t>(b)]);
    UpdateLayout();
    return true;
}

void CStackedParts::RemoveAllParts()
{
    m_entries.clear();
    // Numbering restarts, so the next part gets id 1 again and ids remembered from before may then
    // match a different part.
    m_lastPartId = 0;
}

// --- layout --------------------------------------------------------------------------------------------

void CStackedParts::UpdateLayout()
{
    // z is the running end of the stack. With a first part of height 30 and a second with gap 5
    // and height 20, the starts are 0 and 35 and z ends at 55.
    double z = 0.0;
    for (int i = 0; i < GetSize(); ++i) {
        CStackedPartEntry& e = *GetAt(i);
        // Written as a negated comparison so that a value that is not a number is reset too. Only
        // the first entry is limited; a later one may have a negative gap and overlap its
        // neighbour.
        if (i == 0 && !(e.dz_mm > 0.0))
            e.dz_mm = 0.0;
        const CStackedPartEntry* next = GetAt(i + 1);
        // Each entry also learns the gap that follows it, which is the next entry's own gap; the
        // last one gets 0.
        e.nextGap = next ? next->dz_mm : 0.0;
        z += e.dz_mm;
        e.startPosition = z;
        // The box depends on the start: measure it from a start of 0.
        const double start = e.startPosition;
        e.startPosition = 0.0;
        const C3DBox box = e.GetExtents();
        e.startPosition = start;
        z += box.SizeZ();
    }
}

C3DBox CStackedParts::GetExtents() const
{
    C3DBox all;
    bool first = true;
    for (const auto& e : m_entries) {
        const C3DBox b = e->GetExtents();
        // The first box replaces the default one instead of being merged with it, so the default's
        // contents cannot widen the result. An empty stack returns the default box.
        if (first)
            all = b;
        else
            all.Union(all, b);
        first = false;
    }
    return all;
}

CRect2D CStackedParts::GetSideViewRect() const
{
    const C3DBox b = GetExtents();
    const double r = std::max(std::hypot(b.maxX, b.maxY), std::hypot(b.minX, b.minY));
    return CRect2D(-r, b.maxZ, r, b.minZ);
}

// Depends on the working copy's accuracy, not on the stored milling settings. GetMillingStep
// divides the tool diameter by one less than this count.
int CStackedParts::GetAccuracyPassCount() const
{
    switch (workingMilling.Accuracy) {
    case 1:
    case 2: return 3;
    case 3:
    case 4: return 5;
    case 5: return 9;
    default: return 1;
    }
}

// --- files ---------------------------------------------------------------------------------------------

void CStackedParts::EmptyWorkingFolder() const
{
    // Deletes what is inside but keeps the folder, because later saves and loads of this stack
    // write into it again.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_workingFolder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

bool CStackedParts::WriteParameters()
{
    // A new file each time: no key of an older one stays behind.
    if (!WriteFileAtomic(GetParametersPath(), "", 0))
        return false;
    IniBatch ini(GetParametersPath());
    ini.WriteString("General", "Version", kVersion);
    lathe.Write(ini, kLatheSection);
    table.Write(ini, kTableSection);
    milling.Write(ini, kMillingSection);
    ini.WriteInt("General", "NumParts", GetSize());
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->WriteParameters(ini, i);
    // The settings must be committed to disk before SaveArchive reads "Main.ini" back as bytes;
    // the part files follow under the same indexes as their sections.
    if (!ini.Commit())
        return false;
    for (int i = 0; i < GetSize(); ++i)
        if (!GetAt(i)->SavePart(m_workingFolder, i))
            return false;
    return true;
}

bool CStackedParts::SaveArchive(const std::filesystem::path& path)
{
    EmptyWorkingFolder();
    bool ok = WriteParameters();
    std::string error;
    if (ok) {
        CZipArchiveWriter archive;
        // "Main.ini" goes in first, followed by one file for each entry that has a part. Entries
        // without one exist only as a section in the settings.
        std::vector<std::string> names{kMainIni};
        for (int i = 0; i < GetSize(); ++i)
            if (GetAt(i)->HasPart())
                names.push_back(GetAt(i)->GetPartFilePath({}, i).filename().string());
        for (const std::string& name : names) {
            std::vector<uint8_t> bytes;
            // Once a step fails, the rest are skipped by the short circuit and the archive is not
            // saved. The size limit is the one used for extraction, so an oversized part fails on
            // saving rather than on the next load.
            ok = ok && ReadWholeFile(m_workingFolder / name, bytes, &error, kMaxEntryBytes) && archive.Add(name, bytes);
        }
        ok = ok && archive.Save(path, &error);
    }
    EmptyWorkingFolder();
    if (!ok)
        ReportCannotWriteFile(path.string());
    return ok;
}

bool CStackedParts::LoadArchive(const std::filesystem::path& path)
{
    // Everything is read into a stack of its own, taken over only when complete.
    CStackedParts read;
    // The temporary stack has its own working folder, which its destructor deletes on every return
    // path, so files from a failed load do not linger.
    const std::optional<std::string> failure = read.ReadParameters(path);
    if (failure) {
        // An empty reason was reported where it was found.
        if (!failure->empty())
            ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), *failure}, MessageType::Error);
        return false;
    }
    // The entries still point to the temporary stack as their owner, and it is destroyed on
    // return. They must be redirected, or GetMillingStep would follow a dangling pointer.
    m_entries = std::move(read.m_entries);
    for (auto& e : m_entries)
        e->owner = this;
    // Taken over with the entries so that the next part added gets an id none of the loaded ones
    // has.
    m_lastPartId = read.m_lastPartId;
    lathe = read.lathe;
    table = read.table;
    milling = read.milling;
    UpdateLayout();
    return true;
}

// No value means success, a text is the reason for LoadArchive to show, and an empty text means
// the message was already given. Checks run from the archive as a whole down to single parts.
std::optional<std::string> CStackedParts::ReadParameters(const std::filesystem::path& path)
{
    std::string error;
    const auto archive = CZipArchiveReader::OpenFile(path, kMaxFileBytes, &error);
    if (!archive)
        return error;
    // All names are checked before anything is extracted, so one name that is not a bare file name
    // rejects the archive with nothing written.
    for (const ZipEntryInfo& entry : archive->Entries())
        if (!IsBareZipEntryName(entry.name))
            return "it holds the entry \"" + entry.name + "\" outside its folder";
    if (!archive->Contains(kMainIni))
        return std::string("it is not a stacked parts file (no Main.ini)");
    if (!archive->ExtractTo(kMainIni, m_workingFolder, kMaxEntryBytes, &error))
        return error;
    const IniBatch ini(GetParametersPath());
    // A missing version reads as an empty string and is refused like a wrong one.
    if (ini.ReadString("General", "Version", "") != kVersion) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path.string()}, MessageType::Error);
        return std::string();
    }
    lathe.Read(ini, kLatheSection);
    table.Read(ini, kTableSection);
    milling.Read(ini, kMillingSection, "Accuracy");
    // A missing count reads as 0 and loads as an empty stack.
    const int n = ini.ReadInt("General", "NumParts", 0);
    // Each part needs its section: the count cannot run past what the file holds.
    if (n < 0)
        return "its part count " + std::to_string(n) + " is not valid";
    // Runs through all sections before the first entry is created. A count of 1000000 in a file
    // with three sections stops at index 3.
    for (int i = 0; i < n; ++i)
        if (!ini.HasKey(CStackedPartEntry::GetSectionName(i), "TipoParte"))
            return "its part count " + std::to_string(n) + " is larger than the parts it holds";
    for (int i = 0; i < n; ++i) {
        CStackedPartEntry* entry = AddPart();
        entry->ReadParameters(ini, i);
        // An entry without a part is kept with its settings and its place in the order; there is
        // no file to look for.
        if (entry->kind == StackedPartKind::None)
            continue;
        // The expected name is built from the entry's settings and index rather than taken from
        // the archive's listing, then checked for form and presence before extraction.
        const std::string name = entry->GetPartFilePath({}, i).filename().string();
        if (!IsPartEntryName(name) || !archive->Contains(name))
            return "the part file " + name + " is missing";
        if (!archive->ExtractTo(name, m_workingFolder, kMaxEntryBytes, &error))
            return error;
        if (!entry->LoadPart(m_workingFolder, i))
            return "the part file " + name + " could not be read";
    }
    // Done only on success; after an early return the folder goes away together with the temporary
    // stack.
    EmptyWorkingFolder();
    UpdateLayout();
    return std::nullopt;
}

bool CStackedParts::ExportStl(const std::filesystem::path& path) const
{
    CStlFile file;
    for (const auto& e : m_entries) {
        CStlSolid* solid = e->GetPartSolid();
        if (!solid)
            continue;
        // The transform is applied to a copy owned by the export file, so the entry's own solid
        // stays unplaced and can be exported again with the same result.
        CStlSolid* copy = file.solids.AddSolidCopy(*solid);
        // Each solid as the preview places it: turn-over, scale, angle and start.
        copy->Transform(e->GetPreviewTransform());
        copy->InvalidateCache();
    }
    return file.WriteBinary(path);
}

// The entry's step depends on the stack's working tool, so it is measured here.
double CStackedPartEntry::GetMillingStep() const
{
    // An entry without an owner has no tool to refer to and gets a step of 0.
    const double d = owner ? owner->workingMilling.ToolDiameterMM : 0.0;
    // Each type above 1 halves the step: with a diameter of 4, type 1 gives 4, type 2 gives 2 and
    // type 3 gives 1.
    if (millingStepType >= 1)
        return d / std::pow(2.0, millingStepType - 1);
    const int passes = owner ? owner->GetAccuracyPassCount() : 1;
    // Passes are spread over the diameter with one interval fewer than their number: 9 passes and
    // a diameter of 4 give 4 / 8 = 0.5. A single pass would divide by zero, so it uses the full
    // diameter.
    return passes - 1 > 1 ? d / (passes - 1) : d;
}

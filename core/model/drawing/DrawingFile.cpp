// The drawing file: the whole drawing as one stream, plain or as the single
// entry of a ZIP archive, and the readers that take only its beginning.

#include "core/model/drawing/CCadDrawing.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ReferencedFileScope.h"
#include "core/model/base/ModelIO.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr char kMagic[4] = {'v', 'k', '1', 'V'};
constexpr int kHeaderBytes = 9;
// A drawing stream, plain or unpacked from an archive, is at most this large.
constexpr uint64_t kLargestStream = uint64_t{4} << 30;
// A drawing stream deflates to a fraction of its size; deflate can
// shrink repeated bytes some 1000 to 1, so that a few megabytes of archive would
// stand for gigabytes. An entry may inflate to this many times its stored
// bytes, plus a floor that any small drawing stays under whatever its ratio.
constexpr ZipInflationRatio kArchiveInflation{64, uint64_t{16} << 20};

void WriteRectLRTB(CMemFile& f, const CRect2D& r)
{
    WriteValue(f, r.left);
    WriteValue(f, r.right);
    WriteValue(f, r.top);
    WriteValue(f, r.bottom);
}

void WriteRectLRBT(CMemFile& f, const CRect2D& r)
{
    WriteValue(f, r.left);
    WriteValue(f, r.right);
    WriteValue(f, r.bottom);
    WriteValue(f, r.top);
}

CRect2D ReadRectLRTB(CMemFile& f)
{
    CRect2D r;
    r.left = ReadValue<double>(f);
    r.right = ReadValue<double>(f);
    r.top = ReadValue<double>(f);
    r.bottom = ReadValue<double>(f);
    return r;
}

CRect2D ReadRectLRBT(CMemFile& f)
{
    CRect2D r;
    r.left = ReadValue<double>(f);
    r.right = ReadValue<double>(f);
    r.bottom = ReadValue<double>(f);
    r.top = ReadValue<double>(f);
    return r;
}

void ReportOpenFailure(const std::string& path, const std::string& why)
{
    ReportMessage(IDS_FILE_OPEN_FAILED, {path, why}, MessageType::Error);
}

// A reader that failed without a word (a block cut short, garbage where a
// count should be) says the format message: no refusal is silent.
bool RefuseAloud(uint64_t messagesBefore)
{
    if (ReportedMessageCount() == messagesBefore)
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
    return false;
}

bool HasDrawingMagic(const std::vector<uint8_t>& head)
{
    return head.size() >= sizeof kMagic && std::memcmp(head.data(), kMagic, sizeof kMagic) == 0;
}
}  // namespace

// --- blocks -----------------------------------------------------------------------------------

void CCadDrawing::WriteHeader(CMemFile& file)
{
    char header[kHeaderBytes] = {'v', 'k', '1', 'V', '0', '.', '0', '3', '\0'};
    file.Write(header, sizeof header);
}

bool CCadDrawing::ReadHeader(CMemFile& file, std::string& version, const std::string& path)
{
    char buffer[12] = {};
    if (!file.ReadExact(buffer, kHeaderBytes) || std::memcmp(buffer, kMagic, sizeof kMagic) != 0) {
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    }
    version.assign(buffer + 3);
    if (VersionIsNewer(version, kFormatVersion)) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path}, MessageType::Error);
        return false;
    }
    return true;
}

void CCadDrawing::WriteExtentsBlock(CMemFile& file)
{
    // The cached box only grows as entities are added; edits, removals and
    // undo leave it behind, so the header is worked out from the entities.
    if (curves)
        curves->RecalcExtents(false);
    WriteRectLRTB(file, curves ? curves->GetExtents(false) : CRect2D());
}

CRect2D CCadDrawing::ReadExtentsBlock(CMemFile& file)
{
    // What a file says of its size sets nothing program-wide: the path
    // tolerances follow the drawing in hand (ResizeTolerances), and a file
    // being read, or only looked into, is not that drawing.
    return ReadRectLRTB(file);
}

bool CCadDrawing::WriteRasterBlock(CMemFile& file)
{
    if (rasterFile.empty() || rasterBytes.empty()) {
        WriteValue(file, int32_t{0});
        return true;
    }
    WriteValue(file, int32_t{1});
    WriteRectLRBT(file, rasterFrame);
    WriteValue(file, rasterTint);
    WriteValue(file, static_cast<int32_t>(rasterBytes.size()));
    file.Write(rasterBytes.data(), rasterBytes.size());
    return true;
}

bool CCadDrawing::ReadRasterBlock(CMemFile& file)
{
    const int32_t present = ReadValue<int32_t>(file);
    if (file.Failed())
        return false;
    if (present == 0)
        return true;
    const CRect2D frame = ReadRectLRBT(file);
    const uint32_t tint = ReadValue<uint32_t>(file);
    const int32_t n = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(n, 1))
        return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(n));
    if (!file.ReadExact(bytes.data(), bytes.size()))
        return false;
    rasterFrame = frame;
    rasterTint = tint;
    rasterBytes = std::move(bytes);
    // The image is decoded by LoadRaster; a name marks that there is one.
    rasterFile = rasterBytes.empty() ? std::string() : std::string("raster.tif");
    return true;
}

void CCadDrawing::WriteLimitsBlock(CMemFile& file) const
{
    WriteRectLRTB(file, limits);
    WriteValue(file, limitsOn);
}

bool CCadDrawing::ReadLimitsBlock(CMemFile& file)
{
    const CRect2D r = ReadRectLRTB(file);
    const int32_t on = ReadValue<int32_t>(file);
    if (file.Failed())
        return false;
    limits = r;
    limitsOn = on;
    return true;
}

void CCadDrawing::WriteFileInfo(CMemFile& file, int32_t now) const
{
    WriteStringToMemFile(file, createdBy);
    WriteStringToMemFile(file, GetProgramTitleText());
    WriteValue(file, created);
    WriteValue(file, now);
    for (int i = 0; i < 4; ++i)
        WriteValue(file, int32_t{0});
}

bool CCadDrawing::ReadFileInfo(CMemFile& file)
{
    std::string by, saved;
    if (!ReadStringFromMemFile(file, by) || !ReadStringFromMemFile(file, saved))
        return false;
    const int32_t c = ReadValue<int32_t>(file);
    const int32_t m = ReadValue<int32_t>(file);
    for (int i = 0; i < 4; ++i)
        ReadValue<int32_t>(file);
    if (file.Failed())
        return false;
    createdBy = std::move(by);
    savedBy = std::move(saved);
    created = c;
    modified = m;
    return true;
}

// --- the stream -------------------------------------------------------------------------------

bool CCadDrawing::WriteStream(CMemFile& file, int32_t now, bool showProgress)
{
    if (!curves)
        curves = std::make_unique<CQVKCurves>();
    // A stream its own reader would refuse is never written.
    if (curves->FindUnstorable(false) || !symbols.CheckStorable({}))
        return false;
    WriteHeader(file);
    WriteExtentsBlock(file);
    fileHistory.Write(file);
    precision.Write(file);
    if (!curves->WriteToMemFile(file, false, showProgress))
        return false;
    WriteRasterBlock(file);
    symbols.WriteToMemFile(file);
    WriteRectLRBT(file, extents);
    namedViews.Write(file);
    palette.WritePalette(&file);
    lineweights.WriteTable(&file);
    categories.Write(file);
    WriteLimitsBlock(file);
    WriteFileInfo(file, now);
    return true;
}

bool CCadDrawing::WriteToMemFile(CMemFile& file, bool showProgress)
{
    const int32_t now = clock();
    if (!WriteStream(file, now, showProgress))
        return false;
    modified = now;
    savedBy = GetProgramTitleText();
    return true;
}

bool CCadDrawing::ReadFromMemFile(CMemFile& file, bool xrefsRelativeToFile, const std::string& path)
{
    const uint64_t said = ReportedMessageCount();
    return ReadStream(file, xrefsRelativeToFile, path) || RefuseAloud(said);
}

bool CCadDrawing::ReadStream(CMemFile& file, bool xrefsRelativeToFile, const std::string& path)
{
    std::string version;
    if (!ReadHeader(file, version, path))
        return false;
    ReadExtentsBlock(file);
    if (file.Failed()) {
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    }
    // Every block is read aside first: the drawing changes only when the
    // whole stream has read.
    CFileHistorySettings history;
    if (!VersionIsNewer("V0.03", version) && !history.Read(file))
        return false;
    CDrawingBasePoint base;
    if (!base.Read(file))
        return false;
    auto collection = std::make_unique<CQVKCurves>();
    {
        const ReferencedFileScope referenced(xrefsRelativeToFile ? path : std::string());
        if (!collection->ReadFromMemFile(file, true, true, false, xrefsRelativeToFile))
            return false;
    }
    const uint64_t restStart = file.GetPosition();
    {
        // The blocks after the collection have no lengths: one cut short is
        // known only by reading them all.
        CCadDrawing aside;
        if (!aside.ReadRest(file, version, path))
            return false;
    }
    {
        const std::string base = xrefsRelativeToFile ? path : std::string();
        bool reloaded = false;
        for (int i = 0; i < collection->GetSize(); ++i)
            if (CCurve* c = collection->GetAt(i); c->kind == CurveKind::Xref) {
                GetKindOps(c->kind).ReloadReference(*c, base);
                reloaded = true;
            }
        if (reloaded)
            collection->RecalcExtents(false);
    }
    if (!VersionIsNewer("V0.03", version)) {
        // Swap the record's items over without copying it.
        fileHistory.RemoveAll(false);
        fileHistory.m_time = history.m_time;
        fileHistory.m_maxItems = history.m_maxItems;
        fileHistory.m_folderKind = history.m_folderKind;
        fileHistory.m_customFolder = history.m_customFolder;
        fileHistory.m_saveKind = history.m_saveKind;
        fileHistory.m_saveAsKind = history.m_saveAsKind;
        for (int i = 0; i < history.GetCount(); ++i) {
            CFileHistoryItem& item = fileHistory.AddItem();
            item.m_number = history.GetAt(i).m_number;
            item.m_time = history.GetAt(i).m_time;
            item.m_path = history.GetAt(i).m_path;
        }
    }
    precision.m_point = base.m_point;
    precision.m_precision = base.m_precision;
    curves = std::move(collection);
    ClearRaster();
    // The same bytes read a second time, now into the drawing: they read
    // above, so they read here.
    file.Seek(static_cast<int64_t>(restStart), CMemFile::begin);
    return ReadRest(file, version, path);
}

bool CCadDrawing::ReadRest(CMemFile& file, const std::string& version, const std::string& path)
{
    // A block that is refused or cut short ends the reading: what follows
    // it cannot be found any more.
    if (!ReadRasterBlock(file))
        return false;
    if (!symbols.ReadFromMemFile(file))
        return false;
    const CRect2D area = ReadRectLRBT(file);
    if (file.Failed())
        return false;
    extents = area;
    if (!namedViews.Read(file))
        return false;
    if (file.BytesLeft() < CColorPalette::kBlockBytes) {
        file.SetFailed();
        return false;
    }
    palette.ReadPalette(&file);
    if (!lineweights.ReadTable(&file))
        return false;
    CLayerCategoryList readCategories;
    if (!readCategories.Read(file, path))
        return false;
    categories = std::move(readCategories);
    if (!ReadLimitsBlock(file))
        return false;
    // Older versions end here; the file information came with V0.02.
    if (VersionIsNewer(version, "V0.01"))
        return ReadFileInfo(file);
    return true;
}

// --- files ------------------------------------------------------------------------------------

bool CCadDrawing::ReadStreamBytes(const std::string& path, std::vector<uint8_t>& out, bool reportOpenFailure,
                                  uint64_t plainBytesNeeded, CReleasableFileBytes* plainOut)
{
    std::string error = "no file name";
    const auto openFailed = [&] {
        if (reportOpenFailure)
            ReportOpenFailure(path, error);
        return false;
    };
    const auto notADrawing = [] {
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    };
    std::vector<uint8_t> head;
    uint64_t size = 0;
    // The header first: a file that is no drawing is refused before it is read.
    if (path.empty() || !ReadFilePart(path, 0, kHeaderBytes, head, &size, &error))
        return openFailed();
    const bool archive = IsZipSignature(head.data(), head.size());
    if (!archive && !HasDrawingMagic(head))
        return notADrawing();
    if (archive) {
        // An archive is found from its end record: without one it holds nothing.
        std::vector<uint8_t> tail;
        const uint64_t reach = std::min<uint64_t>(size, kZipEndRecordReach);
        if (!ReadFilePart(path, size - reach, static_cast<std::size_t>(reach), tail, nullptr, &error))
            return openFailed();
        if (!HasZipEndRecord(tail.data(), tail.size()))
            return notADrawing();
    }
    if (size > kLargestStream) {
        error = "file too large";
        return openFailed();
    }
    if (plainOut && !archive && plainBytesNeeded >= size) {
        if (!plainOut->Read(path, kLargestStream, &error))
            return openFailed();
        out.clear();
        return true;
    }
    std::vector<uint8_t> bytes;
    const bool read = !archive && plainBytesNeeded < size
                          ? ReadFilePart(path, 0, static_cast<std::size_t>(plainBytesNeeded), bytes, nullptr, &error)
                          : ReadWholeFile(path, bytes, &error, kLargestStream);
    if (!read)
        return openFailed();
    if (archive) {
        std::vector<uint8_t> inner;
        if (!ZipExtractFirstEntry(bytes.data(), bytes.size(), inner, kLargestStream, kArchiveInflation))
            return notADrawing();
        bytes = std::move(inner);
    }
    out = std::move(bytes);
    return true;
}

namespace {
// A drawing file read over memory that goes back to the system as the reader
// passes it.
class CReleasingReadFile : public CMioMemFile {
public:
    explicit CReleasingReadFile(CReleasableFileBytes bytes) : m_bytes(std::move(bytes))
    {
        AttachView(m_bytes.Data(), m_bytes.Size());
        m_nFileForm = 1;
    }
    void ReleaseBefore(uint64_t position) override { SetReleasedBelow(m_bytes.Release(position)); }

private:
    CReleasableFileBytes m_bytes;
};
}  // namespace

int CCadDrawing::ReadFile(const std::string& path, bool xrefsRelativeToFile)
{
    // A plain file's bytes are not held beside the whole drawing: the
    // collection hands back what it has read. An archive is unpacked whole.
    std::vector<uint8_t> bytes;
    CReleasableFileBytes plain;
    if (!ReadStreamBytes(path, bytes, true, UINT64_MAX, &plain))
        return 0;
    if (plain.Data() || bytes.empty()) {
        CReleasingReadFile file(std::move(plain));
        return ReadFromMemFile(file, xrefsRelativeToFile, path) ? 1 : 0;
    }
    CMioMemFile file(std::move(bytes), 0);
    file.m_nFileForm = 1;
    return ReadFromMemFile(file, xrefsRelativeToFile, path) ? 1 : 0;
}

bool CCadDrawing::SaveFile(const std::string& path, bool compressed)
{
    // The file remembers the area its view shows.
    if (const ICadDrawingView* view = FindView())
        if (const std::optional<CRect2D> window = view->CurrentWorldWindow())
            extents = *window;
    // An entity beyond the stored range fails the save before anything is written.
    if ((curves && !curves->CheckStorable(path, false)) || !symbols.CheckStorable(path))
        return false;
    // What the file will hold: changes made while it is written stay unsaved.
    const int32_t taken = changesSinceSave.load();
    const std::size_t count = curves ? static_cast<std::size_t>(curves->GetSize()) : 0;
    CMioMemFile file(static_cast<uint32_t>(std::min<std::size_t>(count * 200 + 100000, 64u << 20)));
    file.m_nFileForm = 1;
    const int32_t now = clock();
    if (!WriteStream(file, now, !compressed))
        return false;
    std::string error;
    bool ok = false;
    if (compressed) {
        std::vector<uint8_t> image;
        ok = ZipCreateImage(file.Data(), static_cast<std::size_t>(file.GetLength()), "a.dat", image);
        if (!ok)
            error = "the archive could not be built";
        else
            ok = WriteFileAtomic(path, image.data(), image.size(), &error);
    } else {
        ok = WriteFileAtomic(path, file.Data(), static_cast<std::size_t>(file.GetLength()), &error);
    }
    if (!ok) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path, error}, MessageType::Error);
        return false;
    }
    modified = now;
    savedBy = GetProgramTitleText();
    changesSinceSave.fetch_sub(taken);
    return true;
}

bool CCadDrawing::ReadFileExtents(const std::string& path, CRect2D& out)
{
    // Only the header and the extents block are read of a plain file.
    constexpr uint64_t kExtentsEnd = kHeaderBytes + 4 * sizeof(double);
    std::vector<uint8_t> bytes;
    if (!ReadStreamBytes(path, bytes, true, kExtentsEnd))
        return false;
    CMioMemFile file(std::move(bytes), 0);
    std::string version;
    if (!ReadHeader(file, version, path))
        return false;
    const CRect2D r = ReadExtentsBlock(file);
    if (file.Failed()) {
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    }
    out = r;
    return true;
}

namespace {
// The partial readers' common start: a new empty collection, then the file's
// header, extents block and history, leaving the file at its settings. Null
// when any of them does not read.
std::unique_ptr<CMioMemFile> OpenAtSettings(CCadDrawing& d, const std::string& path)
{
    d.curves = std::make_unique<CQVKCurves>();
    std::vector<uint8_t> bytes;
    if (!CCadDrawing::ReadStreamBytes(path, bytes, false))
        return nullptr;
    auto file = std::make_unique<CMioMemFile>(std::move(bytes), 0);
    file->m_nFileForm = 1;
    std::string version;
    if (!CCadDrawing::ReadHeader(*file, version, path))
        return nullptr;
    const uint64_t said = ReportedMessageCount();
    CCadDrawing::ReadExtentsBlock(*file);
    if (file->Failed() || (!VersionIsNewer("V0.03", version) && !d.fileHistory.Read(*file))) {
        RefuseAloud(said);
        return nullptr;
    }
    return file;
}
}  // namespace

bool CCadDrawing::ReadUnitsFromFile(const std::string& path)
{
    const std::unique_ptr<CMioMemFile> file = OpenAtSettings(*this, path);
    if (!file)
        return false;
    if (precision.Read(*file))
        curves->ReadUnitsOnly(*file);
    return true;
}

bool CCadDrawing::ReadTablesFromFile(const std::string& path)
{
    const std::unique_ptr<CMioMemFile> file = OpenAtSettings(*this, path);
    if (!file)
        return false;
    const uint64_t said = ReportedMessageCount();
    return (precision.Read(*file) && curves->ReadTablesOnly(*file)) || RefuseAloud(said);
}

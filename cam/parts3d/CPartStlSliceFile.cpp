// The ".pstls" part file of a sliced STL part: a ZIP of "Main.ini" and
// "Solid.sstl", packed from and unpacked into the part's work folder.

#include "cam/parts3d/CPartStlSlice.h"

#include "core/settings/IniBatch.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"

#include <numbers>
#include <system_error>

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kSettings = "Settings";
// The key carries a trailing blank in every file that holds it.
constexpr const char* kTipoInterpKey = "TipoInterpUntapered ";

// Index 2 of "WidthRefHoleUntaperedMM" gives "WidthRefHoleUntaperedMM#2"; writing and reading must
// build the same key.
std::string HoleKey(const char* key, int i)
{
    return std::string(key) + "#" + std::to_string(i);
}

void ReportOpenFailure(const std::filesystem::path& path, const std::string& why)
{
    ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), why}, MessageType::Error);
}

void ReportSaveFailure(const std::filesystem::path& path, const std::string& why)
{
    ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), why}, MessageType::Error);
}

}  // namespace

// Fills the batch only; the caller commits it. A parameter added here also needs its line in
// ReadMainIni and in SwapContents, or it is lost when a part is opened.
void CPartStlSlice::WriteMainIni(IniBatch& ini) const
{
    ini.WriteString(kGeneral, "Version", kVersion);
    ini.WriteDouble(kGeneral, "SlicesThicknessMM", SlicesThicknessMM);
    ini.WriteInt(kSettings, "Rgb", Rgb);
    ini.WriteInt(kSettings, kTipoInterpKey, TipoInterpUntapered);
    ini.WriteInt(kSettings, "ApplyMarkersUntapered", ApplyMarkersUntapered);
    ini.WriteDouble(kSettings, "MarkersUntaperedMM", MarkersUntaperedMM);
    for (int i = 0; i < kReferenceHoles; ++i) {
        ini.WriteInt(kSettings, HoleKey("ApplyRefHoleUntapered", i), ApplyRefHoleUntapered[i]);
        ini.WriteDouble(kSettings, HoleKey("PosRefHoleUntaperedMMx", i), PosRefHoleUntaperedMM[i].x);
        ini.WriteDouble(kSettings, HoleKey("PosRefHoleUntaperedMMy", i), PosRefHoleUntaperedMM[i].y);
        ini.WriteDouble(kSettings, HoleKey("WidthRefHoleUntaperedMM", i), WidthRefHoleUntaperedMM[i]);
        ini.WriteDouble(kSettings, HoleKey("HeightRefHoleUntaperedMM", i), HeightRefHoleUntaperedMM[i]);
    }
    ini.WriteDouble(kSettings, "OffsetMoreUntaperedMM", OffsetMoreUntaperedMM);
    ini.WriteDouble(kSettings, "OffsetMoreTaperedMM", OffsetMoreTaperedMM);
    ini.WriteInt(kSettings, "TipoSychropoints", TipoSychropoints);
    ini.WriteInt(kSettings, "LimitMaxTaperingAngle", LimitMaxTaperingAngle);
    ini.WriteDouble(kSettings, "MaxTaperingAngle", MaxTaperingAngle);
    slices.Save(ini);
}

// Only the slice thickness and the colour fall back on the values the part already has. The other
// keys fall back on constants, so an incomplete file does not pick up the cutting settings that
// the constructor read. The slice list is left to ReadParameters, because loading it can fail.
void CPartStlSlice::ReadMainIni(const IniBatch& ini)
{
    SlicesThicknessMM = ini.ReadDouble(kGeneral, "SlicesThicknessMM", SlicesThicknessMM);
    Rgb = ini.ReadInt(kSettings, "Rgb", Rgb);
    TipoInterpUntapered = ini.ReadInt(kSettings, kTipoInterpKey, 2);
    ApplyMarkersUntapered = ini.ReadInt(kSettings, "ApplyMarkersUntapered", 0);
    // A file without the radius reads 5, not the settings file's 3.
    MarkersUntaperedMM = ini.ReadDouble(kSettings, "MarkersUntaperedMM", 5.0);
    for (int i = 0; i < kReferenceHoles; ++i) {
        ApplyRefHoleUntapered[i] = ini.ReadInt(kSettings, HoleKey("ApplyRefHoleUntapered", i), 0);
        PosRefHoleUntaperedMM[i].x = ini.ReadDouble(kSettings, HoleKey("PosRefHoleUntaperedMMx", i), 0.0);
        PosRefHoleUntaperedMM[i].y = ini.ReadDouble(kSettings, HoleKey("PosRefHoleUntaperedMMy", i), 0.0);
        WidthRefHoleUntaperedMM[i] = ini.ReadDouble(kSettings, HoleKey("WidthRefHoleUntaperedMM", i), 10.0);
        HeightRefHoleUntaperedMM[i] = ini.ReadDouble(kSettings, HoleKey("HeightRefHoleUntaperedMM", i), 10.0);
    }
    OffsetMoreUntaperedMM = ini.ReadDouble(kSettings, "OffsetMoreUntaperedMM", 1.0);
    OffsetMoreTaperedMM = ini.ReadDouble(kSettings, "OffsetMoreTaperedMM", 1.0);
    TipoSychropoints = ini.ReadInt(kSettings, "TipoSychropoints", 1);
    LimitMaxTaperingAngle = ini.ReadInt(kSettings, "LimitMaxTaperingAngle", 0);
    MaxTaperingAngle = ini.ReadDouble(kSettings, "MaxTaperingAngle", std::numbers::pi / 4.0);
}

bool CPartStlSlice::WriteParameters()
{
    // Leftovers of an earlier run go first, so the folder holds nothing but what is written now.
    ClearWorkFolder();
    IniBatch ini(GetMainIniPath());
    WriteMainIni(ini);
    if (!ini.Commit()) {
        ReportSaveFailure(GetMainIniPath(), "the parameters could not be written");
        return false;
    }
    return solid.WriteSolidFile(GetSolidPath());
}

// Overwrites parameters and slices before the solid has been read, so a failure leaves this part
// half changed. Open therefore calls it on a separate part and swaps only after success.
bool CPartStlSlice::ReadParameters()
{
    const IniBatch ini(GetMainIniPath());
    ReadMainIni(ini);
    if (!slices.Load(ini)) {
        ReportOpenFailure(GetMainIniPath(), "its slice list is damaged");
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(GetSolidPath(), bytes, nullptr, kMaxSolidBytes)) {
        ReportOpenFailure(GetSolidPath(), "it is missing or too large");
        return false;
    }
    const uint64_t size = bytes.size();
    uint32_t count = 0;
    // Puts the count together from its lowest byte up, whatever the byte order of the machine: the
    // bytes 2, 1, 0, 0 give 2 + 256 = 258. A file too short for the count leaves it at 0 and is
    // refused by the size test that follows.
    if (size >= stl_format::kCountBytes)
        count = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // The size must match the count exactly, so a wrong count is caught before the triangles are
    // read. The product is formed in 64 bits, since a large 32-bit count times the record size
    // would wrap.
    if (size < stl_format::kCountBytes ||
        size != stl_format::kCountBytes + static_cast<uint64_t>(count) * stl_format::kRecordBytes) {
        ReportOpenFailure(GetSolidPath(), "it is truncated or holds more than its triangles");
        return false;
    }
    CStlSolid loaded;
    // The view does not own the bytes, so the vector must stay alive and unchanged while the
    // stream is read.
    CStlByteStream in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string failure;
    if (!loaded.ReadBinary(in, false, true, &failure)) {
        ReportOpenFailure(GetSolidPath(), failure);
        return false;
    }
    // The triangles are taken over only after a complete read. What was derived from the old ones
    // is then dropped, including the height index.
    std::swap(solid.triangles, loaded.triangles);
    solid.Reset();
    SolidChanged();
    return true;
}

// Goes through the work folder: the two files are written there, read back and packed. The folder
// is emptied on success and on failure alike.
bool CPartStlSlice::Save(const std::filesystem::path& path)
{
    bool ok = WriteParameters();
    if (ok) {
        std::vector<uint8_t> iniBytes, solidBytes;
        CZipArchiveWriter zip;
        std::string error;
        // The chain stops at the first failure. The read limits are the ones Open applies, so a
        // file too big to be opened again is not saved. If error is still empty afterwards, the
        // general text is reported.
        ok = ReadWholeFile(GetMainIniPath(), iniBytes, nullptr, kMaxIniBytes) &&
             ReadWholeFile(GetSolidPath(), solidBytes, nullptr, kMaxSolidBytes) && zip.Add(kIniName, iniBytes) &&
             zip.Add(kSolidName, solidBytes) && zip.Save(path, &error);
        if (!ok)
            ReportSaveFailure(path, error.empty() ? "the archive could not be built" : error);
    }
    ClearWorkFolder();
    return ok;
}

// Everything is read into a second part with a work folder of its own. Each early return destroys
// that part and its folder with it, and this part is touched only by the final swap.
bool CPartStlSlice::Open(const std::filesystem::path& path)
{
    std::string error;
    const std::optional<CZipArchiveReader> zip = CZipArchiveReader::OpenFile(path, kMaxArchiveBytes, &error);
    if (!zip) {
        ReportOpenFailure(path, error.empty() ? "it is not a sliced Stl part file" : error);
        return false;
    }
    // Only the two bare names are part of the file; anything else (a folder,
    // a name that climbs out of the work folder) refuses it.
    for (const ZipEntryInfo& entry : zip->Entries()) {
        if (entry.name != kIniName && entry.name != kSolidName) {
            ReportOpenFailure(path,
                              "it holds the entry \"" + entry.name + "\", which is no part of a sliced Stl part file");
            return false;
        }
    }
    // Missing keys read as this part's values where the file has them as defaults.
    CPartStlSlice loaded;
    loaded.SlicesThicknessMM = SlicesThicknessMM;
    loaded.Rgb = Rgb;
    const std::filesystem::path folder = loaded.GetWorkFolder();
    if (!zip->ExtractTo(kIniName, folder, kMaxIniBytes, &error) ||
        !zip->ExtractTo(kSolidName, folder, kMaxSolidBytes, &error)) {
        ReportOpenFailure(path, error.empty() ? "its entries are missing, too large or damaged" : error);
        return false;
    }
    // The version is tested before the parameters are read. A file without one counts as the
    // current version, and only a newer one is refused.
    const std::string version = IniBatch(loaded.GetMainIniPath()).ReadString(kGeneral, "Version", kVersion);
    if (VersionIsNewer(version, kVersion)) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path.string()}, MessageType::Error);
        return false;
    }
    // The result is kept so that the unpacked files are removed before either way out.
    const bool ok = loaded.ReadParameters();
    loaded.ClearWorkFolder();
    if (!ok)
        return false;
    // The old contents move into the loaded part and are freed with it on return.
    SwapContents(loaded);
    return true;
}

// Both parts keep their own work folder, since each destructor removes the folder it made. Only
// the triangles of the solids change places, so both solids are reset and both height indexes
// dropped. The reference holes are emptied because they are rebuilt before use, and of the top
// reference slice only the level is carried over, not its section.
void CPartStlSlice::SwapContents(CPartStlSlice& other)
{
    std::swap(SlicesThicknessMM, other.SlicesThicknessMM);
    slices.Swap(other.slices);
    std::swap(Rgb, other.Rgb);
    std::swap(TipoInterpUntapered, other.TipoInterpUntapered);
    std::swap(ApplyMarkersUntapered, other.ApplyMarkersUntapered);
    std::swap(MarkersUntaperedMM, other.MarkersUntaperedMM);
    std::swap(ApplyRefHoleUntapered, other.ApplyRefHoleUntapered);
    std::swap(PosRefHoleUntaperedMM, other.PosRefHoleUntaperedMM);
    std::swap(WidthRefHoleUntaperedMM, other.WidthRefHoleUntaperedMM);
    std::swap(HeightRefHoleUntaperedMM, other.HeightRefHoleUntaperedMM);
    std::swap(OffsetMoreUntaperedMM, other.OffsetMoreUntaperedMM);
    std::swap(OffsetMoreTaperedMM, other.OffsetMoreTaperedMM);
    std::swap(TipoSychropoints, other.TipoSychropoints);
    std::swap(LimitMaxTaperingAngle, other.LimitMaxTaperingAngle);
    std::swap(MaxTaperingAngle, other.MaxTaperingAngle);
    std::swap(solid.triangles, other.solid.triangles);
    solid.Reset();
    other.solid.Reset();
    SolidChanged();
    other.SolidChanged();
    referenceHoles.RemoveAllCurves();
    std::swap(topReferenceSlice.height, other.topReferenceSlice.height);
}

void CPartStlSlice::ClearWorkFolder() const
{
    // Removes the contents but keeps the folder, which the part goes on using. If the folder
    // cannot be opened, the error code form yields an end iterator and the loop does not run.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_workFolder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

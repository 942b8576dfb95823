// The ".pstl" part file of an STL part.

#include "cam/parts3d/CStlPart.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"

#include <charconv>
#include <system_error>

namespace {

// Written into each saved file and also the newest version that LoadFile accepts.
constexpr const char* kVersion = "v1.00";
// LoadFile refuses an archive with any entry that is neither one of these names nor a contour
// name, so a new kind of entry has to be added to its check as well.
constexpr const char* kIniName = "Main.ini";
constexpr const char* kSolidName = "Solid.sstl";
constexpr const char* kContourPrefix = "ContComp";
constexpr const char* kContourSuffix = ".cur";
// Limits of what a part file may hold, far beyond any real part: a file past
// them is damaged or not a part file, and is refused before anything is read.
constexpr uint64_t kMaxArchiveBytes = 1ull << 30;
// 1 MiB for the parameters; the solid may take 1 GiB and each contour 16 MiB. The limits are
// passed to the extraction of the single entries.
constexpr uint64_t kMaxIniBytes = 1ull << 20;
constexpr uint64_t kMaxSolidBytes = 1ull << 30;
constexpr uint64_t kMaxContourBytes = 16ull << 20;
// Contour indexes stay below this, so ContComp9999.cur is the last name accepted.
constexpr int kMaxRotations = 10000;

// A private folder in this copy's Temp folder, "PartStl" and the first free
// number, removed with everything in it when the scope ends.
class WorkingFolder {
public:
    WorkingFolder()
    {
        // Errors are collected in ec instead of being thrown. If no folder can be made, m_path
        // stays empty and IsReady tells the caller.
        std::error_code ec;
        const std::filesystem::path temp = GetTempFolder();
        std::filesystem::create_directories(temp, ec);
        for (int n = 1; n < 100000 && m_path.empty(); ++n) {
            const std::filesystem::path candidate = temp / ("PartStl" + std::to_string(n));
            // An existing folder makes this return false without an error, and the next number is
            // tried. Creating and testing in one call means two running programs can't both take
            // the same folder. A real error ends the search.
            if (std::filesystem::create_directory(candidate, ec))
                m_path = candidate;
            else if (ec)
                break;
        }
    }
    ~WorkingFolder()
    {
        // The form with an error code is used because a destructor must not throw; a folder that
        // can't be removed is left behind.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    bool IsReady() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The rotation index of a contour entry name, or -1 when the name is not one.
int ContourIndex(const std::string& name)
{
    const std::string prefix = kContourPrefix, suffix = kContourSuffix;
    // Prefix and suffix take 12 characters, so a name needs at least 13, which leaves room for one
    // digit.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size() - suffix.size();
    int index = -1;
    const auto [end, ec] = std::from_chars(first, last, index);
    // The number must fill the whole space between prefix and suffix. A leading zero is refused so
    // that each index has exactly one name, the one GetContourName makes: ContComp0.cur and
    // ContComp7.cur pass, ContComp07.cur does not.
    if (ec != std::errc() || end != last || index < 0 || index >= kMaxRotations || (*first == '0' && last - first > 1))
        return -1;
    return index;
}

void ReportLoadFailure(const std::filesystem::path& path, const std::string& why)
{
    ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), why}, MessageType::Error);
}

// The contour must have at least one point, as the first is read unchecked; SaveFile skips those
// with fewer than two. An empty result means that writing failed.
std::vector<uint8_t> ContourBytes(const CPointList& contour)
{
    CCurve curve(-1);
    curve.BeginPolyline(contour.Points().front()->x, contour.Points().front()->y);
    for (int i = 1; i < contour.GetSize(); ++i)
        curve.AddPoint(contour.GetAt(i)->x, contour.GetAt(i)->y);
    CMioMemFile file;
    // ReadContour sets the same form, and the two must stay alike for saved contours to be
    // readable.
    file.m_nFileForm = 1;
    if (!curve.WriteToMemFile(file))
        return {};
    return file.Detach();
}

// The contour is emptied first, so after a failure it holds none of its earlier points. A curve of
// fewer than two points counts as damaged.
bool ReadContour(std::vector<uint8_t> bytes, CPointList& contour)
{
    contour.RemoveAll();
    CMioMemFile file(std::move(bytes), 0);
    file.m_nFileForm = 1;
    CQVKCurves owner;
    CCurve curve(-1);
    if (!curve.ReadFromMemFile(file, &owner, false))
        return false;
    return curve.GetVertices(contour) && contour.GetSize() >= 2;
}

}  // namespace

// ContourIndex is the reverse of this, and a change to one needs the same change in the other.
std::string CStlPart::GetContourName(int i)
{
    return kContourPrefix + std::to_string(i) + kContourSuffix;
}

bool CStlPart::WriteIni(const std::filesystem::path& ini) const
{
    const IniFilePath store(ini);
    bool ok = store.IniWriteString("General", "Version", kVersion);
    const auto d = [&](const char* section, const char* key, double v) {
        // The write stands before ok in the expression, so the remaining keys are still written
        // after one has failed, and the failure is remembered.
        ok = store.IniWriteDouble(section, key, v) && ok;
    };
    const auto i = [&](const char* section, const char* key, int v) { ok = store.IniWriteInt(section, key, v) && ok; };
    // Section and key names are part of the file format and must match those in ReadIni. A renamed
    // key would be taken as missing in files already saved.
    d("Rivoluzione", "CutoutOffset_MM_0", cutoutOffset[0]);
    d("Rivoluzione", "CutoutOffset_MM_1", cutoutOffset[1]);
    d("Rivoluzione", "MinAxisDist_MM_0", minAxisDistance[0]);
    d("Rivoluzione", "MinAxisDist_MM_1", minAxisDistance[1]);
    d("Rivoluzione", "SafeOffset_MM_0", safeOffset[0]);
    d("Rivoluzione", "SafeOffset_MM_1", safeOffset[1]);
    d("Rivoluzione", "SafeAngle_0", safeAngle[0]);
    d("Rivoluzione", "SafeAngle_1", safeAngle[1]);
    i("Rivoluzione", "ApplyMinAxisDistFull", applyFullMinAxisDistance);
    d("Rivoluzione", "MinAxisDistFull_MM", fullMinAxisDistance);
    i("Rotazioni", "RotationsNumber", rotationsNumber);
    i("Rotazioni", "RotationsNumberMain", mainRotationsNumber);
    i("Rotazioni", "RoundingRotationsNumber", roundingRotationsNumber);
    i("Rotazioni", "SectionAccuracy", sectionAccuracy);
    i("Settings", "Rgb", colour);
    d("Settings", "WMStepMM", wireMillingStep);
    // The rotation list goes into the same ini file, and it too is written even when an earlier
    // key failed.
    return rotations.WriteIni(ini) && ok;
}

void CStlPart::ReadIni(const std::filesystem::path& ini)
{
    const IniFilePath s(ini);
    // Each value is its own default, so a key the file lacks leaves the member unchanged. LoadFile
    // uses this by reading into a copy of the current part.
    cutoutOffset[0] = s.IniReadDouble("Rivoluzione", "CutoutOffset_MM_0", cutoutOffset[0]);
    cutoutOffset[1] = s.IniReadDouble("Rivoluzione", "CutoutOffset_MM_1", cutoutOffset[1]);
    minAxisDistance[0] = s.IniReadDouble("Rivoluzione", "MinAxisDist_MM_0", minAxisDistance[0]);
    minAxisDistance[1] = s.IniReadDouble("Rivoluzione", "MinAxisDist_MM_1", minAxisDistance[1]);
    safeOffset[0] = s.IniReadDouble("Rivoluzione", "SafeOffset_MM_0", safeOffset[0]);
    safeOffset[1] = s.IniReadDouble("Rivoluzione", "SafeOffset_MM_1", safeOffset[1]);
    safeAngle[0] = s.IniReadDouble("Rivoluzione", "SafeAngle_0", safeAngle[0]);
    safeAngle[1] = s.IniReadDouble("Rivoluzione", "SafeAngle_1", safeAngle[1]);
    applyFullMinAxisDistance = s.IniReadInt("Rivoluzione", "ApplyMinAxisDistFull", applyFullMinAxisDistance);
    fullMinAxisDistance = s.IniReadDouble("Rivoluzione", "MinAxisDistFull_MM", fullMinAxisDistance);
    rotationsNumber = s.IniReadInt("Rotazioni", "RotationsNumber", rotationsNumber);
    mainRotationsNumber = s.IniReadInt("Rotazioni", "RotationsNumberMain", mainRotationsNumber);
    roundingRotationsNumber = s.IniReadInt("Rotazioni", "RoundingRotationsNumber", roundingRotationsNumber);
    sectionAccuracy = s.IniReadInt("Rotazioni", "SectionAccuracy", sectionAccuracy);
    colour = s.IniReadInt("Settings", "Rgb", colour);
    wireMillingStep = s.IniReadDouble("Settings", "WMStepMM", wireMillingStep);
}

bool CStlPart::SaveFile(const std::filesystem::path& path)
{
    // The parameters are written through an ini file on disk, so they take a detour through this
    // folder and are read back as bytes for the archive. The folder disappears on every way out.
    WorkingFolder folder;
    if (!folder.IsReady()) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), "no working folder could be made"}, MessageType::Error);
        return false;
    }
    const std::filesystem::path ini = folder.Path() / kIniName;
    std::vector<uint8_t> iniBytes;
    if (!WriteIni(ini) || !ReadWholeFile(ini, iniBytes)) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), "the parameters could not be written"}, MessageType::Error);
        return false;
    }
    std::string solidBytes;
    solid.WriteBinary(solidBytes);
    CZipArchiveWriter zip;
    bool ok = zip.Add(kIniName, iniBytes) && zip.Add(kSolidName, solidBytes);
    for (int i = 0; i < rotations.GetSize() && ok; ++i) {
        // sectionContour is saved, not profileWork, because BuildCutPath shifts the latter.
        // Loading can then derive the profiles and cut paths from it again.
        const CPointList& contour = rotations[i].sectionContour;
        if (contour.GetSize() < 2)
            continue;  // no contour, no file
        const std::vector<uint8_t> bytes = ContourBytes(contour);
        // The entry keeps the rotation's own index, so contours that were skipped leave gaps in
        // the numbering and the others still find their rotation.
        ok = !bytes.empty() && zip.Add(GetContourName(i), bytes);
    }
    std::string error;
    if (!ok || !zip.Save(path, &error)) {
        // The error text stays empty when a step before saving failed, and the general reason is
        // shown in its place.
        ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), error.empty() ? "the archive could not be built" : error},
                      MessageType::Error);
        return false;
    }
    return true;
}

bool CStlPart::LoadFile(const std::filesystem::path& path)
{
    std::string error;
    std::optional<CZipArchiveReader> zip = CZipArchiveReader::OpenFile(path, kMaxArchiveBytes, &error);
    if (!zip) {
        ReportLoadFailure(path, error.empty() ? "it is not an Stl part file" : error);
        return false;
    }
    // All names are checked before any entry is unpacked.
    for (const ZipEntryInfo& entry : zip->Entries()) {
        if (entry.name != kIniName && entry.name != kSolidName && ContourIndex(entry.name) < 0) {
            ReportLoadFailure(path, "it holds the entry \"" + entry.name + "\", which is no part of an Stl part file");
            return false;
        }
    }
    const std::optional<std::vector<uint8_t>> iniBytes = zip->Extract(kIniName, kMaxIniBytes);
    const std::optional<std::vector<uint8_t>> solidBytes = zip->Extract(kSolidName, kMaxSolidBytes);
    if (!iniBytes || !solidBytes) {
        ReportLoadFailure(path, std::string(!iniBytes ? kIniName : kSolidName) + " is missing, too large or damaged");
        return false;
    }
    WorkingFolder folder;
    if (!folder.IsReady()) {
        ReportLoadFailure(path, "no working folder could be made");
        return false;
    }
    const std::filesystem::path ini = folder.Path() / kIniName;
    if (!WriteFileAtomic(ini, iniBytes->data(), iniBytes->size())) {
        ReportLoadFailure(path, "its parameters could not be unpacked");
        return false;
    }
    // A file without a version entry is taken to be of the current version.
    const std::string version = IniFilePath(ini).IniReadString("General", "Version", kVersion);
    if (VersionIsNewer(version, kVersion)) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path.string()}, MessageType::Error);
        return false;
    }

    // Everything goes into a new part first: missing keys keep this part's values.
    CStlPart loaded;
    // All reading and checking happens on this copy, and this part is touched only by the swap at
    // the end. A load that fails at any point leaves it as it was.
    loaded.CopyFrom(*this);
    loaded.ReadIni(ini);
    const uint64_t size = solidBytes->size();
    uint32_t count = 0;
    // The triangle count is stored with its lowest byte first: the bytes 2, 1, 0, 0 mean 2 + 256 =
    // 258. It is read only when there are enough bytes for it.
    if (size >= stl_format::kCountBytes)
        count = static_cast<uint32_t>((*solidBytes)[0]) | static_cast<uint32_t>((*solidBytes)[1]) << 8 |
                static_cast<uint32_t>((*solidBytes)[2]) << 16 | static_cast<uint32_t>((*solidBytes)[3]) << 24;
    // The size must match the count exactly, which is settled before any triangle is read. The
    // product is formed in 64 bits, since a large 32-bit count would overflow.
    if (size < stl_format::kCountBytes ||
        size != stl_format::kCountBytes + static_cast<uint64_t>(count) * stl_format::kRecordBytes) {
        ReportLoadFailure(path, std::string(kSolidName) + " is truncated or holds more than its triangles");
        return false;
    }
    // The copy still holds the current part's triangles, which must not mix with those of the
    // file.
    loaded.solid.triangles.clear();
    // The stream gets a view of the extracted bytes, so solidBytes has to stay alive while the
    // solid is read.
    CStlByteStream in(std::string_view(reinterpret_cast<const char*>(solidBytes->data()), solidBytes->size()));
    std::string failure;
    if (!loaded.solid.ReadBinary(in, false, true, &failure)) {
        ReportLoadFailure(path, std::string(kSolidName) + ": " + failure);
        return false;
    }
    loaded.solid.Reset();
    if (!loaded.rotations.ReadIni(ini)) {
        ReportLoadFailure(path, "its rotation list is damaged");
        return false;
    }
    // A file that lists no rotations gets an even list from the number just read.
    if (loaded.rotations.IsEmpty())
        loaded.rotations.SetEven(loaded.rotationsNumber);
    for (int i = 0; i < loaded.rotations.GetSize(); ++i) {
        CStlRotation& r = loaded.rotations[i];
        // Removes a contour that may have come with the copied part, so that only one from the
        // file can count.
        r.profileWork.RemoveAll();
        const std::string name = GetContourName(i);
        // A missing contour is no error yet. The rotation stays empty, BuildProfile then refuses
        // it for having fewer than four points, and the load fails at ComputeCuts.
        if (zip->Contains(name)) {
            std::optional<std::vector<uint8_t>> bytes = zip->Extract(name, kMaxContourBytes);
            if (!bytes || !ReadContour(std::move(*bytes), r.profileWork)) {
                ReportLoadFailure(path, name + " is damaged");
                return false;
            }
        }
        r.sectionContour = r.profileWork;
    }
    // The contours come from the file, so only the cuts are computed and the solid is not
    // sectioned again.
    if (!loaded.ComputeCuts()) {
        ReportLoadFailure(path, "its rotation contours give no cut path");
        return false;
    }
    SwapWith(loaded);
    return true;
}

// Exchanges the parameters, rotations and solids of two parts. A new member that is saved or
// computed has to be added here, or LoadFile would lose it.
void CStlPart::SwapWith(CStlPart& other)
{
    std::swap(cutoutOffset, other.cutoutOffset);
    std::swap(minAxisDistance, other.minAxisDistance);
    std::swap(safeOffset, other.safeOffset);
    std::swap(safeAngle, other.safeAngle);
    std::swap(applyFullMinAxisDistance, other.applyFullMinAxisDistance);
    std::swap(fullMinAxisDistance, other.fullMinAxisDistance);
    std::swap(rotationsNumber, other.rotationsNumber);
    std::swap(mainRotationsNumber, other.mainRotationsNumber);
    std::swap(roundingRotationsNumber, other.roundingRotationsNumber);
    std::swap(sectionAccuracy, other.sectionAccuracy);
    rotations.Swap(other.rotations);
    std::swap(colour, other.colour);
    std::swap(wireMillingStep, other.wireMillingStep);
    std::swap(heightCache, other.heightCache);
    std::swap(allProfilesMonotone, other.allProfilesMonotone);
    std::swap(solid.triangles, other.solid.triangles);
    solid.Reset();
    other.solid.Reset();
    // Candidates and the cut mesh were made from the solid this part has just given away. They are
    // emptied here and not exchanged.
    candidates.DeleteAll();
    cutMesh.triangles.clear();
    cutMesh.Reset();
    ClearSectionCache();
    other.ClearSectionCache();
}

bool DeleteStlFilesIn(const std::filesystem::path& folder)
{
    return DeleteFilesByPattern(folder, "*.stl");
}

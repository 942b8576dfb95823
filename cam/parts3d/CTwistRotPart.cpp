/*
 * Saves a part's parameters and generator curves to a file, loads them back, copies them between
 * parts and finds the safe points beyond the profile ends. A single key table, ForEachKey, drives
 * writing, reading and the finite check, so the three agree on names and order. Saving writes
 * loose files into the working folder and packs them; loading extracts them there, fills a
 * separate ReadPart and assigns it to the part only at the end. Both use the same folder and empty
 * it before and after, so a save and a load of one part must not overlap.
 */
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotMessages.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniBatch.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"

#include <cmath>
#include <system_error>
#include <type_traits>

namespace {

// Every key of "Main.ini" in file order, each handed to visit(section, key, value&).
template <class Params, class Visit>
void ForEachKey(Params& p, Visit&& visit)
{
    // The sequence of visits must not depend on the values: KeepFiniteValues runs the table twice
    // and matches entries by position. The key strings are the file format, so a renamed key is no
    // longer found in files already saved.
    const char* riv = "Rivoluzione";
    visit(riv, "EnableMultiquadrant", p.enableMultiquadrant);
    visit(riv, "Multiquadrant180_0Simmetry", p.multiquadrant180Symmetry);
    visit(riv, "Multiquadrant270_90Simmetry", p.multiquadrant270Symmetry);
    visit(riv, "MultiquadrantForceInsideRot", p.multiquadrantForceInsideRot);
    visit(riv, "IndMQ", p.activeQuadrant);
    for (int q = 0; q < 4; ++q)
        visit(riv, "TipoCurvaRiv_" + std::to_string(q), p.revolutionKind[q]);
    // Quadrant first, then end: q = 2, e = 1 gives the key "DX_MM_2_1" for axisDistance[2][1].
    for (int q = 0; q < 4; ++q)
        for (int e = 0; e < 2; ++e)
            visit(riv, "DX_MM_" + std::to_string(q) + "_" + std::to_string(e), p.axisDistance[q][e]);
    for (int q = 0; q < 4; ++q)
        visit(riv, "Bulge_MM_" + std::to_string(q), p.bulge[q]);
    visit(riv, "Height_MM", p.height);
    visit(riv, "RivModoHeight", p.revolutionHeightMode);
    for (int e = 0; e < 2; ++e)
        visit(riv, "CutoutOffset_MM_" + std::to_string(e), p.cutoutOffset[e]);
    for (int e = 0; e < 2; ++e)
        visit(riv, "MinAxisDist_MM_" + std::to_string(e), p.minAxisDist[e]);
    for (int e = 0; e < 2; ++e)
        visit(riv, "SafeOffset_MM_" + std::to_string(e), p.safeOffset[e]);
    for (int e = 0; e < 2; ++e)
        visit(riv, "SafeAngle_" + std::to_string(e), p.safeAngle[e]);
    visit(riv, "MinAxisDistInternal_MM", p.minAxisDistInternal);
    visit(riv, "FixConcavities", p.fixConcavities);
    visit(riv, "FixConcavitiesModoCutEstremi", p.fixConcavitiesCutEnds);
    visit(riv, "WMStepMM", p.levelStep);
    const char* rot = "Rotazioni";
    visit(rot, "TipoCurvaRot", p.rotationKind);
    visit(rot, "RotationsNumber", p.rotationsNumber);
    visit(rot, "KXYAxes", p.kxyAxes);
    visit(rot, "RotOttimizzaPosizione", p.optimizePosition);
    visit(rot, "RotOttimizzaNumTagli", p.optimizeCutCount);
    visit(rot, "RotToleranceOttimizzaNumTagliMM", p.optimizeCutTolerance);
    visit(rot, "RotMaxNumTagli", p.maxCutCount);
    visit(rot, "RotModoSize", p.rotationSizeMode);
    const char* tw = "Twist";
    visit(tw, "TipoCurvaTwist", p.twistKind);
    visit(tw, "ModoTwist", p.twistMode);
    for (int e = 0; e < 2; ++e)
        visit(tw, "TwistAngleLinear_" + std::to_string(e), p.twistAngle[e]);
    visit(tw, "TwistModoHeight", p.twistHeightMode);
    const char* axis = "Asse";
    for (int e = 0; e < 2; ++e)
        visit(axis, "TipoCurvaAsse_" + std::to_string(e), p.axisKind[e]);
    for (int e = 0; e < 2; ++e)
        visit(axis, "AsseModoHeight_" + std::to_string(e), p.axisHeightMode[e]);
    visit("Settings", "FixXYPlansConcavities", p.fixSectionConcavities);
    visit("Settings", "Rgb", p.rgb);
    visit("Altro", "RivOriginalCustomHeightMM", p.originalCustomHeight);
    visit("Altro", "RotOriginalCustomWidthMM", p.originalCustomWidth);
}

// Passes the value already in the field as the fallback, so a key absent from the file leaves that
// field as it was. The field's type picks the overload; a parameter of a third type would need one
// here.
struct IniReader {
    const IniBatch& ini;
    void operator()(const char* section, const std::string& key, int32_t& v) const { v = ini.ReadInt(section, key, v); }
    void operator()(const char* section, const std::string& key, double& v) const
    {
        v = ini.ReadDouble(section, key, v);
    }
};

// Takes the values by copy and only hands them to the batch; WriteParameters commits it after the
// last key.
struct IniWriter {
    IniBatch& ini;
    void operator()(const char* section, const std::string& key, int32_t v) const { ini.WriteInt(section, key, v); }
    void operator()(const char* section, const std::string& key, double v) const { ini.WriteDouble(section, key, v); }
};

// The values the part dialog never lets through.
void ApplyLimits(TwistRotParameters& p)
{
    if (p.rotationsNumber < kTwistRotMinRotations)
        p.rotationsNumber = kTwistRotMinRotations;
    // The negated comparison is also true for a NaN, which a plain "less than" would let through.
    // A factor of 0.005 becomes 0.01.
    if (!(p.kxyAxes >= kTwistRotMinKxy))
        p.kxyAxes = kTwistRotMinKxy;
    // Zero, negative and NaN steps fall back to the default member value, 0.5, as there is no
    // smallest step to clamp to.
    if (!(p.levelStep > 0.0))
        p.levelStep = TwistRotParameters{}.levelStep;
}

// A value that is no finite number keeps the one the part had.
void KeepFiniteValues(TwistRotParameters& read, const TwistRotParameters& before)
{
    // One slot for each visited key, integers included, so that a position here means the same key
    // in the second pass. An int32_t fits a double exactly.
    std::vector<double> prior;
    TwistRotParameters copy = before;
    ForEachKey(copy, [&](const char*, const std::string&, auto& v) { prior.push_back(static_cast<double>(v)); });
    std::size_t i = 0;
    ForEachKey(read, [&](const char*, const std::string&, auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
            if (!std::isfinite(v))
                v = prior[i];
        // Counts integer keys too, outside the type test; otherwise the index would fall behind at
        // the first integer and later doubles would take another key's value.
        ++i;
    });
}

// The parameters and curves read from a folder of extracted entries.
struct ReadPart {
    // Filled completely before the part is touched, so a damaged last curve cannot leave the part
    // half replaced. The curves are indexed as in CurveFileNames.
    TwistRotParameters params;
    std::array<CCurve, 8> curves;
};

// A missing file counts as success and gives an empty curve, because WriteParameters stores no
// file for one. False means the file is there but could not be read, is too large or does not
// parse.
bool ReadCurveFile(const std::filesystem::path& path, CCurve& curve)
{
    curve.Clear(true, true);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, nullptr, CTwistRotPart::kMaxEntryBytes))
        return false;
    CMioMemFile file(std::move(bytes), 0);
    // Must be the same form that WriteParameters sets before writing the curve.
    file.m_nFileForm = 1;
    // Parsed into a local curve first, so a failed read leaves the caller's curve cleared and not
    // partly filled.
    CCurve read(-1);
    CQVKCurves scratch;
    if (!read.ReadFromMemFile(file, &scratch, false))
        return false;
    curve.Copy(read);
    return true;
}

}  // namespace

// The position in this list is the index GeneratorCurve takes, so both must change together. A
// changed name would make the curve in existing files load as empty.
const std::array<const char*, 8>& CTwistRotPart::CurveFileNames()
{
    static const std::array<const char*, 8> names = {
        "RivCurvaGeneratriceBase_0.cur",  "RivCurvaGeneratriceBase_1.cur", "RivCurvaGeneratriceBase_2.cur",
        "RivCurvaGeneratriceBase_3.cur",  "RotCurvaGeneratriceBase.cur",   "TwistCurvaGeneratriceBase.cur",
        "AsseCurvaGeneratriceBase_0.cur", "AsseCurvaGeneratriceBase_1.cur"};
    return names;
}

// Shares the index mapping of the const overload; casting the const away is valid because this
// object is itself not const.
CCurve& CTwistRotPart::GeneratorCurve(int i)
{
    return const_cast<CCurve&>(static_cast<const CTwistRotPart*>(this)->GeneratorCurve(i));
}

// The index must be 0 to 7 and is not checked: 6 and 7 give axisCurves[0] and axisCurves[1].
const CCurve& CTwistRotPart::GeneratorCurve(int i) const
{
    if (i < 4)
        return revolutionCurves[i];
    if (i == 4)
        return rotationCurve;
    if (i == 5)
        return twistCurve;
    return axisCurves[i - 6];
}

CTwistRotPart::CTwistRotPart()
{
    m_workingFolder = MakeUniqueFolderName(GetTempFolder() / "PartStl");
    // A path ending in a separator has an empty filename, and its parent is the same folder
    // without the separator: "PartStl3/" becomes "PartStl3".
    if (m_workingFolder.filename().empty())
        m_workingFolder = m_workingFolder.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(m_workingFolder, ec);
}

CTwistRotPart::~CTwistRotPart()
{
    // With an error code remove_all reports a file system error without throwing; an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(m_workingFolder, ec);
}

void CTwistRotPart::CopyParameters(const CTwistRotPart& other)
{
    // These two are set aside because the assignment below replaces the whole structure. Copying
    // it whole means a newly added parameter is carried over without a change here.
    const int32_t sizeMode = params.rotationSizeMode;
    const double width = params.originalCustomWidth;
    params = other.params;
    params.rotationSizeMode = sizeMode;
    params.originalCustomWidth = width;
    for (int i = 0; i < 8; ++i)
        GeneratorCurve(i).Copy(other.GeneratorCurve(i));
}

// --- part file ---------------------------------------------------------------------------------------

void CTwistRotPart::EmptyWorkingFolder() const
{
    // Removes what the folder holds but keeps the folder itself, which the constructor creates
    // only once.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_workingFolder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

bool CTwistRotPart::WriteParameters(const std::filesystem::path& folder) const
{
    {
        // A new file each time: no key of an older one stays behind.
        if (!WriteFileAtomic(folder / kMainIni, "", 0))
            return false;
        IniBatch ini(folder / kMainIni);
        ini.WriteString("General", "Version", kVersion);
        TwistRotParameters copy = params;
        ForEachKey(copy, IniWriter{ini});
        if (!ini.Commit())
            return false;
    }
    for (int i = 0; i < 8; ++i) {
        const CCurve& curve = GeneratorCurve(i);
        // An empty curve gets no file, which ReadCurveFile turns back into an empty curve.
        if (curve.GetKind() <= 0)
            continue;
        CMioMemFile file;
        file.m_nFileForm = 1;
        if (!curve.WriteToMemFile(file))
            return false;
        if (!WriteFileAtomic(folder / CurveFileNames()[i], file.Data(), file.GetLength()))
            return false;
    }
    return true;
}

bool CTwistRotPart::SaveToArchive(const std::filesystem::path& path)
{
    // Needed before writing: the packing loop takes every curve file it finds, so one left from
    // earlier would bring back a curve that is now empty.
    EmptyWorkingFolder();
    bool ok = WriteParameters(m_workingFolder);
    std::string error = "the part could not be written";
    if (ok) {
        CZipArchiveWriter archive;
        // Main.ini first, then the curves in file order.
        ok = archive.Add(kMainIni, [&] {
            std::vector<uint8_t> bytes;
            ReadWholeFile(GetMainIniPath(), bytes, nullptr, kMaxEntryBytes);
            return bytes;
        }());
        // A curve without a file is passed over and does not fail the save.
        for (const char* name : CurveFileNames()) {
            std::vector<uint8_t> bytes;
            if (ok && ReadWholeFile(m_workingFolder / name, bytes, nullptr, kMaxEntryBytes))
                ok = archive.Add(name, bytes);
        }
        // After a failed step Save is not called at all, so the target path is not written.
        ok = ok && archive.Save(path, &error);
    }
    EmptyWorkingFolder();
    if (!ok)
        ReportCannotWriteFile(path.string());
    return ok;
}

bool CTwistRotPart::LoadFromArchive(const std::filesystem::path& path)
{
    EmptyWorkingFolder();
    // Common exit for a refused file: empties the folder, reports the reason and returns false, so
    // each check can return its result directly.
    const auto fail = [&](const std::string& why) {
        EmptyWorkingFolder();
        ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), why}, MessageType::Error);
        return false;
    };
    std::string error;
    const auto archive = CZipArchiveReader::OpenFile(path, kMaxFileBytes, &error);
    if (!archive)
        return fail(error);
    // An archive naming a file outside its folder was not made by this program.
    for (const ZipEntryInfo& entry : archive->Entries())
        if (!IsBareZipEntryName(entry.name))
            return fail("it holds the entry \"" + entry.name + "\" outside its folder");
    if (!archive->Contains(kMainIni))
        return fail("it is not a TwistRot part file (no Main.ini)");
    // Only the names this part reads are extracted; nothing else reaches the disk.
    if (!archive->ExtractTo(kMainIni, m_workingFolder, kMaxEntryBytes, &error))
        return fail(error);
    for (const char* name : CurveFileNames())
        if (archive->Contains(name) && !archive->ExtractTo(name, m_workingFolder, kMaxEntryBytes, &error))
            return fail(error);

    // The version is checked before any parameter or curve is interpreted, and has a message of
    // its own instead of going through fail.
    IniBatch ini(GetMainIniPath());
    if (ini.ReadString("General", "Version", "") != kVersion) {
        EmptyWorkingFolder();
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path.string()}, MessageType::Error);
        return false;
    }
    ReadPart read;
    // Starts from the part's present values, which IniReader keeps for keys the file lacks.
    read.params = params;
    ForEachKey(read.params, IniReader{ini});
    // Must come before ApplyLimits: with a kxyAxes of 1.5 in the part and NaN in the file, the
    // result is 1.5, whereas the limits applied first would make it 0.01.
    KeepFiniteValues(read.params, params);
    ApplyLimits(read.params);
    for (int i = 0; i < 8; ++i)
        if (!ReadCurveFile(m_workingFolder / CurveFileNames()[i], read.curves[i]))
            return fail(std::string("the curve ") + CurveFileNames()[i] + " is damaged");
    // Every check has passed by now, so the part is changed only from here on. Derived data is not
    // rebuilt and still describes the previous values until Generate runs.
    EmptyWorkingFolder();
    params = read.params;
    for (int i = 0; i < 8; ++i)
        GeneratorCurve(i).Copy(read.curves[i]);
    return true;
}

// --- queries -------------------------------------------------------------------------------------------

CPoint2D CTwistRotPart::GetWorkingEndPoint(int quadrant, int end) const
{
    CPoint2D p(0, 0);
    // A quadrant outside 0 to 3 gives (0, 0), the same answer as an empty working curve.
    if (quadrant < 0 || quadrant > 3)
        return p;
    auto& curve = const_cast<CCurve&>(workingRevolutionCurves[quadrant]);
    if (curve.GetKind() > 0)
        curve.GetEndPoint(end, p);
    return p;
}

CPoint2D CTwistRotPart::GetSafePoint(int quadrant, int end) const
{
    // Any end other than 0 counts as 1, which keeps the index within the two-element arrays.
    const int e = end == 0 ? 0 : 1;
    CPoint2D p = GetWorkingEndPoint(quadrant, e);
    // The angle is in radians, measured from the x axis: from (100, 200) an offset of 20 at angle
    // 0 gives (120, 200). For an empty profile the move starts from (0, 0).
    p.x += params.safeOffset[e] * std::cos(params.safeAngle[e]);
    p.y += params.safeOffset[e] * std::sin(params.safeAngle[e]);
    return p;
}

bool CTwistRotPart::AddSafePoint(int end, C3DPointArray& path, double kx, double ky) const
{
    if (path.GetSize() < 2)
        return false;
    const int e = end == 0 ? 0 : 1;
    const double offset = params.safeOffset[e];
    // No offset means no extra point, since it would duplicate the end point. This still returns
    // true, so true does not prove that the path grew.
    if (std::fabs(offset) < 1e-7)
        return true;
    const C3DPoint& from = e == 0 ? *path.front() : *path.back();
    // Starts as a copy of the end point, so z stays the same and only x and y are moved.
    C3DPoint added = from;
    // Factors this close to 1 are both taken as exactly 1; if just one of them differs, both are
    // applied as given.
    const bool plain = std::fabs(kx - 1.0) < 1e-7 && std::fabs(ky - 1.0) < 1e-7;
    // With offset 20, angle 0 and kx 0.5 the point moves by 10 in x and stays put in y.
    added.x = from.x + (plain ? 1.0 : kx) * offset * std::cos(params.safeAngle[e]);
    added.y = from.y + (plain ? 1.0 : ky) * offset * std::sin(params.safeAngle[e]);
    if (e == 0)
        path.InsertPointCopy(0, added);
    else
        path.AddPointCopy(added);
    return true;
}

/*
 * Holds the STL tools' settings and converts coordinates between a file's unit and millimetres on
 * reading and writing. Loading multiplies by InputFactor, saving divides a copy by OutputFactor,
 * and an empty factor from either ends the operation. Both may turn to the one unit question kept
 * in a pointer shared by the whole program. The list helper at the end makes a fresh settings
 * object for its call and so works with the values stored at that moment.
 */
#include "mesh/tools/CStlSettings.h"

#include "mesh/CStlFile.h"
#include "mesh/tools/StlToolTexts.h"

#include "core/geometry/3d/CTransform3D.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <cmath>

namespace {

// Not owned: whoever installs a question keeps it alive until another, or null, takes its place.
// The pointer returned by SetStlUnitQuestion lets a caller put the earlier one back.
IStlUnitQuestion* g_unitQuestion = nullptr;

std::optional<StlFileUnit> AskUnit(const C3DBox& extents)
{
    if (g_unitQuestion == nullptr)
        return std::nullopt;
    return g_unitQuestion->AskStlUnit(extents);
}

double FactorOf(StlFileUnit unit)
{
    return unit == StlFileUnit::Inches ? CStlSettings::kMMPerInch : 1.0;
}

// The scaling is about the origin, so distances between the solids and from the origin grow by the
// same factor as the solids themselves.
void ScaleAll(CStlSolidArray& solids, double factor)
{
    CTransform3D scale;
    scale.Scale(factor, factor, factor, 0);
    for (auto& solid : solids)
        solid->Transform(scale);
}

}  // namespace

IStlUnitQuestion* SetStlUnitQuestion(IStlUnitQuestion* question)
{
    IStlUnitQuestion* previous = g_unitQuestion;
    g_unitQuestion = question;
    return previous;
}

std::string StlUnitQuestionText(const C3DBox& extents)
{
    return stl_tools::Format(stl_tools::IDS_STL_FILE_SIZE, {extents.SizeX(), extents.SizeY(), extents.SizeZ()});
}

// Values are taken as they stand in the settings file. The tolerance limits are applied in Store,
// and an unknown unit type is met by the factor methods, which return nullopt for it.
CStlSettings::CStlSettings()
{
    const IniFilePath ini;
    tolerance = ini.IniReadDouble(kSection, "TollStlMM", kDefaultTolerance);
    drawSharpEdges = ini.IniReadInt(kSection, "STL_DRAW_SPIGOLI", 1);
    smoothing = ini.IniReadInt(kSection, "STL_APPLY_SMOOTHING", 1);
    inputUnitType = ini.IniReadInt(kSection, "InputUnitType", kDefaultInputUnitType);
    inputUnitSize = ini.IniReadDouble(kSection, "InputUnitSize", kDefaultInputUnitSize);
    outputUnitType = ini.IniReadInt(kSection, "OutputUnitType", kDefaultOutputUnitType);
}

bool CStlSettings::Store()
{
    // Written as a negation so that a tolerance that is not a number also becomes the minimum.
    // 0.005 becomes 0.01 and 5 becomes 2.
    if (!(tolerance > kMinTolerance))
        tolerance = kMinTolerance;
    else if (tolerance >= kMaxTolerance)
        tolerance = kMaxTolerance;
    const IniFilePath ini;
    bool written = ini.IniWriteDouble(kSection, "TollStlMM", tolerance);
    // The write stands left of the && so that it is still carried out after an earlier key has
    // failed; the same holds for the keys below.
    written = ini.IniWriteInt(kSection, "STL_DRAW_SPIGOLI", drawSharpEdges) && written;
    written = ini.IniWriteInt(kSection, "STL_APPLY_SMOOTHING", smoothing) && written;
    written = ini.IniWriteInt(kSection, "InputUnitType", inputUnitType) && written;
    written = ini.IniWriteDouble(kSection, "InputUnitSize", inputUnitSize) && written;
    written = ini.IniWriteInt(kSection, "OutputUnitType", outputUnitType) && written;
    return written;
}

bool CStlSettings::ResetToDefault()
{
    tolerance = kDefaultTolerance;
    inputUnitSize = kDefaultInputUnitSize;
    drawSharpEdges = 1;
    smoothing = 1;
    inputUnitType = kDefaultInputUnitType;
    outputUnitType = kDefaultOutputUnitType;
    // The members hold the defaults even when writing them fails.
    return Store();
}

std::optional<double> CStlSettings::InputFactor(const C3DBox& extents) const
{
    switch (static_cast<StlInputUnit>(inputUnitType)) {
    case StlInputUnit::AskAlways: break;
    case StlInputUnit::MillimetresOrAskBelowSize:
        // With the limit at 20, a file measuring 2 in its own numbers leads to the question, while
        // one of exactly 20 or more is taken as millimetres.
        if (!(extents.MaxSize() < inputUnitSize))
            return 1.0;
        break;
    case StlInputUnit::Millimetres: return 1.0;
    case StlInputUnit::Inches: return kMMPerInch;
    case StlInputUnit::ProgramUnit: return GetUnitOfMeasure().IsInch() ? kMMPerInch : 1.0;
    default: return std::nullopt;
    }
    const std::optional<StlFileUnit> unit = AskUnit(extents);
    if (!unit)
        return std::nullopt;
    return FactorOf(*unit);
}

std::optional<double> CStlSettings::OutputFactor(const C3DBox& extentsMM) const
{
    switch (static_cast<StlOutputUnit>(outputUnitType)) {
    case StlOutputUnit::AskAlways: {
        const std::optional<StlFileUnit> unit = AskUnit(extentsMM);
        if (!unit)
            return std::nullopt;
        return FactorOf(*unit);
    }
    case StlOutputUnit::Millimetres: return 1.0;
    case StlOutputUnit::Inches: return kMMPerInch;
    case StlOutputUnit::ProgramUnit: return GetUnitOfMeasure().IsInch() ? kMMPerInch : 1.0;
    }
    // Reached with a stored number that is no StlOutputUnit; the save then stops as if cancelled.
    return std::nullopt;
}

bool CStlSettings::LoadStlFile(CStlFile& file, const std::filesystem::path& path, bool firstSolidOnly) const
{
    if (!file.Read(path)) {
        stl_tools::Show(stl_tools::IDS_STL_CANNOT_READ, {path.string()}, MessageType::Error);
        return false;
    }
    if (file.solids.empty()) {
        stl_tools::Show(stl_tools::IDS_STL_NO_SOLID, {path.string()}, MessageType::Error);
        return false;
    }
    if (firstSolidOnly && file.solids.size() > 1) {
        stl_tools::Show(stl_tools::IDS_STL_ONLY_FIRST_SOLID,
                        {path.string(), static_cast<long long>(file.solids.size())}, MessageType::Error);
        file.solids.resize(1);
    }
    // Measured after the surplus solids are gone, so the size limit and the question concern only
    // what is kept.
    const std::optional<double> factor = InputFactor(file.solids.GetExtents());
    if (!factor) {
        // Without a known unit the coordinates mean nothing in millimetres, so none are left for
        // the caller.
        file.solids.clear();
        return false;
    }
    if (std::abs(*factor - 1.0) > kUnitFactorTolerance)
        ScaleAll(file.solids, *factor);
    return true;
}

bool CStlSettings::SaveStlFileAs(CStlFile& file, const std::string& suggestedName) const
{
    if (file.solids.empty()) {
        stl_tools::Show(stl_tools::IDS_STL_NOTHING_TO_SAVE, {}, MessageType::Information);
        return false;
    }
    const std::string proposed = suggestedName.empty() ? std::string("*.stl") : suggestedName;
    const std::string chosen =
        GetReporter().ChooseFileToSave(proposed, stl_tools::Text(stl_tools::IDS_STL_FILE_FILTER), "stl");
    if (chosen.empty())
        return false;
    return SaveStlFile(file, chosen);
}

bool CStlSettings::SaveStlFile(CStlFile& file, const std::filesystem::path& path) const
{
    if (file.solids.empty()) {
        stl_tools::Show(stl_tools::IDS_STL_NOTHING_TO_SAVE, {}, MessageType::Information);
        return false;
    }
    // The unit is settled before the wait cursor appears, since the question may need the user's
    // answer.
    const std::optional<double> factor = OutputFactor(file.solids.GetExtents());
    if (!factor)
        return false;
    WaitCursorScope wait;
    if (std::abs(*factor - 1.0) > kUnitFactorTolerance) {
        // The division is done on a copy because the caller goes on working in millimetres: 50.8
        // mm is written as 2 for inches, and the solid in memory stays at 50.8.
        CStlFile scaled;
        scaled.solids.CopyFrom(file.solids);
        ScaleAll(scaled.solids, 1.0 / *factor);
        return scaled.WriteBinaryPerSolid(path, IDS_STL_NUMBERED_FILES);
    }
    return file.WriteBinaryPerSolid(path, IDS_STL_NUMBERED_FILES);
}

std::string ChooseStlFileToOpen()
{
    return GetReporter().ChooseFileToOpen("*.stl", stl_tools::Text(stl_tools::IDS_STL_FILE_FILTER));
}

CStlFile* AddStlFileToList(CStlFileArray& files, const std::filesystem::path& path)
{
    // The entry is added first because the loader needs a file to fill. It is still the last one
    // when loading fails, so RemoveLast takes away exactly this entry.
    CStlFile* file = files.AddNew();
    file->name = path.string();
    if (!CStlSettings().LoadStlFile(*file, path, true)) {
        files.RemoveLast();
        return nullptr;
    }
    return file;
}

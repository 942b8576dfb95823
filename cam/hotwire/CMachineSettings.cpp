/*
 * Loads, checks and stores the small groups of machine and export settings. Constructing a
 * settings object reads its section, the dialog changes the members, and Save or OnOk writes them
 * back. The two functions at the end hold typed lengths to a lower bound and store nothing
 * themselves.
 */
#include "cam/hotwire/CMachineSettings.h"

#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"

namespace {

// Lengths within this of the minimum carriages distance count as meeting it.
constexpr double kCarriagesDistanceTolerance = 1e-7;
// Lower bounds for typed lengths; a value at or below one is replaced by it.
constexpr double kMinCuttingToleranceMM = 0.01;
constexpr double kMinPathSettingsLengthMM = 1.0;

}  // namespace

C3DPreviewSetting::C3DPreviewSetting()
{
    // The writers take these into machine files: values their edits cannot give
    // fall back to the defaults.
    const IniFilePath ini;
    // The defaults repeat the member initialisers in the header, so a change to one needs the same
    // change in the other.
    MaterialThicknessMM = ReadCheckedDouble(ini, kSection, "MaterialThicknessMM", 50.0, setting_range::kMachineLength);
    DistanzaCarrelliMM = ReadCheckedDouble(ini, kSection, "DistanzaCarrelliMM", 150.0, setting_range::kMachineLength);
    MaxXCarrelloMM = ReadCheckedDouble(ini, kSection, "MaxXCarrelloMM", 800.0, setting_range::kMachineLength);
    MaxYCarrelloMM = ReadCheckedDouble(ini, kSection, "MaxYCarrelloMM", 500.0, setting_range::kMachineLength);
}

// ThicknessEditable and MinDistanzaCarrelliMM are not read from the settings file, so the caller
// sets them before this call; with ThicknessEditable left at 1 the distance is not tested. For a
// minimum of 150, a distance of 149.99999995 is accepted thanks to the tolerance and 149.9 is
// refused.
C3DPreviewSetting::OkResult C3DPreviewSetting::OnOk(double thickness, double distance, double maxX, double maxY)
{
    // Checked before anything is stored, so a refused OK leaves the settings file as it was.
    if (!ThicknessEditable && MinDistanzaCarrelliMM - kCarriagesDistanceTolerance > distance) {
        ReportMachineFileMessage(IDS_CARRIAGES_DISTANCE_MIN,
                                 {GetUnitOfMeasure().FormatWithUnit(MinDistanzaCarrelliMM, 2, 3)},
                                 MessageType::Information);
        // The members still hold their earlier values here, so the caller can let the user correct
        // the entry.
        return OkResult::TooShort;
    }
    // From here on nothing refuses the values, so members and keys change together.
    MaterialThicknessMM = thickness;
    DistanzaCarrelliMM = distance;
    MaxXCarrelloMM = maxX;
    MaxYCarrelloMM = maxY;
    const IniFilePath ini;
    ini.IniWriteDouble(kSection, "MaterialThicknessMM", MaterialThicknessMM);
    ini.IniWriteDouble(kSection, "DistanzaCarrelliMM", DistanzaCarrelliMM);
    ini.IniWriteDouble(kSection, "MaxXCarrelloMM", MaxXCarrelloMM);
    ini.IniWriteDouble(kSection, "MaxYCarrelloMM", MaxYCarrelloMM);
    return OkResult::Closed;
}

CDial3DPreviewSettingValues::CDial3DPreviewSettingValues(int mode) : Mode(mode)
{
    const IniFilePath ini;
    // Section depends on Mode, which the initialiser list has already set by now.
    const std::string s = Section();
    DistanzaCarrelliMM = ini.IniReadDouble(s, "DistanzaCarrelliMM", 150.0);
    MaxXCarrelloMM = ini.IniReadDouble(s, "MaxXCarrelloMM", 800.0);
    MaxYCarrelloMM = ini.IniReadDouble(s, "MaxYCarrelloMM", 500.0);
    OffsetRotMM = ini.IniReadDouble(s, "OffsetRotMM", 200.0);
    StlPreview = ini.IniReadInt(s, "StlPreview", 1);
}

// Lathe and table use the same key names, so the separate sections are what keeps their dimensions
// apart.
std::string CDial3DPreviewSettingValues::Section() const
{
    if (Mode == 0)
        return "CDial3DPreviewSettingLathe";
    if (Mode == 1)
        return "CDial3DPreviewSettingTable";
    return {};
}

void CDial3DPreviewSettingValues::Save() const
{
    const IniFilePath ini;
    // The section follows the current Mode, so changing Mode after construction would save these
    // values under the other machine.
    const std::string s = Section();
    ini.IniWriteDouble(s, "DistanzaCarrelliMM", DistanzaCarrelliMM);
    ini.IniWriteDouble(s, "MaxXCarrelloMM", MaxXCarrelloMM);
    ini.IniWriteDouble(s, "MaxYCarrelloMM", MaxYCarrelloMM);
    ini.IniWriteDouble(s, "OffsetRotMM", OffsetRotMM);
    ini.IniWriteInt(s, "StlPreview", StlPreview);
}

CDialDxfSettingsValues::CDialDxfSettingsValues()
{
    // The bounds 0 and 5 are the first and last values of DxfPathForm and must follow it if a form
    // is added. The default 5 is SinglePolylineOfLines.
    TipoDXF = ReadCheckedInt(IniFilePath(), kSection, "TipoDXF", 5, 0, 5);
}

void CDialDxfSettingsValues::Save() const
{
    IniFilePath().IniWriteInt(kSection, "TipoDXF", TipoDXF);
}

double CuttingToleranceFromTyped(double typedMM)
{
    // A typed 0.005 becomes 0.01. NaN fails the comparison too and gives the minimum.
    return typedMM > kMinCuttingToleranceMM ? typedMM : kMinCuttingToleranceMM;
}

double PathSettingsLengthFromTyped(double typedMM)
{
    // The same rule with a bound of 1 mm: 0.4 becomes 1, and 2.5 stays.
    return typedMM > kMinPathSettingsLengthMM ? typedMM : kMinPathSettingsLengthMM;
}

#pragma once
// Machine dimensions, DXF export form, cutting tolerance and nesting options: the
// plain settings that their small dialogs edit and the writers read.

#include <cstdint>
#include <string>

class CUnitOfMeasure;

// The two-tower machine (section "C3DPreviewSetting"), lengths in millimetres.
// Constructing it reads the stored values.
class C3DPreviewSetting {
public:
    static constexpr const char* kSection = "C3DPreviewSetting";

    C3DPreviewSetting();

    enum class OkResult { Closed, TooShort };
    // The dialog's OK with the typed lengths (mm). When the thickness is not editable
    // and L is below the minimum carriages distance, message 64665 is shown and
    // nothing is stored or changed (TooShort); otherwise the members take the values,
    // all four keys are written and the result is Closed.
    OkResult OnOk(double thickness, double distance, double maxX, double maxY);

    int32_t ThicknessEditable = 1;
    double MaterialThicknessMM = 50.0;
    double DistanzaCarrelliMM = 150.0;
    double MaxXCarrelloMM = 800.0;
    double MaxYCarrelloMM = 500.0;
    double MinDistanzaCarrelliMM = 0.0;
};

// The rotary-axis machine, lathe (mode 0, "CDial3DPreviewSettingLathe") or rotating
// table (mode 1, "CDial3DPreviewSettingTable").
class CDial3DPreviewSettingValues {
public:
    explicit CDial3DPreviewSettingValues(int mode);
    std::string Section() const;
    void Save() const;

    int32_t StlPreview = 1;
    int32_t Mode = 0;
    double DistanzaCarrelliMM = 150.0;
    double MaxXCarrelloMM = 800.0;
    double MaxYCarrelloMM = 500.0;
    double OffsetRotMM = 200.0;
};

// The DXF form of a cutting path (section "DialDxfSettings", key "TipoDXF").
enum class DxfPathForm : int32_t {
    Points = 0,
    Lines = 1,
    Polylines = 2,
    PolylinesOfLines = 3,
    SinglePolyline = 4,
    SinglePolylineOfLines = 5,
};

class CDialDxfSettingsValues {
public:
    static constexpr const char* kSection = "DialDxfSettings";
    CDialDxfSettingsValues();
    void Save() const;
    int32_t TipoDXF = 5;
};

// The cutting tolerance typed in its dialog, as stored: at least 0.01 mm.
double CuttingToleranceFromTyped(double typedMM);

// Path settings lengths typed in dialog 615, as stored: at least 1 mm.
double PathSettingsLengthFromTyped(double typedMM);

// The nesting options of the foam-cutting wizard.
struct CNestingSettingsValues {
    int32_t Rotate90 = 0;
    int32_t Rotate180 = 0;
    int32_t Rotate270 = 0;
    int32_t Disposition = -1;  // 0 bottom, 1 left, 2 top, 3 right side
    int32_t Precision = -1;    // 0 low .. 3 very high
};

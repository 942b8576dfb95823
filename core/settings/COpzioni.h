#pragma once
// The program-wide options store: grid and snap geometry, cursor, grip and marker
// sizes, view colours, undo, backups and cutting values, all in section "Options" of
// the settings file (integers as decimal text, reals "%.8lf"). The snap mode switches
// live apart, one set per CAD view (CSnapSwitches).
//
// Colours are 32-bit RGB values with red in the low byte.

#include "core/geometry/CPointList.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Which program's build of the options the store reads and writes. The settings
// code sits below the drafting model, so the program tells it by argument.
// TessaroTools keeps one count of extra polar angles, never backs up or compresses
// drawings, and has no raster, selection, cutting-speed, smart-region or G0 keys.
enum class OptionsProgram : std::uint8_t { Ombrix, TessaroTools };

class COpzioni {
public:
    static constexpr const char* kSection = "Options";
    // A legacy count of this value says that the count lives in the newer key.
    static constexpr int32_t kLegacyCountMoved = 2147483647;
    // More extra angles than this is a damaged file, not a setting.
    static constexpr int32_t kMaxExtraAngles = 3600;

    COpzioni() = default;
    COpzioni(const COpzioni& other) { CopyFrom(other); }
    COpzioni& operator=(const COpzioni& other)
    {
        CopyFrom(other);
        return *this;
    }
    virtual ~COpzioni() = default;

    // Reads every key (a missing one gives its default) with one read of the file; when
    // the extra angles' count was found in the legacy key, the file is written once to
    // mark that key as moved. With an empty path: the settings file.
    void Load(const std::filesystem::path& file = {});
    // Writes every key with one write of the file; false when it could not be written
    // (the file then stays as it was).
    bool Save(const std::filesystem::path& file = {}) const;
    // The same for the given program's build.
    void Load(const std::filesystem::path& file, OptionsProgram program);
    bool Save(const std::filesystem::path& file, OptionsProgram program) const;
    void CopyFrom(const COpzioni& other);

    double GridSizeX = 10.0;
    double GridSizeY = 10.0;
    double GridOffsetX = 0.0;
    double GridOffsetY = 0.0;
    double GridAngle = 0.0;
    double PolarSnapOffset = 0.0;
    double PolarSnapStep = 0.7853981633974483;
    double PolarSnapMagnet = 0.20943951023931953;
    int32_t PolarSnapRelative = 0;
    CPointList PolarSnapAltriAngoli;  // x: angle in radians, y: 0
    int32_t PolarSnapUsaAltriAngoli = 0;
    double RadialSnapSpace = 10.0;
    int32_t PickBoxSizePixel = 6;
    int32_t GripSizePixel = 6;
    int32_t GripSizePixelT4 = 4;
    int32_t AperturSizePixel = 10;
    int32_t AutosnapmarkerSizePixel = 10;
    int32_t MagnifyFactor = 1;
    int32_t LenLineeCursor = 2000;
    int32_t TipoPatternCursor = 0;
    int32_t SnapmarkerSizePixel = 6;
    int32_t SmartSnapmarkerSizePixel = 6;
    double CosCursor = 1.0;
    double SinCursor = 0.0;
    int32_t SecondiDiVitaOSnapElements = 2;
    int32_t SecondiDiVitaOSnapElementsFar = 4;
    int32_t AbilitaMultiOSnap = 1;
    int32_t AbilitaCurvaLampeggianteSottoSelezione = 1;
    int32_t DimPunto = 3;
    int32_t PercAumentoIngombroPerIntersezioniEstese = 100;
    int32_t MaxNumLineePolilineaPerVT2PuntiMezzo = 100;
    int32_t VisualizzaLineediRiferimento = 1;
    int32_t VisualizzaTooltipSuCursore = 1;
    double TollUnits = 0.02;
    int32_t MinAreaRegioneHatchPixels = 4;
    double AltezzaTestoDefault = 10.0;
    int32_t MIRRTEXT = 0;
    int32_t MaxNumUndo = 50;
    double IncrementoPercZonaStampaTutto = 0.002;
    int32_t CAD_BACKUP = 1;
    int32_t SecondsBetweenBackupsCad = 120;
    int32_t RitardoPopUpMenuMillisec = 200;
    int32_t APPLICA_RIGHTCLICK_ENTER = 0;
    int32_t ZIPPA_CAD_FILE = 0;
    uint32_t CadBGColor = 16777215u;
    uint32_t ColoreRGBLineaCostruzione = 16711680u;
    uint32_t ColoreTestoEditViewCad = 16776960u;
    uint32_t ColoreSfondoTestoEditViewCad = 0u;
    std::string NomeFontEditView = "Courier";
    int32_t StileTestoEditView = 0;
    int32_t AltezzaTestoEditView = 16;
    uint32_t CadRGBVertT1 = 16711680u;
    uint32_t CadRGBVertT2 = 65280u;
    uint32_t CadRGBVertT3 = 16711680u;
    uint32_t CadRGBVertT4 = 255u;
    uint32_t CadRGBVertHover = 65535u;
    uint32_t CadRGBVertSnapped = 255u;
    int32_t MOSTRA_INDICE_VERTICI = 1;
    uint32_t CadRGBOSnaps = 8372223u;
    uint32_t CadRGBOrthoMarker = 16711680u;
    uint32_t CadRGBSmartMarker = 16776960u;
    int32_t BANDING_DISABLED = 0;
    int32_t MODO_ZOOM_OLD = 0;
    int32_t CAD_APPROSSIMA_IN_ARCHI_REGIONI = 1;
    int32_t ZIPPA_CAM_FILE = 0;
    int32_t CAM_BACKUP = 1;
    int32_t SecondsBetweenBackupsCam = 120;
    uint32_t CamBGColor = 16777215u;
    int32_t iCamMaterialBlockColor = 2;
    int32_t CamMaterialBlockTransparency = 90;
    uint32_t ColoreTestoEditViewCam = 16776960u;
    uint32_t ColoreSfondoTestoEditViewCam = 0u;
    int32_t Cam_AggiungiCentroACerchiInImportazione = 1;
    int32_t Cam_ConvertiPolilineeChiuseInRegioniInImportazione = 1;
    int32_t CAM_APPROSSIMA_IN_ARCHI_REGIONI = 1;
    int32_t CAM_APPROSSIMA_IN_ARCHI_POLILINEE = 1;
    int32_t Cam_GripSizePixel = 3;
    uint32_t Cam_RGBVertex = 16711680u;
    uint32_t Cam_RGBStartPoint = 65280u;
    uint32_t Cam_RGBDirTriangle = 65280u;
    uint32_t Cam_RGBBridge = 65535u;
    uint32_t Cam_RGBSelBridge = 255u;
    int32_t Cam_ShowWorkingToolpath_Type = 2;
    int32_t Cam_ShowRapidMoves_Type = 1;
    int32_t Cam_ShowPlunge_Type = 1;
    int32_t Cam_ShowPoints_Type = 1;
    int32_t Cam_ApplyThickness_Type = 1;
    int32_t CAM_DOTTED_RAPID_MOVES = 1;
    int32_t CAM_SHOW_ELEMENTS_NUMBER = 0;
    uint32_t Cam_RGBWorkingToolpath = 32768u;
    uint32_t Cam_RGBWorkingToolpathSel = 255u;
    uint32_t Cam_RGBRapidMoves = 16776960u;
    uint32_t Cam_RGBRapidMovesSel = 16711680u;
    uint32_t Cam_RGBPlunges = 10813348u;
    uint32_t Cam_RGBPlungesSel = 33023u;
    double CuttingToleranceMM = 0.1;
    int32_t MOSTRA_DIALOGO_RASTER = 1;
    int32_t MOSTRA_DIALOGO_SELEZIONE_ELEMENTI = 1;
    double CuttingSpeedMM_Min = 200.0;
    int32_t SmartRegionTipoImportazioneCreaRegioni = 1;
    int32_t SmartRegionTipoImportazioneSoloRegioni = 1;
    int32_t SmartRegionTipoTesto = 1;
    int32_t SmartRegionTipoIsola = 1;
    int32_t SmartRegionTipoRegione = 1;
    int32_t NO_G0 = 0;
};

class CSnapSwitches {
public:
    virtual ~CSnapSwitches() = default;
    void Load(const std::filesystem::path& file = {});
    bool Save(const std::filesystem::path& file = {}) const;

    // Object snap is on from the first start, so it starts with the kinds a
    // drafter reaches for first ticked: end point, mid point, centre, intersection.
    static constexpr int32_t kDefaultObjectSnapKinds = 0x1 | 0x2 | 0x4 | 0x10;

    int32_t AbilitaObjectSnap = 1;
    int32_t TipoObjectSnap = kDefaultObjectSnapKinds;
    int32_t AbilitaGridSnap = 0;
    int32_t AbilitaPolarSnap = 0;
    int32_t AbilitaSmartPolarSnap = 1;
    int32_t AbilitaSmartPolarSnap45 = 0;
    int32_t AbilitaRadialSnap = 0;
    int32_t AbilitaSnapOrto = 0;
};

// The program-wide store.
COpzioni& GetOptions();

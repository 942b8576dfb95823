/*
 * Moves the options between memory and an ini file through one table that pairs each key with a
 * pointer to its member; loading, saving and copying all walk that table. The extra polar angles
 * are a list and get their own code after each walk. The program passed in decides which keys are
 * handled and which key holds the angle count. The snap switches follow the same pattern with a
 * smaller table. For Ombrix, Load comes before Save on a file, because it settles which count key
 * is valid.
 */
#include "core/settings/COpzioni.h"

#include "core/settings/IniBatch.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <variant>

namespace fs = std::filesystem;

namespace {

// A member without a row is not loaded, saved or copied: a copy-constructed object would hold its
// default, and an assigned one would keep its old value.
struct Item {
    // Also compared as text below, for CAD_BACKUP, ZIPPA_CAD_FILE, MODO_ZOOM_OLD and the
    // Ombrix-only names, so a renamed key loses its stored value and may miss its special case.
    const char* key;
    // The pointer's type picks how the value is read and written. A further type needs its own
    // branch in both Load and Save, or it would land in the string branch.
    std::variant<double COpzioni::*, int32_t COpzioni::*, uint32_t COpzioni::*, std::string COpzioni::*> member;
};

// Every stored member in file order; the extra angles are handled apart.
const Item kItems[] = {
    Item{"GridSizeX", &COpzioni::GridSizeX},
    Item{"GridSizeY", &COpzioni::GridSizeY},
    Item{"GridOffsetX", &COpzioni::GridOffsetX},
    Item{"GridOffsetY", &COpzioni::GridOffsetY},
    Item{"GridAngle", &COpzioni::GridAngle},
    Item{"PolarSnapOffset", &COpzioni::PolarSnapOffset},
    Item{"PolarSnapStep", &COpzioni::PolarSnapStep},
    Item{"PolarSnapMagnet", &COpzioni::PolarSnapMagnet},
    Item{"PolarSnapRelative", &COpzioni::PolarSnapRelative},
    Item{"PolarSnapUsaAltriAngoli", &COpzioni::PolarSnapUsaAltriAngoli},
    Item{"RadialSnapSpace", &COpzioni::RadialSnapSpace},
    Item{"PickBoxSizePixel", &COpzioni::PickBoxSizePixel},
    Item{"GripSizePixel", &COpzioni::GripSizePixel},
    Item{"GripSizePixelT4", &COpzioni::GripSizePixelT4},
    Item{"AperturSizePixel", &COpzioni::AperturSizePixel},
    Item{"AutosnapmarkerSizePixel", &COpzioni::AutosnapmarkerSizePixel},
    Item{"MagnifyFactor", &COpzioni::MagnifyFactor},
    Item{"LenLineeCursor", &COpzioni::LenLineeCursor},
    Item{"TipoPatternCursor", &COpzioni::TipoPatternCursor},
    Item{"SnapmarkerSizePixel", &COpzioni::SnapmarkerSizePixel},
    Item{"SmartSnapmarkerSizePixel", &COpzioni::SmartSnapmarkerSizePixel},
    Item{"CosCursor", &COpzioni::CosCursor},
    Item{"SinCursor", &COpzioni::SinCursor},
    Item{"SecondiDiVitaOSnapElements", &COpzioni::SecondiDiVitaOSnapElements},
    Item{"SecondiDiVitaOSnapElementsFar", &COpzioni::SecondiDiVitaOSnapElementsFar},
    Item{"AbilitaMultiOSnap", &COpzioni::AbilitaMultiOSnap},
    Item{"AbilitaCurvaLampeggianteSottoSelezione", &COpzioni::AbilitaCurvaLampeggianteSottoSelezione},
    Item{"DimPunto", &COpzioni::DimPunto},
    Item{"PercAumentoIngombroPerIntersezioniEstese", &COpzioni::PercAumentoIngombroPerIntersezioniEstese},
    Item{"MaxNumLineePolilineaPerVT2PuntiMezzo", &COpzioni::MaxNumLineePolilineaPerVT2PuntiMezzo},
    Item{"VisualizzaLineediRiferimento", &COpzioni::VisualizzaLineediRiferimento},
    Item{"VisualizzaTooltipSuCursore", &COpzioni::VisualizzaTooltipSuCursore},
    Item{"TollUnits", &COpzioni::TollUnits},
    Item{"MinAreaRegioneHatchPixels", &COpzioni::MinAreaRegioneHatchPixels},
    Item{"AltezzaTestoDefault", &COpzioni::AltezzaTestoDefault},
    Item{"MIRRTEXT", &COpzioni::MIRRTEXT},
    Item{"MaxNumUndo", &COpzioni::MaxNumUndo},
    Item{"IncrementoPercZonaStampaTutto", &COpzioni::IncrementoPercZonaStampaTutto},
    Item{"CAD_BACKUP", &COpzioni::CAD_BACKUP},
    Item{"SecondsBetweenBackupsCad", &COpzioni::SecondsBetweenBackupsCad},
    Item{"RitardoPopUpMenuMillisec", &COpzioni::RitardoPopUpMenuMillisec},
    Item{"APPLICA_RIGHTCLICK_ENTER", &COpzioni::APPLICA_RIGHTCLICK_ENTER},
    Item{"ZIPPA_CAD_FILE", &COpzioni::ZIPPA_CAD_FILE},
    Item{"CadBGColor", &COpzioni::CadBGColor},
    Item{"ColoreRGBLineaCostruzione", &COpzioni::ColoreRGBLineaCostruzione},
    Item{"ColoreTestoEditViewCad", &COpzioni::ColoreTestoEditViewCad},
    Item{"ColoreSfondoTestoEditViewCad", &COpzioni::ColoreSfondoTestoEditViewCad},
    Item{"NomeFontEditView", &COpzioni::NomeFontEditView},
    Item{"StileTestoEditView", &COpzioni::StileTestoEditView},
    Item{"AltezzaTestoEditView", &COpzioni::AltezzaTestoEditView},
    Item{"CadRGBVertT1", &COpzioni::CadRGBVertT1},
    Item{"CadRGBVertT2", &COpzioni::CadRGBVertT2},
    Item{"CadRGBVertT3", &COpzioni::CadRGBVertT3},
    Item{"CadRGBVertT4", &COpzioni::CadRGBVertT4},
    Item{"CadRGBVertHover", &COpzioni::CadRGBVertHover},
    Item{"CadRGBVertSnapped", &COpzioni::CadRGBVertSnapped},
    Item{"MOSTRA_INDICE_VERTICI", &COpzioni::MOSTRA_INDICE_VERTICI},
    Item{"CadRGBOSnaps", &COpzioni::CadRGBOSnaps},
    Item{"CadRGBOrthoMarker", &COpzioni::CadRGBOrthoMarker},
    Item{"CadRGBSmartMarker", &COpzioni::CadRGBSmartMarker},
    Item{"BANDING_DISABLED", &COpzioni::BANDING_DISABLED},
    Item{"MODO_ZOOM_OLD", &COpzioni::MODO_ZOOM_OLD},
    Item{"CAD_APPROSSIMA_IN_ARCHI_REGIONI", &COpzioni::CAD_APPROSSIMA_IN_ARCHI_REGIONI},
    Item{"ZIPPA_CAM_FILE", &COpzioni::ZIPPA_CAM_FILE},
    Item{"CAM_BACKUP", &COpzioni::CAM_BACKUP},
    Item{"SecondsBetweenBackupsCam", &COpzioni::SecondsBetweenBackupsCam},
    Item{"CamBGColor", &COpzioni::CamBGColor},
    Item{"iCamMaterialBlockColor", &COpzioni::iCamMaterialBlockColor},
    Item{"CamMaterialBlockTransparency", &COpzioni::CamMaterialBlockTransparency},
    Item{"ColoreTestoEditViewCam", &COpzioni::ColoreTestoEditViewCam},
    Item{"ColoreSfondoTestoEditViewCam", &COpzioni::ColoreSfondoTestoEditViewCam},
    Item{"Cam_AggiungiCentroACerchiInImportazione", &COpzioni::Cam_AggiungiCentroACerchiInImportazione},
    Item{"Cam_ConvertiPolilineeChiuseInRegioniInImportazione",
         &COpzioni::Cam_ConvertiPolilineeChiuseInRegioniInImportazione},
    Item{"CAM_APPROSSIMA_IN_ARCHI_REGIONI", &COpzioni::CAM_APPROSSIMA_IN_ARCHI_REGIONI},
    Item{"CAM_APPROSSIMA_IN_ARCHI_POLILINEE", &COpzioni::CAM_APPROSSIMA_IN_ARCHI_POLILINEE},
    Item{"Cam_GripSizePixel", &COpzioni::Cam_GripSizePixel},
    Item{"Cam_RGBVertex", &COpzioni::Cam_RGBVertex},
    Item{"Cam_RGBStartPoint", &COpzioni::Cam_RGBStartPoint},
    Item{"Cam_RGBDirTriangle", &COpzioni::Cam_RGBDirTriangle},
    Item{"Cam_RGBBridge", &COpzioni::Cam_RGBBridge},
    Item{"Cam_RGBSelBridge", &COpzioni::Cam_RGBSelBridge},
    Item{"Cam_ShowWorkingToolpath_Type", &COpzioni::Cam_ShowWorkingToolpath_Type},
    Item{"Cam_ShowRapidMoves_Type", &COpzioni::Cam_ShowRapidMoves_Type},
    Item{"Cam_ShowPlunge_Type", &COpzioni::Cam_ShowPlunge_Type},
    Item{"Cam_ShowPoints_Type", &COpzioni::Cam_ShowPoints_Type},
    Item{"Cam_ApplyThickness_Type", &COpzioni::Cam_ApplyThickness_Type},
    Item{"CAM_DOTTED_RAPID_MOVES", &COpzioni::CAM_DOTTED_RAPID_MOVES},
    Item{"CAM_SHOW_ELEMENTS_NUMBER", &COpzioni::CAM_SHOW_ELEMENTS_NUMBER},
    Item{"Cam_RGBWorkingToolpath", &COpzioni::Cam_RGBWorkingToolpath},
    Item{"Cam_RGBWorkingToolpathSel", &COpzioni::Cam_RGBWorkingToolpathSel},
    Item{"Cam_RGBRapidMoves", &COpzioni::Cam_RGBRapidMoves},
    Item{"Cam_RGBRapidMovesSel", &COpzioni::Cam_RGBRapidMovesSel},
    Item{"Cam_RGBPlunges", &COpzioni::Cam_RGBPlunges},
    Item{"Cam_RGBPlungesSel", &COpzioni::Cam_RGBPlungesSel},
    Item{"CuttingToleranceMM", &COpzioni::CuttingToleranceMM},
    Item{"MOSTRA_DIALOGO_RASTER", &COpzioni::MOSTRA_DIALOGO_RASTER},
    Item{"MOSTRA_DIALOGO_SELEZIONE_ELEMENTI", &COpzioni::MOSTRA_DIALOGO_SELEZIONE_ELEMENTI},
    Item{"CuttingSpeedMM_Min", &COpzioni::CuttingSpeedMM_Min},
    Item{"SmartRegionTipoImportazioneCreaRegioni", &COpzioni::SmartRegionTipoImportazioneCreaRegioni},
    Item{"SmartRegionTipoImportazioneSoloRegioni", &COpzioni::SmartRegionTipoImportazioneSoloRegioni},
    Item{"SmartRegionTipoTesto", &COpzioni::SmartRegionTipoTesto},
    Item{"SmartRegionTipoIsola", &COpzioni::SmartRegionTipoIsola},
    Item{"SmartRegionTipoRegione", &COpzioni::SmartRegionTipoRegione},
    Item{"NO_G0", &COpzioni::NO_G0},
};

// The keys that only Ombrix's build stores.
bool OmbrixOnlyKey(std::string_view key)
{
    // Each name must match its key in kItems to the letter; one that doesn't would make
    // TessaroTools store that key too.
    static constexpr std::string_view kKeys[] = {"MOSTRA_DIALOGO_RASTER",
                                                 "MOSTRA_DIALOGO_SELEZIONE_ELEMENTI",
                                                 "CuttingSpeedMM_Min",
                                                 "SmartRegionTipoImportazioneCreaRegioni",
                                                 "SmartRegionTipoImportazioneSoloRegioni",
                                                 "SmartRegionTipoTesto",
                                                 "SmartRegionTipoIsola",
                                                 "SmartRegionTipoRegione",
                                                 "NO_G0"};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// Load and Save both ask this, so a build reads the same table keys that it writes. CopyFrom
// doesn't ask and copies the skipped members as well.
bool Stores(OptionsProgram program, const Item& item)
{
    return program == OptionsProgram::Ombrix || !OmbrixOnlyKey(item.key);
}

}  // namespace

COpzioni& GetOptions()
{
    // Built on the first call with the defaults from the class; the file plays no part until Load
    // is called on it.
    static COpzioni options;
    return options;
}

// Without a program the caller gets Ombrix's build, whose handling of the legacy count can write
// to the file. TessaroTools has to name itself.
void COpzioni::Load(const fs::path& file)
{
    Load(file, OptionsProgram::Ombrix);
}

bool COpzioni::Save(const fs::path& file) const
{
    return Save(file, OptionsProgram::Ombrix);
}

void COpzioni::Load(const fs::path& file, OptionsProgram program)
{
    IniBatch ini(file);
    // Fresh defaults, not the current values, stand in for missing keys, so loading over a changed
    // object resets what the file doesn't mention.
    const COpzioni defaults;
    for (const Item& item : kItems) {
        // A skipped member keeps whatever value it had before the call; it isn't reset to its
        // default.
        if (!Stores(program, item))
            continue;
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                const T& def = defaults.*member;
                // A colour passes through a signed integer: 16777215 is the same number both ways,
                // while 4294967295 stands in the file as -1 and the cast turns -1 back into
                // 4294967295.
                if constexpr (std::is_same_v<T, double>)
                    this->*member = ini.ReadDouble(kSection, item.key, def);
                else if constexpr (std::is_same_v<T, int32_t>)
                    this->*member = ini.ReadInt(kSection, item.key, def);
                else if constexpr (std::is_same_v<T, uint32_t>)
                    this->*member = static_cast<uint32_t>(ini.ReadInt(kSection, item.key, static_cast<int32_t>(def)));
                else
                    this->*member = ini.ReadString(kSection, item.key, def);
            },
            item.member);
        // TessaroTools never backs up or compresses drawings, whatever the file says.
        if (program == OptionsProgram::TessaroTools && std::string_view(item.key) == "MODO_ZOOM_OLD") {
            // CAD_BACKUP and ZIPPA_CAD_FILE stand before MODO_ZOOM_OLD in kItems, so both have
            // been read by now and these zeros replace the file's values. If either row moved
            // below MODO_ZOOM_OLD, the value from the file would win.
            CAD_BACKUP = 0;
            ZIPPA_CAD_FILE = 0;
        }
    }

    // The loops below add to the list, so without this a second Load would keep the old angles as
    // well.
    PolarSnapAltriAngoli.RemoveAll();
    if (program == OptionsProgram::TessaroTools) {
        // One count, read as it stands: the newer key means nothing here.
        const int32_t count = std::clamp(ini.ReadInt(kSection, "Num_PolarSnapAltriAngoli", 0), 0, kMaxExtraAngles);
        // The loop runs to the count, not to the last key found: a missing entry still adds an
        // angle of 0.
        for (int32_t i = 0; i < count; ++i)
            PolarSnapAltriAngoli.AddPoint(ini.ReadDouble(kSection, "PolarSnapAltriAngoli#" + std::to_string(i), 0.0),
                                          0.0);
        return;
    }
    int32_t count = 0;
    // The default equals the marker, so a missing key and a moved one both lead to the newer
    // count. With 12 stored here, 12 is the count and the angles #0 to #11 are read; with
    // 2147483647 stored, Num_PolarSnapAltriAngoliV2 decides.
    const int32_t legacy = ini.ReadInt(kSection, "Num_PolarSnapAltriAngoli", kLegacyCountMoved);
    const bool hasLegacy = ini.HasKey(kSection, "Num_PolarSnapAltriAngoli");
    if (legacy == kLegacyCountMoved || !hasLegacy) {
        // Without the legacy key the newer count is the only one there is.
        count = ini.ReadInt(kSection, "Num_PolarSnapAltriAngoliV2", 0);
    } else {
        count = legacy;
    }
    if (legacy != kLegacyCountMoved || !hasLegacy) {
        ini.WriteInt(kSection, "Num_PolarSnapAltriAngoli", kLegacyCountMoved);
        ini.Commit();
    }
    // Whichever key it came from, a count of -2 becomes 0 and adds nothing, and 5000 becomes 3600.
    count = std::clamp(count, 0, kMaxExtraAngles);
    for (int32_t i = 0; i < count; ++i)
        PolarSnapAltriAngoli.AddPoint(ini.ReadDouble(kSection, "PolarSnapAltriAngoli#" + std::to_string(i), 0.0), 0.0);
}

bool COpzioni::Save(const fs::path& file, OptionsProgram program) const
{
    IniBatch ini(file);
    for (const Item& item : kItems) {
        if (!Stores(program, item))
            continue;
        if (program == OptionsProgram::TessaroTools &&
            (std::string_view(item.key) == "CAD_BACKUP" || std::string_view(item.key) == "ZIPPA_CAD_FILE")) {
            // The zero goes to the file whatever the member holds, since the program may have
            // changed it after Load. The member itself stays as it is.
            ini.WriteInt(kSection, item.key, 0);
            continue;
        }
        // In this const method the member expression has a const type, so T must lose its const as
        // well as its reference. Otherwise none of the comparisons would match and each member
        // would fall through to WriteString.
        std::visit(
            [&](auto member) {
                using T = std::remove_cv_t<std::remove_reference_t<decltype(this->*member)>>;
                if constexpr (std::is_same_v<T, double>)
                    ini.WriteDouble(kSection, item.key, this->*member);
                else if constexpr (std::is_same_v<T, int32_t>)
                    ini.WriteInt(kSection, item.key, this->*member);
                else if constexpr (std::is_same_v<T, uint32_t>)
                    ini.WriteInt(kSection, item.key, static_cast<int32_t>(this->*member));
                else
                    ini.WriteString(kSection, item.key, this->*member);
            },
            item.member);
    }
    // Ombrix leaves the legacy key alone here and relies on an earlier Load having put the marker
    // there: a real count still in it would take precedence at the next Load.
    ini.WriteInt(kSection,
                 program == OptionsProgram::TessaroTools ? "Num_PolarSnapAltriAngoli" : "Num_PolarSnapAltriAngoliV2",
                 PolarSnapAltriAngoli.GetSize());
    // The names run from #0 to one below the count just written. Entries of a longer earlier list
    // aren't removed here; Load stops at the count and doesn't read them.
    int i = 0;
    for (const auto& p : PolarSnapAltriAngoli)
        ini.WriteDouble(kSection, "PolarSnapAltriAngoli#" + std::to_string(i++), p->x);
    return ini.Commit();
}

void COpzioni::CopyFrom(const COpzioni& other)
{
    if (this == &other)
        return;
    for (const Item& item : kItems)
        std::visit([&](auto member) { this->*member = other.*member; }, item.member);
    // The list has no row in kItems, so without this call a copy would have the other settings but
    // not the angles.
    PolarSnapAltriAngoli.CopyFrom(other.PolarSnapAltriAngoli);
}

namespace {

struct SwitchItem {
    const char* key;
    int32_t CSnapSwitches::*member;
};

// A new switch needs a row here to be loaded and saved. Copying doesn't depend on this table,
// since CSnapSwitches uses the implicit member-by-member copy.
const SwitchItem kSwitchItems[] = {
    {"AbilitaObjectSnap", &CSnapSwitches::AbilitaObjectSnap},
    {"TipoObjectSnap", &CSnapSwitches::TipoObjectSnap},
    {"AbilitaGridSnap", &CSnapSwitches::AbilitaGridSnap},
    {"AbilitaPolarSnap", &CSnapSwitches::AbilitaPolarSnap},
    {"AbilitaSmartPolarSnap", &CSnapSwitches::AbilitaSmartPolarSnap},
    {"AbilitaSmartPolarSnap45", &CSnapSwitches::AbilitaSmartPolarSnap45},
    {"AbilitaRadialSnap", &CSnapSwitches::AbilitaRadialSnap},
    {"AbilitaSnapOrto", &CSnapSwitches::AbilitaSnapOrto},
};

}  // namespace

// The keys carry no view name, so sets for different views need different files; saved to one
// file, the last would replace the others.
void CSnapSwitches::Load(const fs::path& file)
{
    const CSnapSwitches defaults;
    const IniBatch ini(file);
    // With no TipoObjectSnap key in the file, the result is 0x1 | 0x2 | 0x4 | 0x10, that is 1 + 2
    // + 4 + 16 = 23.
    for (const SwitchItem& item : kSwitchItems)
        this->*item.member = ini.ReadInt(COpzioni::kSection, item.key, defaults.*item.member);
}

bool CSnapSwitches::Save(const fs::path& file) const
{
    IniBatch ini(file);
    for (const SwitchItem& item : kSwitchItems)
        ini.WriteInt(COpzioni::kSection, item.key, this->*item.member);
    return ini.Commit();
}

#pragma once
// What the Simple cut dialog does, without its window: the values of its
// controls and their settings, the preview drawing (block, parts, axes, path
// and the markers of the start points that the user may drag), the creation
// of the path, the hand edits with undo, and the files for the controllers.
// The dialog only moves values between its controls and this object.

#include "cam/hotwire/CutLogicBase.h"
#include "cam/hotwire/FoamCutShared.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/model/collection/CQVKCurves.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The values of the dialog's controls, lengths in millimetres.
struct SimpleCutValues {
    int applyKerf = 1;
    double kerf = 2.0;
    double offsetX = 10.0;
    double offsetY = 10.0;
    double homeX = 0.0;
    double homeY = 0.0;
    // Factors: 1.0 shows as 100 %.
    double displacementX = 1.0;
    double displacementY = 1.0;
    double scale = 1.0;
    // The outside program that takes the G-code (0, 1: the maker's
    // controllers, 2: Planet CNC); -1 when none is chosen.
    int application = 0;
    int outerClockwise = 0;
    int islandsClockwise = 1;
    int optimisedDirection = 1;
    int pathType = PathMode::Inline;
    // Which parts a marker drag changes (0 the one, 1 identical ones with the
    // same start, 2 all identical ones).
    int applyTo = 0;
    int editMode = 0;
};

// The tag a marker carries in its role word: what dragging it changes.
enum class SimpleCutMarker : int32_t {
    Home = 0,     // the home point (start of the first lead-in)
    InlineStart,  // a start of an inline lead-in
    Entry,        // the entry point of a descent route
};

// The Simple cut's stored values (section "SimpleCut"); the scale and the
// displacements always start at 1 (they are not taken back from the file).
SimpleCutValues ReadSimpleCutValues(const IniFilePath& store);
// The engine reset and given the values' directions, kerf, home point and parts
// offset, ready for the parts (at the origin) to be added. Every route to a
// cutting path starts the engine so: the same parts and values give the same
// path in the same frame, whichever command made it.
void StartSimpleCutEngine(CCuttingPath& engine, const SimpleCutValues& values);
// After the engine's settings were edited: they are stored in the section and,
// in modes 1 and 2, the final path is built again from the raw path (the moves
// around the block follow the settings). True when the path was rebuilt.
bool StoreSettingsAndRebuild(CCuttingPath& engine, const IniFilePath& store, const std::string& section);

// The pieces of a cut preview that the simple cut and the wizard's path page
// share. A part as shown: black continuous outline, light transparent fill.
void StyleCutPreviewPart(CCurve& part);
// The markers of the start points of engine's path that the user may drag.
void AddCutPathMarkers(CQVKCurves& preview, CCuttingPath& engine);
// The drag of the marker with that id applied to the engine; homeMoved tells
// whether the home point moved. False when the marker is not there or the
// engine refused the edit.
bool ApplyCutPathMarker(CQVKCurves& preview, CCuttingPath& engine, int32_t id, const CPoint2D& from, const CPoint2D& to,
                        int applyTo, bool& homeMoved);

class CSimpleCutLogic : public CCutLogicBase {
public:
    static constexpr const char* kSection = "SimpleCut";
    static constexpr const char* kControllerSection = foam_cut::kControllerSection;
    static constexpr const char* kControllerKey = foam_cut::kControllerKey;
    static constexpr double kMinScale = foam_cut::kMinScale;
    static constexpr double kMaxScale = foam_cut::kMaxScale;
    static constexpr double kMarkerSize = 5.0;
    static constexpr int kAxisColour = foam_cut::kAxisColour;
    static constexpr int kPartFillTransparency = 75;

    // The settings of the dialog; the scale and the displacements always
    // start at 1 (they are not taken back from the file).
    void ReadSettings(const IniFilePath& store);
    void WriteSettings(const IniFilePath& store) const;
    static double ClampScale(double scale) { return foam_cut::ClampScale(scale); }

    // The caller's drawing of the parts (not owned; null: nothing to cut).
    void SetSource(CCadDrawing* source) { m_source = source; }
    CCadDrawing* Source() const { return m_source; }

    SimpleCutValues values;

    CQVKCurves& Parts() { return m_parts; }

    // Block, parts (spaced, scaled, moved to the origin) and axes; no path.
    // The text "Minimal foam block size = ..." of the parts' frame plus 1.
    void RebuildPreview();
    const std::string& BlockSizeText() const { return m_blockSizeText; }
    // The parts' frame after spacing and scaling, starting at (0, 0).
    const CRect2D& PartsFrame() const { return m_partsFrame; }
    // The engine's path copied into the preview.
    void AddPathToPreview();
    // The start-point markers, in edit mode only.
    void AddEditMarkers();
    // Preview, path and markers again (after edits, undo and edit mode).
    void RefreshPreview();

    // The main flow of "Create cut Path": values into the engine, the path
    // made, the engine's settings stored in its section. The path type takes
    // the mode the engine used. False when no path element resulted.
    bool CreateCutPath(const IniFilePath& store);
    // The path type chosen in the dialog; the engine takes it as its mode.
    void SetPathType(int pathType);
    // The engine's settings after an edit: stored, and in modes 1 and 2 the final
    // path and the preview rebuilt (true then).
    bool StoreSettingsAndRebuild(const IniFilePath& store);

    // A marker with that id was dragged from one point to another; false when
    // the marker is not there or the engine refused the edit.
    bool MoveMarker(int32_t id, const CPoint2D& from, const CPoint2D& to);
    bool Undo();
    bool Redo();

    // The controller's G-code of the chosen application into file, the
    // material origin set first; on success the application index is stored
    // as the controller setting. 1 written, 0 not (nothing stored then).
    int WriteApplicationFile(const std::filesystem::path& file, const IniFilePath& store);
    // The name of the hand-over file in the Temp folder for the application.
    std::filesystem::path ApplicationTempFile() const;

private:
    // The home values after the engine moved its home point.
    void TakeHomePoint();
    // After an undo or redo step (stepped: the engine took it): home and preview.
    bool AfterStep(bool stepped);

    CCadDrawing* m_source = nullptr;
    CQVKCurves m_parts;
    CRect2D m_partsFrame;
    std::string m_blockSizeText;
};

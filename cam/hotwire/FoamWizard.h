#pragma once
// What the three pages of the foam-cutting wizard do, without their windows:
// the parts with their copies, scale, rotation and name (page 1), the foam
// block size and the raster nesting of every copy into blocks (page 2), and
// one cutting path per block with the simple cut's edits and files (page 3).
// The pages only move values between their controls and these objects.

#include "cam/hotwire/CAdvancedPathSettings.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CNesting.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CCadDrawingList.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CQVKCurves;
class IniFilePath;

namespace foam_wizard_msg {
inline constexpr int kCaption = 547;
inline constexpr const char* kCaptionText = "Wizard Foam Cutting";
inline constexpr int kBlockTooSmall = 64605;
inline constexpr const char* kBlockTooSmallText = "The Foam Block dimension are too small to include the Parts";
inline constexpr int kNotApplied = 64606;
inline constexpr const char* kNotAppliedText = "You haven't applied the Nesting after the latest modification.\n"
                                               "Will you apply it before going to create the Cuttng Paths?";
inline constexpr int kPathName = 64607;
inline constexpr const char* kPathNameText = "Path_%i";
inline constexpr int kPartsLayer = 64583;
inline constexpr const char* kPartsLayerText = "Parts";
inline constexpr int kLabelsLayer = 64584;
inline constexpr const char* kLabelsLayerText = "Labels";
// Copies that fit into no block are named, not dropped in silence.
inline constexpr int kCopiesLeftOut = 64992;
inline constexpr const char* kCopiesLeftOutText = "These copies fit into no foam block and were left out:\n%s";
}  // namespace foam_wizard_msg

// The values of one part as the parts page edits them.
struct FoamPartValues {
    std::string name;
    double scale = 1.0;
    double rotation = 0.0;  // radians, the negative of the typed degrees
    int copies = 1;
};

// The settings of the nesting page (section "WizardFoamCutting").
struct FoamNestingSettings {
    static constexpr const char* kSection = "WizardFoamCutting";
    double blockWidth = 600.0;
    double blockHeight = 300.0;
    double minSpace = 5.0;
    int precision = 1;
    int disposition = 0;
    int rotation90 = 0;
    int rotation180 = 0;
    int rotation270 = 0;
    int addLabels = 1;

    void Read(const IniFilePath& store);
    // The four values an applied nesting keeps.
    void WriteBlock(const IniFilePath& store) const;
    // The five values of the nesting settings dialog.
    void WriteOptions(const IniFilePath& store) const;
};

// How an "Apply nesting !" ended.
enum class NestingApplyResult {
    Applied,
    BlockTooSmall,  // refused with a message; nothing changed
    Declined,       // the user kept the edited paths of the blocks; nothing changed
};

// Page 3: one cutting path engine per nested block.
class CFoamWizardPaths {
public:
    static constexpr const char* kEngineSection = "WizardFoamCuttingPage3";

    CFoamWizardPaths();

    // Section "SimpleCut", with the controller index of "FoamCuttingWizard".
    void ReadSettings(const IniFilePath& store);
    // The nine keys of section "SimpleCut", in their order.
    void WriteSettings(const IniFilePath& store) const;

    // New engines for the blocks of nesting number serial, unless they are
    // already those: paths made before survive going back and forth without
    // a new nesting. True when the engines were made anew.
    bool CreateEngines(const CCadDrawingList& blocks, int serial, const IniFilePath& store);
    int EngineCount() const { return m_engines.GetSize(); }
    int BuiltSerial() const { return m_builtSerial; }

    // The block shown and cut; -1 for none.
    void Select(int index);
    int Current() const { return m_current; }
    CCuttingPath* Engine() const { return m_engines.GetAt(m_current); }
    CCuttingPath* EngineAt(int index) const { return m_engines.GetAt(index); }
    CCadDrawing* Block() const;

    SimpleCutValues values;
    // The record that "Advanced Path settings" edits, copied into every engine.
    CAdvancedPathSettings advanced;
    void ApplyAdvancedSettings();

    CCadDrawing& Preview() { return m_preview; }
    // Block, parts at their nested places plus the offset, and axes.
    void BuildPreview();
    void AddEditMarkers();
    void RefreshPreview();
    const std::string& BlockSizeText() const { return m_blockSizeText; }

    // "Create cut Path" on the current block of blockWidth x blockHeight.
    bool CreateCutPath(double blockWidth, double blockHeight, const IniFilePath& store);
    // The path type chosen on the page; the current engine takes it as its mode.
    void SetPathType(int pathType);
    // The current engine's settings after an edit: stored, and in modes 1 and 2
    // its final path and the preview rebuilt (true then).
    bool StoreSettingsAndRebuild(const IniFilePath& store);
    bool HasPath() const;
    bool MoveMarker(int32_t id, const CPoint2D& from, const CPoint2D& to);
    bool Undo();
    bool Redo();

    // A file of the current block's path was written: its edits are safe.
    void MarkExported();
    // The blocks (from 1) whose path was edited and not written since.
    std::vector<int> UnexportedEdits() const;

    // The controller G-code of the chosen application into file (as the
    // simple cut does); 1 written.
    int WriteApplicationFile(const std::filesystem::path& file, const IniFilePath& store);
    std::filesystem::path ApplicationTempFile() const;

private:
    void MarkEdited();

    const CCadDrawingList* m_blocks = nullptr;
    CCuttingPathArray m_engines;
    std::vector<uint8_t> m_unexported;
    int m_builtSerial = -1;
    int m_current = -1;
    CCadDrawing m_preview;
    std::string m_blockSizeText;
};

// The wizard's shared data (the sheet) and the logic of pages 1 and 2.
class CFoamWizard {
public:
    CFoamWizard();
    ~CFoamWizard();
    CFoamWizard(const CFoamWizard&) = delete;
    CFoamWizard& operator=(const CFoamWizard&) = delete;

    // The parts from the regions of entities (other kinds are skipped and do
    // not break a group); grouping keeps consecutive regions of one group
    // together. False when no region was among them.
    bool FillPartList(const CQVKCurves& entities, bool grouping);

    CCadDrawingList parts;
    CCadDrawingList blocks;
    double minBlockWidth = 0.0;
    double minBlockHeight = 0.0;
    double blockWidth = 0.0;
    double blockHeight = 0.0;
    std::unique_ptr<CNesting> nesting;

    // --- page 1 ---
    int partsChanged = 1;
    static int ClampCopies(int copies);
    static double ClampScale(double scale);
    static double RotationOfDegrees(double degrees);
    static double DegreesOfRotation(double rotation);
    FoamPartValues PartValues(int index) const;
    // The list's row of a part: "Id", "Num.", "Scale", "Angle", "Name".
    std::vector<std::string> PartRow(int index) const;
    void SetPartValues(int index, const FoamPartValues& v);
    void SetCopiesForAll(int copies);
    void SetScaleForAll(double scale);
    void SetRotationForAll(double rotation);
    // The part scaled and turned about the origin, its lower-left corner at
    // the origin; empty for no part.
    void BuildPartPreview(int index, CCadDrawing& preview) const;
    // The largest scaled and turned extents of the parts, plus 1 mm per part.
    void ComputeMinBlockSize();

    // --- page 2 ---
    FoamNestingSettings nestingSettings;
    int nested = 0;
    int upToDate = 0;
    // Counts the nestings applied; page 3 rebuilds its engines when it changes.
    int nestingSerial = 0;
    double MinWidthWithSpace(double space) const { return 2.0 * space + minBlockWidth; }
    double MinHeightWithSpace(double space) const { return 2.0 * space + minBlockHeight; }
    // The block size the page opens with: the stored one, raised to the minimum.
    void InitialBlockSize(double space, double& width, double& height) const;
    // Checks the size, asks before edited paths are dropped, nests every copy
    // of every part and builds the block drawings; copies left out are named
    // in a message.
    NestingApplyResult ApplyNesting(double width, double height, double space, int addLabels, const IniFilePath& store);
    const std::vector<std::string>& CopiesLeftOut() const { return m_leftOut; }

    // --- page 3 ---
    CFoamWizardPaths paths;
    // Asks before unexported edited paths are dropped; true to go on.
    bool ConfirmDropEditedPaths() const;

private:
    std::vector<std::string> m_leftOut;
};

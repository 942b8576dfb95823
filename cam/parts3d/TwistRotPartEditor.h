#pragma once
// What the TwistRot part dialog does to its part, without a window: the
// panel's values in the units they are shown in and the limits they take,
// the apply cycle (generation, undo snapshot, modified flag), undo and redo,
// opening, saving and exporting, the question before unsaved work is left,
// the dragged safe points, the watermark level of the slider, the display
// switches kept in the settings, the prompts' remembered values and the
// generator-curve commands. The dialog turns its widgets' events into these
// calls and shows the state they leave.

#include "cam/parts3d/CPartUndoHistory.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotMessages.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IniFilePath;

// What the 2D and 3D previews show, section "CDialTwistedPart" of the settings.
struct TwistRotDisplay {
    int showXYGrid = 1;
    int showXZGrid = 0;
    int showYZGrid = 0;
    int cutOut2D = 1;
    int minAxis2D = 1;
    int twist2D = 0;
    std::array<int, 2> axis2D{};
    int warning2D = 1;
    int concavities2D = 1;
    int watermark2D = 1;
    int cutPoints2D = 0;
    int warning3D = 1;
    int watermark3D = 1;
    int smoothing3D = 1;

    static constexpr const char* kSection = "CDialTwistedPart";
    void Read(const IniFilePath& ini);
    void Write(const IniFilePath& ini) const;
    bool operator==(const TwistRotDisplay&) const = default;
};

// The left panel: lengths in millimetres, angles in degrees, as the edits show them.
struct TwistRotPanel {
    std::array<double, 2> axisDistance{};
    double height = 0.0;
    double bulge = 0.0;
    int rotations = 0;
    double kxy = 0.0;
    bool optimizePosition = false;
    std::array<double, 2> twistDegrees{};
    bool twistMode = false;
    std::array<double, 2> cutout{};
    std::array<double, 2> minAxis{};
    std::array<double, 2> safeOffset{};
    std::array<double, 2> safeAngleDegrees{};
};

// The values the panel shows for the part's active quadrant.
TwistRotPanel PanelOfPart(const CTwistRotPart& part);
// The panel's values into the part; rotations below 3 and X/Y below 0.01 take those.
void PanelIntoPart(const TwistRotPanel& panel, CTwistRotPart& part);

// The level the watermark slider (0 the top, 1000 the bottom) shows among n
// sections; -1 without sections.
int WatermarkLevel(int sliderPosition, int sections);

// The quadrants the combo lists: (item data, text).
std::vector<std::pair<int, std::string>> QuadrantItems(const TwistRotParameters& params);

// Which generator curve a command works on.
enum class TwistRotCurve { Revolution, Rotation, Twist, Axis0, Axis1 };

// The values a prompt proposes and remembers (section "DialTwistedPart"):
// the key is the base name and the command's prefix.
class CTwistRotPrompts {
public:
    static constexpr const char* kSection = "DialTwistedPart";
    explicit CTwistRotPrompts(const IniFilePath& ini) : m_ini(ini) {}
    int ReadInt(const std::string& key, int fallback) const;
    double ReadDouble(const std::string& key, double fallback) const;
    void Write(const std::string& key, int value) const;
    void Write(const std::string& key, double value) const;

private:
    const IniFilePath& m_ini;
};

// A regular polygon prompt's answer as the model takes it: at least 3 edges,
// an edge length of at least 1 (its absolute value).
std::pair<int, double> CorrectedPolygon(int edges, double length);

class CTwistRotPartEditor {
public:
    static constexpr int kUndoDepth = 50;

    // Edits the caller's part in place, or a new part of its own.
    explicit CTwistRotPartEditor(CTwistRotPart* callerPart = nullptr);
    ~CTwistRotPartEditor();
    CTwistRotPartEditor(const CTwistRotPartEditor&) = delete;
    CTwistRotPartEditor& operator=(const CTwistRotPartEditor&) = delete;

    CTwistRotPart& Part() { return *m_part; }
    const CTwistRotPart& Part() const { return *m_part; }
    bool OwnsPart() const { return m_owned != nullptr; }

    // Generation, undo snapshot when asked, modified flag; the result of the
    // generation (the previews show what was built either way).
    bool Apply(bool snapshot);
    bool Generated() const { return m_generated; }
    void RestartHistory();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    // The snapshot's parameters and curves into the part, then an apply without snapshot.
    bool Undo();
    bool Redo();

    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }

    // Files: the chooser of the reporter proposes the current path.
    // Open: the part as read (unchanged when the file is refused), generated;
    // the history restarts after a read. False when nothing was read.
    bool Open();
    bool OpenFile(const std::filesystem::path& path);
    // Save as when there is no path yet; the modified flag cleared on success.
    bool Save();
    bool SaveAs();
    // The mesh as a binary STL; refused with a message while the part is not generated.
    bool ExportStl();
    bool ExportStlTo(const std::filesystem::path& path);
    std::filesystem::path filePath;

    // Whether "Close" may close: a caller's part or nothing unsaved closes,
    // else the user is asked.
    bool ConfirmClose() const;

    // The safe point of the end dropped at point: its offset and angle from
    // the working curve's end; the part is modified (not generated).
    void MoveSafePoint(int end, const CPoint2D& point);

    // The revolution curve of the active quadrant is custom.
    bool RevolutionCustom() const;
    int32_t& CurveKind(TwistRotCurve curve);
    CCurve& Curve(TwistRotCurve curve);

    // A generator-curve command: the kind becomes custom, the operation runs
    // (its result is not looked at), an apply with a snapshot.
    template <class Operation>
    void EditCurve(TwistRotCurve curve, Operation&& operation)
    {
        CurveKind(curve) = 1;
        operation(*m_part);
        Apply(true);
    }
    // The curve's kind back to its simple form, then an apply with a snapshot.
    void BackToSimple(TwistRotCurve curve);
    // A new custom curve drawn or summed by the user; false (nothing changed) when refused.
    bool SetCustomCurve(TwistRotCurve curve, const CCurve& drawn);

    // The twist mode remembered while the rotation is simple.
    int rememberedTwistMode = 0;

private:
    std::unique_ptr<CTwistRotPart> m_owned;
    CTwistRotPart* m_part;
    CPartUndoHistory m_history{kUndoDepth};
    bool m_modified = false;
    bool m_generated = false;
};

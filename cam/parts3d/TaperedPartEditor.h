#pragma once
// What the tapered part dialog does to its part, without a window: the match
// check of the two sides, the edits (island order, synchro points, moves,
// turns and scales of a side, the sides distance), the undo history of whole
// part snapshots, the modified flag, saving and the question before leaving
// unsaved work. The dialog turns its widgets' events into these calls and
// shows the state they leave. The archive's list and the project's width
// check live here too, as plain functions the archive and the wizard call.

#include "cam/parts3d/CTaperedPart.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CUndoHistory.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPointList;
class CQVKCurves;

// Messages of the tapered part dialogs, the archive and the project pages.
namespace tapered_msg {
constexpr int kKeepOffset = 64637;
constexpr int kUnmatchingIslands = 64638;
constexpr int kUnmatchingOuterSynchro = 64639;
constexpr int kUnmatchingIslandSynchro = 64640;
constexpr int kAllOk = 64641;
constexpr int kPartFileFilter = 64648;
constexpr int kExitWithoutSaving = 64649;
constexpr int kSidesDistanceColumn = 64651;
constexpr int kAddSelectedParts = 64653;
constexpr int kDifferentWidths = 64656;
constexpr int kNoPartsSelected = 64663;
constexpr int kNoCuttingPath = 64664;
constexpr int kProjectFileFilter = 64666;
constexpr int kChooseSides = 64704;
constexpr int kChoosePartsFolder = 64925;
constexpr int kNameColumn = 61447;
constexpr int kAreYouSure = 61449;
constexpr int kCancel = 64784;
}  // namespace tapered_msg

// The text of one of the ids above.
std::string TaperedPartText(int id);

// The part's sides against each other: islands, then synchro points of the
// outlines, then of each island pair; the first difference is the text.
struct SidesMatch {
    bool ok = false;
    std::string text;
};
SidesMatch CheckTaperedSides(CTaperedPart& part);

// A whole part per record.
struct TaperedPartSnapshotTraits {
    using Object = CTaperedPart;
    using Snapshot = CTaperedPart;
    static bool Accepts(int32_t, const CTaperedPart&) { return true; }
    static std::unique_ptr<CTaperedPart> Store(int32_t, int32_t, const CTaperedPart& part)
    {
        return std::make_unique<CTaperedPart>(part);
    }
    static void Restore(int32_t, int32_t, const CTaperedPart& snapshot, CTaperedPart& part) { part = snapshot; }
};
using CPartUndoHistory = CSnapshotUndoHistory<TaperedPartSnapshotTraits>;

// Left is the part's reference side (XY tower), Right the other one.
enum class TaperedSide { Left = 0, Right = 1 };

// What a click in the preview does.
enum class TaperedMouseAction { MoveStart = 0, AddSynchro = 1, DeleteSynchro = 2, Measure = 3 };

enum class ClickOutcome {
    Changed,  // the part changed
    Beep,     // nothing near the click, or the side refused it
    Refused,  // refused with a message of its own
};

class CTaperedPartEditor {
public:
    static constexpr int kUndoDepth = 50;
    static constexpr int32_t kSnapshotKind = 0;
    // Below this a scale is no scale at all.
    static constexpr double kMinScale = 1e-7;

    CTaperedPartEditor();

    CTaperedPart& Part() { return m_part; }
    CCurve& Side(TaperedSide side);

    // The part as the dialog opens it: sides normalised, and for a part just
    // made from two contours, the sides centred (keepOffset: both by the
    // first side's centre, so that their offset stays; otherwise each on its
    // own). The undo history starts from here.
    void Begin(std::optional<bool> keepOffset);

    // The file of the part; empty for a part that was never saved.
    std::filesystem::path filePath;
    // A caller that takes the part back: no question on leaving.
    bool returnToCaller = false;
    bool IsModified() const { return m_modified; }

    SidesMatch CheckSides() { return CheckTaperedSides(m_part); }

    // Every edit ends here: a snapshot in the history and the modified flag.
    void Changed();

    // Island s of a side exchanged with its neighbour, or removed; false when
    // the side refuses (ends, not a region, no such island).
    bool MoveIslandUp(TaperedSide side, int s);
    bool MoveIslandDown(TaperedSide side, int s);
    bool RemoveIsland(TaperedSide side, int s);
    void RemoveAllSynchro(TaperedSide side);
    void SwapSides();
    // Matching synchro points on both sides; on failure message may say why.
    bool AutoCreateSynchro(std::string& message);

    // The transforms of one side; its synchro points follow the contours.
    void MoveSide(TaperedSide side, double dx, double dy);
    void RotateSide(TaperedSide side, double degrees);
    // False (nothing done) for a scale below kMinScale.
    bool ScaleSide(TaperedSide side, double factor);

    // The distance between the sides: taken when it differs from the part's
    // width by more than minLength; then it is a change like any other.
    bool SetSidesDistance(double value, double minLength);

    // A click at world point on the side, within tol.
    ClickOutcome Click(TaperedMouseAction action, TaperedSide side, const CPoint2D& point, double tol);

    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    bool Undo();
    bool Redo();

    // "Save": to the file path, or through SaveAs without one. The modified
    // flag is cleared only when the file was written.
    bool Save();
    // Asks for a file (the reporter's save dialog) starting at the file path,
    // or at the parts folder's "Untitled.p3d"; false when cancelled or not written.
    bool SaveAs();
    // The name SaveAs proposes.
    std::filesystem::path ProposedFileName() const;
    // The file the project reads the part from: the part's own when it is
    // saved and unchanged, else the part written as "Temporary.p3d" in
    // tempFolder. Empty when that write failed.
    std::filesystem::path FileForCutting(const std::filesystem::path& tempFolder);

    // Whether the dialog may close: at once when nothing is unsaved or the
    // caller takes the part back, otherwise when the user says yes.
    bool ConfirmExit();

private:
    CTaperedPart m_part;
    CPartUndoHistory m_history;
    bool m_modified = false;
};

// What the preview shows of the part.
struct TaperedPreviewOptions {
    TaperedSide active = TaperedSide::Right;
    bool showBothSides = true;
    bool showIslandNames = true;
    bool showSynchroLines = true;
    // Joining segments shorter than this are left out.
    double minLength = 1e-6;
};
// The preview's entities into out (emptied first): the inactive side, the
// active side, the island names, the lines between matching synchro points.
// The active side's grip points go to grips.
void BuildTaperedPartPreview(CTaperedPart& part, const TaperedPreviewOptions& options, CQVKCurves& out,
                             CPointList* grips = nullptr);

// --- the archive ----------------------------------------------------------------------------------

// The folder of the tapered parts ("Settings" / "PathParts3D", by default the
// documents' "Parts3D"), with a trailing separator.
std::filesystem::path GetTaperedPartsFolder();
void SetTaperedPartsFolder(const std::filesystem::path& folder);

struct TaperedPartEntry {
    std::string fileName;       // with its extension
    std::string sidesDistance;  // "%.2lf %s": the width and the part's unit
};
// The readable ".p3d" files of the folder (extension in any case), by name;
// a file that cannot be read is left out (its reader said why).
std::vector<TaperedPartEntry> ListTaperedParts(const std::filesystem::path& folder);

// --- the project ----------------------------------------------------------------------------------

// Widths of a project's parts differ when one but the last differs from the
// last by more than this.
inline constexpr double kProjectWidthTolerance = 0.1;
// The index of the first width that differs from the last one, if any.
std::optional<std::size_t> FirstDifferentWidth(const std::vector<double>& widths, double tol = kProjectWidthTolerance);
// The parts page's check before going on: without parts "No parts selected"
// (64663); widths that differ ask whether to go on anyway (64656).
bool ConfirmProjectParts(const std::vector<double>& widths);

// "Will you keep the original Offset between sides?" (64637); true for yes.
bool AskKeepOffset();

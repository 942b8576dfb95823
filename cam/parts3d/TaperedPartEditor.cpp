// The tapered part dialog's work on its part, the archive's list and the
// project's width check.

#include "cam/parts3d/TaperedPartEditor.h"

#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Keeps one part in memory and edits it in place; a successful edit ends in Changed, which copies
// the whole part into the undo history and marks it unsaved. Begin has to run before the first
// edit, because it sets the state that undo can go back to. Undo and Redo copy a snapshot over the
// part, and the save methods write it out and clear the unsaved mark. The preview is built from
// copies of the part's contours, so colouring them leaves the part alone. The folder list and the
// width check at the end work without an editor.
constexpr double kDegreesToRadians = 0.017453292519943295;

// Preview colours and fill transparencies (percent).
constexpr int16_t kInactiveColour = 253;
constexpr uint8_t kInactiveTransparency = 75;
constexpr int16_t kActiveLineColour = 0;
constexpr int16_t kLeftFillColour = 3;
constexpr int16_t kRightFillColour = 4;
constexpr uint8_t kActiveTransparency = 50;
constexpr int16_t kSynchroLineColour = 5;
// Island names are this share of the side's extents (width + height) high.
constexpr double kIslandNameHeightShare = 0.02;

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kPartsFolderKey = "PathParts3D";
constexpr const char* kTemporaryName = "Temporary";
constexpr const char* kUntitledName = "Untitled";

// The outline comes first and the islands follow in index order. The pointers are borrowed from
// the side, and an island entry can be null, so callers test each one before using it.
std::vector<CCurve*> ContoursOf(CCurve& side)
{
    std::vector<CCurve*> out{&side};
    for (int k = 0; k < GetIslandCount(side); ++k)
        out.push_back(GetIsland(side, k));
    return out;
}

// A null contour counts as having no points, so CheckTaperedSides can pass the result of GetIsland
// straight in.
std::size_t SynchroCount(const CCurve* c)
{
    return c ? c->GetSyncPoints().size() : 0;
}

// The box and the cache are renewed before the extents are read, so the pivot that RotateSide and
// ScaleSide use belongs to the contour as it is now and not to its shape before an earlier edit.
CPoint2D ExtentsCentre(CCurve& side)
{
    side.UpdatePathBox();
    side.InvalidateCache();
    return side.GetExtents().Center();
}

// An empty path stays empty, since adding a separator would turn it into the root folder.
// "Parts3D" becomes "Parts3D/", and "Parts3D/" is left as it is.
std::string WithSeparator(const fs::path& folder)
{
    std::string text = folder.string();
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

bool IsPartFileName(const fs::path& name)
{
    std::string ext = name.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII letters. A name ending in ".P3D" passes after this step.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == CTaperedPart::kFileExtension;
}

}  // namespace

// Ids without a text here fall through to the general string table. The island synchro text is a
// printf format that CheckTaperedSides fills with one int, so a changed wording must keep exactly
// one %i.
std::string TaperedPartText(int id)
{
    using namespace tapered_msg;
    switch (id) {
    case kKeepOffset: return "Will you keep the original Offset between sides?";
    case kUnmatchingIslands: return "Unmatching Islands number";
    case kUnmatchingOuterSynchro: return "Unmatching Synchro Points number on contour";
    case kUnmatchingIslandSynchro: return "Unmatching Synchro Points number on Island #%i";
    case kAllOk: return "All OK";
    case kPartFileFilter: return "Part3D file (*.p3d)|*.p3d||";
    case kExitWithoutSaving: return "Are you sure you want to exit without saving?";
    case kSidesDistanceColumn: return "Sides Dist.";
    case kAddSelectedParts: return "Add the selected Tapered Parts";
    case kDifferentWidths: return "Not all the Tapered Parts have the some Original Width, will you continue?";
    case kNoPartsSelected: return "No parts selected";
    case kNoCuttingPath: return "No valid Cutting Path has been created";
    case kProjectFileFilter: return "3D Cutting Project file (*.p3ds)|*.p3ds||";
    case kChooseSides: return "Select as first the Left Side, then the Right Side of the new Tapered part...";
    case kChoosePartsFolder: return "Select a folder for Tapered Parts:";
    case kNameColumn: return "Name";
    case kAreYouSure: return "Are you sure ?";
    case kCancel: return "Cancel";
    default: return GetStringText(id);
    }
}

SidesMatch CheckTaperedSides(CTaperedPart& part)
{
    using namespace tapered_msg;
    CCurve& left = part.GetReferenceSide();
    CCurve& right = part.GetOtherSide();
    const int islands = GetIslandCount(left);
    // Equal island counts are settled first, because the loop below uses one index for both sides.
    if (islands != GetIslandCount(right))
        return {false, TaperedPartText(kUnmatchingIslands)};
    if (SynchroCount(&left) != SynchroCount(&right))
        return {false, TaperedPartText(kUnmatchingOuterSynchro)};
    for (int i = 0; i < islands; ++i) {
        if (SynchroCount(GetIsland(left, i)) != SynchroCount(GetIsland(right, i))) {
            char text[128];
            // Islands are numbered from 1 for the user, so a mismatch at index 0 reads "Island
            // #1".
            std::snprintf(text, sizeof text, TaperedPartText(kUnmatchingIslandSynchro).c_str(), i + 1);
            return {false, text};
        }
    }
    return {true, TaperedPartText(kAllOk)};
}

// --- the editor ---------------------------------------------------------------------------------------

CTaperedPartEditor::CTaperedPartEditor() : m_history(kUndoDepth) {}

CCurve& CTaperedPartEditor::Side(TaperedSide side)
{
    return side == TaperedSide::Left ? m_part.GetReferenceSide() : m_part.GetOtherSide();
}

void CTaperedPartEditor::Begin(std::optional<bool> keepOffset)
{
    // The test is whether a value was given, not what it is: an empty optional leaves the sides
    // where they are, while false still centres them.
    if (keepOffset)
        m_part.CenterSides(*keepOffset);
    m_part.NormalizeSides();
    // The history starts after centring and normalising, so undo cannot return to the sides as
    // they were before these steps.
    m_history.Reset(kSnapshotKind, m_part);
}

// Call this after the part has been altered, since Push stores a copy of the part as it stands. An
// edit made of several steps calls it once, at the end, so that a single undo takes back the whole
// edit.
void CTaperedPartEditor::Changed()
{
    m_history.Push(kSnapshotKind, m_part);
    m_modified = true;
}

bool CTaperedPartEditor::MoveIslandUp(TaperedSide side, int s)
{
    // The leading :: selects the free function; the bare name would find this method instead. A
    // result of 0 or less means nothing moved, and returning before Changed keeps an empty step
    // out of the history.
    if (::MoveIslandUp(Side(side), s) <= 0)
        return false;
    Changed();
    return true;
}

bool CTaperedPartEditor::MoveIslandDown(TaperedSide side, int s)
{
    if (::MoveIslandDown(Side(side), s) <= 0)
        return false;
    Changed();
    return true;
}

bool CTaperedPartEditor::RemoveIsland(TaperedSide side, int s)
{
    // The index is checked before the call, so with 3 islands only 0, 1 and 2 get through to the
    // removal.
    if (s < 0 || s >= GetIslandCount(Side(side)) || ::RemoveIsland(Side(side), s) <= 0)
        return false;
    Changed();
    return true;
}

void CTaperedPartEditor::RemoveAllSynchro(TaperedSide side)
{
    // All contours are cleared before the one snapshot is taken, so a single undo brings back the
    // points of the outline and the islands together.
    for (CCurve* contour : ContoursOf(Side(side)))
        if (contour)
            contour->SyncPoints().clear();
    Changed();
}

void CTaperedPartEditor::SwapSides()
{
    m_part.SwapSides();
    Changed();
}

bool CTaperedPartEditor::AutoCreateSynchro(std::string& message)
{
    // The corner angle depends on returnToCaller, so the same part can get different points when
    // the editor was opened by a caller that takes the part back.
    const double angle = returnToCaller ? kSynchroCornerAngleWide : kSynchroCornerAngleNarrow;
    const bool done = m_part.AutoCreateSynchroPoints(angle, message);
    // The snapshot is taken on failure too, so whatever the attempt left in the part can be
    // undone.
    Changed();
    return done;
}

void CTaperedPartEditor::MoveSide(TaperedSide side, double dx, double dy)
{
    CCurve& c = Side(side);
    c.MoveCurve(dx, dy);
    // A synchro point stores its own coordinates next to its position along the contour, so these
    // have to be renewed after the contour moves. It must happen before Changed, or the snapshot
    // would hold points that lie off the contour.
    UpdateSynchroPoints(c);
    Changed();
}

void CTaperedPartEditor::RotateSide(TaperedSide side, double degrees)
{
    CCurve& c = Side(side);
    // The side turns about the centre of its own extents and not about the origin, so it stays in
    // place. An angle of 90 degrees is passed on as about 1.5708 radians.
    c.Rotate(ExtentsCentre(c), degrees * kDegreesToRadians);
    UpdateSynchroPoints(c);
    Changed();
}

bool CTaperedPartEditor::ScaleSide(TaperedSide side, double factor)
{
    // This also turns away zero and negative factors, which would collapse or mirror the side.
    if (factor < kMinScale)
        return false;
    CCurve& c = Side(side);
    c.Scale(ExtentsCentre(c), factor);
    UpdateSynchroPoints(c);
    Changed();
    return true;
}

bool CTaperedPartEditor::SetSidesDistance(double value, double minLength)
{
    // A difference of exactly minLength still counts as no change. With a width of 200 and a
    // minLength of 0.001, 200.0005 is ignored and leaves no undo step.
    if (std::fabs(value - m_part.m_width) <= minLength)
        return false;
    m_part.m_width = value;
    // A new width is unsaved work as much as a new contour.
    Changed();
    return true;
}

// Cases that alter the part leave the switch by break and reach the single Changed call at the
// end. Cases that fail return directly, so a missed or refused click adds nothing to the history.
ClickOutcome CTaperedPartEditor::Click(TaperedMouseAction action, TaperedSide side, const CPoint2D& point, double tol)
{
    CCurve& c = Side(side);
    // The nearest contour point counts only within the tolerance.
    const auto near = [&]() -> std::optional<ContourPoint> {
        auto found = FindNearestContourPoint(c, point.x, point.y, tol);
        // The straight distance is measured again here. For a click at (10, 10) with a tolerance
        // of 2, a contour point at (11, 12) is within 2 on both axes but about 2.24 away, so it is
        // dropped.
        if (found && std::hypot(found->point.x - point.x, found->point.y - point.y) > tol)
            found.reset();
        return found;
    };
    switch (action) {
    case TaperedMouseAction::MoveStart: {
        const auto found = near();
        if (!found)
            return ClickOutcome::Beep;
        // Only the synchro points of the contour that was hit are compared, because positions are
        // counted along one contour and mean nothing on another. A start closer than
        // kSynchroMinGap to one of them is refused before anything is altered.
        if (const auto* list = ContourSynchroList(c, found->contour)) {
            for (const CSynchroPoint& p : *list)
                if (std::fabs(p.param - found->position) < kSynchroMinGap) {
                    GetReporter().ShowMessage(0, kStartTooNearSynchro, MessageType::Error);
                    return ClickOutcome::Refused;
                }
        }
        // The point found on the contour is passed on, not the raw click, so the new start is the
        // same place that was just checked against the synchro points.
        if (!MoveStartPointByClick(c, found->point.x, found->point.y, tol))
            return ClickOutcome::Beep;
        break;
    }
    case TaperedMouseAction::AddSynchro:
        // The order matters: the point is added only after the click has proved to be near the
        // contour.
        if (!near() || !AddSynchroPoint(c, point.x, point.y, tol, true))
            return ClickOutcome::Beep;
        break;
    case TaperedMouseAction::DeleteSynchro: {
        bool removed = false;
        // The search goes by the stored coordinates of the synchro points and stops at the first
        // one within the tolerance, outline before islands, so one click removes at most one
        // point. The point is removed from this side alone; if both sides had 4, CheckTaperedSides
        // then reports a mismatch of 3 against 4.
        for (CCurve* contour : ContoursOf(c)) {
            if (contour == nullptr)
                continue;
            auto& list = contour->SyncPoints();
            const auto hit = std::find_if(list.begin(), list.end(), [&](const CSynchroPoint& p) {
                return std::hypot(p.point.x - point.x, p.point.y - point.y) < tol;
            });
            if (hit != list.end()) {
                list.erase(hit);
                removed = true;
                // This break leaves only the loop over the contours. It also ends the use of the
                // list right after the erase, which has made the iterator invalid.
                break;
            }
        }
        if (!removed)
            return ClickOutcome::Beep;
        break;
    }
    // Measuring alters nothing, so it returns before the snapshot.
    case TaperedMouseAction::Measure: return ClickOutcome::Beep;
    }
    Changed();
    return ClickOutcome::Changed;
}

bool CTaperedPartEditor::Undo()
{
    if (!m_history.Undo(m_part))
        return false;
    // The flag does not follow the position in the history: stepping back to the state that was
    // last saved still counts as unsaved work.
    m_modified = true;
    return true;
}

bool CTaperedPartEditor::Redo()
{
    if (!m_history.Redo(m_part))
        return false;
    m_modified = true;
    return true;
}

bool CTaperedPartEditor::Save()
{
    if (filePath.empty())
        return SaveAs();
    if (!m_part.WriteFile(filePath))
        return false;
    m_modified = false;
    return true;
}

fs::path CTaperedPartEditor::ProposedFileName() const
{
    if (!filePath.empty())
        return filePath;
    return GetTaperedPartsFolder() / (std::string(kUntitledName) + CTaperedPart::kFileExtension);
}

bool CTaperedPartEditor::SaveAs()
{
    // The last argument skips the first character of the extension, so the dialog receives "p3d"
    // without the dot.
    const std::string chosen = GetReporter().ChooseFileToSave(
        ProposedFileName().string(), TaperedPartText(tapered_msg::kPartFileFilter), &CTaperedPart::kFileExtension[1]);
    if (chosen.empty())
        return false;
    filePath = chosen;
    if (!m_part.WriteFile(filePath))
        return false;
    m_modified = false;
    return true;
}

// Writing the temporary copy leaves filePath and the modified flag alone, so it does not count as
// a save and the question on leaving still comes. The name is fixed, so a later call with the same
// folder writes to the same file.
fs::path CTaperedPartEditor::FileForCutting(const fs::path& tempFolder)
{
    if (!m_modified && !filePath.empty())
        return filePath;
    const fs::path temporary = tempFolder / (std::string(kTemporaryName) + CTaperedPart::kFileExtension);
    if (!m_part.WriteFile(temporary))
        return {};
    return temporary;
}

bool CTaperedPartEditor::ConfirmExit()
{
    if (!m_modified || returnToCaller)
        return true;
    return GetReporter().AskYesNo(tapered_msg::kExitWithoutSaving, TaperedPartText(tapered_msg::kExitWithoutSaving));
}

// --- the preview --------------------------------------------------------------------------------------

namespace {

// The source is copied into the list, so callers may pass a local curve that ends with their
// scope. The returned pointer belongs to the list and is null when the insertion failed.
CCurve* AddCopy(CQVKCurves& out, const CCurve& source)
{
    const int index = out.InsertCurveCopy(&source, nullptr, CQVKCurves::kCurrentLayer);
    return index >= 0 ? out.GetAt(index) : nullptr;
}

void AddSideCopy(CQVKCurves& out, CCurve& side, int16_t lineColour, int16_t fillColour, uint8_t transparency)
{
    CCurve* copy = AddCopy(out, side);
    if (copy == nullptr)
        return;
    // Colours and fill go on the copy, so the part's own contours keep theirs and nothing of the
    // preview gets into a saved file.
    copy->SetColor(lineColour);
    SetHatchStyle(*copy, -1);
    SetFillColor(*copy, fillColour);
    SetFillTransparency(*copy, transparency);
}

void AddIslandNames(CQVKCurves& out, CCurve& side, int16_t colour)
{
    const CRect2D box = side.GetExtents();
    // The height follows the size of the whole side, so all its island names are equally large: a
    // side of 300 by 200 gives (300 + 200) * 0.02 = 10. The side's box must be up to date by now,
    // which BuildTaperedPartPreview sees to; the island boxes are renewed in the loop.
    const double height = (box.Width() + box.Height()) * kIslandNameHeightShare;
    for (int k = 0; k < GetIslandCount(side); ++k) {
        CCurve* island = GetIsland(side, k);
        if (island == nullptr)
            continue;
        island->UpdatePathBox();
        TextParams params;
        params.content = island->name;
        params.insertPoint = island->GetExtents().Center();
        params.height = height;
        params.alignment = static_cast<int32_t>(TextAlignment::MiddleCenter);
        CCurve text(-1);
        MakeText(text, params);
        text.SetColor(colour);
        AddCopy(out, text);
    }
}

void AddJoin(CQVKCurves& out, const CPoint2D& a, const CPoint2D& b, double minLength)
{
    // Matching points that coincide in the drawing would give a line without length, so such joins
    // are dropped.
    if (std::hypot(b.x - a.x, b.y - a.y) < minLength)
        return;
    CCurve line(-1);
    line.MakeSegment(a, b, CurveKind::Line);
    line.SetColor(kSynchroLineColour);
    AddCopy(out, line);
}

// The start points are joined first, then the synchro points by index, since equal indices are
// what pairs them. With 4 points on one contour and 3 on the other, 3 lines are drawn and the
// fourth point stays unjoined, so the preview also works while the sides do not match.
void AddJoins(CQVKCurves& out, CCurve& a, CCurve& b, double minLength)
{
    CPoint2D startA;
    CPoint2D startB;
    if (a.GetEndPoint(0, startA) && b.GetEndPoint(0, startB))
        AddJoin(out, startA, startB, minLength);
    const auto& pa = a.GetSyncPoints();
    const auto& pb = b.GetSyncPoints();
    for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i)
        AddJoin(out, pa[i].point, pb[i].point, minLength);
}

}  // namespace

void BuildTaperedPartPreview(CTaperedPart& part, const TaperedPreviewOptions& options, CQVKCurves& out,
                             CPointList* grips)
{
    out.RemoveAllCurves();
    CCurve& left = part.GetReferenceSide();
    CCurve& right = part.GetOtherSide();
    const bool leftActive = options.active == TaperedSide::Left;
    CCurve& active = leftActive ? left : right;
    CCurve& inactive = leftActive ? right : left;
    // Both boxes are renewed before anything is copied, because the island names take their height
    // from the side's extents.
    for (CCurve* side : {&left, &right}) {
        side->UpdatePathBox();
        side->InvalidateCache();
    }
    // The inactive side is added before the active one, so the active side follows it in the list.
    // Its island names appear only when the side itself is shown.
    if (options.showBothSides) {
        AddSideCopy(out, inactive, kInactiveColour, kInactiveColour, kInactiveTransparency);
        if (options.showIslandNames)
            AddIslandNames(out, inactive, kInactiveColour);
    }
    AddSideCopy(out, active, kActiveLineColour, leftActive ? kLeftFillColour : kRightFillColour, kActiveTransparency);
    if (grips)
        active.GetGripPoints(*grips, true);
    if (options.showIslandNames)
        AddIslandNames(out, active, kActiveLineColour);
    if (options.showSynchroLines) {
        AddJoins(out, left, right, options.minLength);
        // Only island indices present on both sides are joined, so the preview can be built while
        // the island counts differ.
        const int islands = std::min(GetIslandCount(left), GetIslandCount(right));
        for (int k = 0; k < islands; ++k)
            if (CCurve* a = GetIsland(left, k); a != nullptr)
                if (CCurve* b = GetIsland(right, k); b != nullptr)
                    AddJoins(out, *a, *b, options.minLength);
    }
    out.RecalcExtents(false);
}

// --- the archive --------------------------------------------------------------------------------------

fs::path GetTaperedPartsFolder()
{
    const std::string fallback = WithSeparator(GetDocumentsFolder() / "Parts3D");
    // The separator is added after reading as well, so a stored path without one gives the same
    // form as the default.
    return fs::path(WithSeparator(IniFilePath().IniReadString(kSettingsSection, kPartsFolderKey, fallback)));
}

void SetTaperedPartsFolder(const fs::path& folder)
{
    IniFilePath().IniWriteString(kSettingsSection, kPartsFolderKey, WithSeparator(folder));
}

std::vector<TaperedPartEntry> ListTaperedParts(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the files found so far, perhaps none, are used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec) && IsPartFileName(it->path().filename()))
            files.push_back(it->path());
    // Directory iteration has no defined order, so the paths are sorted before the entries are
    // built from them.
    std::sort(files.begin(), files.end());
    std::vector<TaperedPartEntry> entries;
    for (const fs::path& file : files) {
        // A fresh part is used for each file, so nothing from one file can carry over into the
        // next entry.
        CTaperedPart part;
        if (!part.ReadFile(file))
            continue;
        char distance[96];
        // A width of 200 in a part whose unit is "mm" is shown as "200.00 mm".
        std::snprintf(distance, sizeof distance, "%.2lf %s", part.m_width, part.m_unitAbbrev.c_str());
        entries.push_back({file.filename().string(), distance});
    }
    return entries;
}

// --- the project ----------------------------------------------------------------------------------------

std::optional<std::size_t> FirstDifferentWidth(const std::vector<double>& widths, double tol)
{
    // With fewer than two widths there is nothing to compare, and the test also keeps back() from
    // being called on an empty list.
    if (widths.size() < 2)
        return std::nullopt;
    const double last = widths.back();
    // Widths are compared with the last one, not with each other. At a tolerance of 0.1, the
    // widths 99.92, 100.08 and 100 pass although the first two are 0.16 apart, while 200, 200 and
    // 210 give index 0.
    for (std::size_t i = 0; i + 1 < widths.size(); ++i)
        if (std::fabs(widths[i] - last) > tol)
            return i;
    return std::nullopt;
}

bool ConfirmProjectParts(const std::vector<double>& widths)
{
    using namespace tapered_msg;
    if (widths.empty()) {
        GetReporter().ShowMessage(kNoPartsSelected, TaperedPartText(kNoPartsSelected), MessageType::Information);
        return false;
    }
    // The condition asks whether an index was returned, not for its value, so a difference at
    // index 0 also brings up the question.
    if (FirstDifferentWidth(widths))
        return GetReporter().AskYesNo(kDifferentWidths, TaperedPartText(kDifferentWidths));
    return true;
}

bool AskKeepOffset()
{
    return GetReporter().AskYesNo(tapered_msg::kKeepOffset, TaperedPartText(tapered_msg::kKeepOffset));
}

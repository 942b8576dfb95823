// The foam cutting entries of the drawing window: the selection turned into
// parts in millimetres for the cut dialogs, the profile of the along-vector
// cut, the automatic generation of parts and its settings.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandStrings.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/HotwireMessages.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/Reporter.h"

#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "ui/framework/CDialInputValue.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

namespace foam_cmd {
constexpr int kSimpleCut = 34192;
constexpr int kWizard = 34193;
constexpr int kNewTaperedPart = 34216;
constexpr int kBrowseTaperedParts = 34217;
constexpr int kAlongVector = 34219;
constexpr int kTolerance = 34194;
constexpr int kAutoGenerate = 34206;
constexpr int kUseAutoParts = 34208;
constexpr int kAutoTrace = 34214;
constexpr int kSmartRegions = 34243;
constexpr int kFastHelp = 34244;
}  // namespace foam_cmd

// The help page of the fast region commands, inside the help file.
constexpr const char* kFastCommandsHelpPage = "::/AUG.80.041.htm";

// Kinds that make a profile of the along-vector cut.
bool IsProfileKind(int16_t kind)
{
    // The range test relies on the order of the CurveKind values: a kind added between Arc and
    // EllipticalArc becomes a valid profile without any change here.
    return (kind >= CurveKind::Arc && kind <= CurveKind::EllipticalArc) || kind == CurveKind::SmartShape ||
           kind == CurveKind::Region;
}

bool NeedsUnitScale(const CQVKCurves& curves)
{
    // A factor within the length tolerance of 1 counts as 1, so a drawing already in millimetres
    // is not scaled needlessly. A factor of 25.4 differs by 24.4 and does lead to scaling.
    return std::fabs(curves.unitFactor - 1.0) > geometry_tol::kLength;
}

void Inform(int id, const char* text)
{
    GetReporter().ShowMessage(id, text, MessageType::Information);
}

}  // namespace

// Returns false when there is nothing to cut, and callers then stop without a message of their
// own. The mode matters only while useAutoParts is on; the plain region route ignores it.
bool CViewCad::CollectCuttingParts(CQVKCurves& parts, int mode, bool toMillimetres)
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (curves == nullptr)
        return false;
    if (useAutoParts) {
        // Reports "No valid Parts selected or created" itself.
        if (!curves->ExtractParts(parts, true, autoPartTolerance, true, mode != 0))
            return false;
    } else if (curves->CollectRegions(parts, true) == 0) {
        // Reports "No valid Parts selected" itself.
        return false;
    }
    // Extraction can succeed and still leave the list empty, so the size is tested for both
    // routes.
    if (parts.GetSize() == 0)
        return false;
    // The factor is read from the drawing's collection, because parts is a separate one made by
    // the caller. Scaling about the origin also scales the gaps between parts: at 25.4, two parts
    // 2 units apart end up 50.8 apart.
    if (toMillimetres && NeedsUnitScale(*curves))
        parts.ScaleAll(CPoint2D(0, 0), curves->unitFactor);
    return true;
}

// Extracts into a local collection first and touches the undo step only once there are parts to
// insert. Returns the number inserted, or 0 when there is no drawing or nothing was found.
int CViewCad::AutoGenerateParts()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (curves == nullptr)
        return 0;
    // Only the other selected elements take part.
    for (int i = 0; i < curves->GetSize(); ++i)
        if (CCurve* c = curves->GetAt(i); c->GetKind() == CurveKind::Region && c->IsSelected())
            c->SetSelected(false, 1);
    CQVKCurves work;
    if (!curves->ExtractParts(work, true, autoPartTolerance, false, true) || work.GetSize() == 0) {
        Inform(cut_dialog_msg::kNoPartsCreated, cut_dialog_msg::kNoPartsCreatedText);
        return 0;
    }
    // The undo action is set before the first insertion and pushed after the last, so that all the
    // new parts belong to one step.
    drawing->SetUndoAction(UndoAction::Created);
    for (int i = 0; i < work.GetSize(); ++i)
        curves->InsertCurveCopy(work.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    drawing->PushUndo();
    if (m_document)
        m_document->SetModifiedFlag(true);
    // The longest int takes 11 characters, which makes 26 bytes with the words and the terminator,
    // so 64 is ample.
    char text[64];
    std::snprintf(text, sizeof text, "Created %i Parts", work.GetSize());
    m_core->Print(text);
    m_core->ResetCommand(1, 1, 0, 1);
    RefreshView(false);
    return work.GetSize();
}

// True means that the id belongs to this group, not that the command succeeded: a cancelled dialog
// or an unusable selection returns true as well. Only an unknown id gives false.
bool CViewCad::RunFoamCommand(int id)
{
    CadViewDialogs& dialogs = GetCadViewDialogs();
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    switch (id) {
    case foam_cmd::kSimpleCut: {
        CCadDrawing parts;
        // The simple cut dialog takes a whole drawing, so a temporary one is given an empty
        // collection to be filled. It must be attached before GetCurves is dereferenced below.
        parts.Attach("", std::make_unique<CQVKCurves>());
        if (!CollectCuttingParts(*parts.GetCurves(), 0, true))
            return true;
        // The port is tested after the parts are collected, so an unusable selection is reported
        // ahead of a missing dialog.
        if (!dialogs.simpleCut) {
            m_core->Print(kCannotApplyCommand);
            return true;
        }
        RunViewDialog([&] { return dialogs.simpleCut(*this, parts); });
        return true;
    }
    case foam_cmd::kAlongVector: {
        // Only the first selected entity is used, and further ones are ignored. A missing drawing
        // also ends in the wrong profile message, so curves is not null past this check.
        CCurve* first = curves ? curves->GetFirstSelected() : nullptr;
        if (first == nullptr || !IsProfileKind(first->GetKind())) {
            Inform(cut_dialog_msg::kWrongProfile, cut_dialog_msg::kWrongProfileText);
            return true;
        }
        // Exploding and scaling work on this separate curve, which leaves the selected entity with
        // its own kind and units.
        CCurve profile(-1);
        // A region supplies just its path at index 1, turned into a polyline. Other kinds are
        // copied whole, and those that are not polylines yet are exploded.
        if (first->GetKind() == CurveKind::Region) {
            profile.SetPath(first->GetPath(1), true, CurveKind::Polyline);
        } else {
            profile.Copy(*first);
            if (first->GetKind() != CurveKind::Polyline)
                Explode(profile, nullptr, nullptr, 0);
        }
        if (NeedsUnitScale(*curves))
            profile.Scale(CPoint2D(0, 0), curves->unitFactor);
        if (!dialogs.alongVectorCut) {
            m_core->Print(kCannotApplyCommand);
            return true;
        }
        RunViewDialog([&] { return dialogs.alongVectorCut(*this, profile); });
        return true;
    }
    case foam_cmd::kWizard: {
        CQVKCurves parts;
        // Mode 1 sets the last flag of ExtractParts, which the simple cut and the tapered part
        // leave off by passing 0.
        if (!CollectCuttingParts(parts, 1, true))
            return true;
        if (!dialogs.foamWizard)
            m_core->Print(kCannotApplyCommand);
        else
            RunViewDialog([&] { return dialogs.foamWizard(*this, parts); });
        return true;
    }
    // Flipping the flag extracts nothing by itself. The next CollectCuttingParts call reads it,
    // and FoamCommandUi shows it as the check mark.
    case foam_cmd::kUseAutoParts: useAutoParts = !useAutoParts; return true;
    case foam_cmd::kTolerance: {
        CDialInputReal dialog(this);
        dialog.setWindowTitle(tr("Tolerance for automatic Part generation"));
        dialog.m_prompt = tr("This tolerance can be greater than 0 to try to correct dirty geometries");
        // The tolerance is entered in the drawing's own unit, since parts are extracted before any
        // scaling to millimetres. Without a drawing the unit label stays blank.
        dialog.m_unit = curves ? QString::fromStdString(curves->unitAbbrev) : QString();
        dialog.m_value = autoPartTolerance;
        dialog.m_decimals = 4;
        // The stored tolerance changes only on acceptance, so a cancel keeps the former one.
        if (RunViewDialog([&] { return dialog.exec() == QDialog::Accepted; }))
            autoPartTolerance = dialog.m_value;
        return true;
    }
    case foam_cmd::kAutoGenerate: AutoGenerateParts(); return true;
    case foam_cmd::kSmartRegions: GetReporter().CustomizeSmartRegions(); return true;
    case foam_cmd::kNewTaperedPart: {
        // The parts stay in the drawing's unit: the part keeps that unit.
        CQVKCurves parts;
        if (!CollectCuttingParts(parts, 0, false))
            return true;
        if (!dialogs.taperedPart)
            m_core->Print(kCannotApplyCommand);
        else
            RunViewDialog([&] { return dialogs.taperedPart(*this, parts); });
        return true;
    }
    case foam_cmd::kAutoTrace: AutoTraceBackground(); return true;
    case foam_cmd::kBrowseTaperedParts:
        if (!dialogs.taperedArchive)
            m_core->Print(kCannotApplyCommand);
        else
            RunViewDialog([&] { return dialogs.taperedArchive(*this); });
        return true;
    case foam_cmd::kFastHelp:
        if (dialogs.help)
            dialogs.help(kFastCommandsHelpPage);
        else
            m_core->Print(kCannotApplyCommand);
        return true;
    default: return false;
    }
}

// Only the automatic parts switch has a state to show; for other ids the empty result says that
// this group has nothing to add.
std::optional<CViewCad::CommandUi> CViewCad::FoamCommandUi(int id) const
{
    if (id != foam_cmd::kUseAutoParts)
        return std::nullopt;
    CommandUi ui;
    ui.checked = useAutoParts;
    return ui;
}

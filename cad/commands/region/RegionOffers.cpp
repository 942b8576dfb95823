// Smart region offers: after a drawing, text or import command the new
// geometry may be turned into regions, as the user's options say: 0 never,
// 1 after asking, 2 always (any other value: never). The island and region
// offers ask only when there is something to offer; the import and text
// offers ask first.

#include "cad/commands/region/RegionOffers.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/region/RegionBoundary.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "core/model/collection/CQVKCurves.h"

#include <vector>

namespace {

// Turns geometry that has just been added into regions or into islands of an existing region, one
// function per situation. The shared path is to split an entity into closed pieces, build regions
// from them in a local collection, ask through Gate, and only then change the drawing.
// OfferRegionForLastEntity chooses between the text, island and region offers. The functions work
// on the end of the curve collection, so they must run before anything else is appended; the
// import offer instead takes its parts from the whole collection.
constexpr int kQuestionImportRegions = 64721;
constexpr int kQuestionOnlyRegions = 64722;
constexpr int kQuestionText = 64723;
constexpr int kQuestionIsland = 64724;
constexpr int kQuestionRegion = 64725;
// Contours of an import closer than this are joined into parts.
constexpr double kImportPartTolerance = 0.1;

enum class OfferChoice { Never = 0, Ask = 1, Always = 2 };

// Whether the offer goes on: asked when the option says so (only Yes counts).
bool Gate(int32_t option, int questionId, const char* question)
{
    // The enum's underlying type is int, so a stored option outside 0 to 2 still casts without
    // trouble and lands in default: a 7 gives false without a question.
    switch (static_cast<OfferChoice>(option)) {
    case OfferChoice::Ask: return GetReporter().AskSmartRegions(questionId, question);
    case OfferChoice::Always: return true;
    case OfferChoice::Never:
    default: return false;
    }
}

}  // namespace

int OfferTextAsRegions(CadViewCore& core, int count)
{
    // The new texts are found by position only: they are the last count entries of the collection.
    CQVKCurves* curves = core.GetCurves();
    // Gate stands last in the condition, so no question appears when there is no collection or no
    // text to convert.
    if (!curves || count <= 0 ||
        !Gate(core.Options().SmartRegionTipoTesto, kQuestionText, "Will you create this Text as Regions?"))
        return 0;
    // Ids are noted before anything changes, because each conversion deletes a text and inserts
    // regions, which shifts positions. With 10 entities and a count of 2, the loop notes the ids
    // at positions 8 and 9.
    std::vector<int32_t> ids;
    for (int i = curves->GetSize() - count; i < curves->GetSize(); ++i)
        if (const CCurve* c = curves->GetAt(i))
            ids.push_back(c->id);
    // One text without a usable region turns the result to 0 but does not stop the loop. Of three
    // texts where the second fails, the first and third are converted and the function still
    // returns 0.
    int result = 1;
    for (int32_t id : ids) {
        CCurve* c = curves->FindCurveById(id);
        if (!c)
            continue;
        CQVKCurves pieces;
        ClosedPieces(*c, pieces);
        CQVKCurves regions;
        // A blank curve is added first and filled by MakeRegion. If that fails the blank is taken
        // off again, so the collection holds finished regions only.
        for (int i = 0; i < pieces.GetSize(); ++i) {
            CCurve* r = regions.AddNewCurve(nullptr);
            if (!MakeRegion(*r, *pieces.GetAt(i), true, false, false))
                regions.RemoveLastCurve();
        }
        // Leaving here, before the commit is opened, keeps the text in the drawing and records no
        // change for it.
        if (regions.GetSize() == 0) {
            core.Print("No Region created");
            result = 0;
            continue;
        }
        CCadDrawing* d = core.Host().GetDrawing();
        // The changed flags are cleared for the whole collection before the edit, so geometry
        // changed by earlier commands no longer counts as changed. AI_SELLAST selects by that
        // flag.
        curves->SetAllGeometryChanged(false);
        // The commit is opened inside the loop, so every converted text is closed as a change of
        // its own, with its own message.
        ModifyCommit commit(*d);
        d->SetUndoAction(UndoAction::EraseModify);
        {
            // The inner block ends this scope before commit.Close runs. The text is deleted and
            // its regions are inserted within the one scope.
            CCadDrawing::ReadScope gate(*d);
            d->DeleteCurveById(id);
            for (int i = 0; i < regions.GetSize(); ++i) {
                // The fill is set on the local region before the copy is inserted, so the copy is
                // made from a region that already has it.
                ApplyRegionFill(core, *regions.GetAt(i));
                curves->InsertCurveCopy(regions.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
            }
        }
        const MessageArg n{static_cast<long long>(regions.GetSize())};
        commit.Close(core, FormatText("%i Region(s) created", {n}), FormatText("Creating %i Region(s)", {n}), true);
    }
    return result;
}

int OfferRegionForLastEntity(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves || curves->GetSize() == 0)
        return 0;
    CCurve* last = curves->GetAt(curves->GetSize() - 1);
    // A text goes to its own offer and that answer is final: after a No, neither the island nor
    // the region offer follows.
    if (last->GetKind() == CurveKind::Text || last->GetKind() == CurveKind::MultilineText)
        return OfferTextAsRegions(core, 1);
    // The island offer comes first. When no region takes the entity, or the user declines, control
    // falls through to the region offer, so one entity can lead to two questions.
    if (OfferIslandForLastEntity(core))
        return 1;
    return OfferRegionsFromLastEntity(core) ? 1 : 0;
}

int OfferIslandForLastEntity(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    if (!curves || !d || curves->GetSize() == 0)
        return 0;
    CCurve* source = curves->GetAt(curves->GetSize() - 1);
    CQVKCurves pieces;
    ClosedPieces(*source, pieces);
    // The pointers refer to curves owned by pieces, which therefore has to stay alive and
    // unchanged until CommitIslands has returned.
    std::vector<CCurve*> candidates;
    // Pieces that are regions already, or that are not simple closed outlines, cannot be islands
    // and are left out. They do not stop the remaining pieces from being offered.
    for (int i = 0; i < pieces.GetSize(); ++i)
        if (CCurve* p = pieces.GetAt(i); p->GetKind() != CurveKind::Region && IsSimpleClosed(*p))
            candidates.push_back(p);
    if (candidates.empty())
        return 0;
    // The topmost region that takes every candidate.
    CCurve* target = nullptr;
    // The walk runs from the end of the collection to the front and stops at the first fit, so the
    // region added last wins. The source sits at the end itself and is passed over.
    for (int i = curves->GetSize() - 1; i >= 0 && !target; --i) {
        CCurve* r = curves->GetAt(i);
        if (!r || r->IsErased() || r == source || r->GetKind() != CurveKind::Region)
            continue;
        // Islands are tried on a copy, so the real region stays untouched if one is refused or the
        // user says No. They accumulate in the same copy, so the second candidate is tested
        // against a region that already holds the first.
        CCurve trial(-1);
        trial.Copy(*r);
        bool all = true;
        // After the first refusal the && skips the remaining AddIsland calls: with three
        // candidates and the second refused, the third is not tried on this region.
        for (CCurve* c : candidates)
            all = all && AddIsland(trial, *c, true, false, false) != 0;
        if (all)
            target = r;
    }
    if (!target || !Gate(core.Options().SmartRegionTipoIsola, kQuestionIsland,
                         "Will you convert this element to an Island of the underlying region\""))
        return 0;
    // The target is passed by id. The trial copy is not used here; the candidates are handed over
    // again to be added to the real region.
    CommitIslands(core, target->id, {source->id}, candidates, static_cast<int>(candidates.size()));
    core.ResetCommand(0, 1, 0, 1);
    return 1;
}

int OfferRegionsFromLastEntity(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    if (!curves || !d || curves->GetSize() == 0)
        return 0;
    CCurve* source = curves->GetAt(curves->GetSize() - 1);
    // An entity that is a region already has nothing to gain, so it ends here without a question.
    if (source->GetKind() == CurveKind::Region)
        return 0;
    CQVKCurves pieces;
    ClosedPieces(*source, pieces);
    CQVKCurves regions;
    // The regions are built before the user is asked, so the question appears only if at least one
    // piece worked. Of three pieces with one refused, the other two become the regions.
    for (int i = 0; i < pieces.GetSize(); ++i) {
        CCurve* r = regions.AddNewCurve(nullptr);
        if (!MakeRegion(*r, *pieces.GetAt(i), true, false, false))
            regions.RemoveLastCurve();
    }
    if (regions.GetSize() == 0 ||
        !Gate(core.Options().SmartRegionTipoRegione, kQuestionRegion, "Will you convert this element to Region?"))
        return 0;
    ReplaceWithRegions(core, *source, regions);
    return 1;
}

int OfferRegionsAfterImport(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    // The question comes before the search for parts, so a Yes does not mean that a region will be
    // found.
    if (!curves || !d ||
        !Gate(core.Options().SmartRegionTipoImportazioneCreaRegioni, kQuestionImportRegions,
              "Will you create Regions from the imported Elements, where possible?"))
        return 0;
    CQVKCurves parts;
    // The parts must be collected before the removal below, which takes away the elements they are
    // made from.
    curves->ExtractParts(parts, false, kImportPartTolerance, false, true);
    // Finding no part still returns 1, because the offer was accepted. The second question is
    // skipped, so the imported elements are not deleted with nothing to replace them.
    if (parts.GetSize() == 0)
        return 1;
    // A No here does not cancel the first answer: the parts are then appended beside the imported
    // elements.
    const bool onlyRegions = Gate(core.Options().SmartRegionTipoImportazioneSoloRegioni, kQuestionOnlyRegions,
                                  "Will you have only Regions and delete other elements?");
    {
        CCadDrawing::ReadScope gate(*d);
        if (onlyRegions)
            while (curves->GetSize() > 1)
                curves->RemoveLastCurve();
        // Remembers where the appended parts begin, so that regions already in the drawing keep
        // their fill. Parts that are not regions are appended too but get no fill.
        const int first = curves->GetSize();
        curves->AppendCurves(parts, false, nullptr, false);
        for (int i = first; i < curves->GetSize(); ++i)
            if (CCurve* c = curves->GetAt(i); c && c->GetKind() == CurveKind::Region)
                ApplyRegionFill(core, *c);
    }
    // Neither the removal nor the regions are an undoable change.
    d->ResetUndoStep();
    return 1;
}

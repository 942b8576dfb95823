// The fast region commands: they work at once on the selected or the most
// recent entity. F_REGION makes regions of a closed entity, F_REGION_AI makes
// its closed pieces islands of the region that takes them, and F_UNION,
// F_SUBTRACT and F_INTERSECT combine a region with the regions under it.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/region/RegionBoolean.h"
#include "cad/commands/region/RegionBoundary.h"
#include "cad/commands/region/RegionCommands.h"
#include "core/geometry/CPointList.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/collection/KindCollectionOps.h"
#include "platform/base/StringTable.h"

#include <vector>

namespace {

constexpr const char* kOnlyOne = "You can select only 1 Region for this function.";
constexpr const char* kNoUnderlying = "The Selected or Last drawn Region has no underlying Regions.";
constexpr const char* kNoRegion = "No Region created";
constexpr const char* kNoIsland = "No Island added";

// Accepts null, so the loops below can pass on what GetAt returns without a check of their own.
bool IsLive(const CCurve* c)
{
    return c && !c->IsErased();
}

// The selected live entity that comes last in the drawing.
CCurve* LastSelected(CQVKCurves& curves)
{
    for (int i = curves.GetSize() - 1; i >= 0; --i)
        if (CCurve* c = curves.GetAt(i); IsLive(c) && c->IsSelected())
            return c;
    return nullptr;
}

// A closed entity of the kinds that bound an area; regions only when allowed.
bool IsClosedSource(CCurve& c, bool regions)
{
    const int16_t kind = c.GetKind();
    if (kind == CurveKind::Region)
        return regions;
    // The test relies on the numeric order of the kinds: everything from Circle to MultilineText
    // passes except the two named here. A new kind numbered inside that range would be accepted
    // too, as long as it is closed.
    if (kind < CurveKind::Circle || kind > CurveKind::MultilineText || kind == CurveKind::EllipticalArc ||
        kind == CurveKind::Point)
        return false;
    return c.IsClosed();
}

// The last selected entity, or the most recent closed one.
CCurve* FastSource(CQVKCurves& curves, bool regions)
{
    // A selected entity wins without any test of its kind or closedness; the regions flag limits
    // just the search below. A selected region is therefore returned even when the flag is false,
    // and callers must be ready for it.
    if (CCurve* c = LastSelected(curves))
        return c;
    for (int i = curves.GetSize() - 1; i >= 0; --i)
        if (CCurve* c = curves.GetAt(i); IsLive(c) && IsClosedSource(*c, regions))
            return c;
    return nullptr;
}

// Adds a copy that keeps the id given by the target collection, since Copy would otherwise bring
// along the id of the source.
void CopyOne(CQVKCurves& target, CCurve& c)
{
    CCurve* copy = target.AddNewCurve(nullptr);
    const int32_t id = copy->id;
    copy->Copy(c);
    copy->id = id;
}

class FastRegionCommand : public ImmediateCommand {
protected:
    // Builds the regions in a private collection and touches the drawing only when at least one
    // was made. The source is then replaced by the whole set.
    int Run(CadViewCore& core, const std::string& /*keyword*/) override
    {
        CQVKCurves* curves = core.GetCurves();
        CCadDrawing* d = core.Host().GetDrawing();
        CCurve* source = curves && d ? FastSource(*curves, false) : nullptr;
        CQVKCurves regions;
        if (source) {
            CQVKCurves pieces;
            // A selected region is taken over as it is; other kinds are first broken down into
            // closed pieces.
            if (source->GetKind() == CurveKind::Region)
                CopyOne(regions, *source);
            else
                ClosedPieces(*source, pieces);
            for (int i = 0; i < pieces.GetSize(); ++i) {
                CCurve* r = regions.AddNewCurve(nullptr);
                // The curve is added before it is known to be valid and taken off again on
                // failure, so regions ends up with the successes alone. Three pieces with one
                // failure leave two regions.
                if (!MakeRegion(*r, *pieces.GetAt(i), true, false, false))
                    regions.RemoveLastCurve();
            }
        }
        // This also covers a missing source, so source is not null once the code gets past this
        // block.
        if (regions.GetSize() == 0) {
            core.Print(kNoRegion);
            core.ResetCommand(0, 1, 1, 1);
            return -1;
        }
        ReplaceWithRegions(core, *source, regions);
        return 1;
    }
};

class FastIslandCommand : public ImmediateCommand {
protected:
    // Works in three stages: collect candidate outlines, find the region that takes most of them,
    // then commit the islands. The stages before the commit use copies, so a refusal leaves the
    // drawing as it was.
    int Run(CadViewCore& core, const std::string& /*keyword*/) override
    {
        CQVKCurves* curves = core.GetCurves();
        CCadDrawing* d = core.Host().GetDrawing();
        CCurve* source = curves && d ? FastSource(*curves, true) : nullptr;
        if (!source)
            return Refuse(core);
        // The candidates, in order: the outline and islands of a region, the
        // simple closed pieces of anything else.
        CQVKCurves pieces, candidates;
        ClosedPieces(*source, pieces);
        for (int i = 0; i < pieces.GetSize(); ++i) {
            CCurve* p = pieces.GetAt(i);
            if (p->GetKind() == CurveKind::Region) {
                CQVKCurves parts;
                // A region can't be an island itself, so it is taken apart first. One with two
                // islands offers three candidates, its outline and both islands.
                if (Explode(*p, &parts, nullptr, 1) == 1)
                    for (int j = 0; j < parts.GetSize(); ++j)
                        CopyOne(candidates, *parts.GetAt(j));
            } else if (IsSimpleClosed(*p)) {
                CopyOne(candidates, *p);
            }
        }
        if (candidates.GetSize() == 0)
            return Refuse(core);
        // The most recent region that takes them all, else the one that takes
        // the most (the most recent among equals).
        CCurve* target = nullptr;
        std::vector<bool> takenByTarget;
        int best = 0;
        for (int i = curves->GetSize() - 1; i >= 0; --i) {
            CCurve* r = curves->GetAt(i);
            // The source is skipped, since a region must not receive its own outline as an island.
            if (!IsLive(r) || r == source || r->GetKind() != CurveKind::Region)
                continue;
            // The attempts are made on a copy, so a region that loses the comparison keeps its
            // islands unchanged.
            CCurve trial(-1);
            trial.Copy(*r);
            std::vector<bool> taken;
            int count = 0;
            for (int j = 0; j < candidates.GetSize(); ++j) {
                const bool ok = AddIsland(trial, *candidates.GetAt(j), true, false, false) != 0;
                taken.push_back(ok);
                count += ok ? 1 : 0;
            }
            // The search runs from newest to oldest, and the strict comparison keeps the newer
            // region on a tie. If three candidates meet regions that take 1, 2 and 2 of them, the
            // second region wins. One that takes none can't win, because best starts at 0.
            if (count > best) {
                best = count;
                target = r;
                takenByTarget = taken;
            }
            if (count == candidates.GetSize())
                break;
        }
        if (!target)
            return Refuse(core);
        // Refused candidates inside the target and clear of it become regions of their own.
        CQVKCurves kept, newRegions;
        for (int j = 0; j < candidates.GetSize(); ++j) {
            CCurve* c = candidates.GetAt(j);
            if (takenByTarget[static_cast<std::size_t>(j)]) {
                CopyOne(kept, *c);
                continue;
            }
            CPoint2D start;
            CPointList crossings;
            // One point inside the target is not enough, as the outline could still leave it, so
            // crossings are ruled out as well. A refused candidate that starts outside or crosses
            // the target ends up in neither list.
            if (c->GetEndPoint(0, start) && ContainsPoint(*target, start)) {
                GetIntersections(*c, *target, crossings, IntersectMode::Plain);
                if (crossings.GetSize() == 0) {
                    CCurve* r = newRegions.AddNewCurve(nullptr);
                    if (!MakeRegion(*r, *c, false, false, false))
                        newRegions.RemoveLastCurve();
                }
            }
        }
        if (kept.GetSize() == 0)
            return Refuse(core);
        // The source goes, the islands and the regions of their own come, as one undo step.
        std::vector<CCurve*> islands;
        // These pointers refer to curves held by kept, which must stay alive and unchanged until
        // CommitIslands has returned.
        for (int j = 0; j < kept.GetSize(); ++j)
            islands.push_back(kept.GetAt(j));
        CommitIslands(core, target->id, {source->id}, islands, kept.GetSize(), &newRegions);
        core.ResetCommand(0, 1, 0, 1);
        return 1;
    }

private:
    static int Refuse(CadViewCore& core)
    {
        core.Print(kNoIsland);
        core.ResetCommand(0, 1, 1, 1);
        return -1;
    }
};

class FastBooleanCommand : public ImmediateCommand {
protected:
    // Picks one reference region, gathers the regions that share area with it and passes both to
    // RunRegionBoolean. The keyword decides which side of the operation each goes to.
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        CQVKCurves* curves = core.GetCurves();
        if (!curves)
            return -1;
        // With two or more regions selected it would be unclear which one is the reference, so the
        // command refuses instead of choosing.
        if (curves->CountSelectedOfKind(CurveKind::Region) >= 2)
            return Refuse(core, kOnlyOne);
        // The reference: the last selected entity when it is a region, else the newest region.
        CCurve* reference = LastSelected(*curves);
        // A selected entity of another kind is ignored, not refused, and the newest region is used
        // instead.
        if (reference && reference->GetKind() != CurveKind::Region)
            reference = nullptr;
        for (int i = curves->GetSize() - 1; i >= 0 && !reference; --i)
            if (CCurve* c = curves->GetAt(i); IsLive(c) && c->GetKind() == CurveKind::Region)
                reference = c;
        std::vector<CCurve*> underlying;
        if (reference)
            for (int i = 0; i < curves->GetSize(); ++i) {
                CCurve* c = curves->GetAt(i);
                if (!IsLive(c) || c == reference || c->GetKind() != CurveKind::Region ||
                    !c->GetExtents().Overlaps(reference->GetExtents()))
                    continue;
                CQVKCurves a, b, common;
                CopyOne(a, *reference);
                CopyOne(b, *c);
                // The intersection is computed on copies and thrown away; what counts is whether
                // anything came out of it.
                if (common.IntersectRegions(a, b) && common.GetSize() > 0)
                    underlying.push_back(c);
            }
        // A drawing without any region ends here too, as the list stays empty when there is no
        // reference. Below this point reference is valid.
        if (underlying.empty())
            return Refuse(core, kNoUnderlying);
        core.UnselectAll(0);
        // For a reference R over A and B, union gets R, A and B in one list, subtract takes R away
        // from A and B, and intersect sets R against A and B. Swapping the lists for subtract
        // would cut the reference instead.
        if (keyword == "F_UNION") {
            std::vector<CCurve*> all{reference};
            all.insert(all.end(), underlying.begin(), underlying.end());
            RunRegionBoolean(core, all, {}, RegionOperation::Union);
        } else if (keyword == "F_SUBTRACT") {
            RunRegionBoolean(core, underlying, {reference}, RegionOperation::Subtract);
        } else {
            RunRegionBoolean(core, {reference}, underlying, RegionOperation::Intersect);
        }
        return 1;
    }

private:
    static int Refuse(CadViewCore& core, const char* message)
    {
        core.Print(message);
        core.ResetCommand(0, 1, 0, 1);
        return -1;
    }
};

}  // namespace

void RegisterRegionFastCommands(CommandRegistry& registry)
{
    // No step or prompt is given for these commands, since they run at once on what they find in
    // the drawing.
    registry.Add({.keyword = "F_REGION", .menu = {.id = 34238, .text = "Fast Create Region", .send = MenuSend::Run}},
                 &MakeCommand<FastRegionCommand>);
    registry.Add(
        {.keyword = "F_REGION_AI", .menu = {.id = 34239, .text = "Fast Add Island to Region", .send = MenuSend::Run}},
        &MakeCommand<FastIslandCommand>);
    // The three share one class, which compares the keyword with F_UNION and F_SUBTRACT and treats
    // anything else as an intersection. Another keyword added here would need its own branch in
    // Run.
    for (auto [keyword, menu] :
         {std::pair{"F_UNION", CommandMenuEntry{.id = 34241, .text = "Fast Union", .send = MenuSend::Run}},
          {"F_SUBTRACT", CommandMenuEntry{.id = 34242, .text = "Fast Subtract", .send = MenuSend::Run}},
          {"F_INTERSECT", CommandMenuEntry{.id = 34240, .text = "Fast Intersect", .send = MenuSend::Run}}})
        registry.Add({.keyword = keyword, .menu = menu}, &MakeCommand<FastBooleanCommand>);
}

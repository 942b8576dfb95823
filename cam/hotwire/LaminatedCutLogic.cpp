/*
 * Cuts a foam block into sheets by horizontal cuts, vertical cuts or both, as one continuous wire
 * path in the engine. CreateLaminatedPath limits and stores the settings, redraws the block,
 * empties the engine and refuses excessive sheet counts before it adds a cut. Each link starts at
 * the path's last point, so the order of calls is the order of cutting, and the side where one
 * group ends decides where the next begins. The finished path is copied to the preview and the
 * homes are fitted to its extents.
 */
#include "cam/hotwire/LaminatedCutLogic.h"

#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/CutLinks.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace {

// More sheets than this, each at least the thinnest sheet apart, span more than
// the longest machine's travel: no program of them could be written.
constexpr int kMaxSheets = static_cast<int>(kMaxMachineLengthMM / CLaminatedCutLogic::kMinThickness) + 1;

// How many sheets fit: the free length over the pitch, truncated, and at
// most the limit when one is set; none when the lengths give no number, and
// nothing when the count is beyond kMaxSheets.
std::optional<int> SheetCount(double free, double pitch, bool limited, int limit)
{
    // A free length of 85 with a pitch of 20 gives 4.25, so 4 sheets; a limit of 3 makes it 3. A
    // set limit within kMaxSheets also lets a count pass that would otherwise be refused.
    const double sheets = std::trunc(free / pitch);
    if (sheets > kMaxSheets && !(limited && limit <= kMaxSheets))
        return std::nullopt;
    // A NaN fails the first comparison and ends as 0. The double is converted to int only when it
    // is below kMaxSheets, because converting one out of int's range is undefined.
    int n = !(sheets > 0.0) ? 0 : sheets < kMaxSheets ? static_cast<int>(sheets) : kMaxSheets;
    if (limited && n >= limit)
        n = limit;
    return n;
}

// The value, or low when it is below low or no number.
double AtLeast(double value, double low)
{
    // A NaN fails this comparison and gives low; std::max(value, low) would hand the NaN through.
    return value >= low ? value : low;
}

}  // namespace

namespace {

using V = LaminatedCutValues;
// Reading and writing share this table, so a new value needs one row here to be both stored and
// restored.
constexpr StoredCutValue<V> kLaminatedKeys[] = {
    {"ApplyKerf", &V::applyKerf},
    {"KerfMM", &V::kerf},
    {"XSizeMM", &V::blockWidth},
    {"YSizeMM", &V::blockHeight},
    {"XOffsetMM", &V::offsetX},
    {"YOffsetMM", &V::offsetY},
    {"TipoHome", &V::homeRight},
    {"BackToHome", &V::backToHome},
    {"CutOrder", &V::verticalFirst},
    {"HorApply", &V::horApply},
    {"HorCutAwayFirst", &V::horCutAwayFirst},
    {"HorLimit", &V::horLimit},
    {"HorPartThicknessMM", &V::horThickness},
    {"HorLimitNumber", &V::horLimitNumber},
    {"HorCutAwayFirstMM", &V::horCutAway},
    {"HorSafeGround", &V::horSafeGround},
    {"VertApply", &V::vertApply},
    {"VertCutAwayFirst", &V::vertCutAwayFirst},
    {"VertLimit", &V::vertLimit},
    {"VertPartThicknessMM", &V::vertThickness},
    {"VertLimitNumber", &V::vertLimitNumber},
    {"VertCutAwayFirstMM", &V::vertCutAway},
    {"VertSafeGround", &V::vertSafeGround},
    {"VertAvoidXMov", &V::vertAvoidXMoves},
    {"SafeMM", &V::safe},
};

}  // namespace

void CLaminatedCutLogic::ReadSettings(const IniFilePath& store)
{
    ReadCutSettings<V>(store, kSection, kLaminatedKeys, values);
}

void CLaminatedCutLogic::WriteSettings(const IniFilePath& store)
{
    // The limits are applied to values itself, since the sheet counts and cuts that follow divide
    // and step by kerf plus thickness.
    LaminatedCutValues& v = values;
    v.blockWidth = AtLeast(v.blockWidth, kMinBlockSide);
    v.blockHeight = AtLeast(v.blockHeight, kMinBlockSide);
    v.horThickness = AtLeast(v.horThickness, kMinThickness);
    v.vertThickness = AtLeast(v.vertThickness, kMinThickness);
    // A kerf below zero would set the cuts closer than the sheets are thick.
    v.kerf = AtLeast(v.kerf, 0.0);
    WriteCutSettings<V>(store, kSection, kLaminatedKeys, v);
}

CPoint2D CLaminatedCutLogic::LastPoint() const
{
    // With nothing cut yet the wire stands at the origin, or on the ground
    // below the right travel line when home is on the right.
    const CPoint2D start = values.homeRight ? CPoint2D(RightTravelX(), 0) : CPoint2D(0, 0);
    return LastPathPoint(m_engine.GetPath(), start);
}

// Asked before each horizontal cut, this turns the direction round by itself: a cut that ended at
// the right travel line makes the next one go left. A wire exactly at the centre counts as being
// on the right.
double CLaminatedCutLogic::OppositeSideX() const
{
    return LastPoint().x >= BlockCentreX() ? LeftTravelX() : RightTravelX();
}

void CLaminatedCutLogic::LinkTo(const CPoint2D& target, bool cut)
{
    AddCutLink(m_engine.GetPath(), LastPoint(), target, cut);
}

std::optional<int> CLaminatedCutLogic::HorizontalSheets() const
{
    const LaminatedCutValues& v = values;
    const double a = v.horCutAwayFirst ? v.horCutAway : 0.0;
    // With a height of 100, a cut-away of 5, a safe ground of 10, a thickness of 18 and a kerf of
    // 2, a length of 85 is left for a pitch of 20, so 4 sheets fit.
    return SheetCount(v.blockHeight - a - v.horSafeGround, Kerf() + v.horThickness, v.horLimit != 0, v.horLimitNumber);
}

std::optional<int> CLaminatedCutLogic::VerticalSheets() const
{
    const LaminatedCutValues& v = values;
    const double a = v.vertCutAwayFirst ? v.vertCutAway : 0.0;
    // The safe ground is not subtracted here: for vertical cuts it raises their lower end and
    // takes nothing from the width.
    return SheetCount(v.blockWidth - a, Kerf() + v.vertThickness, v.vertLimit != 0, v.vertLimitNumber);
}

void CLaminatedCutLogic::AddHorizontalCuts()
{
    const LaminatedCutValues& v = values;
    if (!v.horApply)
        return;
    const double p = Kerf() + v.horThickness;
    const double a = v.horCutAwayFirst ? v.horCutAway : 0.0;
    // A block 100 high at an offset of 10 has its top at 110; with a pitch of 20 and no cut-away
    // the cuts lie at 90, 70, 50 and so on down.
    const double top = v.offsetY + v.blockHeight - a;
    const int n = HorizontalSheets().value_or(0);
    LinkTo(CPoint2D(LastPoint().x, v.horCutAwayFirst ? top : top - p), false);
    if (v.horCutAwayFirst) {
        const double x = OppositeSideX();
        LinkTo(CPoint2D(x, top), true);
        if (n > 0)
            LinkTo(CPoint2D(x, top - p), false);
    }
    for (int i = 1; i <= n; ++i) {
        const double x = OppositeSideX();
        LinkTo(CPoint2D(x, top - i * p), true);
        // There is no step down after the last cut, so the wire stays at that cut's end for
        // whatever comes next.
        if (i < n)
            LinkTo(CPoint2D(x, top - (i + 1) * p), false);
    }
}

void CLaminatedCutLogic::AddVerticalCuts()
{
    const LaminatedCutValues& v = values;
    if (!v.vertApply)
        return;
    const CPoint2D s = LastPoint();
    // Sheets are counted from the side the wire is on: a start on the right makes the pitch
    // negative and x0 the right edge less the cut-away.
    const bool fromRight = s.x > BlockCentreX();
    const double pitch = Kerf() + v.vertThickness;
    const double p = fromRight ? -pitch : pitch;
    const double a = v.vertCutAwayFirst ? v.vertCutAway : 0.0;
    const double x0 = fromRight ? v.offsetX + v.blockWidth - a : v.offsetX + a;
    const int n = VerticalSheets().value_or(0);
    const double top = TravelHeight();
    const double ground = v.offsetY + v.vertSafeGround;
    // Straight up first, so that the way to the first cut runs at travel height.
    LinkTo(CPoint2D(s.x, top), false);
    if (v.vertAvoidXMoves) {
        // Every cut goes down and back up in its own kerf; all travel is above the block.
        const auto downAndUp = [&](double x) {
            LinkTo(CPoint2D(x, top), false);
            LinkTo(CPoint2D(x, ground), true);
            LinkTo(CPoint2D(x, top), false);
        };
        if (v.vertCutAwayFirst)
            downAndUp(x0);
        for (int i = 1; i <= n; ++i)
            downAndUp(x0 + i * p);
        return;
    }
    // u is the level the wire is at and w the level the next cut ends at. Swapping them after each
    // cut sends the wire down one cut and up the next.
    double u = top;
    double w = ground;
    if (v.vertCutAwayFirst) {
        LinkTo(CPoint2D(x0, top), false);
        LinkTo(CPoint2D(x0, ground), true);
        std::swap(u, w);
    }
    for (int i = 1; i <= n; ++i) {
        const double x = x0 + i * p;
        // u below w means the wire is down at the ground level, so the step sideways goes through
        // foam and is a cut; at the top it is free travel.
        LinkTo(CPoint2D(x, u), u < w);
        LinkTo(CPoint2D(x, w), true);
        std::swap(u, w);
    }
}

void CLaminatedCutLogic::CreateLaminatedPath(const IniFilePath& store)
{
    WriteSettings(store);
    // The block is drawn and the engine emptied before the checks, so an early return leaves a
    // preview of the block alone and no old path.
    DrawBlockPreview();
    m_engine.Reset();
    m_engine.SetRapidLinks(1);
    const LaminatedCutValues& v = values;
    if (!v.horApply && !v.vertApply)
        return;
    // Only directions in use are checked. Past this point their counts have values, so value_or(0)
    // in the cut methods does not hide a refused count.
    if ((v.horApply && !HorizontalSheets()) || (v.vertApply && !VerticalSheets())) {
        GetReporter().ShowMessage(0, cut_dialog_msg::kSheetsBeyondMachinesText, MessageType::Error);
        return;
    }
    if (v.verticalFirst) {
        AddVerticalCuts();
        AddHorizontalCuts();
    } else {
        AddHorizontalCuts();
        AddVerticalCuts();
    }
    if (v.backToHome) {
        const CPoint2D end = LastPoint();
        const double homeX = v.homeRight ? RightTravelX() : LeftTravelX();
        // Within 1 of the home line the wire goes straight to the ground; from farther away it
        // first rises to travel height to pass over the block.
        if (std::fabs(end.x - homeX) > 1.0) {
            LinkTo(CPoint2D(end.x, TravelHeight()), false);
            LinkTo(CPoint2D(homeX, TravelHeight()), false);
        }
        LinkTo(CPoint2D(homeX, 0), false);
    }
    CQVKCurves& preview = *m_preview.GetCurves();
    const CQVKCurves& path = m_engine.GetPath();
    for (int i = 0; i < path.GetSize(); ++i)
        preview.InsertCurveCopy(path.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    // Has to come after the last link, because it reads the path's extents, start and end.
    AdjustHomes();
}

void CLaminatedCutLogic::DrawBlockPreview()
{
    CQVKCurves& preview = PreviewCurves();
    preview.RemoveAllCurves();
    AddBlockPreview(preview, values.offsetX, values.offsetY, values.blockWidth, values.blockHeight);
}

void CLaminatedCutLogic::AdjustHomes()
{
    CQVKCurves& path = m_engine.GetPath();
    if (path.GetSize() == 0)
        return;
    path.RecalcExtents(false);
    const CRect2D r = path.GetExtentsRect();
    const double centre = BlockCentreX();
    CAdvancedPathSettings a = m_engine.GetAdvancedSettings();
    CPoint2D start;
    if (a.m_applyHomeIn && path.GetAt(0)->GetEndPoint(0, start)) {
        // The side is the one the path starts on: with a path from 0 to 120 that starts left of
        // the centre, a home at 15 moves to 0 and one at -5 stays.
        for (double& x : a.m_xHomeIn)
            x = start.x < centre ? std::min(x, r.left) : std::max(x, r.right);
    }
    CPoint2D end;
    if (a.m_applyHomeOut && path.GetAt(path.GetSize() - 1)->GetEndPoint(1, end)) {
        if (!values.backToHome) {
            a.m_applyHomeOut = 0;
        } else {
            for (double& x : a.m_xHomeOut)
                x = end.x < centre ? std::min(x, r.left) : std::max(x, r.right);
        }
    }
    m_engine.SetAdvancedSettings(a);
}

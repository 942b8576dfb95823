/*
 * Keeps the state of one cutting path: its options, the foam block, the input curves, and the raw
 * and final paths with their points. Readers go through GetPath, which prefers the final path as
 * soon as that holds an entity. The block is kept as a rectangle plus its size, so that it can be
 * placed anew when the parts move. Reset drops curves and points but keeps the options, the kerf
 * and the home point; the undo history is restarted separately.
 */
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CandidateIndex.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/HotwireSettings.h"
#include "cam/hotwire/MachineProgramCheck.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/ProgressPort.h"
#include "core/model/collection/CQVKCurves.h"

#include <chrono>

namespace {

// The foam block as the previews show it.
constexpr int16_t kFoamBlockFillColour = 2;
constexpr uint8_t kFoamBlockFillTransparency = 90;

}  // namespace

// The snapshot covers the whole collection, so the two integers play no part. It is a separate
// collection, owned by whoever receives the pointer.
std::unique_ptr<CQVKCurves> CurvesSnapshotTraits::Store(int32_t, int32_t, const CQVKCurves& c)
{
    auto copy = std::make_unique<CQVKCurves>();
    copy->CopyFrom(c);
    return copy;
}

void CurvesSnapshotTraits::Restore(int32_t, int32_t, const CQVKCurves& snapshot, CQVKCurves& c)
{
    c.CopyFrom(snapshot);
}

CCuttingPath::CCuttingPath() : m_pathName("Path")
{
    // The route trials of modes 1 and 2 differ from run to run unless a test
    // seeds the generator.
    m_randomState = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

CCuttingPath::~CCuttingPath()
{
    Reset();
}

int CCuttingPath::NextRandom()
{
    // The classic linear congruential generator of 15-bit values.
    m_randomState = m_randomState * 1103515245u + 12345u;
    // The division drops the low 16 bits, which repeat quickly in such a generator, and the
    // remainder lies in 0 to 32767: from state 1 the new state is 1103527590 and the result 16838.
    return static_cast<int>((m_randomState / 65536u) % 32768u);
}

void CCuttingPath::ReadSettings(const IniFilePath& store, const std::string& section)
{
    const std::string& s = section;
    ReadSetting(store, s, "Modo", m_options.mode);
    ReadSetting(store, s, "TipoTempoElab", m_options.processingTime);
    ReadSetting(store, s, "TipoStartPoint", m_options.connectionsType);
    ReadSetting(store, s, "AccorciaBubble", m_options.shortenRoutes);
    ReadSetting(store, s, "RaggruppaBubble", m_options.groupRoutes);
    ReadSetting(store, s, "ConnettiBubble", m_options.connectBubbles);
    ReadSetting(store, s, "FastSafeUp", m_options.fastSafeUp);
    ReadSetting(store, s, "FastSafeSx", m_options.fastSafeLeft);
    ReadSetting(store, s, "FastSafeDx", m_options.fastSafeRight);
    ReadSetting(store, s, "MoreOffsetAroundDesiredMM", m_options.safeDistance);
    ReadSetting(store, s, "SafeUpMM", m_options.safeUp);
    ReadSetting(store, s, "SafeSxMM", m_options.safeLeft);
    ReadSetting(store, s, "SafeDxMM", m_options.safeRight);
    ReadSetting(store, s, "MinDistConnettiBubbleMM", m_options.minConnectDistance);
    ReadSetting(store, s, "TagliaSotto", m_options.cutBottomSlice);
    ReadSetting(store, s, "TagliaDx", m_options.cutRightSlice);
    ReadSetting(store, s, "ApplyHomeIn", m_options.applyHomeIn);
    ReadSetting(store, s, "ApplyHomeOut", m_options.applyHomeOut);
    // The working distance starts as the option's value and must be set again whenever the option
    // changes, as EditSettings does.
    m_workingSafeDistance = m_options.safeDistance;
}

void CCuttingPath::WriteSettings(const IniFilePath& store, const std::string& section) const
{
    const std::string& s = section;
    store.IniWriteInt(s, "Modo", m_options.mode);
    store.IniWriteInt(s, "TipoTempoElab", m_options.processingTime);
    store.IniWriteInt(s, "TipoStartPoint", m_options.connectionsType);
    store.IniWriteInt(s, "AccorciaBubble", m_options.shortenRoutes);
    store.IniWriteInt(s, "RaggruppaBubble", m_options.groupRoutes);
    store.IniWriteInt(s, "ConnettiBubble", m_options.connectBubbles);
    store.IniWriteInt(s, "FastSafeUp", m_options.fastSafeUp);
    store.IniWriteInt(s, "FastSafeSx", m_options.fastSafeLeft);
    store.IniWriteInt(s, "FastSafeDx", m_options.fastSafeRight);
    store.IniWriteDouble(s, "SafeUpMM", m_options.safeUp);
    store.IniWriteDouble(s, "SafeSxMM", m_options.safeLeft);
    store.IniWriteDouble(s, "SafeDxMM", m_options.safeRight);
    store.IniWriteDouble(s, "MoreOffsetAroundDesiredMM", m_options.safeDistance);
    store.IniWriteDouble(s, "MinDistConnettiBubbleMM", m_options.minConnectDistance);
    store.IniWriteInt(s, "TagliaSotto", m_options.cutBottomSlice);
    store.IniWriteInt(s, "TagliaDx", m_options.cutRightSlice);
    store.IniWriteInt(s, "ApplyHomeIn", m_options.applyHomeIn);
    store.IniWriteInt(s, "ApplyHomeOut", m_options.applyHomeOut);
}

bool CCuttingPath::EditSettings()
{
    if (m_options.mode != PathMode::TopDown && m_options.mode != PathMode::SmartGrid)
        return false;
    // A host that is not set counts like one that returns false: the working distance stays as it
    // was.
    if (!m_editSettingsHost || !m_editSettingsHost(*this))
        return false;
    m_workingSafeDistance = m_options.safeDistance;
    return true;
}

void CCuttingPath::Reset()
{
    // Only the request to size the block is raised; its rectangle, its size and the given mark
    // stay as they are.
    m_blockNeedsSizing = 1;
    m_bubbles.DeleteAll();
    m_rawPath.RemoveAllCurves();
    m_finalPath.RemoveAllCurves();
    m_candidatePoints.RemoveAll();
    m_dwellPoints.RemoveAll();
    m_cornerPoints.RemoveAll();
    m_usedPoints.RemoveAll();
    m_inlineIndex.reset();
    m_order.clear();
    m_inputs.RemoveAllCurves();
    m_levels.RemoveAll();
    m_progress.reset();
}

void CCuttingPath::SetDwellPoints(const CPointList& points)
{
    // The list is emptied before the points are taken, so the argument must not be m_dwellPoints
    // itself.
    m_dwellPoints.RemoveAll();
    m_dwellPoints.Append(points, true);
}

void CCuttingPath::ResetHistory()
{
    // Each creation starts a new history: Undo never brings back an earlier
    // path whose bubble indexes belong to other bubbles.
    m_history.Clear();
    // The raw path becomes the first state of the history, so it has to be filled before this
    // call.
    m_history.Push(1, m_rawPath);
}

void CCuttingPath::SetPartsOffset(double dx, double dy)
{
    m_partsOffsetX = dx;
    m_partsOffsetY = dy;
    PlaceFoamBlock();
}

void CCuttingPath::PlaceFoamBlock()
{
    // The parts stand a margin inside the block: offset 10, kerf 2 and safe distance 5 give a
    // margin of 7 and a left edge at 3, and a width of 100 puts the right edge at 103.
    const double m = GetBlockMargin();
    m_block.left = m_partsOffsetX - m;
    m_block.right = m_block.left + m_blockWidth;
    m_block.bottom = m_partsOffsetY - m;
    m_block.top = m_block.bottom + m_blockHeight;
}

void CCuttingPath::SetFoamBlock(const CRect2D& rect, int given)
{
    m_blockGiven = given;
    m_blockNeedsSizing = 0;
    // The rectangle comes in relative to the parts' offset: edges 0 and 100 with offset 10 become
    // 10 and 110.
    m_block = CRect2D(rect.left + m_partsOffsetX, rect.top + m_partsOffsetY, rect.right + m_partsOffsetX,
                      rect.bottom + m_partsOffsetY);
    m_blockWidth = rect.Width();
    m_blockHeight = rect.Height();
}

double CCuttingPath::GetBlockMargin() const
{
    // A given block keeps its own size, with no room added round the parts. Otherwise the kerf
    // counts in full, plus a fixed 2 in Inline mode or the safe distance in the others.
    if (m_blockGiven)
        return 0.0;
    if (m_options.mode == PathMode::Inline)
        return m_kerf + 2.0;
    return m_kerf + m_options.safeDistance;
}

double CCuttingPath::CuttingTolerance() const
{
    const double t = GetOptions().CuttingToleranceMM;
    // Zero, a negative value and NaN all fail this test and give the default.
    return t > 0.0 ? t : hotwire_tol::kDefaultCutting;
}

const CQVKCurves& CCuttingPath::GetPath() const
{
    return m_finalPath.GetSize() > 0 ? m_finalPath : m_rawPath;
}

CQVKCurves& CCuttingPath::GetPath()
{
    // The reference stays bound to the path chosen now, so it has to be fetched again once the
    // final path has been filled or emptied.
    return m_finalPath.GetSize() > 0 ? m_finalPath : m_rawPath;
}

bool CCuttingPath::MakeFoamBlockEntity(CCurve& entity) const
{
    CCurve outline;
    outline.BeginPolyline(m_block.left, m_block.bottom);
    outline.AddPoint(m_block.right, m_block.bottom);
    outline.AddPoint(m_block.right, m_block.top);
    outline.AddPoint(m_block.left, m_block.top);
    outline.AddPoint(m_block.left, m_block.bottom);
    // On false the entity gets no fill, so the caller must not draw it as the block.
    if (!entity.MakeRegionFromCurve(outline))
        return false;
    SetFillColor(entity, kFoamBlockFillColour);
    SetFillTransparency(entity, kFoamBlockFillTransparency);
    return true;
}

void CCuttingPath::SetSinglePath(CCurve& entity)
{
    // The old raw path and its points go before the check, so a refused entity does not leave them
    // behind as if they were its own.
    m_dwellPoints.RemoveAll();
    m_cornerPoints.RemoveAll();
    m_rawPath.RemoveAllCurves();
    CQVKCurves one;
    one.AppendCurveKeepId(&entity);
    // A path with a point that is no number is refused, not mended: no path.
    if (auto why = CheckCurvesAreFinite(one, "path")) {
        ReportNonFiniteContour(*why);
        return;
    }
    m_rawPath.InsertCurveCopy(&entity, nullptr, CQVKCurves::kCurrentLayer);
    CollectCornerPoints(entity, 0.0, 0.0);
    m_dwellPoints.Append(m_cornerPoints, false);
}

void CCuttingPath::UpdateHomeFromPath()
{
    if (m_rawPath.GetSize() == 0)
        return;
    CPoint2D start;
    // The home point moves only when the first entity can give its end 0; otherwise the earlier
    // one stays.
    if (m_rawPath.GetAt(0)->GetEndPoint(0, start))
        m_homePoint = CPoint2D(start.x, start.y);
}

void CCuttingPath::Progress(long long done, long long total)
{
    // Callers need not test for a port: without one, as after Reset, the call does nothing.
    if (m_progress) {
        m_progress->SetProgress(done, total);
        m_progress->Pump();
    }
}

CCuttingPath* CCuttingPathArray::AddNew()
{
    // Each path has its own allocation, so pointers handed out earlier stay valid as the array
    // grows. The array owns the path, so the caller must not delete it.
    m_paths.push_back(std::make_unique<CCuttingPath>());
    return m_paths.back().get();
}

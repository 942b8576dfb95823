/*
 * Adds the sideways swing of a wave or another polyline to a curve over a chosen range of heights.
 * The curve is divided into samples, and the polyline is scaled to the range, straightened and
 * resampled to match, so that the x values can be added point by point. The session keeps a
 * working copy of the curve, the range and a history: Start comes first, a successful sum pushes
 * the new state, and Undo and Redo work on that same copy.
 */
#include "cam/parts3d/PolylineSum.h"

#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "cam/parts3d/TwistRotMessages.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/EntityDirection.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace twistrot;

namespace {

constexpr double kPi = std::numbers::pi;
// Points of a sinusoidal and a rounded half wave.
constexpr int kWaveSteps = 499;
constexpr int kRoundedPoints = 500;

}  // namespace

WaveSettings CorrectedWaveSettings(WaveSettings s)
{
    s.halfWaves = std::max(s.halfWaves, 1);
    // The negated test also catches NaN, which a plain "less than" would let through.
    if (!(s.heightFactor >= 0.01))
        s.heightFactor = 0.01;
    s.facets = std::max(s.facets, 2);
    return s;
}

SumRange CorrectedRange(CCurve& curve, SumRange r)
{
    const CRect2D box = curve.GetExtents();
    const auto hold = [&](double v) { return v > box.top ? box.top : (v <= box.bottom ? box.bottom : v); };
    r.bottom = hold(r.bottom);
    r.top = hold(r.top);
    if (r.bottom > r.top)
        std::swap(r.bottom, r.top);
    return r;
}

bool CheckSumRange(CCurve& curve, SumRange range, int samples)
{
    const double height = curve.GetExtents().Height();
    // A range of 10 on a curve 100 high with 200 samples gives 20. A curve without height counts
    // as 0 and is refused.
    const int estimated = height > 0 ? static_cast<int>((range.top - range.bottom) * samples / height) : 0;
    if (estimated > 2)
        return true;
    ReportTwistRot(twistrot_msg::kRangeTooSmall, MessageType::Information);
    return false;
}

void BuildWavePolyline(const WaveSettings& raw, CCurve& wave)
{
    const WaveSettings s = CorrectedWaveSettings(raw);
    const double a = (s.invert ? -1.0 : 1.0) * s.heightFactor * 100;
    if (s.shape == WaveShape::Squared && s.forcePositive) {
        // Positive squares would merge into one block, so a single one is built. Its height is 100
        // instead of 100 per half wave, and as SumPolyline scales both axes by height, the depth
        // is divided to match: 50 with 4 half waves becomes 12.5.
        const double w = a / s.halfWaves;
        SetPolyline(wave, {CPoint2D(0, 0), CPoint2D(w, 0), CPoint2D(w, 100), CPoint2D(0, 100)});
        return;
    }
    Points half{CPoint2D(0, 0)};
    switch (s.shape) {
    case WaveShape::Sinusoidal:
        for (int i = 1; i <= kWaveSteps; ++i)
            half.emplace_back(std::sin(i * kPi / kWaveSteps) * a / 2, i * 100.0 / kWaveSteps);
        break;
    case WaveShape::Rounded:
    case WaveShape::MultiFaceted: {
        // The number of chords is m - 1, so it equals the facets. With 2 facets the points after
        // the origin are (a / 2, 50) and (0, 100).
        const int m = s.shape == WaveShape::Rounded ? kRoundedPoints : s.facets + 1;
        for (int i = 1; i <= m - 1; ++i) {
            const double t = i * kPi / (m - 1) - kPi / 2;
            half.emplace_back(std::cos(t) * a / 2, (std::sin(t) + 1) * 50);
        }
        break;
    }
    case WaveShape::Triangular:
        half.emplace_back(a, 50);
        half.emplace_back(0, 100);
        break;
    case WaveShape::Squared:
        half.emplace_back(a, 0);
        half.emplace_back(a, 100);
        half.emplace_back(0, 100);
        break;
    }
    Points w{CPoint2D(0, 0)};
    for (int i = 0; i < s.halfWaves; ++i) {
        const bool mirrored = i % 2 == 1 && !s.forcePositive;
        // Counting starts at 1 because a half wave's first point is the last one of the half wave
        // before.
        for (std::size_t k = 1; k < half.size(); ++k)
            w.emplace_back(mirrored ? -half[k].x : half[k].x, half[k].y + i * 100.0);
    }
    SetPolyline(wave, w);
}

bool SumPolyline(CCurve& curve, const CCurve& polyline, int samples, SumRange range)
{
    const Points l = DividePolyline(FlatVertices(curve), samples);
    if (static_cast<int>(l.size()) != samples || samples < 2)
        return false;
    const auto nearest = [&](double y) {
        int best = 0;
        double d = 1e30;
        for (int i = 0; i < samples; ++i)
            if (std::fabs(l[i].y - y) < d) {
                d = std::fabs(l[i].y - y);
                best = i;
            }
        return best;
    };
    const int i0 = nearest(range.bottom), i1 = nearest(range.top);
    const int c = i1 - i0 + 1;
    // The polyline's ends are brought to x = 0 below, so at least one sample between them is
    // needed for the sum to change anything.
    if (c < 3) {
        ReportTwistRot(twistrot_msg::kRangeTooSmall, MessageType::Information);
        return false;
    }
    Points p = FlatVertices(polyline);
    if (p.size() < 2)
        return false;
    const double h = BoundsOf(p).Height();
    if (!(h > 0))
        return false;
    // One factor serves both axes and keeps the proportions: a range of 50 and a polyline 200 high
    // give 0.25, so a swing of 40 becomes 10.
    const double f = (l[i1].y - l[i0].y) / h;
    for (CPoint2D& v : p) {
        v.x *= f;
        v.y *= f;
    }
    if (p.back().y < p.front().y)
        std::reverse(p.begin(), p.end());
    const CPoint2D s = p.front(), e = p.back();
    // The shear sets the last point straight above the first without changing heights. For a chord
    // from (0, 0) to (10, 100) the tangent is -0.1, which takes 10 off the end's x. The summed
    // stretch then meets the rest of the curve without a step.
    const double theta = std::atan2(e.y - s.y, e.x - s.x) - kPi / 2;
    if (std::fabs(theta) > 1e-7)
        for (CPoint2D& v : p)
            v.x += (v.y - s.y) * std::tan(theta);
    for (CPoint2D& v : p)
        v.x -= s.x;
    CCurve moved;
    SetPolyline(moved, p);
    CPointList m;
    if (!CTwistRotPart::SampleCurveByHeight(m, moved, c) || m.GetSize() != c)
        return false;
    Points summed = l;
    for (int k = 0; k < c; ++k)
        summed[i0 + k].x += m.GetAt(k)->x;
    // The curve is written only here, so a failure further up leaves it as it was.
    SetPolyline(curve, RemoveCollinear(summed, ModelLengthTolerance()));
    return true;
}

// --- the sum window's session ------------------------------------------------------------------

void CPolylineSumSession::Start(const CCurve& curve)
{
    m_curve.Copy(curve);
    m_lastSummed.Clear(false, false);
    ResetRange();
    // The reset follows the copy, so the history starts from the curve as it was handed in.
    m_history.Reset(PartUndoTraits::kCurve, CPartUndoSubject{nullptr, &m_curve});
}

void CPolylineSumSession::ResetRange()
{
    if (m_curve.GetKind() <= 0) {
        m_range = {};
        return;
    }
    const CRect2D box = m_curve.GetExtents();
    m_range = {box.bottom, box.top};
}

bool CPolylineSumSession::Sum(const CCurve& polyline)
{
    m_lastSummed.Copy(polyline);
    if (!SumPolyline(m_curve, polyline, m_samples, m_range))
        return false;
    // The push comes after the sum and only on success, so a failed one adds no undo step.
    m_history.Push(PartUndoTraits::kCurve, CPartUndoSubject{nullptr, &m_curve});
    return true;
}

bool CPolylineSumSession::SumWave()
{
    CCurve wave;
    BuildWavePolyline(m_wave, wave);
    return Sum(wave);
}

bool CPolylineSumSession::Undo()
{
    // The subject points at m_curve, so the restored state lands there; m_range is not adjusted.
    CPartUndoSubject subject{nullptr, &m_curve};
    return m_history.CanUndo() && m_history.Undo(subject);
}

bool CPolylineSumSession::Redo()
{
    CPartUndoSubject subject{nullptr, &m_curve};
    return m_history.CanRedo() && m_history.Redo(subject);
}

bool CPolylineSumSession::ConfirmCancel() const
{
    if (!m_history.CanUndo())
        return true;
    return GetReporter().AskYesNo(twistrot_msg::kCancelSure, TwistRotText(twistrot_msg::kCancelSure));
}

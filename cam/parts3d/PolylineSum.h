#pragma once
// The sum of polylines of the TwistRot generator curves: inside a height range
// of a curve, the horizontal offsets of another polyline (read, drawn or a
// wave) are added to the curve's points, its ends in the range kept in place.

#include "cam/parts3d/CPartUndoHistory.h"
#include "core/model/entities/CCurve.h"

enum class WaveShape { Sinusoidal = 0, Rounded = 1, Triangular = 2, Squared = 3, MultiFaceted = 4 };

struct WaveSettings {
    WaveShape shape = WaveShape::Sinusoidal;
    bool forcePositive = false;
    bool invert = false;
    int halfWaves = 4;
    double heightFactor = 1.0;
    int facets = 3;
};

// The least of each setting: 1 half wave, a factor of 0.01, 2 facets.
WaveSettings CorrectedWaveSettings(WaveSettings settings);

struct SumRange {
    double bottom = 0.0;
    double top = 0.0;
};

// The range held within the curve's height, bottom not above top.
SumRange CorrectedRange(CCurve& curve, SumRange range);

// Whether the range holds more than 2 of the curve's n samples; otherwise
// message 64769 and false.
bool CheckSumRange(CCurve& curve, SumRange range, int samples);

// The wave polyline: half waves 100 high, alternating unless forced positive.
void BuildWavePolyline(const WaveSettings& settings, CCurve& wave);

// Adds the polyline's offsets to the curve inside the range, the curve taken
// as samples points along its length; false (curve unchanged) when the range
// holds fewer than 3 samples (message 64769), or the polyline has no height
// or cannot be sampled.
bool SumPolyline(CCurve& curve, const CCurve& polyline, int samples, SumRange range);

// What the sum window does to its copy of a curve, without a window: the
// range and wave settings as corrected, every sum recorded for undo, the
// polyline summed last, and the question before the sums are dropped.
class CPolylineSumSession {
public:
    static constexpr int kUndoDepth = 50;

    // samples: the part's number of levels.
    explicit CPolylineSumSession(int samples) : m_samples(samples) {}

    // The curve to change; the range becomes its whole height, the history restarts.
    void Start(const CCurve& curve);
    CCurve& Curve() { return m_curve; }
    int Samples() const { return m_samples; }

    // The range and the wave settings as the window takes them.
    void SetRange(SumRange range) { m_range = CorrectedRange(m_curve, range); }
    const SumRange& Range() const { return m_range; }
    void ResetRange();
    void SetWave(const WaveSettings& wave) { m_wave = CorrectedWaveSettings(wave); }
    const WaveSettings& Wave() const { return m_wave; }

    // Whether the range holds enough samples (else message 64769).
    bool CheckRange() { return CheckSumRange(m_curve, m_range, m_samples); }
    // The polyline added in the range; recorded for undo when the curve changed.
    bool Sum(const CCurve& polyline);
    bool SumWave();
    // The polyline a drawing starts from: the one summed last, else the curve.
    const CCurve& DrawingStart() const { return m_lastSummed.GetKind() > 0 ? m_lastSummed : m_curve; }

    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    bool Undo();
    bool Redo();
    // Cancel closes at once until a sum is made; after one the user is asked (64770).
    bool ConfirmCancel() const;

private:
    int m_samples;
    CCurve m_curve;
    CCurve m_lastSummed;
    SumRange m_range;
    WaveSettings m_wave;
    CPartUndoHistory m_history{kUndoDepth};
};

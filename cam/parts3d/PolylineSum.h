#pragma once
// The sum of polylines of the TwistRot generator curves: inside a height range
// of a curve, the horizontal offsets of another polyline (read, drawn or a
// wave) are added to the curve's points, its ends in the range kept in place.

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

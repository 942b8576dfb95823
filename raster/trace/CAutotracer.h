#pragma once
// The tracing engine: the foreground pixels of a drawing's raster background
// become circles, arcs, ellipses, splines, smart polylines and polylines in a
// result drawing of its own (an entity-free copy of the source drawing, made
// in memory), coloured 1.

#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"
#include "raster/trace/CAutotraceParams.h"
#include "raster/trace/CPixelMap.h"
#include "raster/trace/CPixelMapThinner.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

class CCadDrawing;
class CCurve;

enum class EnhanceMode : int32_t {
    Borders = 0,
    ExternalBorders = 1,
    AllMeanLines = 2,
    ClosedMeanLines = 3,
    None = 4,
};

class CAutotracer {
public:
    // Settings from the program's settings file, or from the given one.
    CAutotracer();
    explicit CAutotracer(const std::filesystem::path& settingsFile);
    ~CAutotracer();
    CAutotracer(const CAutotracer&) = delete;
    CAutotracer& operator=(const CAutotracer&) = delete;

    // --- the owner's values -----------------------------------------------------------------
    EnhanceMode enhanceMode = EnhanceMode::Borders;
    bool followBranches = false;
    int32_t threshold = 128;
    bool erodeOn = false;
    // Negative: that many dilation steps.
    int32_t erodeSteps = 1;
    double tolerancePixels = 1.0;
    // -1 none yet, else the enhance mode applied (4 also for a stopped skeleton).
    int32_t resultState = -1;
    bool preprocessed = false;
    CRect2D rasterFrame;
    CRect2D zone;
    // No bound by default: an arc is as large as the pixels allow.
    double maxArcRadius = std::numeric_limits<double>::max();
    CAutotraceParams params;

    // The drawing whose raster is traced (not owned); takes its pixel size and frame.
    void SetSource(CCadDrawing* drawing);
    CCadDrawing* Source() const { return m_source; }
    CCadDrawing* Result() const { return m_result.get(); }
    double PixelSize() const { return m_pixelSize; }
    CPixelMap& Map() { return m_map; }
    // The preprocessed image (the map's picture before tracing marks).
    const CTraceImage& ResultImage() const { return m_resultImage; }

    // The result drawing becomes an entity-free copy of the source drawing; false
    // (the previous result kept) without a source or when the copy fails.
    bool ResetResultDrawing();

    // The source raster as a two-colour image thresholded at the engine's
    // threshold, light entry first; none without a raster.
    std::optional<CTraceImage> SourceTwoColourImage() const;
    // The preprocessing run on a zone of raster pixels; true when the pixel map
    // was built (preprocessed set).
    bool Preprocess(const PixelZone& pixelZone, const CPixelMapThinner::AbortHooks& hooks = {});
    bool PreprocessAll(const CPixelMapThinner::AbortHooks& hooks = {});

    // Traces the element through the pixel; the number of entities added.
    int Trace(int32_t column, int32_t row, bool follow);
    // Every untraced foreground pixel of the map's inner area, branches followed.
    int TraceAll();

    // --- fitters (each appends one entity on success) ---------------------------------------
    bool FitCircle(const CPointList& dense, double t);
    bool FitArc(const CPointList& dense, const CPointList& corners, double t, double maxRadius);
    bool FitEllipse(const CPointList& dense, double t);
    bool FitSpline(const CPointList& dense, const CPointList& smoothed, double t);
    bool FitSmartPolyline(CPointList& smoothed, double t);
    bool FitCornerRun(CCurve& entity, CPointList& s, int a, int b, double t);
    bool FitFreeRun(CCurve& entity, CPointList& s, int a, int b, double t);
    void AddPolyline(const CPointList& smoothed, double t);
    // Every point first..last within 1.5 x tolerance of the candidate's path.
    static bool CheckFit(CCurve& candidate, const CPointList& points, double tolerance, int first, int last);
    static bool CheckFitAll(CCurve& candidate, const CPointList& points, double tolerance);
    // Saw teeth of short steps averaged out.
    static CPointList RemoveSawtooth(const CPointList& corners, double l1, double l2);

    CPoint2D PixelToDrawing(PixelPoint p) const;
    // The tolerance of one trace in drawing units (honoured to a hundredth of a pixel).
    double TraceTolerance() const;

private:
    void AppendResult(CCurve& candidate);
    void ReduceAsSwitched(CCurve& c, double t);
    void UpdatePixelSize();

    CCadDrawing* m_source = nullptr;
    std::unique_ptr<CCadDrawing> m_result;
    CPixelMap m_map;
    CTraceImage m_resultImage;
    double m_pixelSize = 1.0;
    double m_pixelSizeY = 1.0;
};

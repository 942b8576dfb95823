// Reads an HPGL/PLT plot file into entities of a curve collection: pen moves
// become polylines (arcs from AA and AR inside them), CI circles, and pens
// and pen widths the colour index and lineweight of the new entities.
#pragma once

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class CCurve;
class CQVKCurves;

class CHpglReader {
public:
    // Positions closer than this (millimetres, sum of |dx| and |dy|) are the same.
    static constexpr double kSamePointTolerance = 1e-7;
    // Bounds of what one file may hold, so that a hostile or broken plot ends in
    // time and memory proportional to them; each overstep is told once per file.
    // A label longer than this is cut: every character becomes a glyph outline
    // when a cut dialog turns the plot into parts.
    static constexpr std::size_t kMaxLabelLength = 256;
    // Elements (polylines, circles, labels, shapes) one plot may add; the rest of
    // the file is not read.
    static constexpr int kMaxElements = 1000000;
    // Plotter units per millimetre and millimetres per plotter unit.
    static constexpr double kUnitsPerMm = 40.0;
    static constexpr double kMmPerUnit = 0.025;

    CHpglReader();

    // Reads the whole file and appends its entities to target; false with the
    // reason in error when the file cannot be read (nothing is appended then).
    bool ReadFile(const std::filesystem::path& fileName, CQVKCurves& target, std::string* error = nullptr);
    // The same for the text of a file.
    void ReadText(std::string_view text, CQVKCurves& target);

    void Reset();
    void ParseLine(const std::string& line);
    void FinishImport();

private:
    static std::size_t FindNextMnemonic(const std::string& line, std::size_t pos);
    // The pair at pos; the offset of the next pair or npos when the list ends.
    static bool ReadPair(const std::string& line, std::size_t pos, double& x, double& y);
    static std::size_t NextCoordinatePair(const std::string& line, std::size_t pos);
    void SetPenPosition(double x, double y);
    CPoint2D FileToMm(double x, double y) const;
    double LengthToMm(double length) const;
    void MmToFile();
    CCurve* FindContinuedPolyline();
    CCurve* ContinuedOrNewPolyline();
    void PenDown(const std::string& line, std::size_t pos);
    void MoveOrDraw(const std::string& line, std::size_t pos);
    void AddArcTo(const std::string& line, std::size_t pos, bool relative);
    void AddCircle(const std::string& line, std::size_t pos);
    static int PenColorIndex(int pen);
    // Makes room in the polyline for the pairs of the list at pos, growing
    // the room geometrically so that long pen-down runs stay linear.
    void ReservePairs(CCurve& c, const std::string& line, std::size_t pos);
    // Up to max numbers at pos, separated by commas or blanks; how many were read.
    static int ReadNumbers(const std::string& line, std::size_t pos, double* out, int max);
    void UpdateMapping();
    void SetP1P2(const double* v, int n);
    void SetScaling(const double* v, int n);
    void UpdateRelativeDirection(double factor);
    void UpdateRelativeSize(double factor);
    void AddRectangle(const std::string& line, std::size_t pos, bool relative, bool filled);
    void AddWedge(const std::string& line, std::size_t pos, bool filled);
    // The label's text and where the scan goes on (npos: the line is done).
    std::size_t ParseLabel(const std::string& line, std::size_t pos);
    void AddEntityOf(CCurve& shape, bool filled);

    CQVKCurves* m_target = nullptr;
    int m_firstIndex = 0;  // entities from here on are this import's
    // What was left out: labels cut, and whether the element bound stopped the reading.
    int m_labelsCut = 0;
    bool m_elementsFull = false;
    int32_t m_absolute = 1;
    int32_t m_penUp = 1;
    CPoint2D m_filePos{0.0, 0.0};
    CPoint2D m_mmPos{0.0, 0.0};
    int32_t m_pen = 0;
    int32_t m_colorIndex = 0;
    double m_penWidth = 0.35;
    int32_t m_lineweight = 35;
    // Plotter window (P1/P2, plotter units) and user window (SC), each as
    // left, bottom, right, top; the mapping between them.
    double m_p1p2[4] = {0.0, 0.0, 279.0, 210.0};
    double m_window[4] = {0.0, 0.0, 279.0, 210.0};
    int32_t m_scaling = 0;
    int32_t m_rotated = 0;
    double m_scaleX = 1.0, m_scaleY = 1.0, m_originX = 0.0, m_originY = 0.0;
    // Labels.
    char m_terminator = 3;
    double m_direction = 0.0;
    double m_run = 0.0, m_rise = 0.0;
    int32_t m_absoluteDirection = 1;
    double m_charWidth = 2.69, m_charHeight = 1.879;
    double m_relWidth = 0.75, m_relHeight = 1.5;
    int32_t m_absoluteSize = 1;
    double m_slant = 0.0;
    // The polyline whose room ReservePairs keeps, by id, and its counts.
    int32_t m_growingId = -1;
    int64_t m_growingCount = 0;
    int64_t m_growingRoom = 0;
};

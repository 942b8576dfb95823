#pragma once
// Raster nesting of the foam-cutting wizard's parts into rectangular foam
// blocks of one size. The block and every copy of a part (grown by half the
// minimum space) are drawn into occupancy grids of one cell size; a copy goes
// where all of its occupied cells fall on free cells of the block. Copies are
// tried from the largest, positions in the scan order of the chosen side,
// orientations 0, 90, 180 and 270 degrees as enabled; a block that can take
// no more copies is followed by a new empty one. The scan jumps over the
// places a run of the copy cannot take (past the occupied run that stops
// it), passes over a whole line of the scan where a line of the block holds
// no free run as long as the longest of the copy's line that would lie on
// it, and a copy whose solid rectangles find no free rectangle as large is
// refused without a scan; all give the same place as trying every cell in
// turn.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCadDrawingList;
class CQVKCurves;
class CTextStyle;

// The quarter turns with the exact bits the placements store.
inline constexpr double kNestAngle90 = 1.5707963267948970;
inline constexpr double kNestAngle180 = 3.141592653589793;
inline constexpr double kNestAngle270 = 4.71238898038469;

enum class NestingDisposition : int32_t { Bottom = 0, Left = 1, Top = 2, Right = 3 };

// An occupancy grid of cells, row 0 at the bottom; 0 is free.
struct CNestingRaster {
    int32_t columns = 0;
    int32_t rows = 0;
    // World place of the lower-left corner of cell (0, 0), in the copy's own
    // coordinates after the orientation's turn.
    CPoint2D origin;
    std::vector<uint8_t> cells;
    // Per row, the occupied runs [first, last] of that row, in column order.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> runs;
    // The same runs packed, as the placement reads them: those of row dy are
    // rowRuns[rowStart[dy] .. rowStart[dy + 1]); the runs along column dx
    // (rows first to last) colRuns[colStart[dx] .. colStart[dx + 1]).
    std::vector<std::pair<int32_t, int32_t>> rowRuns;
    std::vector<int32_t> rowStart;
    std::vector<std::pair<int32_t, int32_t>> colRuns;
    std::vector<int32_t> colStart;
    int64_t occupied = 0;
    // The longest run of a row and of a column, and where they are: a place
    // where the block has no free run that long there is refused at once.
    int32_t widestRow = 0;
    int32_t widestRun = 0;
    int32_t tallestColumn = 0;
    int32_t tallestRun = 0;
    // Per row and per column, its longest run: a place where a line of the
    // block under one of them holds no free run that long refuses the copy
    // wherever it goes along that line.
    std::vector<int32_t> rowLongest;
    std::vector<int32_t> columnLongest;
    // The corners of the staircase of the copy's solid rectangles: (width,
    // height) pairs, widths rising and heights falling, such that each
    // rectangle of occupied cells is no larger than one of them both ways.
    // A block without a free rectangle that large refuses the copy anywhere.
    std::vector<std::pair<int32_t, int32_t>> solidCorners;

    bool Empty() const { return columns == 0; }
    // Keeps only what the placement reads (the packed runs and the sizes).
    void DropCellLists();
    bool At(int32_t x, int32_t y) const { return cells[static_cast<std::size_t>(y) * columns + x] != 0; }
};

// Polygons, each its outer ring first, then its holes.
using NestingPolygons = std::vector<std::vector<std::vector<CPoint2D>>>;

// Draws the filled polygons (outer ring first, then its holes) into a new
// grid of cells of size cell, covering box: every cell whose centre lies
// inside and every cell an edge passes through becomes occupied. Points are
// turned by angle about centre first; box is the turned extents.
CNestingRaster RasteriseRings(const NestingPolygons& polygons, double cell, const CPoint2D& centre, double angle);

class CNestingPart {
public:
    CNestingPart();
    ~CNestingPart();
    CNestingPart(const CNestingPart&) = delete;
    CNestingPart& operator=(const CNestingPart&) = delete;

    // A copy of the part's entities, scaled and turned about their extents'
    // centre, named after the part, and moved so that the extents' lower-left
    // corner lies at (offset, offset).
    bool Init(const CQVKCurves& part, double rotation, double scale, const std::string& partName, double offset);
    // The occupancy grids of the enabled orientations (0, 90, 180, 270
    // degrees); false when orientation 0 cannot be made (the copy then stays
    // unplaced, and no other orientation is made).
    // outlineSeconds, when given, grows by the time spent on the outlines.
    // The grown regions are made in scratch when it is given (emptied first
    // and left holding them): a nesting of many parts makes one collection
    // and not one a part.
    bool BuildRasters(const std::array<bool, 4>& enabled, double cell, double* outlineSeconds = nullptr,
                      CQVKCurves* scratch = nullptr);
    void FreeRasters();
    bool HasRasters() const { return m_rasters != nullptr; }
    // The rasters are alike for every copy of a part: they are shared.
    std::shared_ptr<const std::array<CNestingRaster, 4>> SharedRasters() const { return m_rasters; }
    void UseRasters(std::shared_ptr<const std::array<CNestingRaster, 4>> rasters) { m_rasters = std::move(rasters); }

    CQVKCurves& Entities() { return *m_entities; }
    const CQVKCurves& Entities() const { return *m_entities; }
    const CNestingRaster& Raster(int orientation) const;
    // The centre of the copy's own extents, about which its orientations turn.
    CPoint2D Centre() const { return m_centre; }

    std::string partName;
    int32_t copyNumber = 0;  // from 1
    int32_t group = 0;       // which added part this is a copy of
    double area = 0.0;
    double offsetDistance = 0.0;
    int32_t placed = 0;
    CPoint2D position;
    int32_t blockNumber = -1;
    double rotationAngle = 0.0;

private:
    std::unique_ptr<CQVKCurves> m_entities;
    CPoint2D m_centre;
    std::shared_ptr<const std::array<CNestingRaster, 4>> m_rasters;
};

using CNestingPartArray = std::vector<std::unique_ptr<CNestingPart>>;

// What the fit tests did, for the benchmark.
struct NestingCounters {
    uint64_t fitTests = 0;
    uint64_t cellReads = 0;
    // Copies refused by the free-rectangle table without a scan, and how
    // often the table was made.
    uint64_t rectangleRefusals = 0;
    uint64_t rectangleTables = 0;
    // Seconds spent making the parts' grids (grown outlines and rasters),
    // and of those, growing the outlines and reading their points; summed
    // over the threads that made them.
    double gridSeconds = 0.0;
    double outlineSeconds = 0.0;
};

class CNesting {
public:
    // How a copy's place is found: Cells tries every place of the scan in
    // turn and reads the copy's occupied cells one by one there; Runs reads
    // the copy's runs of occupied cells against the block's free runs and
    // jumps over the places a run cannot take. Both give the same placements.
    enum class FitMethod { Cells, Runs };

    CNesting(double minimumSpace, double blockWidth, double blockHeight);
    ~CNesting();
    CNesting(const CNesting&) = delete;
    CNesting& operator=(const CNesting&) = delete;

    // Copies of a part; false when the part has no entity.
    bool AddPart(const CQVKCurves& part, double rotation, double scale, int copies, const std::string& partName);
    // Places every copy that fits; 1.
    int Run();
    // One drawing per used block, appended to the list: the block's outline
    // as four lines, the copies on layer "Parts", and with labels the names
    // of the copies' entities on layer "Labels".
    void BuildBlockDrawings(CCadDrawingList& blocks, const std::string& partsLayer, const std::string& labelsLayer,
                            bool addLabels, const CTextStyle& labelStyle);

    // The copies that fit into no block, as "name copy" texts.
    std::vector<std::string> UnplacedCopies() const;
    int BlockCount() const { return m_blockCount; }
    const CNestingPartArray& Parts() const { return m_parts; }

    // The cell size and grid of the block (SetupBlockGrid's result).
    double CellSize() const { return m_cell; }
    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }
    bool SetupBlockGrid();

    int32_t precision = 1;
    NestingDisposition disposition = NestingDisposition::Bottom;
    bool rotation90 = false;
    bool rotation180 = false;
    bool rotation270 = false;
    FitMethod fitMethod = FitMethod::Runs;
    // Threads that make the parts' grids (0: one per hardware thread; 1:
    // the placing's own thread, one part after the other). The placements
    // are the same for any number.
    int threads = 0;
    NestingCounters counters;

private:
    class RasterMaker;

    struct Place {
        int32_t x = 0;
        int32_t y = 0;
        int orientation = -1;
    };

    void SortByArea();
    bool FitsAt(const CNestingRaster& r, int32_t x, int32_t y);
    // The first place of the scan order where a copy fits (orientation -1: none).
    Place ScanEveryPlace(const CNestingPart& part, const std::array<bool, 4>& enabled, int32_t xEnd, int32_t yEnd);
    Place ScanRuns(const CNestingPart& part, const std::array<bool, 4>& enabled, int32_t xEnd, int32_t yEnd);
    // The rank in the scan order of the place, and the place of a rank.
    int64_t Rank(int32_t x, int32_t y) const;
    // The first rank below limit where r fits, or limit.
    int64_t FirstFitRows(const CNestingRaster& r, int32_t xLimit, int32_t yLimit, int64_t limit);
    int64_t FirstFitColumns(const CNestingRaster& r, int32_t xLimit, int32_t yLimit, int64_t limit);
    bool ObtainRasters(std::size_t index, const std::array<bool, 4>& enabled);
    void Stamp(const CNestingRaster& r, int32_t x, int32_t y);
    void ClearBlockGrid();
    void UpdateFreeRuns(int32_t row);
    void UpdateFreeUp(int32_t column);
    void UpdateLongest();
    // Whether the block may still hold a free rectangle as large as each
    // solid corner of r (false: r fits nowhere).
    bool FreeRectanglesAllow(const CNestingRaster& r);

    double m_space;
    double m_width;
    double m_height;
    double m_cell = 1.0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    CPoint2D m_blockOrigin;
    std::vector<uint8_t> m_block;
    // Per block cell, the number of free cells from it to the right, ending
    // at the first occupied one: a run of the copy fits where this reaches.
    std::vector<int32_t> m_freeRight;
    // Per block cell, the free cells from it upwards; per row and per column
    // the longest free run; the free cells of the block.
    std::vector<int32_t> m_freeUp;
    // Per block cell, the occupied cells from it to the right and upwards
    // (0 on a free cell): a run stopped by an occupied cell cannot start
    // anywhere in the occupied run that follows either, so the scan jumps
    // past both.
    std::vector<int32_t> m_takenRight;
    std::vector<int32_t> m_takenUp;
    std::vector<int32_t> m_rowLongest;
    std::vector<int32_t> m_columnLongest;
    // The longest free run of all rows and of all columns.
    int32_t m_longestRow = 0;
    int32_t m_longestColumn = 0;
    int64_t m_freeCells = 0;
    // Per width w - 1, the tallest free rectangle at least w wide, as of the
    // placement count m_tallestAt: the block only fills, so an older table
    // still bounds it from above. Remade only when a copy found no place
    // since the last placement left the table old (the block is then full
    // enough that refusals pay).
    std::vector<int32_t> m_tallestFree;
    int64_t m_tallestAt = -1;
    int64_t m_placements = 0;
    bool m_lastRefused = false;
    // Per part, of its copies, the rasters of the copies not yet placed
    // (made when the first copy is tried, freed when the last is placed).
    std::vector<std::shared_ptr<const std::array<CNestingRaster, 4>>> m_groupRasters;
    std::vector<int32_t> m_groupUnplaced;
    std::vector<int8_t> m_groupUsable;
    CNestingPartArray m_parts;
    // Where the parts' grown regions are made, one part after the other.
    std::unique_ptr<CQVKCurves> m_grown;
    // With more than one thread: the grids made ahead, per part its place
    // in the order they are made.
    std::unique_ptr<RasterMaker> m_maker;
    std::vector<std::size_t> m_groupMade;
    int32_t m_groups = 0;
    int m_blockCount = 0;
};

#pragma once
// What the Grid cut dialog does, without its window: many copies of one
// part's cutting path laid in a grid of equal cells over the foam block and
// joined in a serpentine order, the preview of block, parts and path, and the
// settings. The path lives in the logic's own engine, which only holds it.

#include "cam/hotwire/CutLogicBase.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"

#include <string>

// The values of the dialog's controls, lengths in millimetres.
struct GridCutValues {
    double blockWidth = 100.0;
    double blockHeight = 100.0;
    double offsetX = 10.0;
    double offsetY = 10.0;
    int backToHome = 1;
    int columns = 2;
    int rows = 2;
    double columnSpace = 10.0;
    double rowSpace = 10.0;
    double safe = 10.0;
    int applyFast = 1;
    int showArrows = 1;
    int application = 0;
};

// How the block is made to hold the grid when it is too small.
enum class GridBlockSizing {
    Grow,  // enlarge it without asking (on opening)
    Ask,   // ask first; the grid is built either way
};

class CGridCutLogic : public CCutLogicBase {
public:
    static constexpr const char* kSection = "GridCut";
    static constexpr int kTooSmallBlock = 64697;
    static constexpr const char* kTooSmallBlockText = "The Foam Block dimensions are too small to include the "
                                                      "Parts.\nDo you want to apply the minimal requested size?";
    static constexpr int kFillTransparency = 75;
    static constexpr int kBlockFillColour = 2;
    static constexpr int kPartFillColour = 1;
    static constexpr int kAxisColour = 252;
    static constexpr int32_t kAxisPen = 2;

    void ReadSettings(const IniFilePath& store);
    // The lower limits applied, then every key written.
    void WriteSettings(const IniFilePath& store);

    GridCutValues values;

    // Filled by the caller: the part's regions where its path was made, that
    // path, its kerf (0 when it applied none) and its dwell points.
    CQVKCurves& PartDrawing() { return m_partDrawing; }
    CQVKCurves& PartPath() { return m_partPath; }
    double kerf = 0.0;
    CPointList dwellPoints;
    // The caller's path mode, safe distance and parts offset.
    void InitFromPath(const CCuttingPath& source);
    // All of the above from a cut whose parts lie at the origin and were
    // placed at the engine's parts origin.
    void FillFromCut(const CQVKCurves& parts, const CCuttingPath& source, double sourceKerf);
    // The same with the parts of a block drawing: its regions alone (other
    // entities of the block are not parts), moved by (dx, dy).
    void FillFromBlock(const CQVKCurves& block, double dx, double dy, const CCuttingPath& source, double sourceKerf);

    // Part drawing, path and dwell points moved so that the drawing's
    // lower-left corner is at (kerf, kerf).
    void NormalizeParts();

    // The grid path, built into the engine and shown in the preview. The
    // settings are written first.
    void CreateGridPath(GridBlockSizing sizing, const IniFilePath& store);

    double CellWidth() const { return m_cellWidth; }
    double CellHeight() const { return m_cellHeight; }
    double GridWidth() const { return m_cellWidth * values.columns; }
    double GridHeight() const { return m_cellHeight * values.rows; }
    double BottomGap() const { return m_bottomGap; }
    // The grid's width and height with the unit.
    const std::string& GridWidthText() const { return m_gridWidthText; }
    const std::string& GridHeightText() const { return m_gridHeightText; }
    // The part path inside one cell, as the last creation laid it.
    const CQVKCurves& CellPath() const { return m_cellPath; }

    // Block, axes, the parts of every cell and the path.
    void RebuildPreview();

    // The engine's home-out after a new path or new advanced settings.
    void AdjustHomeOut();

private:
    // The rest of a fill from a cut: the parts moved by (dx, dy), the source's path, dwell points and settings.
    void FillFromPath(double dx, double dy, const CCuttingPath& source, double sourceKerf);
    void JoinToCellCorner(CQVKCurves& local, CPoint2D& entry, CPoint2D& exit) const;
    void AppendPartPath(CQVKCurves& path, const CQVKCurves& local, double dx, double dy) const;

    CQVKCurves m_partDrawing;
    CQVKCurves m_partPath;
    CQVKCurves m_cellParts;
    CQVKCurves m_cellPath;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    double m_bottomGap = 0.0;
    std::string m_gridWidthText;
    std::string m_gridHeightText;
};

// The block, and the two axis lines from the origin to 10 beyond the
// drawing's right and top: the start of the Grid and Laminated previews.
void AddBlockPreview(CQVKCurves& preview, double left, double bottom, double width, double height);

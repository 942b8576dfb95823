// Handle class over one DXF drawing database: the current layer, line type,
// styles, colour and block that the add methods use, and the load and save
// of the whole drawing.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dxf/DxfDatabase.h"
#include "exchange/dxf/DxfFile.h"
#include "exchange/dxf/DxfPainter.h"

class CQVKCurves;
class CLinePatternTable;
class CTextStyleTable;
class CDimensionStyleTable;
class CLayerTable;
class CCurve;

class CDxfDrawing {
public:
    CDxfDrawing() = default;

    // Creates the database when none exists and resets the current state;
    // false when one already exists.
    bool Create();
    void Destroy();
    DxfDatabase* Database() { return m_db.get(); }
    const DxfDatabase* Database() const { return m_db.get(); }

    // Reads a file into the model space; on failure the database is as it was.
    // why: on failure, what the reader expected and where (see DxfLoadFile).
    bool LoadDxf(const std::filesystem::path& file_name, DxfProgressSink* progress = nullptr,
                 std::string* why = nullptr);
    // Writes the drawing; on failure the old file is as it was.
    bool SaveDxf(const std::filesystem::path& file_name, DxfProgressSink* progress = nullptr) const;

    DxfHandle AddTableEntry(const DxfTableRecord& record);
    DxfHandle AddLayer(const DxfLayerRecord& record) { return AddTableEntry(record); }
    DxfHandle AddLineType(const DxfLineTypeRecord& record) { return AddTableEntry(record); }
    DxfHandle AddTextStyle(const DxfTextStyleRecord& record) { return AddTableEntry(record); }
    DxfHandle AddDimStyle(const DxfDimStyleRecord& record) { return AddTableEntry(record); }

    bool SetCurrentLayer(std::string_view name);
    // Empty name: by layer.
    bool SetCurrentLineType(std::string_view name);
    bool SetCurrentTextStyle(std::string_view name);
    bool SetCurrentDimStyle(std::string_view name);
    void SetCurrentColor(int16_t color);
    void SetCurrentLineWeight(int16_t weight);
    void SetCurrentThickness(double thickness);

    // Adds a block; with a file name, that file's entities fill it. The
    // block's handle, or 0.
    DxfHandle AddBlock(const DxfBlockRecord& record, const std::filesystem::path* file_name = nullptr);
    // 0: new entities go to the model space.
    bool SetCurrentBlock(DxfHandle block);
    DxfHandle FindBlock(std::string_view name) const;
    // "*" and the letter when no block has that name, else that name
    // followed by the first free number. Blocks are never taken out, so the
    // search for a letter goes on from where it last stopped.
    std::string MakeUniqueBlockName(char letter) const;

    DxfHandle AddEntity(DxfHandle block, const DxfEntityHeader& header, DxfEntityData data);
    DxfHandle AddLine(double x1, double y1, double x2, double y2);
    DxfHandle AddPoint(double x, double y);
    DxfHandle AddCircle(double x, double y, double radius);
    DxfHandle AddArc(double x, double y, double radius, double start_angle, double end_angle);
    DxfHandle AddSolid(const DxfPoint3 corners[4]);
    DxfHandle AddText(const std::string& text, double x, double y, double x2, double y2, double height,
                      uint16_t justification, double rotation, double width_factor);
    DxfHandle AddPolyline(const std::vector<DxfVertex>& vertices, int16_t flags, double elevation);
    DxfHandle AddSpline(const DxfSplineData& spline);
    DxfHandle AddInsert(DxfHandle block, double x, double y, double x_scale, double y_scale, double rotation);
    DxfHandle AddInsertByName(std::string_view block_name, double x, double y, double x_scale, double y_scale,
                              double rotation);
    // A DIMENSION of a dimension entity (kinds 17 to 21) drawn by the named
    // block, in the current dimension style, its style's variables as
    // overrides; other kinds give a type 0 without points. 0 when the block
    // does not exist.
    DxfHandle AddDimension(const CCurve& dimension, std::string_view block_name);

    // --- into the program's tables ------------------------------------------------------------
    // With replace the table is emptied first and every entry added; without
    // it only names the table lacks are added (layers of the same name are
    // updated). Entries the table refuses are dropped.
    void ImportLineTypes(CLinePatternTable& patterns, double& line_type_scale, bool replace) const;
    void ImportTextStyles(CTextStyleTable& styles, bool replace) const;
    bool ImportDimStyles(CDimensionStyleTable& styles, const CTextStyleTable& text_styles, bool replace) const;
    void ImportLayers(const CLinePatternTable& patterns, CLayerTable& layers, bool replace) const;
    // Block definitions of the blocks that hold entities, filled with their
    // converted entities; false when the collection has no block table.
    // A stop asked through progress ends the import early (false).
    bool ImportBlocks(CQVKCurves& curves, bool replace, DxfProgressSink* progress = nullptr);
    // Converts the model space into the collection.
    bool ToCurves(CQVKCurves& curves, DxfProgressSink* progress = nullptr);

    // Copies the blocks of another DXF file into this drawing on the current
    // layer "0"; a block whose name exists gives its entities to the model
    // space. False when the file could not be read (nothing merged).
    bool MergeBlocksFromFile(const std::filesystem::path& file_name);
    void GetLayerList(std::vector<std::string>& names, std::vector<int32_t>& on) const;
    void SetLayerVisibility(const std::vector<std::string>& names, const std::vector<int32_t>& on);

    // --- painting --------------------------------------------------------------------------------
    void Paint(IRenderDevice& device, DxfProgressSink* stop = nullptr);
    void SetViewWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    DxfViewRecord GetView() const;
    void SetView(const DxfViewRecord& view);
    DxfRect GetExtents() const;
    void ZoomExtents(const DxfRect* rect = nullptr);

private:
    DxfHandle AddKind(DxfEntityKind kind, DxfEntityData data);

    std::unique_ptr<DxfDatabase> m_db;
    DxfHandle m_layer = 0;
    DxfHandle m_line_type = 0;
    DxfHandle m_dim_style = 0;
    DxfHandle m_text_style = 0;
    int16_t m_color = 256;
    int16_t m_line_weight = 0;
    double m_thickness = 0.0;
    DxfHandle m_block = 0;
    DxfEntityHeader m_template;
    // Per letter, the number below which every unique block name is taken.
    mutable std::map<char, int> m_unique_from;
};

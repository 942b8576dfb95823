/*
 * Owns one drawing database and passes work on to the Dxf functions that operate on it. The
 * setters keep the current properties in an entity header used as a template; the add methods for
 * single shapes copy it, set the kind and put the entity into the current block. Create has to
 * come first: without a database, adding gives 0, loading and saving give false, and painting does
 * nothing. Names are resolved to handles when a setter is called, and handle 0 as the block stands
 * for the model space.
 */
#include "exchange/dxf/CDxfDrawing.h"

// Resets the current state together with the new database, since handles kept from an earlier one
// would mean nothing in it.
bool CDxfDrawing::Create()
{
    if (m_db)
        return false;
    m_db = std::make_unique<DxfDatabase>();
    m_layer = m_line_type = m_dim_style = m_text_style = m_block = 0;
    m_color = 256;
    m_line_weight = 0;
    m_thickness = 0.0;
    m_template = DxfEntityHeader{};
    m_template.color = 256;
    m_template.line_weight = 0;
    m_template.extrusion = DxfPoint3{0.0, 0.0, 0.0};
    // The new database has none of the old blocks, so numbering must start again for every letter.
    m_unique_from.clear();
    return true;
}

// The current handles stay set, but adding does nothing without a database and Create clears them
// before the next one is used.
void CDxfDrawing::Destroy()
{
    m_db.reset();
}

bool CDxfDrawing::LoadDxf(const std::filesystem::path& file_name, DxfProgressSink* progress, std::string* why)
{
    return m_db && DxfLoadFile(*m_db, 0, file_name, progress, why);
}

bool CDxfDrawing::SaveDxf(const std::filesystem::path& file_name, DxfProgressSink* progress) const
{
    return m_db && DxfSaveFile(*m_db, file_name, progress);
}

DxfHandle CDxfDrawing::AddTableEntry(const DxfTableRecord& record)
{
    return m_db ? DxfAddTableEntry(*m_db, record) : 0;
}

// Also puts the line type back to 0, by layer, so a caller that wants another line type must set
// it after the layer. An unknown name changes nothing.
bool CDxfDrawing::SetCurrentLayer(std::string_view name)
{
    const DxfLayerRecord* l = m_db ? DxfLayerByName(*m_db, name) : nullptr;
    if (!l)
        return false;
    m_layer = m_template.layer = l->handle;
    m_line_type = m_template.line_type = 0;
    return true;
}

bool CDxfDrawing::SetCurrentLineType(std::string_view name)
{
    if (!m_db)
        return false;
    if (name.empty()) {
        m_line_type = m_template.line_type = 0;
        return true;
    }
    const DxfLineTypeRecord* lt = DxfLineTypeByName(*m_db, name);
    if (!lt)
        return false;
    m_line_type = m_template.line_type = lt->handle;
    return true;
}

// The style is not part of the entity template; AddText copies the handle into each text, so a
// later change does not affect texts already added.
bool CDxfDrawing::SetCurrentTextStyle(std::string_view name)
{
    const DxfTextStyleRecord* s = m_db ? DxfTextStyleByName(*m_db, name) : nullptr;
    if (!s)
        return false;
    m_text_style = s->handle;
    return true;
}

bool CDxfDrawing::SetCurrentDimStyle(std::string_view name)
{
    const DxfDimStyleRecord* s = m_db ? DxfDimStyleByName(*m_db, name) : nullptr;
    if (!s)
        return false;
    m_dim_style = s->handle;
    return true;
}

void CDxfDrawing::SetCurrentColor(int16_t color)
{
    m_color = m_template.color = color;
}

void CDxfDrawing::SetCurrentLineWeight(int16_t weight)
{
    m_line_weight = m_template.line_weight = weight;
}

void CDxfDrawing::SetCurrentThickness(double thickness)
{
    m_thickness = m_template.thickness = thickness;
}

// The block must exist before the file is read, because its handle is the target that the loaded
// entities go into; LoadDxf passes 0 there for the model space.
DxfHandle CDxfDrawing::AddBlock(const DxfBlockRecord& record, const std::filesystem::path* file_name)
{
    if (!m_db)
        return 0;
    const DxfHandle h = DxfAddBlock(*m_db, record);
    if (h != 0 && file_name)
        DxfLoadFile(*m_db, h, *file_name);
    return h;
}

// Zero is accepted even without a database; any other handle must belong to an existing block, and
// a refused one leaves the current block as it was.
bool CDxfDrawing::SetCurrentBlock(DxfHandle block)
{
    if (block != 0 && (!m_db || !DxfBlockByHandle(*m_db, block)))
        return false;
    m_block = block;
    return true;
}

DxfHandle CDxfDrawing::FindBlock(std::string_view name) const
{
    if (!m_db)
        return 0;
    for (const DxfBlock& b : m_db->blocks)
        if (DxfSameName(b.record.name, name))
            return b.record.handle;
    return 0;
}

// With "*D" and "*D1" present, the counter goes from 0 to 2 and the result is "*D2". The name is
// not reserved: until a block with it is added, the next call returns the same one. The counter is
// a reference into the map, so its progress is kept between calls.
std::string CDxfDrawing::MakeUniqueBlockName(char letter) const
{
    const std::string base = std::string("*") + letter;
    for (int& next = m_unique_from[letter];; ++next) {
        std::string name = next == 0 ? base : base + std::to_string(next);
        if (FindBlock(name) == 0)
            return name;
    }
}

// Uses the given block and header as they are and ignores the current state; AddKind is the way in
// that applies it.
DxfHandle CDxfDrawing::AddEntity(DxfHandle block, const DxfEntityHeader& header, DxfEntityData data)
{
    return m_db ? DxfAddEntity(*m_db, block, header, std::move(data)) : 0;
}

// Works on a copy of the template, so the kind does not stay in the current state. The data must
// be of the type that belongs to kind, as this method does not compare them.
DxfHandle CDxfDrawing::AddKind(DxfEntityKind kind, DxfEntityData data)
{
    DxfEntityHeader h = m_template;
    h.kind = kind;
    return AddEntity(m_block, h, std::move(data));
}

DxfHandle CDxfDrawing::AddLine(double x1, double y1, double x2, double y2)
{
    return AddKind(DxfEntityKind::Line, DxfLineData{{x1, y1, 0.0}, {x2, y2, 0.0}});
}

DxfHandle CDxfDrawing::AddPoint(double x, double y)
{
    return AddKind(DxfEntityKind::Point, DxfPointData{{x, y, 0.0}});
}

DxfHandle CDxfDrawing::AddCircle(double x, double y, double radius)
{
    return AddKind(DxfEntityKind::Circle, DxfCircleData{{x, y, 0.0}, radius});
}

DxfHandle CDxfDrawing::AddArc(double x, double y, double radius, double start_angle, double end_angle)
{
    return AddKind(DxfEntityKind::Arc, DxfArcData{{x, y, 0.0}, radius, start_angle, end_angle});
}

// The pointer must lead to four points; they are taken over in the given order.
DxfHandle CDxfDrawing::AddSolid(const DxfPoint3 corners[4])
{
    DxfSolidData d;
    for (std::size_t i = 0; i < 4; ++i)
        d.corners[i] = corners[i];
    return AddKind(DxfEntityKind::Solid, d);
}

// The text passes through DxfCopyText with the limit DXF_TEXT_WIDTH before it is stored. Both
// points get a z of 0, as in the other flat shapes.
DxfHandle CDxfDrawing::AddText(const std::string& text, double x, double y, double x2, double y2, double height,
                               uint16_t justification, double rotation, double width_factor)
{
    DxfTextData d;
    d.text = DxfCopyText(text, DXF_TEXT_WIDTH);
    d.point = {x, y, 0.0};
    d.second = {x2, y2, 0.0};
    d.height = height;
    d.justification = justification;
    d.rotation = rotation;
    d.width_factor = width_factor;
    d.style = m_text_style;
    return AddKind(DxfEntityKind::Text, DxfBoxed<DxfTextData>(std::move(d)));
}

DxfHandle CDxfDrawing::AddPolyline(const std::vector<DxfVertex>& vertices, int16_t flags, double elevation)
{
    return AddKind(DxfEntityKind::Polyline, DxfPolylineData{vertices, flags, elevation});
}

DxfHandle CDxfDrawing::AddSpline(const DxfSplineData& spline)
{
    return AddKind(DxfEntityKind::Spline, DxfBoxed<DxfSplineData>(spline));
}

// Two blocks are involved: the argument is the one being inserted, while the reference itself goes
// into the current block. The handle is not checked here; AddInsertByName refuses an unknown name
// before it gets this far.
DxfHandle CDxfDrawing::AddInsert(DxfHandle block, double x, double y, double x_scale, double y_scale, double rotation)
{
    DxfInsertData d;
    d.point = {x, y, 0.0};
    d.x_scale = x_scale;
    d.y_scale = y_scale;
    d.z_scale = 1.0;
    d.rotation = rotation;
    d.block = block;
    return AddKind(DxfEntityKind::Insert, std::move(d));
}

DxfHandle CDxfDrawing::AddInsertByName(std::string_view block_name, double x, double y, double x_scale, double y_scale,
                                       double rotation)
{
    const DxfHandle b = FindBlock(block_name);
    if (b == 0)
        return 0;
    return AddInsert(b, x, y, x_scale, y_scale, rotation);
}

// Painting and the view, through the painter's functions on the database.

void CDxfDrawing::Paint(IRenderDevice& device, DxfProgressSink* stop)
{
    if (m_db)
        DxfPaint(*m_db, device, stop);
}

void CDxfDrawing::SetViewWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_db)
        DxfSetViewWindow(*m_db, x, y, width, height);
}

// Without a database the result is a default record, so a caller cannot tell from it alone whether
// a drawing exists; GetExtents behaves the same way.
DxfViewRecord CDxfDrawing::GetView() const
{
    return m_db ? DxfGetView(*m_db) : DxfViewRecord{};
}

void CDxfDrawing::SetView(const DxfViewRecord& view)
{
    if (m_db)
        DxfSetView(*m_db, view);
}

DxfRect CDxfDrawing::GetExtents() const
{
    return m_db ? DxfGetExtents(*m_db) : DxfRect{};
}

void CDxfDrawing::ZoomExtents(const DxfRect* rect)
{
    if (m_db)
        DxfZoomExtents(*m_db, rect);
}

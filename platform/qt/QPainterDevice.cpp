/*
 * Turns device-context style drawing calls into QPainter calls, for an image in memory or a PDF
 * file. Drawing state lives in m_state and is turned into Qt pens, brushes and composition modes
 * when a figure is drawn, while the transform and the clip go to the painter at once. While a path
 * is open, figures are mapped to device pixels and gathered instead of painted, and SelectClipPath
 * later makes them the clip. Thin solid lines and single pixels skip the painter and go straight
 * into the image when DirectPixels allows it. The derived class must begin the painter before it
 * calls Start, and end it before its paint device is destroyed.
 */
#include "platform/qt/QPainterDevice.h"

#include "platform/base/Encoding.h"
#include "platform/gdi/MemoryDevice.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Em size for a font whose lfHeight is 0, which names no size of its own.
constexpr int kDefaultEmPixels = 12;
// Size at which a font's cell-to-em ratio is read.
constexpr double kReferencePixels = 1000.0;

QColor ToQColor(ColorRef c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Bytes that are no UTF-8 read as Windows-1252 bytes, as the font service reads them.
QString ToQString(std::string_view utf8)
{
    // Decoding goes through code points because QString::fromUtf8 would put replacement characters
    // where bytes are no valid UTF-8. The length is passed on, so a zero character inside the text
    // does not end it.
    const std::u32string codes = Utf8CodePoints(utf8);
    return QString::fromUcs4(codes.data(), static_cast<qsizetype>(codes.size()));
}

QPoint ToQPoint(DevicePoint p)
{
    return QPoint(p.x, p.y);
}

// The rectangle whose outline runs through both corners.
QRectF Box(const DeviceRect& r)
{
    // Unlike Area, the right and bottom edges belong to the figure: corners 0 and 10 give an
    // outline through columns 0 and 10, eleven pixels across with a thin pen.
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized();
}

// A blit area: from left, top up to but not including right, bottom.
QRect Area(const DeviceRect& r)
{
    // Corners may come in either order. Left 10 and right 13 give columns 10, 11 and 12, and so do
    // left 13 and right 10.
    return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                 QSize(std::abs(r.right - r.left), std::abs(r.bottom - r.top)));
}

// Parametric angle in degrees, counter-clockwise as seen, of the ray from the
// box's centre through the point.
double RayAngle(const QRectF& box, DevicePoint p)
{
    // A flat box has a zero radius; the tiny minimum keeps the divisions below finite.
    const double rx = std::max(box.width() / 2, 1e-9);
    const double ry = std::max(box.height() / 2, 1e-9);
    const QPointF c = box.center();
    // Dividing by the radii turns the ellipse into a circle, which gives the angle Qt's arc calls
    // expect. The minus is there because y grows downwards: in a box from (0, 0) to (100, 50) the
    // point (50, 0) is at 90 degrees.
    return std::atan2(-(p.y - c.y()) / ry, (p.x - c.x()) / rx) * 180.0 / std::numbers::pi;
}

// The bitmap's rectangle as an image sharing its pixels; alpha counts only when asked.
QImage View(const CRgbaBitmap& source, const DeviceRect& sourceRect, bool alpha)
{
    // This image only wraps the bitmap's memory, four bytes to a pixel with no row padding, so the
    // source must not be empty.
    const QImage whole(source.Row(0), source.Width(), source.Height(), source.Width() * 4,
                       alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    const QRect area = Area(sourceRect).intersected(whole.rect());
    // The copy owns its pixels, so the result does not depend on the source bitmap afterwards.
    return whole.copy(area);
}

// 16.16 fixed-point quotient of two 26.6 values.
int32_t FixedDiv(int32_t x, int32_t y)
{
    // The product needs 64 bits: 512 pixels are 32768 in 26.6, and times 65536 that no longer fits
    // 32. The caller passes the longer axis as y, so the divisor is not zero and the quotient
    // stays within plus or minus 65536.
    return static_cast<int32_t>(static_cast<int64_t>(x) * 65536 / y);
}

// The pixels of an aliased one-pixel line with flat ends between two pixel
// centres, as the painter sets them: the minor coordinate is stepped in 16.16
// fixed point along the major axis, from the smaller major end up to but not
// including the larger one; a line of no length is its one pixel.
template <class Plot>
void WalkThinLine(DevicePoint a, DevicePoint b, Plot&& plot)
{
    constexpr int32_t kSub = 64;  // 26.6 sub-pixels
    constexpr int32_t kHalf = kSub / 2;
    constexpr int kSubShift = 6;
    constexpr int kFixedShift = 16;
    constexpr int kToFixed = kFixedShift - kSubShift;
    int32_t x1 = a.x * kSub, y1 = a.y * kSub, x2 = b.x * kSub, y2 = b.y * kSub;
    if (x1 == x2 && y1 == y2) {
        plot(a.x, a.y);
        return;
    }
    // Stepping along the longer axis gives one pixel per step without gaps. For steep lines x and
    // y trade places here and are traded back when plotting.
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    // Now x is the major axis.
    if (x1 > x2) {
        // Walking from the smaller end makes a line set the same pixels in both directions, so the
        // pixel left out is the one at the larger major end, which can be the line's start.
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // From (0, 0) to (4, 2) this is 32768, half a pixel down per column.
    const int32_t inc = FixedDiv(y2 - y1, x2 - x1);
    int32_t minor = y1 * (1 << kToFixed);
    int32_t major = (x1 + kHalf) >> kSubShift;
    const int32_t majorEnd = (x2 + kHalf) >> kSubShift;
    if (major == majorEnd)
        return;
    // A rising minor coordinate starts half a step further on, a falling one exactly on its start.
    // For (0, 0) to (4, 2) minor starts at 16384, and the pixels are (0, 0), (1, 0), (2, 1) and
    // (3, 1). Either way the pixels stay within the box of the two ends, which the direct write in
    // LineTo relies on.
    const int32_t round = inc > 0 ? kHalf : 0;
    minor += (major * kSub + round - x1) * inc >> kSubShift;
    do {
        if (steep)
            plot(minor >> kFixedShift, major);
        else
            plot(major, minor >> kFixedShift);
        minor += inc;
    } while (++major < majorEnd);
}

}  // namespace

// A resolution of zero or less becomes 96, so the millimetre sizes in GetDeviceCaps never divide
// by zero. The painter is not begun here, because the paint device belongs to the derived class
// and does not exist yet.
CQPainterDevice::CQPainterDevice(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, bool raster)
    : m_width(width), m_height(height), m_dpiX(dpiX > 0 ? dpiX : 96), m_dpiY(dpiY > 0 ? dpiY : 96), m_raster(raster)
{
}

CQPainterDevice::~CQPainterDevice() = default;

void CQPainterDevice::Start()
{
    ResetState();
}

// Also forgets the saved levels, so level numbers returned by SaveDC earlier no longer count. The
// painter is brought in line with the default state only when it is active, which is why the owner
// begins it first.
void CQPainterDevice::ResetState()
{
    m_state = State{};
    m_saved.clear();
    m_position = {};
    m_openPath.reset();
    m_closedPath.reset();
    m_linePen.reset();
    if (!m_painter.isActive())
        return;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setWorldTransform(QTransform());
    m_painter.setClipping(false);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setBrushOrigin(0, 0);
}

// Levels count from 1. The current position and the paths are kept outside m_state, so RestoreDC
// leaves them as they are.
int CQPainterDevice::SaveDC()
{
    m_saved.push_back(m_state);
    m_painter.save();
    return static_cast<int>(m_saved.size());
}

bool CQPainterDevice::RestoreDC(int level)
{
    if (level <= 0 || level > static_cast<int>(m_saved.size()))
        return false;
    // Unwinds down to and including the given level: with three levels saved, RestoreDC(2) drops
    // the third and second and leaves the state as it was at the second SaveDC. The painter is
    // restored once per level so that both stacks keep step.
    while (static_cast<int>(m_saved.size()) >= level) {
        m_state = m_saved.back();
        m_saved.pop_back();
        m_painter.restore();
        // The restore may have brought back another painter pen, so the next line must set its
        // own.
        m_linePen.reset();
    }
    return true;
}

QFont CQPainterDevice::MakeFont(const LogFont& font) const
{
    QFont f(QString::fromStdString(m_faceSubstitute.empty() ? font.lfFaceName : m_faceSubstitute));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Weight 0 stands for no preference and becomes normal, 400; other values are held to the 1 to
    // 1000 that QFont accepts.
    f.setWeight(QFont::Weight(font.lfWeight == 0 ? 400 : std::clamp(font.lfWeight, 1, 1000)));
    f.setItalic(font.lfItalic != 0);
    f.setUnderline(font.lfUnderline != 0);
    int em = kDefaultEmPixels;
    if (font.lfHeight < 0) {
        // A negative height is the em size itself and needs no conversion.
        em = -font.lfHeight;
    } else if (font.lfHeight > 0) {
        // A positive height is the cell: ascent plus descent.
        QFont reference = f;
        // Measuring at a large size keeps rounding out of the ratio. If ascent and descent add up
        // to 1200 at 1000 pixels, a cell of 24 gives an em of 20.
        reference.setPixelSize(static_cast<int>(kReferencePixels));
        const QFontMetricsF m(reference);
        const double cell = m.ascent() + m.descent();
        em = cell > 0 ? static_cast<int>(std::lround(font.lfHeight * kReferencePixels / cell)) : font.lfHeight;
    }
    // QFont takes only pixel sizes above zero, and a small cell height can round down to 0.
    f.setPixelSize(std::max(em, 1));
    return f;
}

// Keeps the LogFont for GetFont and builds the QFont once for all later text calls. A face
// substitute set afterwards therefore shows only from the next SetFont on.
bool CQPainterDevice::SetFont(const LogFont& font)
{
    m_state.font = font;
    m_state.hasFont = true;
    m_state.qfont = MakeFont(font);
    // MakeFont starts from a new QFont, so the character spacing has to be put on again.
    m_state.qfont.setLetterSpacing(QFont::AbsoluteSpacing, m_state.extra);
    return true;
}

int32_t CQPainterDevice::SetTextCharacterExtra(int32_t extra)
{
    const int32_t previous = std::exchange(m_state.extra, extra);
    m_state.qfont.setLetterSpacing(QFont::AbsoluteSpacing, extra);
    return previous;
}

RasterOp CQPainterDevice::SetROP2(RasterOp op)
{
    return std::exchange(m_state.rop, op);
}

// Operations other than the two exclusive-or ones draw as copy as well. Callers set SourceOver
// again after drawing, because fills such as the text background count on finding it.
void CQPainterDevice::ApplyRasterOp()
{
    // Exclusive-or has no meaning on paper: there it draws as copy.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (m_raster && m_state.rop == RasterOp::XorPen)
        mode = QPainter::RasterOp_SourceXorDestination;
    else if (m_raster && m_state.rop == RasterOp::NotXorPen)
        mode = QPainter::RasterOp_NotSourceXorDestination;
    m_painter.setCompositionMode(mode);
}

void CQPainterDevice::SetWorldTransform(const WorldTransform& t)
{
    // The new transform replaces the former one; it is not multiplied onto it.
    m_state.transform = t;
    m_painter.setWorldTransform(Transform());
}

QTransform CQPainterDevice::Transform() const
{
    const WorldTransform& t = m_state.transform;
    // Both types use row vectors, so the members go over in order: x becomes x * eM11 + y * eM21 +
    // eDx. With eM11 = 2, eM21 = 0 and eDx = 5, x = 10 lands on 25.
    return QTransform(t.eM11, t.eM12, t.eM21, t.eM22, t.eDx, t.eDy);
}

void CQPainterDevice::IntersectClipRect(const DeviceRect& rect)
{
    // Keeps a copy of the clip that DirectPixels can test cheaply. Once complexClip is set it
    // stays so until RestoreDC or ResetState, and until then pixels go through the painter.
    if (m_state.transform.IsIdentity() && !m_state.complexClip)
        m_state.clipRect = m_state.clipRect ? m_state.clipRect->intersected(Area(rect)) : Area(rect);
    else
        m_state.complexClip = true;
    // Without clipping there is nothing to intersect with, so the first rectangle becomes the clip
    // itself.
    m_painter.setClipRect(Area(rect), m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void CQPainterDevice::BeginPath()
{
    // Starting again drops a path that was still open, and also a closed one that was not used
    // yet.
    m_openPath = QPainterPath();
    m_openPath->setFillRule(Qt::OddEvenFill);
    m_closedPath.reset();
}

void CQPainterDevice::EndPath()
{
    if (m_openPath)
        m_closedPath = std::move(m_openPath);
    // Moving from an optional leaves it engaged, so without the reset later figures would still be
    // gathered instead of painted. An EndPath without an open path leaves an earlier closed path
    // in place.
    m_openPath.reset();
}

bool CQPainterDevice::SelectClipPath()
{
    if (!m_closedPath)
        return false;
    m_state.complexClip = true;
    // The path was gathered in device pixels.
    const QTransform world = m_painter.worldTransform();
    // With the world transform still set, the painter would map the gathered points a second time.
    m_painter.setWorldTransform(QTransform());
    m_painter.setClipPath(*m_closedPath, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter.setWorldTransform(world);
    // The path is used up: a second call without a new path returns false and leaves the clip
    // alone.
    m_closedPath.reset();
    return true;
}

QPen CQPainterDevice::MakePen() const
{
    const Pen& p = m_state.pen;
    if (p.style == PenStyle::Null)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(p.color));
    // Patterned strokes exist only one pixel wide; wider pens draw solid.
    Qt::PenStyle style = Qt::SolidLine;
    if (p.width <= 1) {
        switch (p.style) {
        case PenStyle::Dash: style = Qt::DashLine; break;
        case PenStyle::Dot: style = Qt::DotLine; break;
        case PenStyle::DashDot: style = Qt::DashDotLine; break;
        case PenStyle::DashDotDot: style = Qt::DashDotDotLine; break;
        default: break;
        }
    }
    pen.setStyle(style);
    if (p.width <= 1) {
        // One pixel that leaves the end point undrawn, as a line to a point does.
        pen.setWidth(0);
        // A cosmetic pen stays one pixel wide under any world transform, while the wider pens
        // below scale with it.
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(p.width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush CQPainterDevice::MakeBrush(const Brush& brush) const
{
    switch (brush.kind) {
    case BrushKind::Null: return QBrush(Qt::NoBrush);
    case BrushKind::Solid: return QBrush(ToQColor(brush.color));
    case BrushKind::Pattern: {
        QImage tile(8, 8, QImage::Format_RGB32);
        const QRgb fore = ToQColor(m_state.textColor).rgb();
        const QRgb back = ToQColor(m_state.bkColor).rgb();
        // The top bit of a row is its leftmost pixel; set bits take the background colour and
        // clear bits the text colour. A row of 0x80 gives one background pixel followed by seven
        // in the text colour. Both colours are read when the brush is used, not when it was
        // selected.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, (brush.pattern[static_cast<std::size_t>(y)] >> (7 - x)) & 1 ? back : fore);
        return QBrush(tile);
    }
    }
    return QBrush(Qt::NoBrush);
}

void CQPainterDevice::Draw(const QPainterPath& figure, bool fill)
{
    if (m_openPath) {
        // Points are mapped as they are added, so a transform changed halfway through a path
        // affects only the figures that follow.
        m_openPath->addPath(Transform().map(figure));
        return;
    }
    ApplyRasterOp();
    // The fill comes first so that the outline lies on top. Both calls take their brush or pen as
    // an argument and leave the painter's own pen alone, so m_linePen stays valid here.
    if (fill && m_state.brush.kind != BrushKind::Null)
        m_painter.fillPath(figure, MakeBrush(m_state.brush));
    m_painter.strokePath(figure, MakePen());
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Goes one of three ways: into the open path, straight into the image, or through the painter.
// Each of them ends by moving the current position to the new point.
void CQPainterDevice::LineTo(int32_t x, int32_t y)
{
    if (m_openPath) {
        // Within a path a line continues the current figure.
        const QPointF to = Transform().map(QPointF(x, y));
        // A new figure starts only when the path does not already end at the current position.
        // MoveTo(0, 0), LineTo(10, 0), LineTo(10, 10) thus gives one joined figure of two lines.
        if (m_openPath->elementCount() == 0 ||
            m_openPath->currentPosition() != Transform().map(QPointF(ToQPoint(m_position))))
            m_openPath->moveTo(Transform().map(QPointF(ToQPoint(m_position))));
        m_openPath->lineTo(to);
    } else if (QImage* image = ThinLineImage(x, y)) {
        // Lines are the bulk of a drawing and mostly a few pixels long: thin
        // solid ones set their pixels here, as the painter would, without the
        // painter's fixed cost per call.
        const QRgb colour = qRgb(RedOf(m_state.pen.color), GreenOf(m_state.pen.color), BlueOf(m_state.pen.color));
        // While the painter is active every copy of the image is a deep one:
        // the pixels are the painter's alone and are written in place, with
        // no detaching that would move them away from it.
        uchar* bits = const_cast<uchar*>(image->constBits());
        const qsizetype stride = image->bytesPerLine();
        // No bounds are checked while writing: ThinLineImage has already made sure that the box of
        // both ends lies inside the image and the clip.
        WalkThinLine(m_position, DevicePoint{x, y},
                     [&](int32_t px, int32_t py) { reinterpret_cast<QRgb*>(bits + py * stride)[px] = colour; });
    } else {
        // Runs of lines with one pen are the bulk of a drawing: the painter's
        // pen is set again only when the device pen changed, and the mode only
        // for exclusive-or drawing.
        const bool copy = !m_raster || m_state.rop == RasterOp::CopyPen;
        if (!copy)
            ApplyRasterOp();
        // This holds only while m_linePen matches the pen in the painter, so code that sets the
        // painter's pen for anything else must reset m_linePen.
        if (!m_linePen || !(*m_linePen == m_state.pen)) {
            m_painter.setPen(MakePen());
            m_linePen = m_state.pen;
        }
        m_painter.drawLine(ToQPoint(m_position), QPoint(x, y));
        if (!copy)
            m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    m_position = {x, y};
}

// Draws from its own points only; the current position is neither used nor moved. Fewer than two
// points draw nothing.
void CQPainterDevice::Polyline(std::span<const DevicePoint> points)
{
    if (points.size() < 2)
        return;
    QPainterPath figure(ToQPoint(points[0]));
    for (std::size_t i = 1; i < points.size(); ++i)
        figure.lineTo(ToQPoint(points[i]));
    if (m_openPath) {
        m_openPath->addPath(Transform().map(figure));
        return;
    }
    QPolygon polygon;
    for (const DevicePoint& p : points)
        polygon << ToQPoint(p);
    ApplyRasterOp();
    // The painter's pen is set directly below, so LineTo must not assume it is still its own.
    m_linePen.reset();
    m_painter.setPen(MakePen());
    m_painter.drawPolyline(polygon);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CQPainterDevice::Polygon(std::span<const DevicePoint> points)
{
    if (points.size() < 2)
        return;
    QPolygon polygon;
    for (const DevicePoint& p : points)
        polygon << ToQPoint(p);
    if (m_openPath) {
        QPainterPath figure;
        figure.addPolygon(polygon);
        // addPolygon leaves the figure open, whereas drawPolygon below closes it by itself.
        figure.closeSubpath();
        m_openPath->addPath(Transform().map(figure));
        return;
    }
    ApplyRasterOp();
    m_linePen.reset();
    m_painter.setPen(MakePen());
    m_painter.setBrush(MakeBrush(m_state.brush));
    m_painter.drawPolygon(polygon, Qt::OddEvenFill);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CQPainterDevice::Rectangle(const DeviceRect& rect)
{
    const QRectF box = Box(rect);
    if (m_openPath) {
        QPainterPath figure;
        figure.addRect(box);
        m_openPath->addPath(Transform().map(figure));
        return;
    }
    ApplyRasterOp();
    m_linePen.reset();
    m_painter.setPen(MakePen());
    m_painter.setBrush(MakeBrush(m_state.brush));
    // The corners are whole numbers, so toRect loses nothing.
    m_painter.drawRect(box.toRect());
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CQPainterDevice::Ellipse(const DeviceRect& rect)
{
    const QRectF box = Box(rect);
    if (m_openPath) {
        QPainterPath figure;
        figure.addEllipse(box);
        m_openPath->addPath(Transform().map(figure));
        return;
    }
    ApplyRasterOp();
    m_linePen.reset();
    m_painter.setPen(MakePen());
    m_painter.setBrush(MakeBrush(m_state.brush));
    m_painter.drawEllipse(box.toRect());
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Runs counter-clockwise from start to end. The two points only give directions from the box's
// centre and need not lie on the ellipse.
void CQPainterDevice::Arc(const DeviceRect& rect, DevicePoint start, DevicePoint end)
{
    const QRectF box = Box(rect);
    const double from = RayAngle(box, start);
    double sweep = RayAngle(box, end) - from;
    // Brings the sweep above zero: from 0 to -90 degrees becomes 270. Equal directions give 360,
    // the whole ellipse.
    while (sweep <= 0)
        sweep += 360.0;
    if (sweep > 360.0)
        sweep = 360.0;
    QPainterPath figure;
    // Without this move arcTo would first draw a line from the path's origin to the start of the
    // arc.
    figure.arcMoveTo(box, from);
    figure.arcTo(box, from, sweep);
    Draw(figure, false);
}

void CQPainterDevice::PolyBezier(std::span<const DevicePoint> points)
{
    if (points.size() < 4)
        return;
    QPainterPath figure(ToQPoint(points[0]));
    // Each curve starts where the last one ended and takes three more points. Seven points give
    // two curves; with six, one curve is drawn and the last two points are ignored.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        figure.cubicTo(ToQPoint(points[i]), ToQPoint(points[i + 1]), ToQPoint(points[i + 2]));
    Draw(figure, false);
}

// Finds the left edge and the baseline from the alignment, then adds the glyph outlines to the
// open path or paints them. Aligned right and top at (100, 50), text 40 wide with ascent 12 and
// descent 4 starts at x = 60 on baseline 62, over a background from y = 50 to 66.
void CQPainterDevice::TextOut(int32_t x, int32_t y, std::string_view utf8)
{
    if (!m_state.hasFont)
        SetFont(LogFont{});
    const QString text = ToQString(utf8);
    // Whole pixels, as the extent and metrics report them.
    const QFontMetricsF metrics(m_state.qfont);
    const auto width = static_cast<int32_t>(std::lround(metrics.horizontalAdvance(text)));
    const auto ascent = static_cast<int32_t>(std::lround(metrics.ascent()));
    const auto descent = static_cast<int32_t>(std::lround(metrics.descent()));
    const bool cp = m_state.align.updateCurrentPosition;
    // When the current position is in use, the x and y passed in are ignored.
    int32_t left = cp ? m_position.x : x;
    int32_t baseline = cp ? m_position.y : y;
    if (m_state.align.horizontal == TextHAlign::Center)
        left -= width / 2;
    else if (m_state.align.horizontal == TextHAlign::Right)
        left -= width;
    if (m_state.align.vertical == TextVAlign::Top)
        baseline += ascent;
    else if (m_state.align.vertical == TextVAlign::Bottom)
        baseline -= descent;
    // Comes before the path branch so that text in a path moves the position too. Centred text
    // leaves it where it was.
    if (cp) {
        if (m_state.align.horizontal == TextHAlign::Left)
            m_position.x += width;
        else if (m_state.align.horizontal == TextHAlign::Right)
            m_position.x -= width;
    }
    if (m_openPath) {
        QPainterPath figure;
        figure.addText(QPointF(left, baseline), m_state.qfont, text);
        m_openPath->addPath(Transform().map(figure));
        return;
    }
    // Painted before the raster operation is applied, so the background is always a plain copy.
    if (m_state.bkMode == BackgroundMode::Opaque)
        m_painter.fillRect(QRect(left, baseline - ascent, width, ascent + descent), ToQColor(m_state.bkColor));
    ApplyRasterOp();
    m_painter.setFont(m_state.qfont);
    m_linePen.reset();
    m_painter.setPen(ToQColor(m_state.textColor));
    m_painter.drawText(QPointF(left, baseline), text);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Rounds as TextOut does, so the width matches how far TextOut moves the position. With no font
// selected the result is empty; unlike TextOut, this does not select a default one.
DeviceSize CQPainterDevice::GetTextExtent(std::string_view utf8)
{
    if (!m_state.hasFont)
        return {};
    const QFontMetricsF metrics(m_state.qfont);
    const QString text = ToQString(utf8);
    return DeviceSize{static_cast<int32_t>(std::lround(metrics.horizontalAdvance(text))), GetTextMetrics().Height()};
}

DeviceTextMetrics CQPainterDevice::GetTextMetrics()
{
    if (!m_state.hasFont)
        return {};
    const QFontMetricsF metrics(m_state.qfont);
    return DeviceTextMetrics{static_cast<int32_t>(std::lround(metrics.ascent())),
                             static_cast<int32_t>(std::lround(metrics.descent()))};
}

QImage* CQPainterDevice::DirectPixels(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Null for a device without readable pixels, such as the PDF one, which then always draws
    // through the painter.
    QImage* image = Pixels();
    if (image == nullptr || m_openPath || m_state.complexClip || !m_state.transform.IsIdentity() ||
        image->format() != QImage::Format_RGB32)
        return nullptr;
    if (left < 0 || top < 0 || right >= image->width() || bottom >= image->height())
        return nullptr;
    // QRect's right and bottom are the last pixels inside, so they compare directly with the
    // inclusive bounds: a clip from 0 to 100 has right() 99. An empty clip has right() below
    // left() and refuses everything.
    if (const std::optional<QRect>& clip = m_state.clipRect;
        clip && (left < clip->left() || top < clip->top() || right > clip->right() || bottom > clip->bottom()))
        return nullptr;
    return image;
}

QImage* CQPainterDevice::ThinLineImage(int32_t x, int32_t y)
{
    if (m_state.rop != RasterOp::CopyPen || m_state.pen.style != PenStyle::Solid || m_state.pen.width > 1)
        return nullptr;
    // The box includes the end pixel that the walk leaves out, so a line ending just outside the
    // image or the clip goes through the painter.
    return DirectPixels(std::min(x, m_position.x), std::min(y, m_position.y), std::max(x, m_position.x),
                        std::max(y, m_position.y));
}

void CQPainterDevice::SetPixel(int32_t x, int32_t y, ColorRef color)
{
    if (m_openPath)
        return;
    // Tiny entities are single pixels by the ten thousand.
    if (QImage* image = DirectPixels(x, y, x, y)) {
        // Goes through the const accessor because scanLine would detach the image from the painter
        // drawing on it.
        const_cast<QRgb*>(reinterpret_cast<const QRgb*>(image->constScanLine(y)))[x] =
            qRgb(RedOf(color), GreenOf(color), BlueOf(color));
        return;
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

std::optional<ColorRef> CQPainterDevice::GetPixel(int32_t x, int32_t y) const
{
    const QImage* image = Pixels();
    if (image == nullptr)
        return std::nullopt;
    // Direct reads bypass the painter, so the world transform has to be applied by hand.
    const QPoint p = Transform().map(QPoint(x, y));
    if (!image->rect().contains(p))
        return std::nullopt;
    const QRgb v = image->pixel(p);
    return DeviceRgb(qRed(v), qGreen(v), qBlue(v));
}

// Fills outwards from the seed until it meets the border colour, through neighbours left, right,
// above and below but not diagonally. Returns false without painting when there is no image, a
// path is open, or the seed lies outside the image or on the border colour.
bool CQPainterDevice::FloodFill(int32_t x, int32_t y, ColorRef border)
{
    const QImage* image = Pixels();
    if (image == nullptr || m_openPath)
        return false;
    const QPoint seed = Transform().map(QPoint(x, y));
    if (!image->rect().contains(seed))
        return false;
    // The top byte is masked off on both sides so that only red, green and blue decide.
    const QRgb stop = ToQColor(border).rgb() & 0xFFFFFF;
    const auto isBorder = [&](int px, int py) { return (image->pixel(px, py) & 0xFFFFFF) == stop; };
    if (isBorder(seed.x(), seed.y()))
        return false;
    // Spans found first, painted after, so the walk reads the picture as it was.
    const int w = image->width();
    const int h = image->height();
    std::vector<uint8_t> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::vector<QRect> spans;
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        const std::size_t row = static_cast<std::size_t>(p.y()) * static_cast<std::size_t>(w);
        // A waiting pixel may have been covered by another span in the meantime.
        if (seen[row + static_cast<std::size_t>(p.x())] || isBorder(p.x(), p.y()))
            continue;
        int x0 = p.x();
        while (x0 > 0 && !seen[row + static_cast<std::size_t>(x0 - 1)] && !isBorder(x0 - 1, p.y()))
            --x0;
        int x1 = p.x();
        while (x1 + 1 < w && !seen[row + static_cast<std::size_t>(x1 + 1)] && !isBorder(x1 + 1, p.y()))
            ++x1;
        for (int i = x0; i <= x1; ++i)
            seen[row + static_cast<std::size_t>(i)] = 1;
        spans.emplace_back(x0, p.y(), x1 - x0 + 1, 1);
        for (int ny : {p.y() - 1, p.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const std::size_t nrow = static_cast<std::size_t>(ny) * static_cast<std::size_t>(w);
            // Pushes one pixel per open run of the neighbouring row rather than each pixel. For a
            // span from 3 to 8 with a border pixel at 5 in that row, only 3 and 6 are pushed.
            for (int i = x0; i <= x1; ++i)
                if (!seen[nrow + static_cast<std::size_t>(i)] && !isBorder(i, ny) &&
                    (i == x0 || seen[nrow + static_cast<std::size_t>(i - 1)] || isBorder(i - 1, ny)))
                    stack.emplace_back(i, ny);
        }
    }
    // The spans are in image pixels already, so they are painted without the transform. The walk
    // does not look at the clip; the painter applies it here.
    const QTransform world = m_painter.worldTransform();
    m_painter.setWorldTransform(QTransform());
    ApplyRasterOp();
    const QBrush brush = MakeBrush(m_state.brush);
    for (const QRect& span : spans)
        m_painter.fillRect(span, brush);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setWorldTransform(world);
    return true;
}

void CQPainterDevice::FillSolidRect(const DeviceRect& rect, ColorRef color)
{
    if (m_openPath)
        return;
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(Area(rect), ToQColor(color));
}

void CQPainterDevice::PatBlt(const DeviceRect& rect, PatternOp op)
{
    if (m_openPath)
        return;
    // Inverting needs pixels to combine with, so on paper it draws nothing. On an image, a second
    // call with the same brush and area brings the picture back.
    if (op == PatternOp::PatInvert) {
        if (!m_raster)
            return;
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    m_painter.fillRect(Area(rect), MakeBrush(m_state.brush));
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CQPainterDevice::Blit(const DeviceRect& destination, const QImage& source, bool smooth, double opacity)
{
    // A zero extent would scale the picture to nothing, and a null source would divide by zero
    // below.
    if (m_openPath || source.isNull() || destination.Width() == 0 || destination.Height() == 0)
        return;
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    m_painter.setOpacity(opacity);
    // A negative extent mirrors the picture.
    QTransform place;
    // QTransform applies the later call first, so a point is scaled and then moved. A source 16
    // wide drawn at left 100 with width 32 puts its column 8 at 116.
    place.translate(destination.left, destination.top);
    place.scale(static_cast<double>(destination.Width()) / source.width(),
                static_cast<double>(destination.Height()) / source.height());
    // The placement comes first and the world transform after it, so the destination is in the
    // same coordinates as other figures.
    m_painter.setWorldTransform(place * m_painter.worldTransform());
    m_painter.drawImage(QPointF(0, 0), source);
    m_painter.restore();
    m_linePen.reset();
}

void CQPainterDevice::StretchBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect)
{
    if (source.IsEmpty())
        return;
    // The alpha byte is ignored, so the source covers the destination fully. Only the halftone
    // stretch mode smooths the scaled picture.
    Blit(destination, View(source, sourceRect, false), m_state.stretch == StretchMode::Halftone, 1.0);
}

void CQPainterDevice::TransparentBlt(const DeviceRect& destination, const CRgbaBitmap& source,
                                     const DeviceRect& sourceRect, ColorRef key)
{
    if (source.IsEmpty())
        return;
    // The format needs an alpha channel for the key pixels to become transparent.
    QImage image = View(source, sourceRect, false).convertToFormat(QImage::Format_ARGB32);
    const QRgb k = ToQColor(key).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == k)
                line[x] = 0;
    }
    // Not smoothed in any stretch mode, because smoothing would mix the cleared pixels into the
    // edges.
    Blit(destination, image, false, 1.0);
}

void CQPainterDevice::AlphaBlend(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                                 uint8_t constantAlpha, bool perPixelAlpha)
{
    if (source.IsEmpty())
        return;
    // The constant alpha applies on top of the alpha of each pixel: 128 gives about half opacity.
    // Pixel colours are taken as not premultiplied.
    Blit(destination, View(source, sourceRect, perPixelAlpha), m_state.stretch == StretchMode::Halftone,
         constantAlpha / 255.0);
}

int32_t CQPainterDevice::GetDeviceCaps(DeviceCap cap) const
{
    switch (cap) {
    case DeviceCap::HorzRes: return m_width;
    case DeviceCap::VertRes: return m_height;
    case DeviceCap::LogPixelsX: return m_dpiX;
    case DeviceCap::LogPixelsY: return m_dpiY;
    // Derived from pixels and resolution: 1920 pixels at 96 dots per inch give 508 mm.
    case DeviceCap::HorzSize: return static_cast<int32_t>(std::lround(m_width * kMillimetresPerInch / m_dpiX));
    case DeviceCap::VertSize: return static_cast<int32_t>(std::lround(m_height * kMillimetresPerInch / m_dpiY));
    }
    return 0;
}

// Sizes below 1 become 1, as an image without pixels could not be painted on. The painter begins
// in the body, since the base class is constructed before m_image.
CQImageDevice::CQImageDevice(int32_t width, int32_t height, int32_t dpi)
    : CQPainterDevice(std::max(width, 1), std::max(height, 1), dpi, dpi, true),
      m_image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
    // Image files store dots per metre: 96 dots per inch become 3780.
    const int dotsPerMetre = static_cast<int>(std::lround(GetDeviceCaps(DeviceCap::LogPixelsX) / 0.0254));
    m_image.setDotsPerMeterX(dotsPerMetre);
    m_image.setDotsPerMeterY(dotsPerMetre);
    m_painter.begin(&m_image);
    Start();
}

CQImageDevice::~CQImageDevice()
{
    // m_image is destroyed before the base class and its painter, so painting has to end here,
    // while the image still exists.
    if (m_painter.isActive())
        m_painter.end();
}

const QImage& CQImageDevice::Image()
{
    // This is the live image, not a snapshot: later drawing shows in it, and the reference lasts
    // only as long as the device.
    return m_image;
}

bool CQImageDevice::SavePng(const std::filesystem::path& file)
{
    return m_image.save(QString::fromStdString(file.string()), "PNG");
}

void InstallImageDeviceMaker()
{
    SetMemoryDeviceMaker([](int32_t width, int32_t height) -> std::unique_ptr<IRenderDevice> {
        auto device = std::make_unique<CQImageDevice>(width, height);
        // An image that could not be allocated is null; the device is dropped and the caller gets
        // null instead.
        if (device->Image().isNull())
            return nullptr;
        return device;
    });
}

namespace {

int32_t PagePixels(double millimetres, int32_t dpi)
{
    // An A4 width of 210 mm at 300 dots per inch gives 2480 pixels.
    return static_cast<int32_t>(std::lround(millimetres / kMillimetresPerInch * (dpi > 0 ? dpi : 300)));
}

}  // namespace

CQPdfDevice::CQPdfDevice(const std::filesystem::path& file, double pageWidthMm, double pageHeightMm, int32_t dpi)
    : CQPainterDevice(PagePixels(pageWidthMm, dpi), PagePixels(pageHeightMm, dpi), dpi, dpi, false),
      m_writer(std::make_unique<QPdfWriter>(QString::fromStdString(file.string())))
{
    // Resolution and page layout have to be set before the painter begins, for the first page to
    // have them. With zero margins the origin is the corner of the sheet.
    m_writer->setResolution(dpi > 0 ? dpi : 300);
    m_writer->setPageLayout(QPageLayout(QPageSize(QSizeF(pageWidthMm, pageHeightMm), QPageSize::Millimeter),
                                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // When the file cannot be opened, the painter stays inactive and IsOpen returns false.
    if (m_painter.begin(m_writer.get()))
        Start();
}

CQPdfDevice::~CQPdfDevice()
{
    // The writer is destroyed before the base class's painter, so the document is ended first.
    Finish();
}

bool CQPdfDevice::NewPage()
{
    if (!m_painter.isActive() || !m_writer->newPage())
        return false;
    // Pen, font, transform and clip do not carry over, so the caller has to set them again for
    // each page.
    ResetState();
    return true;
}

void CQPdfDevice::Finish()
{
    // The check lets Finish be called more than once, as the destructor does after an explicit
    // call.
    if (m_painter.isActive())
        m_painter.end();
}

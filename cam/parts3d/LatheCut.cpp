/*
 * Builds the hot-wire program that cuts a stack of parts on the lathe or the table, and draws its
 * previews. A run walks the parts in cutting order, places each section's path on the machine and
 * hands the moves to the formatter; the same walk serves the file and the full preview, depending
 * on whether the formatter has a preview collection. File writers build the text in memory, check
 * it against the machine's travel, and then create files. The controller and simulator launchers
 * write such a file into a temporary folder first and start the outside program with it.
 */
#include "cam/parts3d/LatheCut.h"

#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/OutsidePrograms.h"
#include "cam/parts3d/CStackedParts.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/FileUtils.h"
#include "platform/base/Folders.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Section angles are in radians, while the formatter takes degrees.
constexpr double kDegPerRad = 57.29577951308232;

std::string Printed(const char* format, double a, double b = 0.0, double c = 0.0)
{
    // Formats of one to three numbers, without the locale's decimal comma.
    std::string text(128, '\0');
    const int n = std::snprintf(text.data(), text.size(), format, a, b, c);
    // snprintf returns a negative number on failure, which becomes an empty text here.
    text.resize(static_cast<std::size_t>(std::max(0, n)));
    return text;
}

// What differs between the two machines: where a section point lands and the
// roles of the two plane axes.
struct MachineGeometry {
    StackedMachine machine;
    double xOffset;
    double yOffset;

    // Takes x across the axis and y along it. With offsets 100 and 200, the point (10, 50) lands
    // at (150, 190) on the lathe and at (90, 250) on the table. Positive section x therefore lies
    // below the axis on the lathe and left of it on the table, the sides from which the extended
    // approach comes. The angle in z passes through unchanged.
    C3DPoint Place(const C3DPoint& p) const
    {
        if (machine == StackedMachine::Lathe)
            return {p.y + xOffset, -p.x + yOffset, p.z};
        return {-p.x + xOffset, p.y + yOffset, p.z};
    }
};

// Writes one program through a formatter into one write state. It holds references to the stack,
// formatter and state, so all three must outlive it.
class StackedCutRun {
public:
    StackedCutRun(const CStackedParts& stack, StackedMachine machine, const CDialGCodeStacked& f, GCodeWriteState& w)
        : m_stack(stack), m_machine(machine), m_f(f), m_w(w),
          m_s(StackedCutSettingsOf(stack, machine)), m_geo{machine, m_s.XOffsetMM, m_s.YOffsetMM}
    {
    }

    void WriteParams(const CDial3DPreviewSettingValues& values, bool stlLine);
    void WriteParts();

private:
    // For moves outside the cutting path: SempreLento turns them from rapids into feed moves.
    void Move(double x, double y, double a)
    {
        if (m_s.SempreLento)
            m_f.FeedMove(m_w, x, y, a);
        else
            m_f.RapidMove(m_w, x, y, a);
    }
    void CutEntry(int i, bool firstInOrder, bool lastInOrder, double r1, double r2);
    void LeaveEntry(const CStackedPartEntry& e, bool lastOfStack, bool firstInOrder, bool lastInOrder, double r1,
                    double r2);

    const CStackedParts& m_stack;
    StackedMachine m_machine;
    const CDialGCodeStacked& m_f;
    GCodeWriteState& m_w;
    // Refers to settings inside the stack. m_geo below is initialised from it, and members are
    // initialised in declaration order, so this one has to stay ahead.
    const StackedCutSettings& m_s;
    MachineGeometry m_geo;
};

// Describes axes, block and machine as comment lines at the head of the program. Lengths are held
// in millimetres and converted to the program's unit as they are printed.
void StackedCutRun::WriteParams(const CDial3DPreviewSettingValues& values, bool stlLine)
{
    const C3DBox b = m_stack.GetExtents();
    // The block is taken as centred on the rotary axis, so its size is twice the farther reach:
    // from -30 to 50 gives 100, not 80.
    const double dx = 2.0 * std::max(std::fabs(b.minX), std::fabs(b.maxX));
    const double dy = 2.0 * std::max(std::fabs(b.minY), std::fabs(b.maxY));
    const double lz = b.maxZ - b.minZ;
    // What the block leaves free between the carriages is split evenly: 1000 mm apart with a 200
    // mm block leaves 400 on either side.
    const double towerOffset = (values.DistanzaCarrelliMM - dy) * 0.5;
    const CutSettings& u = m_w.settings;
    const bool lathe = m_machine == StackedMachine::Lathe;
    m_f.WriteComment(m_w, "param, AxisNames=" + m_f.NomeAsseHL + m_f.NomeAsseVL + m_f.NomeAsseHR + m_f.NomeAsseVR +
                              m_f.NomeAsseRot);
    m_f.WriteComment(m_w, lathe ? "param, RotType=H" : "param, RotType=V");
    m_f.WriteComment(m_w, "param, RotInvert=N");
    if (stlLine)
        m_f.WriteComment(m_w, std::string("param, StlFile=") + kStackedPreviewStlName);
    m_f.WriteComment(m_w, Printed("param, RotOffset=%.2lf", u.FromMM(lathe ? m_s.YOffsetMM : m_s.XOffsetMM)));
    m_f.WriteComment(m_w, Printed("param, towerDistance=%.1lf", u.FromMM(values.DistanzaCarrelliMM)));
    m_f.WriteComment(m_w, Printed("param, towerOffsetL=%.1lf", u.FromMM(towerOffset)));
    m_f.WriteComment(m_w, Printed("param, towerOffsetR=%.1lf", u.FromMM(towerOffset)));
    // On the lathe the stack's length runs along machine x and comes first; on the table it runs
    // along y and comes second. The centred size then sets the other offset: an axis at 200 with a
    // size of 100 starts the material at 150.
    if (lathe) {
        m_f.WriteComment(m_w,
                         Printed("param, materialSize=%.1lf;%.1lf;%.1lf", u.FromMM(lz), u.FromMM(dx), u.FromMM(dy)));
        m_f.WriteComment(m_w, Printed("param, materialOffset=%.1lf;%.1lf", u.FromMM(m_s.XOffsetMM),
                                      u.FromMM(m_s.YOffsetMM - dx / 2.0)));
    } else {
        m_f.WriteComment(m_w,
                         Printed("param, materialSize=%.1lf;%.1lf;%.1lf", u.FromMM(dx), u.FromMM(lz), u.FromMM(dy)));
        m_f.WriteComment(m_w, Printed("param, materialOffset=%.1lf;%.1lf", u.FromMM(m_s.XOffsetMM - dx / 2.0),
                                      u.FromMM(m_s.YOffsetMM)));
    }
    m_f.WriteComment(m_w, Printed("param, machineSizeX=%.1lf", u.FromMM(values.MaxXCarrelloMM)));
    m_f.WriteComment(m_w, Printed("param, machineSizeY=%.1lf", u.FromMM(values.MaxYCarrelloMM)));
}

// Cuts the parts between wire on and wire off. The preview runs this too, without WriteParams
// before it, since it needs just the moves.
void StackedCutRun::WriteParts()
{
    m_f.WriteComment(m_w, "Switch On Hot wire");
    m_f.WriteWire(m_w, true);
    const C3DBox b = m_stack.GetExtents();
    const CRect2D side = m_stack.GetSideViewRect();
    // r1 is measured from the larger side of the extents and r2 from the side view's width, each
    // with SafeMM added. Both are distances from the rotary axis.
    const double r1 = std::max(b.SizeX(), b.SizeY()) / 2.0 + m_s.SafeMM;
    const double r2 = (side.right - side.left) / 2.0 + m_s.SafeMM;
    const int n = m_stack.GetSize();
    for (int k = 0; k < n; ++k) {
        // With three parts EndFirst visits 2, 1, 0. The first and last flags passed on follow this
        // cutting order, not the index in the stack.
        const int i = m_s.EndFirst ? n - 1 - k : k;
        CutEntry(i, k == 0, k == n - 1, r1, r2);
    }
    // The home move comes before the wire is switched off, so the wire stays hot on the way out.
    if (m_s.ApplyHomeOut) {
        m_f.WriteComment(m_w, "Go to Home Out");
        Move(m_s.XHomeOutMM, m_s.YHomeOutMM, m_s.AngleHomeOutDeg);
    }
    m_f.WriteComment(m_w, "Switch Off Hot wire");
    m_f.WriteWire(m_w, false);
    m_f.WriteFooter(m_w);
}

// Cuts the sections of one part, then lets LeaveEntry take the wire out. The passes run
// alternately forwards and backwards along the part, so that one begins near the end where the
// previous one stopped.
void StackedCutRun::CutEntry(int i, bool firstInOrder, bool lastInOrder, double r1, double r2)
{
    const CStackedPartEntry& e = *m_stack.GetAt(i);
    // A matter of position in the stack, not of cutting order: with EndFirst this part is the
    // first to be cut.
    const bool lastOfStack = i == m_stack.GetSize() - 1;
    static const CColorPalette palette;
    // The curve is opened before the home move, so the leg from home belongs to the first part's
    // polyline. DrawHomeLegs relies on finding it there.
    m_f.StartPreviewCurve(palette.FindNearestColor(static_cast<uint32_t>(e.GetColour())));
    if (firstInOrder && m_s.ApplyHomeIn) {
        m_f.WriteComment(m_w, "Go to Home In");
        Move(m_s.XHomeInMM, m_s.YHomeInMM, m_s.AngleHomeInDeg);
    }
    m_f.WriteComment(m_w, "Start cutting part: " + e.name);
    const bool doubleCut = m_s.DoubleCut != 0;
    std::vector<int> order;
    e.GetSectionOrder(order, doubleCut);
    // Direction of the first pass. Under EndFirst, parts other than the stack's last start
    // reversed; otherwise a double cut starts forwards and a single cut reversed. The flag flips
    // after each section.
    bool reverse = (m_s.EndFirst && !lastOfStack) ? true : !doubleCut;
    const bool lathe = m_machine == StackedMachine::Lathe;
    for (std::size_t j = 0; j < order.size(); ++j) {
        const int s = order[j];
        m_f.WriteComment(m_w, "Part " + e.name + ", Start Rotation N." + std::to_string(s + 1));
        C3DPolyline contour, lead, path;
        e.BuildCutSection(s, m_s.KerfMM / 2.0, contour, lead, path, lastOfStack && m_s.NoSafe);
        // In a double cut of the last part, passes 1 and 2, then 5 and 6 and so on, run on the
        // other side of the axis. Negating x and taking off half a turn describes the same line in
        // the part: x 20 at 180 degrees becomes x -20 at 0.
        const bool turned = lastOfStack && doubleCut && (j % 4 == 1 || j % 4 == 2);
        std::vector<C3DPoint> points;
        for (const auto& p : path) {
            C3DPoint q(p->x, p->y, p->z);
            if (turned) {
                q.x = -q.x;
                q.z -= 3.14159265358979323846;
            }
            // The part's own rotation in the stack is added after the mirroring and is in radians
            // like z.
            q.z += e.angle;
            points.push_back(m_geo.Place(q));
        }
        if (reverse)
            std::reverse(points.begin(), points.end());
        for (std::size_t k = 0; k < points.size(); ++k) {
            const C3DPoint& p = points[k];
            const double a = p.z * kDegPerRad;
            if (k > 0) {
                m_f.FeedMove(m_w, p.x, p.y, a);
                continue;
            }
            // Before the first pass the wire goes to the distance r2 from the axis, level with the
            // first point: below the axis on the lathe, left of it on the table.
            if (j == 0 && m_s.ExtendInOut) {
                const double ex = lathe ? p.x : m_geo.xOffset - r2;
                const double ey = lathe ? m_geo.yOffset - r2 : p.y;
                // It gets there at angle 0 first, and the next move turns the block with the wire
                // already at that distance. Near angle 0 one move is enough.
                if (std::fabs(a) > kStackedNoTurnDeg)
                    Move(ex, ey, 0.0);
                Move(ex, ey, a);
            }
            // The block turns to the section's angle before the wire moves in. Just the part's
            // first approach may be rapid; on later sections the turn and the approach go at
            // cutting feed.
            if (j == 0 && !m_s.SempreLento) {
                m_f.RapidRotate(m_w, a);
                m_f.RapidMove(m_w, p.x, p.y, a);
            } else {
                m_f.FeedRotate(m_w, a);
                m_f.FeedMove(m_w, p.x, p.y, a);
            }
        }
        reverse = !reverse;
    }
    m_f.WriteComment(m_w, "End cutting part: " + e.name);
    LeaveEntry(e, lastOfStack, firstInOrder, lastInOrder, r1, r2);
}

// Takes the wire from the end of the last pass to where the next part or the way home can start.
// The turn keeps the last angle, so the block stands still during these moves.
void StackedCutRun::LeaveEntry(const CStackedPartEntry& e, bool, bool firstInOrder, bool lastInOrder, double r1,
                               double r2)
{
    const int n = e.GetSectionCount();
    const C3DBox box = e.GetExtents();
    // Copied before any move, because each written move overwrites the state and the legs below
    // still need the original point.
    const double lastX = CDialGCodeStacked::GetLastX(m_w), lastY = CDialGCodeStacked::GetLastY(m_w);
    const double lastA = CDialGCodeStacked::GetLastA(m_w);
    const double xo = m_geo.xOffset, yo = m_geo.yOffset, safe = m_s.SafeMM;
    const bool lathe = m_machine == StackedMachine::Lathe;
    // Applies to the stack's last part when it is cut first with double cuts. Six passes, for
    // example, end with pass 5, and 5 % 4 is 1, the mirrored side; the wire then has to come round
    // the end of the stack to the side where the other parts are approached.
    if (firstInOrder && m_s.EndFirst && m_s.DoubleCut && n % 4 != 0) {
        if (lathe) {
            // r1 already contains SafeMM, so the detour keeps twice that margin: with the axis at
            // 200, r1 60 and SafeMM 10 it runs between 270 and 130. The wire goes out, past the
            // end at maxZ, across, and back to the level it left from.
            const double xe = box.maxZ + xo + safe, yhi = yo + r1 + safe, ylo = yo - r1 - safe;
            Move(lastX, yhi, lastA);
            Move(xe, yhi, lastA);
            Move(xe, ylo, lastA);
            Move(lastX, ylo, lastA);
        } else {
            const double ye = box.maxZ + yo + safe, xhi = xo + r1 + safe, xlo = xo - r1 - safe;
            Move(xhi, lastY, lastA);
            Move(xhi, ye, lastA);
            Move(xlo, ye, lastA);
            Move(xlo, lastY, lastA);
        }
        return;
    }
    if (m_s.ExtendInOut) {
        // Withdraws straight to the distance r2, unless the wire is already that far out, so it
        // does not move back towards the axis.
        if (lathe && lastY > yo - r2)
            Move(lastX, yo - r2, lastA);
        if (!lathe && lastX > xo - r2)
            Move(xo - r2, lastY, lastA);
        return;
    }
    // Alternating passes in an even number bring the wire back to the end where it began. It
    // therefore withdraws to r1 and travels along the part to the end named below. After an odd
    // number it is already at the other end, and after the last part no such leg is needed.
    if (!lastInOrder && n % 2 == 0) {
        const double end = m_s.EndFirst ? box.minZ : box.maxZ;
        if (lathe && lastY > yo - r1) {
            Move(lastX, yo - r1, lastA);
            Move(end + xo, yo - r1, lastA);
        }
        if (!lathe && lastX > xo - r1) {
            Move(xo - r1, lastY, lastA);
            Move(xo - r1, end + yo, lastA);
        }
    }
}

// --- the dialogs' preview ---------------------------------------------------------------------------------

// New curves of the preview go on the drawing's current layer.
// The axis line reaches this part of the stack's length beyond each end.
constexpr double kAxisReach = 0.05;

// Takes the points by value because it may add a closing one. Returns null for fewer than three
// points or when no region can be made of them; otherwise a pointer to the curve stored in the
// collection.
CCurve* AddFilledRegion(CQVKCurves& out, CPointList points, int fill)
{
    if (points.GetSize() < 3)
        return nullptr;
    // Held as copies, not references, since adding a point to the list could move its storage.
    const CPoint2D first = *points.GetAt(0);
    const CPoint2D last = *points.GetLast();
    if (first.x != last.x || first.y != last.y)
        points.AddPoint(first.x, first.y);
    CCurve region(-1);
    if (MakeRegionFromPoints(region, points, false, false, false) != 1)
        return nullptr;
    SetHatchStyle(region, -1);
    SetFillColor(region, static_cast<int16_t>(fill));
    SetFillTransparency(region, kStackedPreviewFillTransparency);
    // The region is a local object, so a copy goes into the collection and the caller gets that
    // copy.
    const int index = out.InsertCurveCopy(&region, nullptr, CQVKCurves::kCurrentLayer);
    return index < 0 ? nullptr : out.GetAt(index);
}

// Returns null when there are fewer than two points, and then adds no curve.
CCurve* AddPolylineCurve(CQVKCurves& out, const CPointList& points, int colour)
{
    if (points.GetSize() < 2)
        return nullptr;
    CCurve* c = out.AddNewCurve(nullptr);
    c->BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
    for (int i = 1; i < points.GetSize(); ++i)
        c->AddPoint(points.GetAt(i)->x, points.GetAt(i)->y);
    c->SetColor(colour);
    return c;
}

// Draws the dialog's preview piece by piece into a collection owned by the caller. DrawMachineAxes
// measures what is already there, so it has to be the last call.
class StackedPreviewDrawing {
public:
    StackedPreviewDrawing(const CStackedParts& stack, StackedMachine machine, CQVKCurves& out)
        : m_stack(stack), m_s(StackedCutSettingsOf(stack, machine)), m_geo{machine, m_s.XOffsetMM, m_s.YOffsetMM},
          m_out(out)
    {
    }

    // Section-plane points (x across the axis, y along it) on the machine.
    CPointList Placed(std::initializer_list<std::pair<double, double>> points) const
    {
        CPointList out;
        for (const auto& [x, y] : points) {
            const C3DPoint p = m_geo.Place(C3DPoint(x, y, 0.0));
            out.AddPoint(p.x, p.y);
        }
        return out;
    }

    void DrawStack(bool firstCutOnly)
    {
        const CRect2D side = m_stack.GetSideViewRect();
        const double h = kAxisReach * std::fabs(side.top - side.bottom);
        AddFilledRegion(
            m_out,
            Placed(
                {{side.left, side.bottom}, {side.right, side.bottom}, {side.right, side.top}, {side.left, side.top}}),
            kStackedSideViewColour);
        const C3DBox b = m_stack.GetExtents();
        // For the first cut the block is shown at its own x extent. Otherwise it covers the larger
        // of both directions, as the block turns: x from -30 to 30 and y from -50 to 50 give a box
        // from -50 to 50.
        const double x0 = firstCutOnly ? b.minX : std::min(b.minX, b.minY);
        const double x1 = x0 + (firstCutOnly ? b.SizeX() : std::max(b.SizeX(), b.SizeY()));
        AddFilledRegion(m_out, Placed({{x0, b.minZ}, {x1, b.minZ}, {x1, b.maxZ}, {x0, b.maxZ}}), kStackedBoxColour);
        // Section x 0 is the rotary axis. For a stack 400 long, h is 20, so the line sticks out by
        // that much at both ends.
        AddPolylineCurve(m_out, Placed({{0.0, side.bottom - h}, {0.0, side.top + h}}), kStackedAxisColour);
    }

    // The first section of every part; with both sides in one step also the
    // second one of the last part, on the other side of the axis.
    void DrawFirstSections()
    {
        static const CColorPalette palette;
        const int n = m_stack.GetSize();
        for (int i = 0; i < n; ++i) {
            const CStackedPartEntry& e = *m_stack.GetAt(i);
            if (e.GetSectionCount() <= 0)
                continue;
            const int colour = palette.FindNearestColor(static_cast<uint32_t>(e.GetColour()));
            const bool last = i == n - 1;
            DrawSection(e, 0, colour, last && m_s.NoSafe, false);
            // The second section in cutting order is the first one made on the opposite side, as
            // in CutEntry, which is why it is drawn mirrored.
            if (last && m_s.DoubleCut && e.GetSectionCount() > 1) {
                std::vector<int> order;
                e.GetSectionOrder(order, true);
                DrawSection(e, order[1], colour, m_s.NoSafe != 0, true);
            }
        }
    }

    // The legs of the writer's path to and from the home points.
    void DrawHomeLegs(const CDialGCodeStacked& formatter, const CutSettings& cut)
    {
        if (!m_s.ApplyHomeIn && !m_s.ApplyHomeOut)
            return;
        // The whole cut is drawn into a temporary collection to take the home legs from it, so
        // they match the moves of a real program.
        CQVKCurves path;
        DrawStackedCut(m_stack, m_geo.machine, formatter, cut, path);
        std::vector<CPointList> lines;
        for (int i = 0; i < path.GetSize(); ++i) {
            CPointList points;
            // Curves without vertices are passed over, so that front and back are the first and
            // last parts that really have moves.
            if (path.GetAt(i)->GetVertices(points) && points.GetSize() > 0)
                lines.push_back(std::move(points));
        }
        if (lines.empty())
            return;
        const auto leg = [&](const CPointList& p, int a, int b) { AddHomeLegSegment(m_out, *p.GetAt(a), *p.GetAt(b)); };
        if (m_s.ApplyHomeIn && lines.front().GetSize() > 1) {
            leg(lines.front(), 0, 1);
            leg(lines.front(), 1, 2);
        }
        // The home point is the last vertex of the last part. With 40 vertices the legs run from
        // 37 to 38 and from 38 to 39.
        if (m_s.ApplyHomeOut && lines.back().GetSize() > 2) {
            const int k = lines.back().GetSize();
            leg(lines.back(), k - 3, k - 2);
            leg(lines.back(), k - 2, k - 1);
        }
    }

    // The machine's axes through the origin, past the drawing.
    void DrawMachineAxes()
    {
        const CRect2D side = m_stack.GetSideViewRect();
        const double h = kAxisReach * std::fabs(side.top - side.bottom);
        // Measured before the axis lines are added, so that they do not lengthen themselves.
        const CRect2D e = m_out.GetExtents(false);
        CPointList x, y;
        x.AddPoint(-h, 0.0);
        x.AddPoint(e.right + h, 0.0);
        y.AddPoint(0.0, -h);
        y.AddPoint(0.0, e.top + h);
        AddPolylineCurve(m_out, x, kStackedAxisColour);
        AddPolylineCurve(m_out, y, kStackedAxisColour);
    }

private:
    // Draws one section flat at angle 0: the filled half profile, the wire's path in the part's
    // colour and the same path again with a thick pen. Mirroring flips it across the rotary axis.
    // Nothing is drawn if the section cannot be built or its contour has fewer than two points.
    void DrawSection(const CStackedPartEntry& e, int section, int colour, bool noLeadOut, bool mirror)
    {
        C3DPolyline contour, lead, offset;
        if (!e.BuildCutSection(section, m_s.KerfMM / 2.0, contour, lead, offset, noLeadOut) || contour.GetSize() < 2)
            return;
        const double sign = mirror ? -1.0 : 1.0;
        const auto placed = [&](const C3DPointArray& points) {
            CPointList out;
            for (const auto& p : points) {
                const C3DPoint q = m_geo.Place(C3DPoint(sign * p->x, p->y, 0.0));
                // Points that differ only in angle fall on the same spot once z is dropped; such
                // repeats in a row are skipped.
                if (out.GetSize() == 0 || out.GetLast()->x != q.x || out.GetLast()->y != q.y)
                    out.AddPoint(q.x, q.y);
            }
            return out;
        };
        // The contour closed along the axis is the part's section.
        C3DPointArray closed;
        closed.CopyCoordinatesFrom(contour);
        // Two points on the axis close the profile: a contour from (20, 0) to (30, 100) gets (0,
        // 100) and (0, 0).
        closed.AddPoint(0.0, contour.back()->y, 0.0);
        closed.AddPoint(0.0, contour.front()->y, 0.0);
        // If the closed profile gives no region, the open contour is drawn as a line instead.
        if (!AddFilledRegion(m_out, placed(closed), colour))
            AddPolylineCurve(m_out, placed(contour), colour);
        const CPointList wire = placed(offset);
        AddPolylineCurve(m_out, wire, colour);
        if (CCurve* copy = AddPolylineCurve(m_out, wire, kStackedWireColour))
            copy->CutAttributes().penWidth = kStackedThickPen;
    }

    const CStackedParts& m_stack;
    const StackedCutSettings& m_s;
    MachineGeometry m_geo;
    CQVKCurves& m_out;
};

// Sets the carriage travel in x and y; the other limits keep the defaults of MachineLimits.
MachineLimits LimitsOf(const CDial3DPreviewSettingValues& values)
{
    MachineLimits limits;
    limits.travelXMM = values.MaxXCarrelloMM;
    limits.travelYMM = values.MaxYCarrelloMM;
    return limits;
}

// Common end of the file writers. The program is built and checked in memory first, so one that
// exceeds the machine's limits is refused before the target is touched.
bool WriteWith(const CStackedParts& stack, StackedMachine machine, const std::filesystem::path& path,
               const CDialGCodeStacked& formatter, const CDial3DPreviewSettingValues& values)
{
    WaitCursorScope busy;
    const CutSettings cut = CutSettings::FromStore();
    // One flag governs both the StlFile line in the program and the export below, so the program
    // does not name a model that was not exported.
    const bool stl = values.StlPreview != 0;
    const StackedCutText out = BuildStackedCut(stack, machine, formatter, cut, values, stl);
    if (const auto refused = CheckMachineProgram(out.program, LimitsOf(values)))
        return ReportRefusedMachineFile(path, *refused);
    if (!CanCreateFile(path))
        return false;
    // The model goes beside the program, under the fixed name that the program's parameter
    // carries. It is exported first: if that fails, the program is not written.
    if (stl && !stack.ExportStl(path.parent_path() / kStackedPreviewStlName))
        return false;
    return WriteCheckedMachineFile(path, out.text, out.program, LimitsOf(values));
}

}  // namespace

const StackedCutSettings& StackedCutSettingsOf(const CStackedParts& stack, StackedMachine machine)
{
    return machine == StackedMachine::Lathe ? stack.lathe : stack.table;
}

StackedCutSettings& StackedCutSettingsOf(CStackedParts& stack, StackedMachine machine)
{
    return machine == StackedMachine::Lathe ? stack.lathe : stack.table;
}

// Header, parameters and parts share one write state, and their order here is their order in the
// file. The text and the program record are moved out of the state at the end.
StackedCutText BuildStackedCut(const CStackedParts& stack, StackedMachine machine, const CDialGCodeStacked& formatter,
                               const CutSettings& cut, const CDial3DPreviewSettingValues& values, bool stlLine)
{
    GCodeWriteState w(cut);
    formatter.WriteHeader(w);
    StackedCutRun run(stack, machine, formatter, w);
    run.WriteParams(values, stlLine);
    run.WriteParts();
    return {std::move(w.text), std::move(w.program)};
}

// The formatter is taken by value, so switching it to preview does not affect the caller's. Curves
// are added to the collection without clearing it.
void DrawStackedCut(const CStackedParts& stack, StackedMachine machine, CDialGCodeStacked formatter,
                    const CutSettings& cut, CQVKCurves& preview)
{
    formatter.SetPreview(&preview);
    GCodeWriteState w(cut);
    StackedCutRun run(stack, machine, formatter, w);
    run.WriteParts();
}

// A null formatter means the settings stored for this machine; a given one is used as it is.
bool WriteStackedCutFile(const CStackedParts& stack, StackedMachine machine, const std::filesystem::path& path,
                         const CDialGCodeStacked* formatter)
{
    const CDial3DPreviewSettingValues values(static_cast<int>(machine));
    if (formatter)
        return WriteWith(stack, machine, path, *formatter, values);
    CDialGCodeStacked stored(machine);
    stored.LoadSettings();
    return WriteWith(stack, machine, path, stored, values);
}

bool WriteStackedCutFile(const CStackedParts& stack, StackedMachine machine, const std::filesystem::path& path,
                         const CDialGCodeStacked& formatter, const CDial3DPreviewSettingValues& machineValues)
{
    return WriteWith(stack, machine, path, formatter, machineValues);
}

bool WriteStackedControllerFile(const CStackedParts& stack, StackedMachine machine, const std::filesystem::path& path)
{
    // Both machines' controller files take what they keep of the user's settings
    // (the rotation speed) from the controller's own section, the table's.
    CDialGCodeStacked controller(kStackedControllerSettings);
    controller.LoadSettings();
    // Has to follow LoadSettings: the fixed format overwrites the loaded values it covers and
    // leaves the rotation speed. The other way round, the stored settings would replace the
    // format.
    controller.SetControllerFormat();
    return WriteWith(stack, machine, path, controller, CDial3DPreviewSettingValues(static_cast<int>(machine)));
}

std::filesystem::path RunStackedCutController(const CStackedParts& stack, StackedMachine machine, int choice)
{
    const std::filesystem::path temp = GetDocumentsFolder() / "Temp";
    // The error code keeps create_directories from throwing. If the folder is not there
    // afterwards, the write below fails and an empty path is returned without starting the
    // controller.
    std::error_code ec;
    std::filesystem::create_directories(temp, ec);
    const std::filesystem::path file = MakeUniqueFileName(temp / kStackedControllerFileName);
    if (!WriteStackedControllerFile(stack, machine, file))
        return {};
    RunFoamCuttingController(file, choice);
    return file;
}

std::filesystem::path RunStackedCutSimulator(const CStackedParts& stack, StackedMachine machine)
{
    const std::filesystem::path temp = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    std::filesystem::create_directories(temp, ec);
    // Static, so it is seeded once per run of the program and later calls go on with the same
    // sequence.
    static std::minstd_rand random(
        static_cast<std::minstd_rand::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The remainder runs from 0 to 21, which gives the letters a to v.
    const char letter = static_cast<char>('a' + random() % 22);
    const std::filesystem::path file = MakeUniqueFileName(temp / (std::string("Exch") + letter + ".bin"));
    if (!WriteStackedControllerFile(stack, machine, file))
        return {};
    RunCutSimulator(file);
    return file;
}

// Draws the leg twice: a line in the home leg colour and a thick copy in the wire colour. Returns
// the copy, or null if it could not be inserted.
CCurve* AddHomeLegSegment(CQVKCurves& out, const CPoint2D& from, const CPoint2D& to)
{
    CCurve* line = out.AddNewCurve(nullptr);
    line->MakeSegment(from, to, CurveKind::Line);
    line->SetColor(kStackedHomeLegColour);
    const int index = out.InsertCurveCopy(line, nullptr, CQVKCurves::kCurrentLayer);
    CCurve* copy = index < 0 ? nullptr : out.GetAt(index);
    if (copy) {
        copy->SetColor(kStackedWireColour);
        copy->CutAttributes().penWidth = kStackedThickPen;
    }
    return copy;
}

// Replaces whatever the collection held. The short form shows first sections and home legs, the
// full one every move of the cut; the machine axes come last in both because their length depends
// on the rest.
void BuildStackedCutPreview(const CStackedParts& stack, StackedMachine machine, const CDialGCodeStacked& formatter,
                            const CutSettings& cut, bool firstCutOnly, CQVKCurves& out)
{
    out.RemoveAllCurves();
    StackedPreviewDrawing drawing(stack, machine, out);
    drawing.DrawStack(firstCutOnly);
    if (firstCutOnly) {
        drawing.DrawFirstSections();
        drawing.DrawHomeLegs(formatter, cut);
    } else {
        DrawStackedCut(stack, machine, formatter, cut, out);
    }
    drawing.DrawMachineAxes();
}

// Primitive lists and arrowheads written as DXF entities and read back by
// ezdxf, the reader our users have.

#include "core/model/annotation/Arrowheads.h"
#include "core/model/entities/CPrimitiveList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// The entities section of an R12 drawing, group code and value per line.
class DxfTextSink final : public IDxfPrimitiveSink {
public:
    void SetColor(int index) override { m_color = index; }
    void SetWidth(int) override {}
    void AddLine(double x1, double y1, double x2, double y2) override
    {
        Entity("LINE");
        Point(10, x1, y1);
        Point(11, x2, y2);
    }
    // The angles go out in degrees as given, under codes 50 and 51. DXF arcs run counter-clockwise
    // from start to end, so a clockwise arc must reach this call with its ends already swapped.
    void AddArc(double cx, double cy, double radius, double startDeg, double endDeg) override
    {
        Entity("ARC");
        Point(10, cx, cy);
        Value(40, radius);
        Value(50, startDeg);
        Value(51, endDeg);
    }
    void AddCircle(double cx, double cy, double radius) override
    {
        Entity("CIRCLE");
        Point(10, cx, cy);
        Value(40, radius);
    }
    void AddText(const std::string&, double, double, double, double, double) override {}
    void AddSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override
    {
        Entity("SOLID");
        Point(10, x1, y1);
        Point(11, x2, y2);
        Point(12, x3, y3);
        Point(13, x4, y4);
    }
    // Can be called after any number of entities: it wraps what m_out holds so far in a section
    // header and an end-of-file marker and changes nothing.
    std::string Drawing() const
    {
        return "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + m_out.str() + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    }

private:
    // The colour is written with the entity, so SetColor has to come before the Add call it is
    // meant for; until then entities carry colour 7.
    void Entity(const char* type) { m_out << "0\r\n" << type << "\r\n8\r\n0\r\n62\r\n" << m_color << "\r\n"; }
    void Value(int code, double v)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%d\r\n%.10f\r\n", code, v);
        m_out << b;
    }
    // DXF pairs an x code with the y code ten above it: 10 goes with 20, and the fourth corner of
    // a solid, 13, with 23.
    void Point(int code, double x, double y)
    {
        Value(code, x);
        Value(code + 10, y);
    }
    std::ostringstream m_out;
    int m_color = 7;
};

// The script stands between single quotes on the shell's command line, so it must not contain a
// single quote itself; its strings use double quotes.
std::string RunPython(const std::string& script)
{
    const std::string cmd = "/usr/bin/python3 -c '" + script + "'";
    return CommandOutput(cmd);
}

TEST(DxfReadBack, ArcAndSolidArrowheadReadByEzdxf)
{
    CPrimitiveList list;
    // Start angle and sweep are in radians, the file's angles in degrees: 0.5 rad is 28.6479
    // degrees and 0.5 - 1.0 is -28.6479.
    list.AddArc(0.0, 0.0, 2.0, 0.5, -1.0, 3, false);
    DxfTextSink sink;
    list.WriteDxf(sink, 7, nullptr);
    WriteArrowheadSolid(sink, 1.0, CPoint2D(0.0, 0.0), 0.0);
    const std::filesystem::path file = TestHome() / "readback.dxf";
    WriteBytes(file, sink.Drawing());
    // The script prints one line per arc or solid. For the solid it gives the directions from its
    // first corner to the second and third, so the arrowhead's size has no part in the check. If
    // Python stops before printing, both searches below fail.
    const std::string out = RunPython(
        "import ezdxf, math\n"
        "doc = ezdxf.readfile(\"" +
        file.string() +
        "\")\n"
        "for e in doc.modelspace():\n"
        "    if e.dxftype() == \"ARC\":\n"
        "        print(\"ARC %.4f %.4f %.4f %d\" % (e.dxf.start_angle, e.dxf.end_angle, e.dxf.radius, e.dxf.color))\n"
        "    elif e.dxftype() == \"SOLID\":\n"
        "        v = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]\n"
        "        print(\"SOLID \" + \" \".join(\"%.4f\" % math.degrees(math.atan2(p.y - v[0].y, p.x - v[0].x)) for p "
        "in v[1:3]))\n");
    // Sweep -1.0 from 0.5 rad: counter-clockwise from 0.5 - 1.0 to 0.5.
    EXPECT_NE(out.find("ARC -28.6479 28.6479 2.0000 3"), std::string::npos) << out;
    // The tip looks along +x: its two back corners lie 9 degrees either side of the way back.
    EXPECT_NE(out.find("SOLID -171.0000 171.0000"), std::string::npos) << out;
}

}  // namespace

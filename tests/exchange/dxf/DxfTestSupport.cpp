/*
 * Makes DXF fixtures by running Python scripts and turns a loaded drawing into text that can be
 * compared with the listing a script wrote. The three fixture functions share one folder per
 * process, each runs its script on first use, and a static object removes the folder at exit. A
 * test loads a fixture into a DxfDatabase, passes it to Listing and gives the result to
 * CompareListings together with the expected text. The field order in Listing must therefore stay
 * in step with the scripts.
 */
#include "tests/exchange/dxf/DxfTestSupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace dxfx {

namespace {

// The process id keeps test programs that run side by side out of each other's folder.
std::filesystem::path FixtureFolder()
{
    return std::filesystem::temp_directory_path() / ("ombrix_dxf_fixtures_" + std::to_string(getpid()));
}

// The destructor runs at normal program exit. The error_code overload is needed because an
// exception leaving a destructor would end the program; a folder that was never made is no error
// either.
struct FixtureCleanup {
    ~FixtureCleanup()
    {
        std::error_code ec;
        std::filesystem::remove_all(FixtureFolder(), ec);
    }
} g_cleanup;

}  // namespace

namespace {

std::filesystem::path MadeBy(const char* script)
{
    const auto dir = FixtureFolder();
    std::filesystem::create_directories(dir);
    std::string out;
    // A failing script marks the running test as failed but does not stop it, and the folder is
    // returned all the same.
    if (!run_python(quote(TestDataFolder() / "dxf" / script) + " " + quote(dir), &out))
        ADD_FAILURE() << out;
    return dir;
}

}  // namespace

const std::filesystem::path& Fixtures()
{
    // A local static is initialised once, on the first call. After a script has failed it is not
    // run again, so later tests get the same folder without the missing files.
    static const std::filesystem::path folder = MadeBy("exchange_fixtures.py");
    return folder;
}

const std::filesystem::path& InsertFixtures()
{
    static const std::filesystem::path folder = MadeBy("insert_fixtures.py");
    return folder;
}

const std::filesystem::path& PassOverFixtures()
{
    static const std::filesystem::path folder = MadeBy("passover_fixtures.py");
    return folder;
}

namespace {

// Seventeen significant digits are enough to give back the same double, so 0.1 appears as
// 0.10000000000000001. The comparison reads numbers rather than text, so this form need not match
// the one Python prints.
std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string layer_name(const DxfDatabase& db, DxfHandle h)
{
    const DxfLayerRecord* l = DxfLayerByHandle(db, h);
    // A handle without a layer prints "-", so the line keeps its number of fields.
    return l ? l->name : "-";
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// Splits at any run of white space, so "A  B" and "A B" compare as equal in text entities.
std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

// The whole token must be a number: "12" passes, while "12a" and an empty token fail and are
// compared as text. from_chars does not depend on the locale.
bool as_number(const std::string& t, double* v)
{
    const auto res = std::from_chars(t.data(), t.data() + t.size(), *v);
    return res.ec == std::errc() && res.ptr == t.data() + t.size();
}

}  // namespace

// Writes one line for each entity whose kind has a case below; other kinds add nothing. The kind
// in the header must agree with the type held in data, or std::get throws.
std::string Listing(const DxfDatabase& db)
{
    std::ostringstream out;
    for (const DxfEntity& e : db.model_space.entities) {
        const std::string layer = layer_name(db, e.header.layer);
        switch (e.header.kind) {
        case DxfEntityKind::Line: {
            const auto& d = std::get<DxfLineData>(e.data);
            out << "LINE " << layer << ' ' << num(d.start.x) << ' ' << num(d.start.y) << ' ' << num(d.end.x) << ' '
                << num(d.end.y) << '\n';
            break;
        }
        case DxfEntityKind::Circle: {
            const auto& d = std::get<DxfCircleData>(e.data);
            out << "CIRCLE " << layer << ' ' << num(d.centre.x) << ' ' << num(d.centre.y) << ' ' << num(d.radius)
                << '\n';
            break;
        }
        case DxfEntityKind::Arc: {
            const auto& d = std::get<DxfArcData>(e.data);
            out << "ARC " << layer << ' ' << num(d.centre.x) << ' ' << num(d.centre.y) << ' ' << num(d.radius) << ' '
                << num(d.start_angle) << ' ' << num(d.end_angle) << '\n';
            break;
        }
        case DxfEntityKind::Text: {
            const auto& d = *std::get<DxfBoxed<DxfTextData>>(e.data);
            // The text goes last because it may contain blanks of its own.
            out << "TEXT " << layer << ' ' << num(d.point.x) << ' ' << num(d.point.y) << ' ' << num(d.height) << ' '
                << d.text << '\n';
            break;
        }
        case DxfEntityKind::MText: {
            const auto& d = *std::get<DxfBoxed<DxfTextData>>(e.data);
            out << "MTEXT " << layer << ' ' << num(d.point.x) << ' ' << num(d.point.y) << ' ' << d.text << '\n';
            break;
        }
        case DxfEntityKind::Point: {
            const auto& d = std::get<DxfPointData>(e.data);
            out << "POINT " << layer << ' ' << num(d.point.x) << ' ' << num(d.point.y) << '\n';
            break;
        }
        case DxfEntityKind::Solid: {
            const auto& d = std::get<DxfSolidData>(e.data);
            out << "SOLID " << layer << ' ' << num(d.corners[0].x) << ' ' << num(d.corners[0].y) << ' '
                << num(d.corners[3].x) << ' ' << num(d.corners[3].y) << '\n';
            break;
        }
        case DxfEntityKind::Insert: {
            const auto& d = std::get<DxfInsertData>(e.data);
            out << "INSERT " << layer << ' ' << d.block_name << ' ' << num(d.point.x) << ' ' << num(d.point.y) << ' '
                << num(d.x_scale) << ' ' << num(d.y_scale) << ' ' << num(d.rotation) << '\n';
            break;
        }
        case DxfEntityKind::Polyline: {
            const auto& d = std::get<DxfPolylineData>(e.data);
            out << "POLYLINE " << layer << ' ' << d.vertices.size();
            // Stored last vertex first.
            for (auto it = d.vertices.rbegin(); it != d.vertices.rend(); ++it)
                out << ' ' << num(it->x) << ' ' << num(it->y) << ' ' << num(it->bulge);
            out << '\n';
            break;
        }
        case DxfEntityKind::Ellipse: {
            const auto& d = std::get<DxfEllipseData>(e.data);
            out << "ELLIPSE " << layer << ' ' << num(d.centre.x) << ' ' << num(d.centre.y) << ' ' << num(d.major_axis.x)
                << ' ' << num(d.major_axis.y) << ' ' << num(d.ratio) << '\n';
            break;
        }
        case DxfEntityKind::Spline: {
            const auto& d = *std::get<DxfBoxed<DxfSplineData>>(e.data);
            out << "SPLINE " << layer << ' ' << d.control.size() << ' ' << d.knots.size();
            // back() and front() are undefined on an empty vector. The last stored control point
            // is printed first, as with the polyline vertices.
            if (!d.control.empty())
                out << ' ' << num(d.control.back().x) << ' ' << num(d.control.back().y) << ' '
                    << num(d.control.front().x) << ' ' << num(d.control.front().y);
            out << '\n';
            break;
        }
        case DxfEntityKind::Dimension: {
            const auto& d = *std::get<DxfBoxed<DxfDimensionData>>(e.data);
            const DxfDimStyleRecord* style = DxfDimStyleByHandle(db, d.style);
            // Group code 41 is the arrow size. The style's value is taken first, and the
            // dimension's own override replaces it if its flag is set; the flag of real number i
            // stands at 6 + i. With 2.5 in the style and an override of 3 the line shows 3; with
            // neither style nor override it shows 0.
            const int asz = DxfDimRealIndex(41);
            double arrow = style ? style->vars.reals[static_cast<std::size_t>(asz)] : 0.0;
            if (d.present[6 + static_cast<std::size_t>(asz)])
                arrow = d.overrides.reals[static_cast<std::size_t>(asz)];
            out << "DIMENSION " << layer << ' ' << d.type << ' ' << d.block_name << ' ' << d.style_name << ' '
                << num(arrow) << '\n';
            break;
        }
        case DxfEntityKind::Leader: out << "LEADER " << layer << '\n'; break;
        case DxfEntityKind::Hatch: {
            const auto& d = *std::get<DxfBoxed<DxfHatchData>>(e.data);
            out << "HATCH " << layer << ' ' << d.pattern_name << ' ' << d.loops.size() << '\n';
            break;
        }
        }
    }
    std::vector<std::string> layers;
    for (const DxfLayerRecord& l : db.layers)
        layers.push_back(l.name);
    std::sort(layers.begin(), layers.end());
    for (const std::string& l : layers)
        out << "LAYER " << l << '\n';
    return out.str();
}

// Entities must agree in number and order, while layers are checked one way: each expected layer
// must be present and extra ones are accepted. A missing layer is reported before any difference
// in the entities.
std::string CompareListings(const std::string& expected, const std::string& actual)
{
    std::vector<std::string> want, have;
    std::set<std::string> have_layers;
    for (const std::string& l : split_lines(expected))
        if (l.rfind("LAYER ", 0) != 0)
            want.push_back(l);
    for (const std::string& l : split_lines(actual)) {
        if (l.rfind("LAYER ", 0) == 0)
            have_layers.insert(l);
        else
            have.push_back(l);
    }
    for (const std::string& l : split_lines(expected))
        if (l.rfind("LAYER ", 0) == 0 && !have_layers.count(l))
            return "missing " + l;
    // Equal sizes are also what makes have[i] valid in the loop below.
    if (want.size() != have.size())
        return "entity count " + std::to_string(have.size()) + " instead of " + std::to_string(want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto a = tokens(want[i]);
        const auto b = tokens(have[i]);
        // Starts from the token count, and the loop tests same before each step, so b[k] is not
        // read past its end.
        bool same = a.size() == b.size();
        for (std::size_t k = 0; same && k < a.size(); ++k) {
            double x = 0.0, y = 0.0;
            // The tolerance is absolute up to 1 and relative above it: an expected 1000 may be off
            // by 1e-6, an expected 0.001 by 1e-9. Names made of digits, such as layer "0", are
            // compared as numbers too. A NaN never matches, since its comparison is false.
            if (as_number(a[k], &x) && as_number(b[k], &y))
                same = std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
            else
                same = a[k] == b[k];
        }
        if (!same)
            return "expected: " + want[i] + "\n     got: " + have[i];
    }
    return {};
}

}  // namespace dxfx

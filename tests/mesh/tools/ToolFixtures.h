#pragma once
// What the STL tool tests share: solids written as files, the scripted unit
// question, and the independent readers' figures.

#include "tests/mesh/OutsideMeshReaders.h"
#include "mesh/CStlFile.h"
#include "mesh/tools/CStlSettings.h"

#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tools_test {

using mesh_test::AdmeshFigure;
using mesh_test::HaveAdmesh;
using mesh_test::HavePythonStl;

namespace fs = std::filesystem;

// Answers the unit question from a script and keeps the extents it was asked about.
class ScriptedUnitQuestion final : public IStlUnitQuestion {
public:
    ScriptedUnitQuestion() { m_previous = SetStlUnitQuestion(this); }
    ~ScriptedUnitQuestion() override { SetStlUnitQuestion(m_previous); }
    std::optional<StlFileUnit> AskStlUnit(const C3DBox& extents) override
    {
        asked.push_back(extents);
        return answer;
    }
    std::optional<StlFileUnit> answer = StlFileUnit::Millimetres;
    std::vector<C3DBox> asked;

private:
    IStlUnitQuestion* m_previous = nullptr;
};

// The program-wide unit for one test.
class UnitScope {
public:
    explicit UnitScope(int code) : m_previous(GetUnitOfMeasure().GetCode()) { GetUnitOfMeasure().SetCode(code); }
    ~UnitScope() { GetUnitOfMeasure().SetCode(m_previous); }

private:
    int m_previous;
};

// Each test starts with the data folder in its own OMBRIX_HOME, where the settings file lives.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(IniFilePath().GetPath().parent_path()); }
};

inline void WriteSetting(const char* key, const std::string& value)
{
    IniFilePath().IniWriteString(CStlSettings::kSection, key, value);
}

// One box solid per entry, in one file at path (binary, one body each).
inline fs::path WriteBoxes(const std::string& name, const std::vector<std::array<double, 6>>& boxes,
                           bool oneSolid = true)
{
    CStlFile file;
    CStlSolid* solid = nullptr;
    for (const auto& b : boxes) {
        if (solid == nullptr || !oneSolid)
            solid = file.solids.AddNewSolid();
        mesh_test::AddBox(solid->triangles, b[0], b[1], b[2], b[3], b[4], b[5]);
        solid->Reset();
    }
    const fs::path path = TestHome() / name;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

// A text file with one solid block per box.
inline fs::path WriteTextBoxes(const std::string& name, const std::vector<std::array<double, 6>>& boxes)
{
    std::ostringstream out;
    int n = 0;
    for (const auto& b : boxes) {
        C3DTriangleArray triangles;
        mesh_test::AddBox(triangles, b[0], b[1], b[2], b[3], b[4], b[5]);
        out << "solid part" << ++n << "\n";
        for (const auto& t : triangles) {
            const C3DPoint& a = t->vertices[0];
            const C3DPoint& p = t->vertices[1];
            const C3DPoint& c = t->vertices[2];
            const C3DPoint u(p.x - a.x, p.y - a.y, p.z - a.z);
            const C3DPoint v(c.x - a.x, c.y - a.y, c.z - a.z);
            C3DPoint nn(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            const double len = std::sqrt(nn.x * nn.x + nn.y * nn.y + nn.z * nn.z);
            out << " facet normal " << nn.x / len << ' ' << nn.y / len << ' ' << nn.z / len << "\n  outer loop\n";
            for (const C3DPoint& q : t->vertices)
                out << "   vertex " << q.x << ' ' << q.y << ' ' << q.z << "\n";
            out << "  endloop\n endfacet\n";
        }
        out << "endsolid part" << n << "\n";
    }
    const fs::path path = TestHome() / name;
    WriteBytes(path, out.str());
    return path;
}

inline std::string Admesh(const fs::path& path, const std::string& options)
{
    return CommandOutput("timeout 20 admesh " + options + " '" + path.string() + "' </dev/null 2>&1");
}

// python3-stl's volume of the file.
inline double PythonStlVolume(const fs::path& path)
{
    const std::string out = CommandOutput(
        "/usr/bin/python3 -W ignore -c \"import sys; from stl import mesh; m = mesh.Mesh.from_file(sys.argv[1]); "
        "print(m.get_mass_properties()[0])\" '" +
        path.string() + "'");
    return out.empty() ? -1.0 : std::stod(out);
}

}  // namespace tools_test

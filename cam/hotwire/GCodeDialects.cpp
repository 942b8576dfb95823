/*
 * Binds each dialect name to a factory, file extension, axis arity and controller program in one
 * constant table. A row's factory reads the stored settings when it is called, so a dialect made
 * later sees later settings. The application lookups walk the same rows and skip those without a
 * controller.
 */
#include "cam/hotwire/GCodeDialects.h"

#include "cam/hotwire/CDialGCode2Assi.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CDialGCodeTC.h"

#include <algorithm>
#include <array>

namespace {

template <class Dialect>
std::unique_ptr<CGCodeDialect> Stored()
{
    return std::make_unique<Dialect>(Dialect::FromStore());
}

template <ParameterLines lines>
std::unique_ptr<CGCodeDialect> Controller()
{
    return std::make_unique<CDialGCode4Assi>(CDialGCode4Assi::ControllerDialect(CDialGCode4Assi::FromStore(), lines));
}

// The position among the controller rows is the application index that settings store, so
// reordering them changes what a saved index selects.
const std::array<GCodeDialectRow, 6> kTable = {{
    {"kestrune Foam", Controller<ParameterLines::AxisNames>, ".nc", AxisArity::Four, ControllerProgram::FoamCutting},
    {"kestrune Foam LE", Controller<ParameterLines::AxisNames>, ".nc", AxisArity::Four, ControllerProgram::FoamCutting},
    {"PlanetCNC", Controller<ParameterLines::Material>, ".nc", AxisArity::Four, ControllerProgram::PlanetCnc},
    {"4 Axes Gcode", Stored<CDialGCode4Assi>, ".nc", AxisArity::Four, ControllerProgram::None},
    {"2 Axes Gcode", Stored<CDialGCode2Assi>, ".nc", AxisArity::Two, ControllerProgram::None},
    {"Tangential Gcode", Stored<CDialGCodeTC>, ".nc", AxisArity::Tangential, ControllerProgram::None},
}};

}  // namespace

std::span<const GCodeDialectRow> GCodeDialectTable()
{
    return kTable;
}

int GCodeApplicationCount()
{
    return static_cast<int>(std::count_if(kTable.begin(), kTable.end(), [](const GCodeDialectRow& row) {
        return row.controller != ControllerProgram::None;
    }));
}

const GCodeDialectRow* GCodeApplication(int index)
{
    // The index counts down only on controller rows: 2 passes both Foam rows and stops at
    // PlanetCNC, while 3 or a negative index ends in null.
    for (const GCodeDialectRow& row : kTable)
        if (row.controller != ControllerProgram::None && index-- == 0)
            return &row;
    return nullptr;
}

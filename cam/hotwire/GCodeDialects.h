#pragma once
// The table of G-code dialects: one row per dialect, that menus, the cut dialogs'
// application box and the controller commands read. A new dialect is one class
// over CGCodeDialect and one row here.

#include "cam/hotwire/GCodeDialect.h"

#include <memory>
#include <span>

// The outside program a hand-over dialect's file is started with.
enum class ControllerProgram { None, FoamCutting, PlanetCnc };

struct GCodeDialectRow {
    const char* name;
    // The dialect with its settings as stored now.
    std::unique_ptr<CGCodeDialect> (*make)();
    const char* extension;
    AxisArity arity;
    // None: not one of the applications the cut dialogs hand their cut to.
    ControllerProgram controller;
};

std::span<const GCodeDialectRow> GCodeDialectTable();

// The applications of the cut dialogs, in the order of their box (the index the
// controller setting stores).
int GCodeApplicationCount();
// The row of an application index; nothing outside the box.
const GCodeDialectRow* GCodeApplication(int index);

#pragma once
// The dialogs that the drawing window's menus open, as ports the program
// fills at start-up: a dialog lives in a folder above the views. A port left
// empty makes its entry say that the command cannot be applied yet. Each
// port runs its dialog for the view and returns true when it ended with OK
// (having written back what it changed).

#include <functional>

class CViewCad;

struct CadViewDialogs {
    using Port = std::function<bool(CViewCad&)>;
    Port calculator;  // on OK its result is on the clipboard
    Port units;       // the collection's unit and scale
    Port hotKeys;
    Port aliases;
    Port selectionFilter;
    Port fileInfo;
    Port layers;
    Port linetypes;
    Port colours;  // the current colour (mode 0)
    Port lineweights;
    Port textStyles;
    Port hatchStyles;
    Port snaps;
    Port printerSetup;
    // Whether the main frame shows the clean screen.
    std::function<bool()> cleanScreenOn;
};

CadViewDialogs& GetCadViewDialogs();

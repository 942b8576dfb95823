#pragma once
// Drawing curves for a dialog in a second copy of the program: the curves go
// to the exchange file, the copy started in CAD-dialog mode lets the user draw
// and writes the drawing back there when its window closes, and the caller
// takes what came back: one curve made from it, or the whole edited set.

#include <QString>
#include <QStringList>

class CCurve;
class CQVKCurves;
class QWidget;

// Selects every entity of curves and writes them as the exchange file (length of
// its path, the collection, base point 0,0, a reserved 0). False when it cannot be written.
bool WriteExchangeFile(CQVKCurves& curves);
// Reads the exchange file into target; false when there is none or it is not ours.
bool ReadExchangeFile(CQVKCurves& target);

struct CadDialogCopy {
    // The program and its arguments; empty: this program with "MODO_CAD_DIALOG"
    // (or "MODO_CAD_DIALOG_INCH" for inch).
    QString program;
    QStringList arguments;
    bool inch = false;
    // Disabled while the copy runs; events are handled meanwhile.
    QWidget* behind = nullptr;
};

// The entity drawn again in the copy: what came back is made into paths; of up to
// 200 the longest replaces entity, of more the first. False (entity unchanged)
// when nothing usable came back.
bool EditCurveInCadDialog(CCurve& entity, bool joinClosed, const CadDialogCopy& copy);
// The curves edited in the copy: what it wrote back replaces them. False
// (curves unchanged) when the copy did not run to its end or left no exchange
// file of ours.
bool EditCurvesInCadDialog(CQVKCurves& curves, const CadDialogCopy& copy);
// Puts EditCurvesInCadDialog behind the dialogs' curve-editing port (this
// program, in inches when the unit of measure is).
void InstallCadDialogExchangePort();

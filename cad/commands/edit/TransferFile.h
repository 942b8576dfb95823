#pragma once
// The transfer file: the selected entities of one view, with the paste base
// offset, in one file of the shared folder, so that cut, copy and paste work
// between views, between drawings and between running copies of the program.
//
// Layout (little-endian): a 32-bit check word (the number of characters of the
// file's own full path), the collection block of the entities (units, tables,
// count, entities), base x and base y (doubles) and a zero 32-bit word.

#include "core/geometry/CPoint2D.h"

#include <string>

class CQVKCurves;

// The paste base offset of this process: where the paste reference point lies
// relative to the lower-left corner of the pasted entities' extents.
CPoint2D& PasteBaseOffset();

// The path of the transfer file.
std::string TransferFilePath();

// Writes the selected live entities of curves with base as the paste base
// offset. The file is written beside the old one and renamed over it, so that
// a copy that reads it at the same time sees the old file or the new one, never
// half of one. False, with error saying why (and naming the file), when it
// cannot be written; the old file is then as it was.
bool WriteTransferFile(const CQVKCurves& curves, const CPoint2D& base, std::string& error);

// Reads the transfer file into target (emptied first) and takes its base
// offset as the paste base offset. Entities of a drawing in other units are
// scaled by their unit factor over targetUnitFactor about the stored base.
// A missing, short, damaged or foreign file leaves target empty and the base
// offset as it was, and gives false.
bool ReadTransferFile(CQVKCurves& target, double targetUnitFactor);

#pragma once
// Moving values between a dialog's members and its controls for values kept in
// one byte or 16 bits, and the fillers of the fixed choice lists. saving: from the
// control into the value; otherwise from the value into the control.

#include <QList>

#include <cstdint>
#include <initializer_list>
#include <memory>

class CDibSection;
class QAbstractButton;
class QPaintDevice;
class QComboBox;
class QString;
class QWidget;

// Checked for any value but 0; saving stores 1 for a checked or partly checked box.
void DDX_CheckBool(bool saving, QAbstractButton* box, uint8_t& value);
// The index of the checked button of the group (-1 none); a value outside the group
// checks none.
void DDX_RadioShort(bool saving, const QList<QAbstractButton*>& group, int16_t& value);
void DDX_CBIndexShort(bool saving, QComboBox* combo, int16_t& value);

// An off-screen bitmap of width x height pixels with the colour depth of device, in
// place of the one bitmap held before; whether it could be made.
bool CreateDCBitmap(std::unique_ptr<CDibSection>& bitmap, const QPaintDevice& device, int width, int height);

// The combo box of the dialog with that control number, emptied; null when the
// dialog has none.
QComboBox* ResetDialogCombo(QWidget* dialog, int controlId);
// Adds text with the counter as item data and counts on.
void AddComboText(QComboBox* combo, int& counter, const QString& text);

// Each fills the dialog's combo box of that number with its fixed texts, item data
// 0, 1, 2 ...; nothing is selected. A missing box is no fault.
void FillComboLowToVeryHigh(QWidget* dialog, int controlId);
void FillComboSides(QWidget* dialog, int controlId);
void FillComboPenStyles(QWidget* dialog, int controlId);
void FillComboTraceImageView(QWidget* dialog, int controlId);
void FillComboPathReferenceSide(QWidget* dialog, int controlId);
void FillComboSpeedReference(QWidget* dialog, int controlId);
void FillComboVeryLowToVeryHigh(QWidget* dialog, int controlId);
void FillComboStlQuality(QWidget* dialog, int controlId);
void FillComboToolStep(QWidget* dialog, int controlId);
void FillComboMillingPrecision(QWidget* dialog, int controlId);
void FillComboNeverAskAlways(QWidget* dialog, int controlId);
void FillComboWaveShapes(QWidget* dialog, int controlId);
void FillComboCuttingOrder(QWidget* dialog, int controlId);
void FillComboShortMediumLong(QWidget* dialog, int controlId);
void FillComboEntryPoints(QWidget* dialog, int controlId);
void FillComboApplyScope(QWidget* dialog, int controlId);
void FillComboCurveProcessing(QWidget* dialog, int controlId);
void FillComboSmoothing(QWidget* dialog, int controlId);
void FillComboReferenceHoles(QWidget* dialog, int controlId);
void FillComboMatching(QWidget* dialog, int controlId);

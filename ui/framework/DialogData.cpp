/*
 * Moves values between dialog controls and variables, and fills the dialogs' fixed drop-down
 * lists. The DDX functions work in both directions: saving reads the control into the value,
 * otherwise the value sets the control. The FillCombo functions go through Fill, which finds the
 * combo by control id, empties it and adds the texts numbered from 0. DDX_CBIndexShort stores that
 * position, so reordering or inserting texts changes the meaning of stored values.
 */
#include "ui/framework/DialogData.h"

#include "ui/framework/CContextDialog.h"

#include "platform/gdi/DibSection.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPaintDevice>

namespace {

void Fill(QWidget* dialog, int controlId, std::initializer_list<const char*> texts)
{
    QComboBox* combo = ResetDialogCombo(dialog, controlId);
    if (!combo)
        return;
    int counter = 0;
    for (const char* text : texts)
        AddComboText(combo, counter, QString::fromUtf8(text));
    // Qt selects the first item added to an empty combo, so the selection is cleared here; the
    // list starts with nothing chosen until a value is loaded.
    combo->setCurrentIndex(-1);
}

}  // namespace

void DDX_CheckBool(bool saving, QAbstractButton* box, uint8_t& value)
{
    if (!box)
        return;
    auto* tri = qobject_cast<QCheckBox*>(box);
    // A partly checked box counts as 1. Loading takes any nonzero value as checked and does not
    // bring the partial state back.
    if (saving)
        value = (tri ? tri->checkState() != Qt::Unchecked : box->isChecked()) ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DDX_RadioShort(bool saving, const QList<QAbstractButton*>& group, int16_t& value)
{
    if (saving) {
        // With no button checked the value becomes -1; if several are checked, the last one
        // counts. The group must hold no null entries.
        int32_t index = -1;
        for (int i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked())
                index = i;
        }
        value = static_cast<int16_t>(index);
        return;
    }
    // A value outside the group, such as -1, matches no button and leaves all of them unchecked.
    const int32_t index = value;
    for (int i = 0; i < group.size(); ++i) {
        // Exclusive groups refuse to uncheck their checked button alone.
        const bool exclusive = group[i]->autoExclusive();
        group[i]->setAutoExclusive(false);
        group[i]->setChecked(i == index);
        group[i]->setAutoExclusive(exclusive);
    }
}

void DDX_CBIndexShort(bool saving, QComboBox* combo, int16_t& value)
{
    if (!combo)
        return;
    // No selection is stored as -1, and loading -1 clears the selection again.
    if (saving)
        value = static_cast<int16_t>(combo->currentIndex());
    else
        combo->setCurrentIndex(value);
}

bool CreateDCBitmap(std::unique_ptr<CDibSection>& bitmap, const QPaintDevice& device, int width, int height)
{
    // The old bitmap is released before the new one is made, so after a failure the pointer is
    // null and the old picture is gone.
    bitmap.reset();
    bitmap = CreateDibSection(width, height, device.depth());
    return bitmap != nullptr;
}

QComboBox* ResetDialogCombo(QWidget* dialog, int controlId)
{
    if (!dialog)
        return nullptr;
    // Looks through nested children as well and takes the first combo with this id. Its items are
    // removed even if the caller then adds none.
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        if (CContextDialog::ControlId(combo) == controlId) {
            combo->clear();
            return combo;
        }
    }
    return nullptr;
}

void AddComboText(QComboBox* combo, int& counter, const QString& text)
{
    // The counter is stored as the item's data and then moves on. Starting at 0 on an emptied
    // combo keeps data and position equal. The combo must not be null.
    combo->addItem(text, counter);
    ++counter;
}

void FillComboLowToVeryHigh(QWidget* d, int id)
{
    // Positions differ between similar lists: "High" is 2 here but 3 in
    // FillComboVeryLowToVeryHigh.
    Fill(d, id, {"Low", "Normal", "High", "Very High"});
}

void FillComboSides(QWidget* d, int id)
{
    // The sides run clockwise from the bottom, 0 to 3.
    Fill(d, id, {"Bottom side", "Left side", "Top side", "Right side"});
}

void FillComboPenStyles(QWidget* d, int id)
{
    // The order matches the Windows pen styles from PS_SOLID, 0, to PS_DASHDOTDOT, 4; Qt's own
    // line styles are one higher, as 0 is NoPen there.
    Fill(d, id, {"Solid", "Dash", "Dot", "DashDot", "DashDotDot"});
}

void FillComboTraceImageView(QWidget* d, int id)
{
    Fill(d, id,
         {"Show the original image", "Show the preprocessed image", "Show the preproc. image (no traced pixels)"});
}

void FillComboPathReferenceSide(QWidget* d, int id)
{
    Fill(d, id, {"Use Left side as a reference for Path creation", "Use Right side as a reference for Path creation"});
}

void FillComboSpeedReference(QWidget* d, int id)
{
    Fill(d, id,
         {"The speed is calculated at the LEFT (usually X,Y) carriage",
          "The speed is calculated at the RIGHT (usually Z,A) carriage",
          "The speed is calculated at the carriage with a LONGER PATH",
          "The speed is calculated at the carriage with a SHORTER PATH",
          "The speed is calculated on the virtual MEDIUM PATH between carriages",
          "The speed is calculated on the SUM of the Paths of carriages carriages",
          "Don't worry, use the G93 Gcode (see Help)"});
}

void FillComboVeryLowToVeryHigh(QWidget* d, int id)
{
    Fill(d, id, {"Very Low", "Low", "Medium", "High", "Very High"});
}

void FillComboStlQuality(QWidget* d, int id)
{
    Fill(d, id, {"Good Stl", "Bad Stl", "Autodetect quality locally"});
}

void FillComboToolStep(QWidget* d, int id)
{
    // From position 1 on, each step halves the one before: position n stands for the diameter
    // divided by 2 to the power n - 1, so 4 is 1/8. Position 0 is the default.
    Fill(d, id,
         {"- Default - ", "Tool diameter", "1/2 of Tool diameter", "1/4 of Tool diameter", "1/8 of Tool diameter",
          "1/16 of Tool diameter", "1/32 of Tool diameter", "1/64 of Tool diameter"});
}

void FillComboMillingPrecision(QWidget* d, int id)
{
    Fill(d, id, {"Very low (for milling)", "Low", "Medium", "High"});
}

void FillComboNeverAskAlways(QWidget* d, int id)
{
    Fill(d, id, {"Never", "Ask", "Always"});
}

void FillComboWaveShapes(QWidget* d, int id)
{
    Fill(d, id, {"Sinusoidal", "Rounded", "Triangular", "Squared", "Multi-Faceted"});
}

void FillComboCuttingOrder(QWidget* d, int id)
{
    Fill(d, id,
         {"Shorter Path (inline cutting)", "From Top to Bottom (1 part at a time)", "Smart Grid. from Top to Bottom"});
}

void FillComboShortMediumLong(QWidget* d, int id)
{
    Fill(d, id, {"Short", "Medium", "Long"});
}

void FillComboEntryPoints(QWidget* d, int id)
{
    Fill(d, id, {"Starting Point", "Upper Corners", "Upper Points"});
}

void FillComboApplyScope(QWidget* d, int id)
{
    Fill(d, id,
         {"Apply only to selected part", "Apply to identical parts with same Blue Point", "Apply to identical parts"});
}

void FillComboCurveProcessing(QWidget* d, int id)
{
    // Positions 0 and 1 refuse the processing, 2 and 3 apply it; the odd ones extend the answer to
    // the next curves of the file.
    Fill(d, id,
         {"DON'T apply further processing to these curves",
          "DON'T apply further processing to these and next curves of the file",
          "APPLY further processing to these curves",
          "APPLY apply further processing to these and next curves of the file"});
}

void FillComboSmoothing(QWidget* d, int id)
{
    Fill(d, id, {"None", "Light", "Medium", "Best"});
}

void FillComboReferenceHoles(QWidget* d, int id)
{
    // The stored position is one less than the hole number shown: "N.1" is 0.
    Fill(d, id, {"Reference Hole N.1", "Reference Hole N.2", "Reference Hole N.3", "Reference Hole N.4"});
}

void FillComboMatching(QWidget* d, int id)
{
    // "None" comes first, so a stored 0 means no matching.
    Fill(d, id, {"None", "Smart", "Match sharp points (geometric)", "Match faces (artistic)"});
}

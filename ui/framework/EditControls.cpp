/*
 * Turns key presses into edits for number, length and name fields. The base class first offers a
 * plain stepping key to the field's Step, then tests each typed character with CharPasses, and
 * only then lets QLineEdit handle the event. Number fields step by reading their own text,
 * computing the next value with the rules in EditRules and writing the text back, so the text is
 * the only store of the value. Text set by code does not pass through the key test; the filter
 * field strips its text when its character set changes.
 */
#include "ui/framework/EditControls.h"

#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "ui/framework/FrameworkBeep.h"

#include <QKeyEvent>

#include <cmath>

namespace {

std::optional<EditStepKey> StepKeyOf(int key)
{
    switch (key) {
    case Qt::Key_PageUp: return EditStepKey::PageUp;
    case Qt::Key_PageDown: return EditStepKey::PageDown;
    case Qt::Key_Up: return EditStepKey::Up;
    case Qt::Key_Down: return EditStepKey::Down;
    default: return std::nullopt;
    }
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

CFilteredEdit::CFilteredEdit(QWidget* parent) : QLineEdit(parent) {}

void CFilteredEdit::keyPressEvent(QKeyEvent* event)
{
    // Only an unmodified key steps; with Shift or Ctrl it goes on to the normal handling, as does
    // a key whose Step returns false.
    if (const auto key = StepKeyOf(event->key()); key && event->modifiers() == Qt::NoModifier) {
        if (Step(*key)) {
            event->accept();
            return;
        }
    }
    // One refused character drops the whole event, so nothing of it is inserted. Keys without
    // text, such as Left and Right, skip the loop and reach QLineEdit.
    for (char32_t c : event->text().toStdU32String()) {
        if (!CharPasses(c)) {
            if (BeepsOnRefusal())
                FrameworkBeep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

CEditInt::CEditInt(QWidget* parent) : CFilteredEdit(parent) {}

int32_t CEditInt::GetValue() const
{
    return IniParseInt(text().toStdString());
}

void CEditInt::SetValue(int32_t value)
{
    setText(QString::number(value));
}

bool CEditInt::CharPasses(char32_t c) const
{
    return NumberCharPasses(c, true, false);
}

bool CEditInt::Step(EditStepKey key)
{
    SetValue(StepIntValue(GetValue(), key, IsPositive()));
    return true;
}

CEditIntPositive::CEditIntPositive(QWidget* parent) : CEditInt(parent) {}

bool CEditIntPositive::CharPasses(char32_t c) const
{
    return NumberCharPasses(c, false, false);
}

CEditReal::CEditReal(QWidget* parent) : CFilteredEdit(parent) {}

double CEditReal::GetValue() const
{
    return IniParseDouble(text().toStdString());
}

void CEditReal::SetValue(double value, int decimals)
{
    m_decimals = decimals;
    setText(FromStd(FormatDecimals(value, decimals)));
}

bool CEditReal::CharPasses(char32_t c) const
{
    return NumberCharPasses(c, true, true);
}

bool CEditReal::Step(EditStepKey key)
{
    // m_decimals holds the count from the last SetValue, so a step keeps the format: with 3
    // decimals, 1.000 goes Up to 1.500.
    SetValue(StepRealValue(GetValue(), key, IsPositive()), m_decimals);
    return true;
}

CEditRealPositive::CEditRealPositive(QWidget* parent) : CEditReal(parent) {}

void CEditRealPositive::SetValue(double value, int decimals)
{
    CEditReal::SetValue(std::fabs(value), decimals);
}

bool CEditRealPositive::CharPasses(char32_t c) const
{
    return NumberCharPasses(c, false, true);
}

CEditLength::CEditLength(QWidget* parent) : CFilteredEdit(parent) {}

double CEditLength::GetValue() const
{
    return GetUnitOfMeasure().ToMM(IniParseDouble(text().toStdString()));
}

void CEditLength::SetValue(double valueMM, int decimals, bool raw)
{
    setText(FromStd(FormatLengthText(valueMM, decimals, GetUnitOfMeasure(), raw)));
}

bool CEditLength::CharPasses(char32_t c) const
{
    return NumberCharPasses(c, true, true);
}

bool CEditLength::Step(EditStepKey key)
{
    // The step is taken in millimetres whatever unit is shown: 25.4 mm goes Up to 25.9 mm, since a
    // hundredth of it is less than the least step of 0.5.
    SetValue(StepRealValue(GetValue(), key, IsPositive()), -1);
    return true;
}

CEditLengthPositive::CEditLengthPositive(QWidget* parent) : CEditLength(parent) {}

double CEditLengthPositive::GetValue() const
{
    // The sign is dropped on reading too, since text set by code may hold a minus sign that typing
    // refuses.
    return GetUnitOfMeasure().ToMM(std::fabs(IniParseDouble(text().toStdString())));
}

void CEditLengthPositive::SetValue(double valueMM, int decimals, bool raw)
{
    CEditLength::SetValue(std::fabs(valueMM), decimals, raw);
}

bool CEditLengthPositive::CharPasses(char32_t c) const
{
    return NumberCharPasses(c, false, true);
}

CEditCharFilter::CEditCharFilter(QWidget* parent) : CFilteredEdit(parent) {}

void CEditCharFilter::SetForbiddenChars(const QString& chars)
{
    m_filter.SetForbidden(chars.toStdU32String());
    StripText();
}

void CEditCharFilter::SetAllowedChars(const QString& chars)
{
    m_filter.SetAllowed(chars.toStdU32String());
    StripText();
}

void CEditCharFilter::StripText()
{
    setText(QString::fromStdU32String(m_filter.Strip(text().toStdU32String())));
}

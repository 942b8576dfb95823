#include "ui/framework/EditControls.h"

#include "core/settings/IniFilePath.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <charconv>

namespace {

// Decimals that a value is ever shown with.
constexpr int kMaxDecimals = 15;

void AllowOnly(QLineEdit* edit, const char* characters)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(characters)), edit));
}

}  // namespace

CEditInt::CEditInt(QWidget* parent) : QLineEdit(parent)
{
    AllowOnly(this, "[-+0-9 ]*");
}

int32_t CEditInt::GetValue() const
{
    return IniParseInt(text().toStdString());
}

void CEditInt::SetValue(int32_t value)
{
    setText(QString::number(value));
}

CEditIntPositive::CEditIntPositive(QWidget* parent) : CEditInt(parent)
{
    AllowOnly(this, "[0-9]*");
}

CEditReal::CEditReal(QWidget* parent) : QLineEdit(parent)
{
    AllowOnly(this, "[-0-9.]*");
}

double CEditReal::GetValue() const
{
    return IniParseDouble(text().toStdString());
}

void CEditReal::SetValue(double value, int decimals)
{
    m_decimals = std::clamp(decimals, 0, kMaxDecimals);
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, m_decimals);
    setText(ec == std::errc() ? QString::fromLatin1(buffer, static_cast<int>(end - buffer)) : QString());
}

#pragma once
// Line edits for numbers: what may be typed, and how the text becomes a value
// (as the C library reads numbers: leading blanks, a sign, digits up to the first
// other character; no digits give 0).

#include <QLineEdit>

#include <cstdint>

class CEditInt : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditInt(QWidget* parent = nullptr);
    int32_t GetValue() const;
    // The text "%i" of value.
    void SetValue(int32_t value);
};

// Takes digits only.
class CEditIntPositive : public CEditInt {
    Q_OBJECT
public:
    explicit CEditIntPositive(QWidget* parent = nullptr);
};

// Takes digits, the decimal point and the minus sign.
class CEditReal : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditReal(QWidget* parent = nullptr);
    double GetValue() const;
    // The value with that many decimals; the decimals are remembered.
    void SetValue(double value, int decimals = 2);
    int Decimals() const { return m_decimals; }

private:
    int m_decimals = 2;
};

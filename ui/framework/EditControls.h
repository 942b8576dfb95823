#pragma once
// Line edits for numbers, lengths and names: what may be typed, how the text becomes
// a value (as the C library reads numbers: leading blanks, a sign, digits up to the
// first other character; no digits give 0), and, for the number fields, Page Up, Page
// Down, Up and Down stepping the value. Length fields show the user's unit while
// their callers read and write millimetres.

#include "ui/framework/EditRules.h"

#include <QLineEdit>

#include <cstdint>
#include <optional>

// The common part: typed characters pass a rule, stepping keys rewrite the value.
class CFilteredEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFilteredEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    virtual bool CharPasses(char32_t c) const = 0;
    // Name fields beep at a refused character; number fields drop it silently.
    virtual bool BeepsOnRefusal() const { return false; }
    // Whether the field steps by key; it then rewrites its text.
    virtual bool Step(EditStepKey /*key*/) { return false; }
};

class CEditInt : public CFilteredEdit {
    Q_OBJECT
public:
    explicit CEditInt(QWidget* parent = nullptr);
    int32_t GetValue() const;
    // The text "%i" of value.
    void SetValue(int32_t value);

protected:
    bool CharPasses(char32_t c) const override;
    bool Step(EditStepKey key) override;
    virtual bool IsPositive() const { return false; }
};

// Takes digits only; steps never go below 0.
class CEditIntPositive : public CEditInt {
    Q_OBJECT
public:
    explicit CEditIntPositive(QWidget* parent = nullptr);

protected:
    bool CharPasses(char32_t c) const override;
    bool IsPositive() const override { return true; }
};

// Takes digits, the decimal point and the minus sign.
class CEditReal : public CFilteredEdit {
    Q_OBJECT
public:
    explicit CEditReal(QWidget* parent = nullptr);
    double GetValue() const;
    // The value with that many decimals; the decimals are remembered for the key steps.
    virtual void SetValue(double value, int decimals = 2);
    int Decimals() const { return m_decimals; }

protected:
    bool CharPasses(char32_t c) const override;
    bool Step(EditStepKey key) override;
    virtual bool IsPositive() const { return false; }

private:
    int m_decimals = 2;
};

// No minus sign; shows the absolute value; steps never go below 0.
class CEditRealPositive : public CEditReal {
    Q_OBJECT
public:
    explicit CEditRealPositive(QWidget* parent = nullptr);
    void SetValue(double value, int decimals = 2) override;

protected:
    bool CharPasses(char32_t c) const override;
    bool IsPositive() const override { return true; }
};

// A length: shown in the program-wide unit (GetUnitOfMeasure), read and written in
// millimetres. Key steps work on the millimetres and write the unit's own decimals.
class CEditLength : public CFilteredEdit {
    Q_OBJECT
public:
    explicit CEditLength(QWidget* parent = nullptr);
    virtual double GetValue() const;
    // decimals below 0: the unit's own (2 for millimetres, 3 for inches). With raw
    // the value is shown as given, unconverted, with decimals (2 when below 1).
    virtual void SetValue(double valueMM, int decimals = -1, bool raw = false);

protected:
    bool CharPasses(char32_t c) const override;
    bool Step(EditStepKey key) override;
    virtual bool IsPositive() const { return false; }
};

class CEditLengthPositive : public CEditLength {
    Q_OBJECT
public:
    explicit CEditLengthPositive(QWidget* parent = nullptr);
    double GetValue() const override;
    void SetValue(double valueMM, int decimals = -1, bool raw = false) override;

protected:
    bool CharPasses(char32_t c) const override;
    bool IsPositive() const override { return true; }
};

// Free text under a set of forbidden or of allowed characters (at most one is in
// force); a refused character beeps.
class CEditCharFilter : public CFilteredEdit {
    Q_OBJECT
public:
    explicit CEditCharFilter(QWidget* parent = nullptr);
    // Each setter also removes what no longer passes from the current text.
    void SetForbiddenChars(const QString& chars);
    void SetAllowedChars(const QString& chars);

protected:
    bool CharPasses(char32_t c) const override { return m_filter.Passes(c); }
    bool BeepsOnRefusal() const override { return true; }

private:
    void StripText();
    CCharFilter m_filter;
};

// A name that becomes a file: no path, wildcard or dot characters, nothing above 127.
class CEditFileName : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;

protected:
    bool CharPasses(char32_t c) const override { return c < 32 || FileNameCharPasses(c); }
    bool BeepsOnRefusal() const override { return true; }
};

// A style name: further no brackets, signs, blanks or quotes.
class CEditStyleName : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;

protected:
    bool CharPasses(char32_t c) const override { return c < 32 || StyleNameCharPasses(c); }
    bool BeepsOnRefusal() const override { return true; }
};

#pragma once
// The value prompts "Input requested value....": a prompt above the value field, the
// unit to its right, a note below, OK, Cancel and Help. The caller sets the texts and
// the value, runs the dialog and reads the value after OK. Without cancel allowed,
// Cancel is hidden and Escape is ignored.

#include "ui/framework/CContextDialog.h"

#include <QString>

#include <cstdint>

class CEditInt;
class CEditLength;
class CEditReal;
class QLabel;
class QLineEdit;
class QPushButton;

class CDialInputBase : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateReal = 219;
    static constexpr int kTemplateInt = 220;
    static constexpr int kTemplateText = 502;
    static constexpr int kPromptId = 1443;
    static constexpr int kValueId = 1444;
    static constexpr int kUnitId = 1445;
    static constexpr int kNoteId = 1446;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kHelpId = 9;

    QString m_prompt;
    QString m_unit;
    QString m_note;
    bool m_cancelAllowed = true;

    QLineEdit* ValueEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* HelpButton() const { return m_help; }

    void reject() override;

protected:
    CDialInputBase(int templateId, QWidget* parent);
    // Lays the dialog out around the value field (owned by the dialog from then on).
    void Build(QLineEdit* edit, bool withUnit);
    void OnInitDialog() override;
    // Puts the value into the field before the dialog shows.
    virtual void WriteValue() = 0;

private:
    QLineEdit* m_edit = nullptr;
    QLabel* m_promptLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLabel* m_noteLabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};

class CDialInputReal : public CDialInputBase {
    Q_OBJECT
public:
    explicit CDialInputReal(QWidget* parent = nullptr);
    double m_value = 0.0;
    int m_decimals = 2;
    void accept() override;

protected:
    void WriteValue() override;

private:
    CEditReal* m_realEdit;
};

class CDialInputInt : public CDialInputBase {
    Q_OBJECT
public:
    explicit CDialInputInt(QWidget* parent = nullptr);
    int32_t m_value = 0;
    void accept() override;

protected:
    void WriteValue() override;

private:
    CEditInt* m_intEdit;
};

// A text; by default an entry of blanks only is refused with a message and the
// dialog stays open. The text is returned as typed, blanks included.
class CDialInputText : public CDialInputBase {
    Q_OBJECT
public:
    explicit CDialInputText(QWidget* parent = nullptr);
    QString m_value;
    bool m_emptyAllowed = false;
    void accept() override;

protected:
    void WriteValue() override;
};

// A length: shown in the user's unit, given and returned in millimetres; the unit
// text is the unit's abbreviation.
class CDialInputLength : public CDialInputBase {
    Q_OBJECT
public:
    explicit CDialInputLength(bool positive, QWidget* parent = nullptr);
    double m_valueMM = 0.0;
    void accept() override;

protected:
    void WriteValue() override;

private:
    CEditLength* m_lengthEdit;
};

#pragma once
// "Input attribute values": the attributes of a new insert ten at a time, each
// with its prompt and a field for its format (text, integer, number, date);
// OK writes the values into the insert's attributes. Constant attributes are
// shown read-only and keep their values.

#include "ui/dialogs/AttributeValuesLogic.h"
#include "ui/framework/CContextDialog.h"

#include <array>
#include <string>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class CDialAttributeValues : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 463;

    CDialAttributeValues(const std::string& blockName, CQVKCurves& attributes, QWidget* parent = nullptr);

    const CAttributeValuesLogic& Logic() const { return m_logic; }
    int Page() const { return m_page; }
    QLabel* PromptLabel(int row) const { return m_prompts[static_cast<std::size_t>(row)]; }
    QLineEdit* ValueEdit(int row) const { return m_edits[static_cast<std::size_t>(row)]; }
    QDateEdit* DateEdit(int row) const { return m_dates[static_cast<std::size_t>(row)]; }
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* OkButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    void ShowPage();
    void StorePage();
    void Turn(int by);

    CAttributeValuesLogic m_logic;
    int m_page = 0;
    std::array<QLabel*, CAttributeValuesLogic::kRowsPerPage> m_prompts{};
    std::array<QLineEdit*, CAttributeValuesLogic::kRowsPerPage> m_edits{};
    std::array<QDateEdit*, CAttributeValuesLogic::kRowsPerPage> m_dates{};
    QPushButton* m_previous;
    QPushButton* m_next;
    QPushButton* m_ok;
};

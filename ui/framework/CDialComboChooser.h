#pragma once
// A drop-down list laid over a list cell: picking an entry, or closing the drop-down,
// ends it with OK and the box's text; Escape cancels. The choices are sorted.

#include "ui/framework/CContextDialog.h"

#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QComboBox;

class CDialComboChooser : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 476;
    static constexpr int kComboId = 2084;

    explicit CDialComboChooser(QWidget* parent = nullptr);

    // May be null: the drop-down is then empty.
    const std::vector<std::string>* m_choices = nullptr;
    // Screen rectangle of the cell.
    QRect m_rect;
    QString m_chosen;

    QComboBox* Combo() const { return m_combo; }

    // Runs the chooser over rect; the chosen text, or nothing when cancelled.
    static std::optional<std::string> Choose(QWidget* parent, const std::vector<std::string>& choices,
                                             const std::string& current, const QRect& rect);

protected:
    void OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_combo;
};

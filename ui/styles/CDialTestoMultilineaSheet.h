#pragma once
// The multi-line text sheet in its first, small form: the text (one row a
// line), its style, the alignment of every row, the row spacing and how the
// rows are placed. OK fills the view's multi-line text job.

#include <QDialog>

class CTextStyleTable;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
struct MultilineTextJob;

class CDialTestoMultilineaSheet : public QDialog {
    Q_OBJECT
public:
    CDialTestoMultilineaSheet(const CTextStyleTable* styles, const std::string& currentStyle, MultilineTextJob& job,
                              QWidget* parent = nullptr);

    QPlainTextEdit* TextEdit() const { return m_text; }
    QComboBox* StyleCombo() const { return m_style; }
    QComboBox* AlignmentCombo() const { return m_alignment; }
    QCheckBox* ManualPlacement() const { return m_manual; }
    QCheckBox* ForceHorizontal() const { return m_horizontal; }
    QDoubleSpinBox* InterlinearSpin() const { return m_interlinear; }

public slots:
    void accept() override;

private:
    MultilineTextJob& m_job;
    QPlainTextEdit* m_text;
    QComboBox* m_style;
    QComboBox* m_alignment;
    QCheckBox* m_manual;
    QCheckBox* m_horizontal;
    QDoubleSpinBox* m_interlinear;
};

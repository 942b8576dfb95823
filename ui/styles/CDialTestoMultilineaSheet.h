#pragma once
// The multi-line text sheet: the text style of the new text, the rows, the
// alignment of every row, how the rows are placed, and a preview. It works on
// the view's multi-line text job, which keeps the style, alignment, placement
// and factor from one use of the command to the next.

#include "ui/framework/CContextPropertySheet.h"

#include <array>
#include <string>

class CEditReal;
class CTextStyle;
class CTextStyleTable;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;
struct MultilineTextJob;

class CDialTestoMultilineaSheet : public CContextPropertySheet {
    Q_OBJECT
public:
    static constexpr int kCaptionId = 365;
    enum Page { StylePage, TextPage, AlignmentPage, PlacementPage, PreviewPage };

    CDialTestoMultilineaSheet(const CTextStyleTable* styles, const std::string& currentStyle, MultilineTextJob& job,
                              QWidget* parent = nullptr);
    ~CDialTestoMultilineaSheet() override;

    QPlainTextEdit* TextEdit() const { return m_text; }
    QComboBox* StyleCombo() const { return m_baseStyle; }
    QComboBox* FontCombo() const { return m_font; }
    CEditReal* HeightEdit() const { return m_height; }
    CEditReal* WidthEdit() const { return m_width; }
    CEditReal* ObliqueEdit() const { return m_oblique; }
    QRadioButton* AlignmentButton(int index) const { return m_alignments[static_cast<std::size_t>(index)]; }
    QRadioButton* ManualPlacement() const { return m_manual; }
    QCheckBox* ForceHorizontal() const { return m_horizontal; }
    CEditReal* InterlinearEdit() const { return m_interlinear; }
    QWidget* PageWidget(Page p) const { return m_pages[p]; }
    // The style the sheet edits (the job's).
    const CTextStyle& Style() const;

public slots:
    void accept() override;

private:
    void BuildStylePage();
    void BuildTextPage();
    void BuildAlignmentPage();
    void BuildPlacementPage();
    void BuildPreviewPage();
    void LoadStylePage();
    void ShowStyle();
    void StorePage(int page);
    void InsertCode(const QString& code);

    const CTextStyleTable* m_styles;
    std::string m_currentStyle;
    MultilineTextJob& m_job;
    std::array<CContextPropertyPage*, 5> m_pages{};
    int m_current = 0;
    // Text style.
    QComboBox* m_baseStyle = nullptr;
    QComboBox* m_font = nullptr;
    QComboBox* m_fontStyle = nullptr;
    CEditReal* m_height = nullptr;
    CEditReal* m_width = nullptr;
    CEditReal* m_oblique = nullptr;
    QCheckBox* m_upsideDown = nullptr;
    QCheckBox* m_backwards = nullptr;
    // Text.
    QPlainTextEdit* m_text = nullptr;
    // Alignment.
    std::array<QRadioButton*, 16> m_alignments{};
    // Placement.
    QRadioButton* m_spaced = nullptr;
    QRadioButton* m_manual = nullptr;
    CEditReal* m_interlinear = nullptr;
    QCheckBox* m_horizontal = nullptr;
};

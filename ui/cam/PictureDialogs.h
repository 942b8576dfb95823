#pragma once
// The two questions asked beside a preview of the geometry in question:
// "Unresolved geometry" (681: apply further processing to traced curves, and
// with which precision) and the picture question (682: yes or no, perhaps
// also for the next cases). Both open nearly full screen, show copies of the
// caller's curves, and cannot be left by Escape or Alt keys. Control object
// names are "ctl" + their numbers.

#include "ui/framework/CContextDialog.h"

#include <QColor>
#include <QString>

#include <memory>

class CCadDrawing;
class CChildCadViewer;
class CQVKCurves;
class QComboBox;
class QLabel;
class QVBoxLayout;

// The frame both dialogs share: the red question texts above the preview.
class CPictureDialogBase : public CContextDialog {
    Q_OBJECT
public:
    CPictureDialogBase(int templateId, const CQVKCurves* curves, QWidget* parent);
    ~CPictureDialogBase() override;
    CChildCadViewer* Preview() const { return m_preview; }
    CCadDrawing& Drawing() { return *m_drawing; }

protected:
    QLabel* AddColouredText(int id, const QString& text, const QColor& colour);
    void PlaceAndFit();
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QVBoxLayout* m_texts = nullptr;
    QVBoxLayout* m_controls = nullptr;

private:
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer* m_preview = nullptr;
};

class CDialUnresolvedGeometry : public CPictureDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 681;
    // The choices that apply further processing start here.
    static constexpr int kFirstApplyChoice = 2;
    CDialUnresolvedGeometry(const CQVKCurves* curves, QWidget* parent = nullptr);

    // Set before, read after the dialog runs.
    int choice = kFirstApplyChoice;
    int precision = 0;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void UpdatePrecision();
    QComboBox* m_choices = nullptr;
    QComboBox* m_precisions = nullptr;
    QLabel* m_precisionLabel = nullptr;
};

class CDialPictureQuestion : public CPictureDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 682;
    CDialPictureQuestion(const CQVKCurves* curves, QWidget* parent = nullptr);

    // Set before the dialog runs.
    QString caption;
    QString question;
    int nextCasesAllowed = 1;
    // 0 No, 1 No to the next cases, 2 Yes, 3 Yes to the next cases; the
    // dialog ends accepted only for 2 and 3.
    int answer = 3;
    // A colour value 0x00BBGGRR.
    uint32_t textColour = 0x0000FF;

protected:
    void OnInitDialog() override;

private:
    void Answer(int value);
    QLabel* m_question = nullptr;
};

// A 0x00BBGGRR colour value as a colour.
QColor ColourFromValue(uint32_t value);

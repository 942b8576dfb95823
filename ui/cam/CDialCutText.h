#pragma once
// The "Cut a text" dialog: a typed text in a chosen font becomes the regions
// of its letters, shown in a preview and handed to the simple cut, to the
// foam-cutting wizard or to a drawing file.

#include "cam/hotwire/CCutText.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class CCadDrawing;
class CEditLengthPositive;
class CEditReal;
class CEditRealPositive;
class CQVKCurves;
class IniFilePath;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// Where the letters go: the cut dialogs of other folders, filled by the
// program at start-up. Unset (a program without it), the button says so.
struct CutTextPorts {
    // The simple cut dialog on the letters' drawing.
    std::function<void(QWidget* parent, CCadDrawing& letters)> simpleCut;
    // The foam-cutting wizard on the letters; grouped keeps each letter's
    // pieces together. False when it could not be filled.
    std::function<bool(QWidget* parent, CQVKCurves& letters, bool grouped)> wizard;
};
CutTextPorts& GetCutTextPorts();

class CCutTextPreview : public QWidget {
public:
    explicit CCutTextPreview(QWidget* parent = nullptr);
    void SetDrawing(CCadDrawing* drawing, bool grid);
    // The grid step of the last paint.
    double GridStep() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCadDrawing* m_drawing = nullptr;
    bool m_grid = false;
    double m_step = 1.0;
};

class CDialCutText : public QDialog {
public:
    // Settings are read from and written to store (the program's settings
    // file unless given).
    explicit CDialCutText(QWidget* parent = nullptr, const IniFilePath* store = nullptr);
    ~CDialCutText() override;

    void BuildText();
    void ReadControls();
    void SaveSettings();
    CCadDrawing* Drawing() const { return m_drawing.get(); }
    const CutTextSettings& Settings() const { return m_settings; }
    CCutTextPreview* Preview() const { return m_preview; }
    // How many times the letters were built (the typing delay's test).
    int BuildCount() const { return m_builds; }

protected:
    void reject() override;

private:
    void FillControls();
    void Changed();
    void Rebuild();
    void SimpleCutting();
    void AdvancedCutting();
    void SaveToFile();

    std::unique_ptr<IniFilePath> m_store;
    CutTextSettings m_settings;
    std::unique_ptr<CCadDrawing> m_drawing;
    bool m_ready = false;
    int m_builds = 0;
    QTimer m_timer;
    QPlainTextEdit* m_text;
    QComboBox* m_font;
    QComboBox* m_style;
    CEditLengthPositive* m_height;
    CEditRealPositive* m_width;
    CEditReal* m_slant;
    CEditRealPositive* m_spacingX;
    CEditRealPositive* m_spacingY;
    QCheckBox* m_upsideDown;
    QCheckBox* m_backwards;
    QCheckBox* m_grid;
    CCutTextPreview* m_preview;
};

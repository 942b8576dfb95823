#pragma once
// The dialog that brings an image file in as a drawing's background: the file,
// and whether its size comes from its resolution (or stored calibration), a
// calibration afterwards, a given width or a given height. A file the image
// layer cannot decode is reported under the file name and OK stays disabled.

#include "raster/trace/RasterDialogRules.h"
#include "ui/framework/CContextDialog.h"

#include <functional>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDialAddBackgroundImage : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 501;

    // unitFactor: millimetres per drawing unit.
    CDialAddBackgroundImage(double unitFactor, const std::string& unitAbbrev, QWidget* parent = nullptr);

    std::string FileName() const;
    BackgroundImageMode Mode() const;
    double ImageWidth() const;
    double ImageHeight() const;

    // The open-file dialog of Browse (tests answer it); empty: cancelled.
    std::function<std::string(const std::string& current)> chooseFile;
    // The length tolerance the given sizes are checked against.
    std::function<double()> lengthTolerance;

    QLineEdit* FileEdit() const { return m_file; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }
    QDoubleSpinBox* WidthEdit() const { return m_width; }
    QDoubleSpinBox* HeightEdit() const { return m_height; }
    QLabel* ReasonLabel() const { return m_reason; }
    QAbstractButton* ModeButton(BackgroundImageMode mode) const;

    void accept() override;

private:
    // With loading: the image is decoded and the sizes shown (or its reason).
    void Preview(bool load);
    void UpdateEdits();

    double m_unitFactor = 1.0;
    // The file whose image was decoded last (its sizes are shown).
    std::string m_loadedFile;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QButtonGroup* m_modes = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_ok = nullptr;
};

#pragma once
// "Advanced settings for printing :": the overlap of tiled pages (shown in the
// display unit) and the continuous-sheet switch of the views that print
// through the tiling settings. OK writes them to the settings section.

#include "ui/views/TilingSettings.h"
#include "core/settings/IniFilePath.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;

class CAdvancedPrintDialog : public QDialog {
public:
    // unitFactor: millimetres per display unit.
    CAdvancedPrintDialog(QWidget* parent, const std::string& unitName, double unitFactor,
                         IniFilePath store = IniFilePath());

    const TilingSettings& Settings() const { return m_settings; }
    QLineEdit* OverlapXEdit() const { return m_overlapX; }
    QLineEdit* OverlapYEdit() const { return m_overlapY; }
    QCheckBox* ContinuousCheck() const { return m_continuous; }

private:
    void OnOk();

    IniFilePath m_store;
    TilingSettings m_settings;
    double m_unitFactor;
    QLineEdit* m_overlapX = nullptr;
    QLineEdit* m_overlapY = nullptr;
    QCheckBox* m_continuous = nullptr;
};

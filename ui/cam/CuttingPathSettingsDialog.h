#pragma once
// "Settings" (615): connection, safe-distance, fast-move, slice and home settings of
// one cutting path engine. OK copies the values back into the engine; Cancel
// changes nothing.

#include "ui/framework/CContextDialog.h"

class CCuttingPath;
class CEditLengthPositive;
class QCheckBox;
class QComboBox;

class CuttingPathSettingsDialog : public CContextDialog {
    Q_OBJECT
public:
    CuttingPathSettingsDialog(CCuttingPath& path, QWidget* parent = nullptr);

protected:
    void accept() override;

private:
    CCuttingPath& m_path;
    QComboBox* m_processingTime;
    QComboBox* m_connectionsType;
    CEditLengthPositive* m_safe;
    CEditLengthPositive* m_safeActual;
    CEditLengthPositive* m_safeLeft;
    CEditLengthPositive* m_safeUp;
    CEditLengthPositive* m_safeRight;
    CEditLengthPositive* m_minConnect;
    QCheckBox* m_fastLeft;
    QCheckBox* m_fastUp;
    QCheckBox* m_fastRight;
    QCheckBox* m_shorten;
    QCheckBox* m_group;
    QCheckBox* m_connect;
    QCheckBox* m_bottomSlice;
    QCheckBox* m_rightSlice;
    QCheckBox* m_homeIn;
    QCheckBox* m_homeOut;
};

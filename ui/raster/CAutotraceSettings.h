#pragma once
// The two-page sheet "Autotrace Settings" that edits the tracing engine's
// settings record: OK keeps the values for the engine's life and, with "Use
// ALL actual settings also in next Autotracing sessions", writes them to the
// settings file; Cancel puts every value back.

#include "raster/trace/CAutotraceParams.h"

#include <QDialog>

#include <filesystem>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

class CAutotraceSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCaptionId = 552;

    // The record is edited in place; file is the settings file (empty: the program's).
    CAutotraceSettings(CAutotraceParams& record, QWidget* parent = nullptr, std::filesystem::path file = {});

    // Runs the sheet: the record as it was unless OK.
    int DoModal();

    QCheckBox* Check(const char* key) const;
    QDoubleSpinBox* Edit(const char* key) const;
    QRadioButton* SaveChoice(int value) const { return value ? m_saveNext : m_saveSession; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    struct Bound {
        const char* key;
        QCheckBox* check = nullptr;
        QDoubleSpinBox* edit = nullptr;
        // The check box whose state enables the edit.
        QCheckBox* enabler = nullptr;
    };
    void Show();
    void Take();
    void UpdateEnabled();
    const CAutotraceParams::Key& KeyOf(const char* key) const;

    CAutotraceParams& m_record;
    std::filesystem::path m_file;
    std::vector<Bound> m_bound;
    QRadioButton* m_saveSession = nullptr;
    QRadioButton* m_saveNext = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

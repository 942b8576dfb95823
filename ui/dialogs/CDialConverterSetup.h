#pragma once
// "Setup the ODA Dwg Dxf Dxb file converter": where the outside converter
// program is, how long one conversion may run and whether its window is
// hidden. The caller copies the values in and, on OK, back.

#include "ui/dialogs/ConverterSetupLogic.h"
#include "ui/framework/CContextDialog.h"

#include <string>

class CEditInt;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CDialConverterSetup : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 572;

    CDialConverterSetup(ConverterSearchRoots roots, QWidget* parent = nullptr);

    // The settings shown; after OK the values chosen.
    void SetValues(const std::string& program, int timeoutSeconds, bool hide);
    const std::string& Program() const { return m_program; }
    int TimeoutSeconds() const { return m_timeoutSeconds; }
    bool Hide() const { return m_hide; }

    QLineEdit* ProgramEdit() const { return m_programEdit; }
    CEditInt* TimeoutEdit() const { return m_timeoutEdit; }
    QCheckBox* HideCheck() const { return m_hideCheck; }
    QPushButton* SearchButton() const { return m_search; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }

public slots:
    void accept() override;
    // Looks for the converter under the search roots; says when it is not found.
    void OnSearch();
    void OnBrowse();

private:
    ConverterSearchRoots m_roots;
    std::string m_program;
    int m_timeoutSeconds = 30;
    bool m_hide = true;
    QLineEdit* m_programEdit;
    CEditInt* m_timeoutEdit;
    QCheckBox* m_hideCheck;
    QPushButton* m_search;
    QPushButton* m_browse;
    QPushButton* m_ok;
};

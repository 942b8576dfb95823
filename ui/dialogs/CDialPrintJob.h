#pragma once
// The two printer dialogs of printing: "Print", which pages of the job go to
// the printer, and "Printer setting", the printer, paper and orientation of a
// print layout's device settings.

#include "platform/gdi/PrinterService.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QRadioButton;
class QSpinBox;

class CDialPrintRange : public QDialog {
public:
    CDialPrintRange(const std::string& printer, int pageCount, QWidget* parent = nullptr);

    // The pages chosen, 1-based and within the job.
    int FromPage() const;
    int ToPage() const;
    QRadioButton* AllButton() const { return m_all; }
    QRadioButton* PagesButton() const { return m_pages; }
    QSpinBox* FromBox() const { return m_from; }
    QSpinBox* ToBox() const { return m_to; }

private:
    int m_pageCount;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_pages = nullptr;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
};

// A paper the device settings can name by its code.
struct DevicePaper {
    const char* name;
    int16_t code;
};
const std::vector<DevicePaper>& DevicePapers();

class CDialPrinterSetting : public QDialog {
public:
    CDialPrinterSetting(const PrinterDeviceMode& mode, const std::vector<PrinterListEntry>& printers,
                        QWidget* parent = nullptr);

    // The settings with the choices applied (after OK).
    const PrinterDeviceMode& Mode() const { return m_mode; }
    QComboBox* PrinterCombo() const { return m_printer; }
    QComboBox* PaperCombo() const { return m_paper; }
    QRadioButton* PortraitButton() const { return m_portrait; }
    QRadioButton* LandscapeButton() const { return m_landscape; }

private:
    void OnOk();

    PrinterDeviceMode m_mode;
    QComboBox* m_printer = nullptr;
    QComboBox* m_paper = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
};

#pragma once
// "Printing layout setting": the print settings sheet of a print sheet, with
// its pages General, Printing area, Printer and Paper format, Tiling and
// Print on Raster file (as the switches of the General page ask). It edits a
// copy of the record; OK writes the copy back, Cancel leaves the record as it was.

#include "ui/views/CPaperSizeTable.h"
#include "ui/views/CPrinterList.h"
#include "ui/views/PrintSheetEdit.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// The dialogs the sheet's buttons open, filled by the program and answered
// by tests: the raster file to write (empty cancels) and the printer's own
// settings (the paper and orientation of a device mode; false cancels).
struct PrintSheetPorts {
    std::function<std::string(QWidget* parent, const std::string& proposed, const std::string& extension)>
        chooseRasterFile;
    std::function<bool(QWidget* parent, PrinterDeviceMode& mode)> printerSetting;
    // Whether a raster bitmap of that size and depth can be made; by default an image is tried.
    std::function<bool(int32_t width, int32_t height, int bitsPerPixel)> canMakeRaster;
};
PrintSheetPorts& GetPrintSheetPorts();

class CStampaSheet : public QDialog {
public:
    CStampaSheet(CPrintSheetData& record, bool allowPick, CPaperSizeTable papers, CPrinterList printers,
                 QWidget* parent = nullptr);

    const CPrintSheetEdit& Edit() const { return m_edit; }
    QTabWidget* Tabs() const { return m_tabs; }
    // The pick-the-area switch of the printing area page.
    bool PickArea() const { return m_pickArea; }

private:
    void BuildPages();
    QWidget* GeneralPage();
    QWidget* AreaPage();
    QWidget* PrinterPage();
    QWidget* TilingPage();
    QWidget* RasterPage();
    void RefreshRasterSize();
    void TestRasterFile();
    void Accept();

    CPrintSheetData& m_record;
    CPrintSheetEdit m_edit;
    bool m_allowPick;
    bool m_pickArea = false;
    CPaperSizeTable m_papers;
    CPrinterList m_printers;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_rasterSize = nullptr;
    QLineEdit* m_scale = nullptr;
};

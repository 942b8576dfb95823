#pragma once
// The tracing dialog of the cutting side's importers: a raster file loaded
// into a drawing of its own, traced whole with the presets of the import
// (parts or polylines), checked in a list and a large preview, filtered,
// rescaled to a known size, or left for a fix by hand. The importer either
// shows it or traces silently, and then takes the result.

#include "raster/trace/CRasterImportTracer.h"
#include "ui/framework/CContextDialog.h"
#include "ui/raster/RasterPreviewImage.h"

#include <filesystem>
#include <string>

class CChildCadViewer3;
class CEditLengthPositive;
class CQVKCurves;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

class CDialAutotrace2 : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 579;
    static constexpr const char* kSection = "CDialAutotrace2";
    static constexpr const char* kTolerancePixelsKey = "TollPix";
    static constexpr double kDefaultTolerancePixels = 2.0;

    // settingsFile: the engine's tracing settings (empty: the program's).
    CDialAutotrace2(bool single, RasterImportMode mode, QWidget* parent = nullptr,
                    const std::filesystem::path& settingsFile = {});
    ~CDialAutotrace2() override;

    // False when the image cannot be read (reported, 64703 with the reason);
    // the dialog then holds no image and traces nothing.
    bool LoadRasterFile(const std::filesystem::path& file, RasterImportMode mode, bool single);
    // Preprocesses and traces the whole image; false (64617) when
    // preprocessing did not succeed.
    bool TraceAll();
    // TraceAll without the window; true when elements were made.
    bool TraceSilently();
    // The result rescaled (once, until the next trace); the caller copies it.
    // Null before an image loaded.
    CQVKCurves* GetResult();

    bool ManualFix() const { return m_manualFix; }
    bool DontShowAgain() const;
    CRasterImportTracer& Tracer() { return m_tracer; }
    const std::string& LoadError() const { return m_loadError; }

    CChildCadViewer3* Preview() const { return m_preview; }
    QListWidget* List() const { return m_list; }
    QSpinBox* ThresholdEdit() const { return m_threshold; }
    QDoubleSpinBox* ToleranceEdit() const { return m_tolerance; }
    QComboBox* ImageCombo() const { return m_image; }
    QCheckBox* VerticesCheck() const { return m_vertices; }
    QCheckBox* DontShowCheck() const { return m_dontShow; }
    CEditLengthPositive* WidthEdit() const { return m_width; }
    CEditLengthPositive* HeightEdit() const { return m_height; }
    QPushButton* TraceButton() const { return m_trace; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* KeepButton() const { return m_keep; }
    QPushButton* RescaleWidthButton() const { return m_rescaleWidth; }
    QPushButton* RescaleHeightButton() const { return m_rescaleHeight; }
    QPushButton* ManualFixButton() const { return m_manualFixButton; }
    QPushButton* SettingsButton() const { return m_settings; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* Info() const { return m_info; }
    QLabel* ImportHint() const { return m_importHint; }
    QLabel* PixelText() const { return m_pixelText; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadValues();
    void ShowValues();
    void FillList(bool selectLast);
    void OnListSelection();
    void UpdateButtons();
    void UpdateInfo();
    void UpdatePixelText();
    void ShowSizes();
    void ShowImage(ShownImage which);
    void RefreshAfterTrace();
    void OnPreviewClick();
    int32_t SelectedId() const;
    void DeleteSelected();
    void KeepSelected();
    void Rescale(bool byWidth);
    void Accept(bool manualFix);

    CRasterImportTracer m_tracer;
    std::filesystem::path m_settingsFile;
    std::string m_loadError;
    bool m_loaded = false;
    bool m_opened = false;
    bool m_manualFix = false;
    bool m_handedOver = false;
    CChildCadViewer3* m_preview = nullptr;
    QListWidget* m_list = nullptr;
    QSpinBox* m_threshold = nullptr;
    QDoubleSpinBox* m_tolerance = nullptr;
    QComboBox* m_image = nullptr;
    QCheckBox* m_vertices = nullptr;
    QCheckBox* m_dontShow = nullptr;
    CEditLengthPositive* m_width = nullptr;
    CEditLengthPositive* m_height = nullptr;
    QPushButton* m_trace = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_keep = nullptr;
    QPushButton* m_rescaleWidth = nullptr;
    QPushButton* m_rescaleHeight = nullptr;
    QPushButton* m_manualFixButton = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_fit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_importHint = nullptr;
    QLabel* m_pixelText = nullptr;
};

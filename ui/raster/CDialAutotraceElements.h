#pragma once
// The AutoTrace dialog on a drawing's background image: step 1 preprocesses
// the raster (threshold, erosion or dilation, borders or skeleton), step 2
// traces elements by clicking them in the preview or all at once, lists them
// and deletes the unwanted ones. On OK the owner takes the listed elements.

#include "raster/trace/CAutotracer.h"
#include "ui/framework/CContextDialog.h"
#include "ui/raster/RasterPreviewImage.h"

class CCadDrawing;
class CChildCadViewer3;
class CQVKCurves;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

class CDialAutotraceElements : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 568;

    // The settings file of the engine (empty: the program's).
    explicit CDialAutotraceElements(CCadDrawing& source, QWidget* parent = nullptr,
                                    const std::filesystem::path& settingsFile = {});
    ~CDialAutotraceElements() override;

    CAutotracer& Engine() { return m_engine; }
    // The traced elements (the result drawing's collection).
    CQVKCurves* Result();

    // Step 1 over the whole raster, or, with "Ask for Zone" ticked, the start
    // of a zone pick in the preview; step 2 over every untraced pixel; a click
    // at a raster pixel.
    bool ApplyPreprocessing();
    // Step 1 over the zone between two picked raster pixels, widened by one
    // pixel on each side and clipped to the image.
    bool PreprocessZone(std::pair<int, int> corner1, std::pair<int, int> corner2);
    int TraceAllElements();
    int TraceAtPixel(int32_t column, int32_t row);
    void DeleteSelected();
    void DeleteAll();
    void ResetDeletedPixels();

    CChildCadViewer3* Preview() const { return m_preview; }
    QPushButton* PreprocessButton() const { return m_preprocess; }
    QPushButton* TraceAllButton() const { return m_traceAll; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* DeleteAllButton() const { return m_deleteAll; }
    QPushButton* ResetPixelsButton() const { return m_resetPixels; }
    QPushButton* SettingsButton() const { return m_settings; }
    QPushButton* OkButton() const { return m_ok; }
    QListWidget* List() const { return m_list; }
    QLabel* Info() const { return m_info; }
    QSpinBox* ThresholdEdit() const { return m_threshold; }
    QDoubleSpinBox* ToleranceEdit() const { return m_tolerance; }
    QRadioButton* ModeButton(EnhanceMode mode) const;
    QCheckBox* ErodeCheck() const { return m_erode; }
    QSpinBox* ErodeStepsEdit() const { return m_erodeSteps; }
    QCheckBox* FollowCheck() const { return m_follow; }
    QRadioButton* SelectClickButton() const { return m_clickSelect; }
    QCheckBox* AskZoneCheck() const { return m_askZone; }
    QCheckBox* VerticesCheck() const { return m_vertices; }
    QComboBox* ImageCombo() const { return m_image; }
    QSlider* TransparencySlider() const { return m_transparency; }
    QPushButton* FitButton() const { return m_fit; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadValues();
    void ShowValues();
    void FillList(bool selectLast);
    void UpdateButtons();
    void UpdateInfo();
    void OnPreviewClick();
    void OnListSelection();
    void AfterPreprocessing();
    void ShowImage(ShownImage which);
    ShownImage ComboImage() const;
    // The untraced map again when the combo shows it, else a plain redraw.
    void RefreshUntracedPicture();
    // False, with 64617 said, before step 1 has run.
    bool PreprocessedOrSay() const;

    CAutotracer m_engine;
    CChildCadViewer3* m_preview = nullptr;
    QSpinBox* m_threshold = nullptr;
    QDoubleSpinBox* m_tolerance = nullptr;
    QButtonGroup* m_modes = nullptr;
    QCheckBox* m_erode = nullptr;
    QSpinBox* m_erodeSteps = nullptr;
    QCheckBox* m_follow = nullptr;
    QRadioButton* m_clickTrace = nullptr;
    QRadioButton* m_clickSelect = nullptr;
    QCheckBox* m_askZone = nullptr;
    QCheckBox* m_vertices = nullptr;
    QComboBox* m_image = nullptr;
    QSlider* m_transparency = nullptr;
    QPushButton* m_fit = nullptr;
    QPushButton* m_preprocess = nullptr;
    QPushButton* m_traceAll = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QPushButton* m_resetPixels = nullptr;
    QPushButton* m_settings = nullptr;
    std::filesystem::path m_settingsFile;
    QPushButton* m_ok = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_pixelText = nullptr;
};

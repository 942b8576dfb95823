#pragma once
// "Preview": the drawing of an embedded preview shown almost full screen,
// with fit and zoom buttons and, for drawings with a raster image, a slider
// for its grey level. The preview inside cannot open another one.

// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"

#include "ui/framework/CContextDialog.h"

class QLabel;
class QSlider;

class CDialCadPreview : public CContextDialog {
public:
    static constexpr int kTemplateId = 136;
    static constexpr int kWindowMargin = 10;
    static constexpr int kInitialLevel = 128;

    explicit CDialCadPreview(QWidget* parent = nullptr);
    ~CDialCadPreview() override;

    int fullScreen = 0;
    CChildCadViewer& Preview() { return *m_preview; }
    QSlider& Slider() { return *m_slider; }
    QLabel& SliderLabel() { return *m_label; }

    void OnInitDialog();
    int exec() override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    CChildCadViewer* m_preview = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_label = nullptr;
    bool m_initialised = false;
};

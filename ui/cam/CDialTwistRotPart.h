#pragma once
// "TwistRot Part management" (596): one TwistRot part designed through the
// panel of its values and the menus of its generator curves, shown in a 2D
// preview (profile, zones, safe points, the watermark section picked by the
// slider) and a 3D preview (the part and the watermark plane), saved and
// opened as ".ptw", exported as "Part.stl", and handed to the rotary cutting
// dialogs through the cut menu. The work is done by CTwistRotPartEditor;
// every control's object name is "ctl" + its number, every menu command's
// "Cmd" + its number.

#include "ui/framework/CContextDialog.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class C3DPreviewWnd;
class CCadDrawing;
class CChildCadViewer2;
class CCurve;
class CDati3DView;
class CEditIntPositive;
class CEditLength;
class CEditLengthPositive;
class CEditReal;
class CEditRealPositive;
class CTwistRotPart;
class CTwistRotPartEditor;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QSplitter;
struct TwistRotDisplay;
enum class TwistRotCurve;

// The three ways the cut menu hands the part on.
enum class TwistRotCutKind { Stacked, Lathe, Table };

class CDialTwistRotPart : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 596;
    static constexpr int kSliderRange = 1000;
    static constexpr int kResizeDelayMs = 250;

    // Without a part the dialog makes and owns one; with the caller's part it
    // edits it in place ("Close" reads "Cancel", "Cut" reads "OK").
    explicit CDialTwistRotPart(CTwistRotPart* callerPart = nullptr, QWidget* parent = nullptr);
    ~CDialTwistRotPart() override;

    // What the cut menu's commands run on a copy of the part (with the part
    // file's path, empty while unsaved); until one is installed they are off.
    using CutMenuPort = std::function<void(QWidget* parent, TwistRotCutKind kind, const CTwistRotPart& part,
                                           const std::filesystem::path& partFile)>;
    static void SetCutMenuPort(CutMenuPort port);

    CTwistRotPartEditor& Editor() { return *m_editor; }
    CChildCadViewer2* Preview2D() const { return m_preview; }
    C3DPreviewWnd* Window3D() const { return m_window; }
    CDati3DView& Scene() { return *m_scene; }
    QSlider* Slider() const { return m_slider; }
    QMenu* CutMenu() const { return m_cutMenu; }
    const TwistRotDisplay& Display() const { return *m_display; }
    bool Orthogonal() const { return m_orthogonal != 0; }
    bool Wireframe() const { return m_wireframe != 0; }
    // The level the watermark shows (-1 none) and the safe point ids of the 2D preview.
    int WatermarkLevelShown() const;
    const std::array<int32_t, 2>& SafePointIds() const { return m_safePointIds; }

    void reject() override;

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenus(QMenuBar* bar);
    QAction* AddCommand(QMenu* menu, int id, const QString& text, std::function<void()> run);
    void BuildPanel(QWidget* panel);

    void Apply(bool snapshot);
    void ShowParameters();
    void ReadParameters();
    void UpdateControlStates();
    void FillQuadrantCombo();
    void Build2DPreview(bool zoom);
    void Build3DScene();
    void OnUndoRedo(bool redo);
    void OnOpen();
    void OnSafePointMoved();
    void OnCut();
    void OnCutCommand(TwistRotCutKind kind);
    void OnViewButton(int id);
    void OnSelectColour();
    void ToggleDisplay(int& flag, bool zoom);

    // The generator-curve commands.
    // The panel, both previews and the control states after the part changed.
    void RefreshAfterEdit();
    void EditCurve(TwistRotCurve curve, const std::function<void(CTwistRotPart&)>& operation);
    void DrawCurve(TwistRotCurve curve);
    void SumCurve(TwistRotCurve curve);
    void PolygonCurve(TwistRotCurve curve, const std::string& prefix);
    void FlipCurve(TwistRotCurve curve, bool vertically);
    void ScaleCurve(TwistRotCurve curve, const std::string& key, const QString& prompt, double kx, double ky);
    void SlantCurve(TwistRotCurve curve, const std::string& key, bool vertical);
    void MoveCurve(TwistRotCurve curve, const std::string& key);
    void LoadCurve(TwistRotCurve curve);
    void AttachToAxis(int end);
    void FacetCurve(TwistRotCurve curve, const std::string& key);
    void SmoothCurve(TwistRotCurve curve);
    // Fillet (radius) or chamfer (length) of the curve's corners; prefix of the remembered value.
    void CornerCurve(TwistRotCurve curve, const std::string& prefix, bool chamfer);
    // The section shape from a region file, and from a quarter loaded or drawn.
    void LoadRotationRegion();
    void LoadRotationQuarter();
    void DrawRotationQuarter();
    void ApplyRotationQuarter(const CCurve& quarter);
    // An angle shown in degrees and remembered in radians.
    std::optional<double> AskAngle(const QString& prompt, const std::string& key, double fallback);
    // A non-negative length the part keeps itself (not remembered by the prompt).
    std::optional<double> AskValue(const QString& prompt, double value);
    void ToggleAndApply(int32_t& flag);
    std::optional<int> AskInt(const QString& prompt, const std::string& key, int fallback);
    std::optional<double> AskLength(const QString& prompt, const std::string& key, double fallback, bool positive);
    std::optional<double> AskReal(const QString& prompt, const std::string& key, double fallback, const QString& unit);

    std::unique_ptr<CTwistRotPartEditor> m_editor;
    std::unique_ptr<CDati3DView> m_scene;
    std::unique_ptr<CCadDrawing> m_drawing;
    std::unique_ptr<TwistRotDisplay> m_display;
    std::array<int32_t, 2> m_safePointIds{-1, -1};

    CChildCadViewer2* m_preview = nullptr;
    C3DPreviewWnd* m_window = nullptr;
    QFrame* m_frame3D = nullptr;
    QSplitter* m_splitter = nullptr;
    QSlider* m_slider = nullptr;
    QMenu* m_cutMenu = nullptr;
    std::array<QAction*, 3> m_cutActions{};

    QComboBox* m_quadrant = nullptr;
    std::array<CEditLengthPositive*, 2> m_axisDistance{};
    CEditLengthPositive* m_height = nullptr;
    CEditLength* m_bulge = nullptr;
    CEditIntPositive* m_rotations = nullptr;
    CEditRealPositive* m_kxy = nullptr;
    QCheckBox* m_optimize = nullptr;
    std::array<CEditReal*, 2> m_twist{};
    QCheckBox* m_twistMode = nullptr;
    std::array<CEditLengthPositive*, 2> m_cutout{};
    std::array<CEditLengthPositive*, 2> m_minAxis{};
    std::array<CEditLengthPositive*, 2> m_safeOffset{};
    std::array<CEditReal*, 2> m_safeAngle{};
    QCheckBox* m_editSafePoints = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cut = nullptr;
    QPushButton* m_close = nullptr;
    std::array<QPushButton*, 6> m_viewButtons{};
    // The four view presets: exactly one pressed.
    QButtonGroup* m_viewGroup = nullptr;
    // The states of "Orto" and "Wireframe", kept while no 3D window shows them.
    int m_orthogonal = 0;
    int m_wireframe = 0;
};

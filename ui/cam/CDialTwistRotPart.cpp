// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/FileImporters.h"
#include "cam/parts3d/TwistRotPartEditor.h"
#include "cam/parts3d/TwistRotPreview.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/CDialSumPolylines.h"
#include "ui/cam/CDialTwistRotDrawCurve.h"
#include "ui/cam/CDialTwistRotPart.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/framework/CDialInputValue.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Edits a part made from revolution, rotation, twist and axis curves: a panel and menus change the
// parameters and curves held by the editor, and a 2D drawing and a 3D scene show the outcome. A
// typical command stores the controls in the part with ReadParameters, lets the editor change or
// regenerate the part, then shows the parameters again, rebuilds both previews and ends in
// UpdateControlStates. Reading must come first, since showing overwrites typed values. The 2D view
// and the 3D window point at a drawing and a scene that the dialog owns.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kSliderStart = 500;
constexpr int kOpaque = 255;
constexpr int kDrawColour = 1;
// The least watermark step the prompt takes.
constexpr double kLeastLevelStep = 0.1;
// Defaults of the prompts.
constexpr int kPolygonEdges = 6;
constexpr double kPolygonEdgeLength = 100.0;
constexpr double kMoveDistance = 10.0;
constexpr double kScaleFactor = 2.0;
// In radians, as AskAngle keeps its values: this default opens the prompt at 30 degrees, and the
// one for rotating at 45.
constexpr double kSlantAngle = 0.5235987755982988;
constexpr double kRotateAngle = 0.7853981633974483;
constexpr int kFacetCount = 6;
constexpr double kCornerSize = 2.0;

// The view buttons under the 3D preview, in their row.
enum ViewButton { kFree = 1310, kTop = 1307, kLeft = 1308, kFront = 1309, kOrtho = 2527, kWireframe = 2528 };
// The order is shared with the button texts, the tips and m_viewButtons. The first four form the
// exclusive view group, and OnViewButton finds the last two at positions 4 and 5, so a new button
// must not shift them.
constexpr std::array<int, 6> kViewIds{kFree, kTop, kLeft, kFront, kOrtho, kWireframe};

// One port for all dialogs of this class, empty until SetCutMenuPort fills it. Callers test it
// before use, because calling an empty std::function throws.
CDialTwistRotPart::CutMenuPort& CutPort()
{
    static CDialTwistRotPart::CutMenuPort port;
    return port;
}

template <class W>
W* Named(W* widget, int id)
{
    return NamedCutControl(widget, id);
}

QString Text(int id)
{
    return QString::fromStdString(TwistRotText(id));
}

}  // namespace

// Takes effect on dialogs already open too: they look the port up at each use and keep no copy. An
// empty port turns the three cut commands off at the next UpdateControlStates.
void CDialTwistRotPart::SetCutMenuPort(CutMenuPort port)
{
    CutPort() = std::move(port);
}

// Builds the controls and loads the display options, but generates and draws nothing; that waits
// for OnInitDialog. Whether the part belongs to the caller is left to the editor, whose OwnsPart
// later decides how the Cut and Close buttons read and act.
CDialTwistRotPart::CDialTwistRotPart(CTwistRotPart* callerPart, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_editor(std::make_unique<CTwistRotPartEditor>(callerPart)),
      m_scene(std::make_unique<CDati3DView>()), m_drawing(std::make_unique<CCadDrawing>()),
      m_display(std::make_unique<TwistRotDisplay>())
{
    setWindowTitle(tr("TwistRot Part management"));
    setSizeGripEnabled(true);
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    m_display->Read(IniFilePath());
    // While the dialog is open the scene holds the grid flags, where the grid window can reach
    // them; the destructor copies them back into the display options before writing those.
    m_scene->showGridXY = m_display->showXYGrid;
    m_scene->showGridXZ = m_display->showXZGrid;
    m_scene->showGridYZ = m_display->showYZGrid;

    auto* top = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    bar->setObjectName("TwistRotMenu");
    top->setMenuBar(bar);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);

    auto* panel = new QWidget(this);
    BuildPanel(panel);
    body->addWidget(panel);

    m_slider = Named(new QSlider(Qt::Vertical, this), 1154);
    m_slider->setRange(0, kSliderRange);
    // Position 0 at the top: the top level.
    m_slider->setInvertedAppearance(true);
    // Set before valueChanged is connected further down, so the start position does not trigger a
    // 2D build on a dialog that is only half made.
    m_slider->setValue(kSliderStart);
    body->addWidget(m_slider);

    m_splitter = Named(new QSplitter(Qt::Horizontal, this), 2531);
    auto* left = new QWidget(m_splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new CChildCadViewer2(left);
    m_preview->setObjectName("ctl1029");
    m_preview->showHelpLine = 0;
    m_preview->showCoordinates = 1;
    m_preview->snapToVertices = 0;
    m_preview->setMinimumSize(200, 150);
    // A plain pointer: the dialog owns the drawing, and the destructor clears this before the
    // drawing goes.
    m_preview->drawing = m_drawing.get();
    m_preview->onPicked = [this] { OnSafePointMoved(); };
    leftLayout->addWidget(m_preview, 1);
    auto* fit = Named(NewCutButton(left, 2263, tr("Fit to Screen ")), 2263);
    leftLayout->addWidget(fit);
    auto* right = new QWidget(m_splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_frame3D = Named(new QFrame(right), 1018);
    m_frame3D->setFrameShape(QFrame::StyledPanel);
    m_frame3D->setMinimumSize(200, 150);
    // The frame stays empty here. OnInitDialog puts the 3D window into this layout, and only when
    // 3D is available.
    auto* frameLayout = new QVBoxLayout(m_frame3D);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_frame3D, 1);
    auto* views = new QHBoxLayout;
    const char* viewTexts[] = {"Free View", "XY - Top", "XZ - Left", "YZ - Front", "Orto", "Wireframe"};
    const char* viewTips[] = {"Show angled view",          "Show Upper view (XY Plane)", "Show Front View (XZ Plane)",
                              "Show Side View (YZ Plane)", "Set/Reset Orthogonal View",  "Set/Reset Wireframe View"};
    // The group makes the four view directions exclude one another. The two buttons after them
    // stay outside it and toggle on their own, whatever the direction.
    m_viewGroup = new QButtonGroup(this);
    m_viewGroup->setExclusive(true);
    for (std::size_t i = 0; i < kViewIds.size(); ++i) {
        auto* b = Named(NewCutButton(right, kViewIds[i], tr(viewTexts[i])), kViewIds[i]);
        b->setCheckable(true);
        if (i < 4)
            m_viewGroup->addButton(b, kViewIds[i]);
        b->setToolTip(tr(viewTips[i]));
        views->addWidget(b);
        m_viewButtons[i] = b;
        connect(b, &QPushButton::clicked, this, [this, id = kViewIds[i]] { OnViewButton(id); });
    }
    rightLayout->addLayout(views);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    body->addWidget(m_splitter, 1);

    BuildMenus(bar);

    m_cutMenu = new QMenu(this);
    m_cutMenu->setObjectName("TwistRotCutMenu");
    // The position in this list is cast to TwistRotCutKind, so the entries must keep the order of
    // that enum.
    const std::pair<int, const char*> cuts[] = {
        {34403, "Cut as a Stacked Part"}, {34404, "Cut by Lathe"}, {34405, "Cut by Rotating Table"}};
    for (int i = 0; i < 3; ++i) {
        QAction* a = m_cutMenu->addAction(tr(cuts[i].second));
        a->setObjectName(QStringLiteral("Cmd%1").arg(cuts[i].first));
        m_cutActions[i] = a;
        connect(a, &QAction::triggered, this, [this, i] { OnCutCommand(static_cast<TwistRotCutKind>(i)); });
    }

    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    // Moving the slider changes only the level shown, so the preview is rebuilt at the present
    // zoom; the splitter changes the size of the view and therefore refits it.
    connect(m_slider, &QSlider::valueChanged, this, [this] { Build2DPreview(false); });
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_preview->ZoomExtents(); });
}

CDialTwistRotPart::~CDialTwistRotPart()
{
    // The grid flags live in the scene while the dialog is open, so they are fetched before the
    // options are written to the settings.
    m_display->showXYGrid = m_scene->showGridXY;
    m_display->showXZGrid = m_scene->showGridXZ;
    m_display->showYZGrid = m_scene->showGridYZ;
    m_display->Write(IniFilePath());
    // The window draws the scene: it goes first.
    delete m_window;
    m_window = nullptr;
    // The preview is a child widget and is destroyed after the members, so it must let go of the
    // drawing first.
    if (m_preview)
        m_preview->drawing = nullptr;
}

// Creates the parameter fields and the buttons below them, row by row. Paired fields go into
// two-element arrays with the bottom end at index 0 and the top end at 1; reading, showing and
// enabling the fields all rely on that order.
void CDialTwistRotPart::BuildPanel(QWidget* panel)
{
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(tr("Bottom"), panel), row, 1);
    grid->addWidget(new QLabel(tr("Top"), panel), row, 2);
    ++row;
    grid->addWidget(new QLabel(tr("Active quadrant:"), panel), row, 0);
    m_quadrant = Named(new QComboBox(panel), 2395);
    grid->addWidget(m_quadrant, row++, 1, 1, 2);
    // Adds one row with a bottom and a top field and moves the shared row counter on. The fields
    // come from a factory because each call must create a new widget; the unit label in column 3
    // is left out for angles.
    const auto pair = [&](const QString& label, auto make, int bottomId, int topId, auto& edits, bool withUnit) {
        grid->addWidget(new QLabel(label, panel), row, 0);
        edits[0] = Named(make(), bottomId);
        edits[1] = Named(make(), topId);
        grid->addWidget(edits[0], row, 1);
        grid->addWidget(edits[1], row, 2);
        if (withUnit)
            grid->addWidget(new QLabel(unit, panel), row, 3);
        ++row;
    };
    const auto length = [panel] { return new CEditLengthPositive(panel); };
    const auto real = [panel] { return new CEditReal(panel); };
    pair(tr("Axis distance:"), length, 2376, 2377, m_axisDistance, true);
    grid->addWidget(new QLabel(tr("Part Height:"), panel), row, 0);
    m_height = Named(new CEditLengthPositive(panel), 2363);
    grid->addWidget(m_height, row, 1);
    grid->addWidget(Named(new QLabel(unit, panel), 1643), row++, 3);
    grid->addWidget(new QLabel(tr("Bulge (0.0=Line):"), panel), row, 0);
    m_bulge = Named(new CEditLength(panel), 1755);
    grid->addWidget(m_bulge, row++, 1);
    grid->addWidget(new QLabel(tr("Rotations number:"), panel), row, 0);
    m_rotations = Named(new CEditIntPositive(panel), 2380);
    grid->addWidget(m_rotations, row, 1);
    grid->addWidget(new QLabel(tr("X/Y="), panel), row, 2);
    m_kxy = Named(new CEditRealPositive(panel), 2393);
    grid->addWidget(m_kxy, row++, 3);
    m_optimize = Named(new QCheckBox(tr("Optimize angles value for elliptic Rotation"), panel), 1142);
    grid->addWidget(m_optimize, row++, 0, 1, 4);
    pair(tr("Twist angle:"), real, 2381, 2386, m_twist, false);
    m_twistMode = Named(new QCheckBox(tr("Don't apply Twist to ellipse axes (if X/Y is not 1.0)"), panel), 1141);
    grid->addWidget(m_twistMode, row++, 0, 1, 4);
    pair(tr("Cutout Offset:"), length, 2387, 2388, m_cutout, true);
    pair(tr("Min. Axis distance:"), length, 2391, 2392, m_minAxis, true);
    pair(tr("Safe point Offset:"), length, 2382, 2383, m_safeOffset, true);
    pair(tr("Safe point Angle:"), real, 2384, 2385, m_safeAngle, false);
    m_editSafePoints = Named(new QCheckBox(tr("Edit Safe Points on 2D Preview"), panel), 2532);
    grid->addWidget(m_editSafePoints, row++, 0, 1, 4);
    column->addLayout(grid);

    auto* buttons = new QGridLayout;
    m_undo = Named(NewCutButton(panel, 57643, tr("Undo")), 57643);
    m_redo = Named(NewCutButton(panel, 57644, tr("Redo")), 57644);
    m_apply = Named(new QPushButton(tr("Apply"), panel), 1026);
    m_apply->setDefault(true);
    m_cut = Named(NewCutButton(panel, 1, tr("Cut")), 1);
    m_close = Named(NewCutButton(panel, 2, tr("Close")), 2);
    auto* help = Named(NewCutButton(panel, 9, tr("&Help")), 9);
    buttons->addWidget(m_undo, 0, 0);
    buttons->addWidget(m_redo, 0, 1);
    buttons->addWidget(m_apply, 1, 0, 1, 2);
    buttons->addWidget(m_cut, 2, 0, 1, 2);
    buttons->addWidget(m_close, 3, 0);
    buttons->addWidget(help, 3, 1);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(true); });
    connect(m_undo, &QPushButton::clicked, this, [this] { OnUndoRedo(false); });
    connect(m_redo, &QPushButton::clicked, this, [this] { OnUndoRedo(true); });
    connect(m_cut, &QPushButton::clicked, this, &CDialTwistRotPart::OnCut);
    // Close goes through reject, so the editor can ask before the window goes.
    connect(m_close, &QPushButton::clicked, this, &CDialTwistRotPart::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    // activated comes only from a choice made by the user, so FillQuadrantCombo can clear and
    // refill the box without running this. The data of the item, not its position, becomes the
    // active quadrant, with 0 when there is no valid data. Showing the parameters afterwards
    // replaces values that were typed but not applied.
    connect(m_quadrant, &QComboBox::activated, this, [this] {
        const QVariant data = m_quadrant->currentData();
        m_editor->Part().params.activeQuadrant = data.isValid() ? data.toInt() : 0;
        ShowParameters();
        UpdateControlStates();
        Build2DPreview(true);
    });
    // Nothing is regenerated by the click: UpdateControlStates records the new state of the box,
    // and the part takes it at the next ReadParameters.
    connect(m_twistMode, &QCheckBox::clicked, this, [this] { UpdateControlStates(); });
    connect(m_editSafePoints, &QCheckBox::clicked, this, [this] {
        // Puts the preview into or out of its point-moving mode, then rebuilds the drawing, since
        // the option is also an input of the 2D build.
        m_preview->pointMoveMode = m_editSafePoints->isChecked() ? 1 : 0;
        Build2DPreview(true);
    });
}

// Adds an action named "Cmd" plus its number; UpdateControlStates finds it again by that name, so
// a number may be used only once. Qt flips the mark of a checkable action before run is called.
// Choosing the simple rotation while it is already active would thus untick it, and
// UpdateControlStates then sets the mark again from the parameters.
QAction* CDialTwistRotPart::AddCommand(QMenu* menu, int id, const QString& text, std::function<void()> run)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QStringLiteral("Cmd%1").arg(id));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

// Creates the menus once. The commands keep references to the part's parameters and to the display
// options, so both objects must stay at the same address while the dialog lives: opening a file or
// undoing a step may change their contents but must not put another object in their place.
void CDialTwistRotPart::BuildMenus(QMenuBar* bar)
{
    CTwistRotPart& part = m_editor->Part();
    TwistRotParameters& p = part.params;
    const auto checkable = [](QAction* a) { a->setCheckable(true); };

    QMenu* file = bar->addMenu(tr("File"));
    file->setObjectName("MenuFile");
    AddCommand(file, 57601, tr("Open..."), [this] { OnOpen(); });
    AddCommand(file, 57603, tr("Save"), [this] { m_editor->Save(); });
    AddCommand(file, 57604, tr("Save as..."), [this] { m_editor->SaveAs(); });
    file->addSeparator();
    AddCommand(file, 34381, tr("Export as Stl file"), [this] { m_editor->ExportStl(); });

    QMenu* settings = bar->addMenu(tr("Settings"));
    settings->setObjectName("MenuSettings");
    QMenu* multi = settings->addMenu(tr("Multiquadrant..."));
    multi->setObjectName("MenuMultiquadrant");
    // The fields are stored before the mode changes and shown again right after. Apply begins by
    // reading the fields, so without the second step the old values on screen would go back over
    // those set by EnableMultiquadrant. The quadrant list depends on the parameters and is filled
    // anew before the part is generated.
    checkable(AddCommand(multi, 34304, tr("Enable multiquadrant mode"), [this, &p] {
        ReadParameters();
        m_editor->Part().EnableMultiquadrant(p.enableMultiquadrant == 0);
        ShowParameters();
        WaitCursorScope wait;
        FillQuadrantCombo();
        Apply(true);
    }));
    // The list of quadrants is built from the parameters, so a changed symmetry refills it before
    // the part is generated again. The next command does the same for the other pair of quadrants.
    checkable(AddCommand(multi, 34305, tr("Curve at 180\u00b0 symmetric to curve at 0\u00b0"), [this, &p] {
        p.multiquadrant180Symmetry = !p.multiquadrant180Symmetry;
        FillQuadrantCombo();
        Apply(true);
    }));
    checkable(AddCommand(multi, 34306, tr("Curve at 270\u00b0 symmetric to curve at 90\u00b0"), [this, &p] {
        p.multiquadrant270Symmetry = !p.multiquadrant270Symmetry;
        FillQuadrantCombo();
        Apply(true);
    }));
    checkable(AddCommand(multi, 34307, tr("Force all Quadrants width on Rotation curve"), [this, &p] {
        ReadParameters();
        p.multiquadrantForceInsideRot = !p.multiquadrantForceInsideRot;
        Apply(true);
    }));
    checkable(AddCommand(settings, 34309, tr("Fix concavities on XY plans (watermark sections)"),
                         [this, &p] { ToggleAndApply(p.fixSectionConcavities); }));

    using C = TwistRotCurve;
    QMenu* revolution = bar->addMenu(tr("Revolution curve"));
    revolution->setObjectName("MenuRevolution");
    // The typed values are stored first, as the refresh at the end would otherwise replace them.
    // The editor handles the return to the simple curve itself, so only the display is refreshed
    // and Apply is not called.
    checkable(AddCommand(revolution, 2378, tr("Apply Line/Arc (see the frame of the Revolution settings)"), [this] {
        ReadParameters();
        WaitCursorScope wait;
        m_editor->BackToSimple(TwistRotCurve::Revolution);
        RefreshAfterEdit();
    }));
    AddCommand(revolution, 34328, tr("Load a custom Polyline from file"), [this] { LoadCurve(C::Revolution); });
    AddCommand(revolution, 34327, tr("Create a Polygonal curve"), [this] { PolygonCurve(C::Revolution, "Riv"); });
    AddCommand(revolution, 34329, tr("Draw/Modify the custom Polyline"), [this] { DrawCurve(C::Revolution); });
    AddCommand(revolution, 34374, tr("Sum new Polyline(s) to the actual one"), [this] { SumCurve(C::Revolution); });
    checkable(AddCommand(revolution, 34313,
                         tr("Scale the height of the custom Polyline to the value specified in the dialog"),
                         [this, &p] {
                             WaitCursorScope wait;
                             // The mode switches between 1 and 0. Only a custom curve, kind 1, is
                             // regenerated; for a simple one it is enough to update the controls,
                             // since mode 1 also decides whether the height field is open and
                             // whether uniform scaling is offered.
                             p.revolutionHeightMode = p.revolutionHeightMode == 1 ? 0 : 1;
                             if (p.revolutionKind[0] == 1)
                                 Apply(true);
                             else
                                 UpdateControlStates();
                         }));
    checkable(
        AddCommand(revolution, 34288, tr("Fix bad concavities"), [this, &p] { ToggleAndApply(p.fixConcavities); }));
    checkable(
        AddCommand(revolution, 34308, tr("When applied 'Fix bad concavities' cut Upper/Lower bulges"), [this, &p] {
            WaitCursorScope wait;
            // The option only refines the concavity fix, so the part is regenerated only while
            // that fix is on. Otherwise the flag is kept for later and just the menu mark changes.
            p.fixConcavitiesCutEnds = !p.fixConcavitiesCutEnds;
            if (p.fixConcavities) {
                m_editor->CurveKind(TwistRotCurve::Revolution) = 1;
                Apply(true);
            }
            UpdateControlStates();
        }));
    AddCommand(revolution, 34287, tr("Minimal internal distance from Axis..."), [this, &p] {
        CDialInputLength prompt(true, this);
        prompt.m_prompt = tr("Specify the minimal internal distance from the Axis");
        // The prompt works in millimetres, whatever unit is displayed, and the parameter changes
        // only after OK.
        prompt.m_valueMM = p.minAxisDistInternal;
        if (prompt.exec() != QDialog::Accepted)
            return;
        p.minAxisDistInternal = prompt.m_valueMM;
        WaitCursorScope wait;
        m_editor->CurveKind(TwistRotCurve::Revolution) = 1;
        Apply(true);
    });
    AddCommand(revolution, 34311, tr("Max Watermark step length (the lower, the higher precision)"), [this, &p] {
        CDialInputLength prompt(true, this);
        prompt.m_prompt = tr("Max Watermark step length (the lower, the higher precision)");
        prompt.m_valueMM = p.levelStep;
        if (prompt.exec() != QDialog::Accepted)
            return;
        // A smaller step is raised to the least one: 0.05 becomes 0.1, while 0.5 is kept.
        p.levelStep = prompt.m_valueMM > kLeastLevelStep ? prompt.m_valueMM : kLeastLevelStep;
        WaitCursorScope wait;
        Apply(true);
    });
    revolution->addSeparator();
    AddCommand(revolution, 34273, tr("Flip Vertically"), [this] { FlipCurve(C::Revolution, true); });
    AddCommand(revolution, 34274, tr("Flip Horizontally"), [this] { FlipCurve(C::Revolution, false); });
    AddCommand(revolution, 34276, tr("Move from Axis..."), [this] { MoveCurve(C::Revolution, "dxMMRiv"); });
    // The last two arguments are switches for width and height, not factors. Here both are on; the
    // two commands that follow keep one direction at 1.0.
    AddCommand(revolution, 34277, tr("Scale..."),
               [this] { ScaleCurve(C::Revolution, "ScalaRiv", tr("Specify the Scale factor"), 1, 1); });
    AddCommand(revolution, 34278, tr("Scale only Width..."),
               [this] { ScaleCurve(C::Revolution, "ScalaXRiv", tr("Specify the X Scale factor"), 1, 0); });
    AddCommand(revolution, 34279, tr("Scale only Height..."),
               [this] { ScaleCurve(C::Revolution, "ScalaYRiv", tr("Specify the Y Scale factor"), 0, 1); });
    AddCommand(revolution, 34286, tr("Apply Horizontal Slant angle..."),
               [this] { SlantCurve(C::Revolution, "SlantAngleHRiv", false); });
    AddCommand(revolution, 34343, tr("Apply Vertical Slant angle..."),
               [this] { SlantCurve(C::Revolution, "SlantAngleVRiv", true); });
    // The argument follows the order used for the fields: 1 is the top end, 0 the bottom end.
    AddCommand(revolution, 34275, tr("Attach to Axis Upper point"), [this] { AttachToAxis(1); });
    AddCommand(revolution, 34284, tr("Attach to Axis Lower point"), [this] { AttachToAxis(0); });
    AddCommand(revolution, 34280, tr("Smooth"), [this] { SmoothCurve(C::Revolution); });
    AddCommand(revolution, 34281, tr("Fillet..."), [this] { CornerCurve(C::Revolution, "Riv", false); });
    AddCommand(revolution, 34303, tr("Chamfer..."), [this] { CornerCurve(C::Revolution, "Riv", true); });
    AddCommand(revolution, 34285, tr("Create Facets..."), [this] { FacetCurve(C::Revolution, "NumFacetsRiv"); });

    QMenu* rotations = bar->addMenu(tr("Rotations"));
    rotations->setObjectName("MenuRotations");
    // Like the simple command of the revolution menu: store the fields, let the editor go back,
    // refresh.
    checkable(AddCommand(rotations, 34297, tr("Apply simple Rotation (see the Rotation settings frame)"), [this] {
        ReadParameters();
        WaitCursorScope wait;
        m_editor->BackToSimple(TwistRotCurve::Rotation);
        RefreshAfterEdit();
    }));
    AddCommand(rotations, 34300, tr("Load a custom closed Polyline from file"), [this] { LoadRotationRegion(); });
    AddCommand(rotations, 2394, tr("Create a Polygonal closed curve"), [this] { PolygonCurve(C::Rotation, "Rot"); });
    AddCommand(rotations, 34316, tr("Draw/Modify the custom closed Polyline"), [this] { DrawCurve(C::Rotation); });
    AddCommand(rotations, 34356, tr("Load a custom Polyline from file for the  0\u00b0-90\u00b0 quadrant"),
               [this] { LoadRotationQuarter(); });
    AddCommand(rotations, 34357, tr("Draw/Modify the custom Polyline for the  0\u00b0-90\u00b0 quadrant"),
               [this] { DrawRotationQuarter(); });
    AddCommand(rotations, 34301, tr("Tolerance used to optimize the number of real cuts"), [this, &p] {
        const std::optional<double> v =
            AskValue(tr("Specify the Tolerance used to optimize the number of real cuts"), p.optimizeCutTolerance);
        if (!v)
            return;
        WaitCursorScope wait;
        // Shares the lower limit of the watermark step, so 0.02 becomes 0.1. Only a custom
        // rotation is regenerated; for a simple one the value is just stored.
        p.optimizeCutTolerance = *v > kLeastLevelStep ? *v : kLeastLevelStep;
        if (p.rotationKind == 1)
            Apply(true);
        UpdateControlStates();
    });
    AddCommand(rotations, 34302, tr("Max. number of optimized real cuts"), [this, &p] {
        CDialInputInt prompt(this);
        prompt.m_prompt = tr("Specify the Max. number of optimized real cuts");
        prompt.m_value = p.maxCutCount;
        if (prompt.exec() != QDialog::Accepted)
            return;
        WaitCursorScope wait;
        // The limit cannot go below the least number of rotations. The part is regenerated only
        // when a custom rotation now has more real cuts than allowed: with 40 cuts a limit of 30
        // rebuilds it, while a limit of 50 is only stored.
        p.maxCutCount = std::max(prompt.m_value, kTwistRotMinRotations);
        if (p.rotationKind == 1 && p.maxCutCount < m_editor->Part().GetRealCutCount())
            Apply(true);
        UpdateControlStates();
    });
    rotations->addSeparator();
    AddCommand(rotations, 34317, tr("Flip Vertically"), [this] { FlipCurve(C::Rotation, true); });
    AddCommand(rotations, 34318, tr("Flip Horizontally"), [this] { FlipCurve(C::Rotation, false); });
    AddCommand(rotations, 34319, tr("Scale..."),
               [this] { ScaleCurve(C::Rotation, "ScalaRot", tr("Specify the Scale factor"), 1, 1); });
    AddCommand(rotations, 34320, tr("Scale only Width..."),
               [this] { ScaleCurve(C::Rotation, "ScalaXRot", tr("Specify the X Scale factor"), 1, 0); });
    AddCommand(rotations, 34321, tr("Scale only Height..."),
               [this] { ScaleCurve(C::Rotation, "ScalaYRot", tr("Specify the Y Scale factor"), 0, 1); });
    AddCommand(rotations, 34323, tr("Smooth"), [this] { SmoothCurve(C::Rotation); });
    AddCommand(rotations, 34324, tr("Fillet..."), [this] { CornerCurve(C::Rotation, "Rot", false); });
    AddCommand(rotations, 34325, tr("Chamfer..."), [this] { CornerCurve(C::Rotation, "Rot", true); });
    AddCommand(rotations, 34326, tr("Create Facets..."), [this] { FacetCurve(C::Rotation, "NumFacetsRot"); });
    AddCommand(rotations, 34322, tr("Rotate..."), [this] {
        // AskAngle returns radians, the form in which the angle goes to the part. A cancelled
        // prompt gives no value and the curve stays as it is.
        const std::optional<double> angle = AskAngle(tr("Specify the Rotation angle"), "RotateRot", kRotateAngle);
        if (angle)
            EditCurve(C::Rotation, [a = *angle](CTwistRotPart& part) { part.RotateRotationCurve(a); });
    });
    checkable(AddCommand(rotations, 34314, tr("Apply the real size of the Rotation custom polyline"), [this, &p] {
        WaitCursorScope wait;
        // The size mode concerns the custom curve, so the part is regenerated only while one is in
        // use. The controls are updated in both cases, because the mode also decides whether
        // uniform scaling of the rotation curve is enabled.
        p.rotationSizeMode = !p.rotationSizeMode;
        if (p.rotationKind == 1)
            Apply(true);
        else
            UpdateControlStates();
    }));
    checkable(
        AddCommand(rotations, 34299, tr("Optimize the number of real cuts for not Circular rotations"), [this, &p] {
            // Either direction of this switch puts the rotation on its custom curve, kind 1,
            // before the part is generated. As a result the fields of the simple rotation are
            // disabled afterwards.
            p.rotationKind = 1;
            ToggleAndApply(p.optimizeCutCount);
        }));

    QMenu* twist = bar->addMenu(tr("Twist"));
    twist->setObjectName("MenuTwist");
    checkable(AddCommand(twist, 34331, tr("Apply simple Twist (see the Twist settings frame)"), [this] {
        ReadParameters();
        WaitCursorScope wait;
        m_editor->BackToSimple(TwistRotCurve::Twist);
        RefreshAfterEdit();
    }));
    AddCommand(twist, 34332, tr("Load a custom Polyline from file"), [this] { LoadCurve(C::Twist); });
    AddCommand(twist, 34333, tr("Draw/Modify the custom Polyline"), [this] { DrawCurve(C::Twist); });
    AddCommand(twist, 34375, tr("Sum new Polyline(s) to the actual one"), [this] { SumCurve(C::Twist); });
    checkable(AddCommand(twist, 34330, tr("Apply the defined Twist to the full Height (ignore Upper/Lower cutouts)"),
                         [this, &p] { ToggleAndApply(p.twistHeightMode); }));
    twist->addSeparator();
    AddCommand(twist, 34334, tr("Flip Vertically"), [this] { FlipCurve(C::Twist, true); });
    AddCommand(twist, 34335, tr("Flip Horizontally"), [this] { FlipCurve(C::Twist, false); });
    AddCommand(twist, 34336, tr("Move..."), [this] { MoveCurve(C::Twist, "dxMMTwist"); });
    AddCommand(twist, 34337, tr("Scale Width..."),
               [this] { ScaleCurve(C::Twist, "ScalaXTwist", tr("Specify the X Scale factor"), 1, 0); });
    AddCommand(twist, 34339, tr("Smooth"), [this] { SmoothCurve(C::Twist); });
    AddCommand(twist, 34340, tr("Fillet..."), [this] { CornerCurve(C::Twist, "Twist", false); });
    AddCommand(twist, 34341, tr("Chamfer..."), [this] { CornerCurve(C::Twist, "Twist", true); });
    AddCommand(twist, 34342, tr("Create Facets..."), [this] { FacetCurve(C::Twist, "NumFacetsTwist"); });
    AddCommand(twist, 34338, tr("Apply Vertical Slant angle..."),
               [this] { SlantCurve(C::Twist, "SlantAngleVTwist", true); });

    // One row for each axis plane, so that a single loop builds both menus. The numbers are
    // matched to the fields by position, and UpdateControlStates repeats some of them to set the
    // marks; a changed number has to be changed there as well.
    const struct {
        const char* title;
        C curve;
        int vertical, load, draw, sum, full, flipV, flipH, move, scale, slant, smooth, fillet, chamfer, facets;
    } axes[] = {{"Axis on 0\u00b0-180\u00b0 plan", C::Axis0, 34359, 34360, 34361, 34376, 34362, 34363, 34364, 34365,
                 34366, 34367, 34368, 34369, 34370, 34371},
                {"Axis on 90\u00b0-270\u00b0 plan", C::Axis1, 34344, 34345, 34346, 34377, 34358, 34347, 34348, 34349,
                 34350, 34351, 34352, 34353, 34354, 34355}};
    for (int j = 0; j < 2; ++j) {
        const auto& a = axes[j];
        QMenu* axis = bar->addMenu(tr(a.title));
        axis->setObjectName(QStringLiteral("MenuAxis%1").arg(j));
        // Copied out of the table so that the commands can hold it by value; the table itself is
        // gone when this method returns.
        const C curve = a.curve;
        checkable(AddCommand(axis, a.vertical, tr("Vertical"), [this, curve] {
            ReadParameters();
            WaitCursorScope wait;
            m_editor->BackToSimple(curve);
            RefreshAfterEdit();
        }));
        AddCommand(axis, a.load, tr("Load a custom Polyline from file"), [this, curve] { LoadCurve(curve); });
        AddCommand(axis, a.draw, tr("Draw/Modify the custom Polyline"), [this, curve] { DrawCurve(curve); });
        AddCommand(axis, a.sum, tr("Sum new Polyline(s) to the actual one"), [this, curve] { SumCurve(curve); });
        // j is captured by value and picks the height mode of this plane, 0 or 1, when the command
        // runs.
        checkable(AddCommand(axis, a.full, tr("Apply to the full Height (ignore Upper/Lower cutouts)"),
                             [this, &p, j] { ToggleAndApply(p.axisHeightMode[j]); }));
        axis->addSeparator();
        // Both planes share the remembered values.
        AddCommand(axis, a.flipV, tr("Flip Vertically"), [this, curve] { FlipCurve(curve, true); });
        AddCommand(axis, a.flipH, tr("Flip Horizontally"), [this, curve] { FlipCurve(curve, false); });
        AddCommand(axis, a.move, tr("Move..."), [this, curve] { MoveCurve(curve, "dxMMAsse"); });
        AddCommand(axis, a.scale, tr("Scale Width..."),
                   [this, curve] { ScaleCurve(curve, "ScalaXAsse", tr("Specify the X Scale factor"), 1, 0); });
        AddCommand(axis, a.smooth, tr("Smooth"), [this, curve] { SmoothCurve(curve); });
        AddCommand(axis, a.fillet, tr("Fillet..."), [this, curve] { CornerCurve(curve, "Asse", false); });
        AddCommand(axis, a.chamfer, tr("Chamfer..."), [this, curve] { CornerCurve(curve, "Asse", true); });
        AddCommand(axis, a.facets, tr("Create Facets..."), [this, curve] { FacetCurve(curve, "NumFacetsAsse"); });
        AddCommand(axis, a.slant, tr("Apply Vertical Slant angle..."),
                   [this, curve] { SlantCurve(curve, "SlantAngleVAsse", true); });
    }

    TwistRotDisplay& d = *m_display;
    QMenu* preview2D = bar->addMenu(tr("2D Preview"));
    preview2D->setObjectName("MenuPreview2D");
    // Each row points at a flag inside the display options, which live as long as the dialog. zoom
    // tells whether the switch refits the view: it does for the watermark section and its cutting
    // points, while the other switches keep the present zoom.
    const struct {
        int id;
        const char* text;
        int* flag;
        bool zoom;
    } toggles2D[] = {
        {34289, "Show Cut out zones", &d.cutOut2D, false},
        {34290, "Show Min Axis zones", &d.minAxis2D, false},
        {34293, "Show Bad convexity points", &d.concavities2D, false},
        {34292, "Show Warning", &d.warning2D, false},
        {34295, "Show Watermark section (see vertical cursor)", &d.watermark2D, true},
        {34312, "Advanced: Show real cutting points and angles on Watermark section", &d.cutPoints2D, true},
        {34291, "Show Twist Curve", &d.twist2D, false},
        {34372, "Show Axis on 0\u00b0-180\u00b0 plan Curve", &d.axis2D[0], false},
        {34373, "Show Axis on 90\u00b0-270\u00b0 plan Curve", &d.axis2D[1], false},
    };
    for (const auto& t : toggles2D)
        checkable(AddCommand(preview2D, t.id, tr(t.text),
                             [this, flag = t.flag, zoom = t.zoom] { ToggleDisplay(*flag, zoom); }));

    QMenu* preview3D = bar->addMenu(tr("3D Preview"));
    preview3D->setObjectName("MenuPreview3D");
    AddCommand(preview3D, 34294, tr("Select Part color"), [this] { OnSelectColour(); });
    AddCommand(preview3D, 1402, tr("Grid settings and Background color"), [this] {
        // The window pointer is null when 3D is not available. Grid flags changed in the scene are
        // written to the settings by the destructor.
        CDialGridBackground dialog(m_scene.get(), m_window, this);
        dialog.exec();
    });
    checkable(AddCommand(preview3D, 34310, tr("Show Watermark plan"), [this, &d] {
        // The 2D build also places the watermark plane in the 3D scene, so it is run for this 3D
        // option too. The slider then appears or disappears with the control states.
        d.watermark3D = !d.watermark3D;
        Build2DPreview(false);
        UpdateControlStates();
    }));
    checkable(AddCommand(preview3D, 34296, tr("Show Warning"), [this, &d] {
        d.warning3D = !d.warning3D;
        UpdateControlStates();
        // The warning is a text of the scene that can be switched on and off, so a redraw is
        // enough and nothing is rebuilt.
        m_scene->showBottomLeftText = d.warning3D;
        if (m_window)
            m_window->Redraw();
    }));
    checkable(AddCommand(preview3D, 34386, tr("Apply Smoothing"), [this, &d] {
        WaitCursorScope wait;
        d.smoothing3D = !d.smoothing3D;
        // Only the scene is made again, from the mesh the part already has; the part is not
        // regenerated. As with any scene rebuild, the view goes back to the free one.
        Build3DScene();
    }));
}

// Sizes the window, starts the 3D view if there is one, then generates or just draws the part. The
// fields must be filled before anything else touches the part, since Apply reads them back into
// it. The history and the modified flag are reset at the end, after the steps that could affect
// them.
void CDialTwistRotPart::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    // Takes the place and size of the main window when there is a parent, else three quarters of
    // the free screen: 1920 by 1040 gives 1440 by 780.
    if (QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr)
        setGeometry(main->geometry());
    else if (QScreen* screen = QApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
    // Without 3D the window pointer stays null for the life of the dialog. Code that uses it must
    // test it first, while the scene itself is still filled.
    if (C3DPreviewWnd::Is3DAvailable()) {
        m_window = new C3DPreviewWnd(m_scene.get(), m_frame3D);
        m_window->setObjectName("TwistRot3DWindow");
        m_frame3D->layout()->addWidget(m_window);
        // The window's own colour is the fallback when no setting is stored. The mask drops the
        // top byte, so 0xFF204060 becomes 0x00204060.
        const uint32_t background = static_cast<uint32_t>(
            IniFilePath().IniReadInt(CDialGridBackground::kSection, CDialGridBackground::kBackgroundKey,
                                     static_cast<int32_t>(m_window->backgroundColor)));
        m_window->backgroundColor = background & 0x00FFFFFF;
        m_scene->Refresh();
        m_scene->SetMirror(0);
        m_scene->UpdateCenter(true);
        m_window->InitDeviceObjects();
        m_window->RestoreDeviceObjects();
        m_scene->SetAlpha(kOpaque);
        m_window->ViewFree();
        m_scene->alphaOnPictures = 0;
        m_window->SetOrthogonal(false);
        m_window->SetLockRotation(false);
    }
    // setChecked does not emit clicked, so this marks the free view without running OnViewButton.
    m_viewButtons[0]->setChecked(true);
    m_preview->pointMoveMode = m_editSafePoints->isChecked() ? 1 : 0;
    ShowParameters();
    // A part that arrives with a mesh is shown as it is, which saves generating it. Without one it
    // is generated here, and false tells the editor to take no snapshot for this first run.
    const bool hasMesh = !m_editor->Part().m_mesh.solids.empty();
    if (!hasMesh) {
        Apply(false);
    } else {
        Build3DScene();
        Build2DPreview(true);
    }
    // For a caller's part the two buttons serve as OK and Cancel; OnCut makes the same distinction
    // when pressed.
    if (!m_editor->OwnsPart()) {
        m_close->setText(Text(twistrot_msg::kCancel));
        m_cut->setText(Text(twistrot_msg::kOk));
    }
    // Restarted only now, so that the history begins with the part as first shown and not with a
    // state from before the first build.
    m_editor->RestartHistory();
    FillQuadrantCombo();
    UpdateControlStates();
    // Comes last, so that opening the dialog does not by itself count as a change.
    m_editor->SetModified(false);
}

// Stores the fields, regenerates the part and brings everything on screen up to date. Because it
// starts by reading, whatever a command changed in a value that also has a field must be shown
// with ShowParameters before this is called, or the old text wins.
void CDialTwistRotPart::Apply(bool snapshot)
{
    WaitCursorScope wait;
    ReadParameters();
    m_editor->Apply(snapshot);
    Build3DScene();
    Build2DPreview(true);
    UpdateControlStates();
}

// Copies the part into the fields, overwriting anything typed and not yet read. Angles come in
// degrees from the panel values; these and the X/Y ratio are passed with 2 as a second argument,
// the lengths without one.
void CDialTwistRotPart::ShowParameters()
{
    const TwistRotPanel panel = PanelOfPart(m_editor->Part());
    m_height->SetValue(panel.height);
    m_bulge->SetValue(panel.bulge);
    m_rotations->SetValue(panel.rotations);
    m_kxy->SetValue(panel.kxy, 2);
    m_optimize->setChecked(panel.optimizePosition);
    m_twistMode->setChecked(panel.twistMode);
    for (int e = 0; e < 2; ++e) {
        m_axisDistance[e]->SetValue(panel.axisDistance[e]);
        m_twist[e]->SetValue(panel.twistDegrees[e], 2);
        m_cutout[e]->SetValue(panel.cutout[e]);
        m_minAxis[e]->SetValue(panel.minAxis[e]);
        m_safeOffset[e]->SetValue(panel.safeOffset[e]);
        m_safeAngle[e]->SetValue(panel.safeAngleDegrees[e], 2);
    }
}

// Stores all the fields in the part in one go and then shows them again, so that a value the part
// holds differently from what was typed becomes visible at once. It changes parameters only: no
// mesh is generated and no preview is drawn.
void CDialTwistRotPart::ReadParameters()
{
    TwistRotPanel panel;
    panel.height = m_height->GetValue();
    panel.bulge = m_bulge->GetValue();
    panel.rotations = m_rotations->GetValue();
    panel.kxy = m_kxy->GetValue();
    panel.optimizePosition = m_optimize->isChecked();
    panel.twistMode = m_twistMode->isChecked();
    for (int e = 0; e < 2; ++e) {
        panel.axisDistance[e] = m_axisDistance[e]->GetValue();
        panel.twistDegrees[e] = m_twist[e]->GetValue();
        panel.cutout[e] = m_cutout[e]->GetValue();
        panel.minAxis[e] = m_minAxis[e]->GetValue();
        panel.safeOffset[e] = m_safeOffset[e]->GetValue();
        panel.safeAngleDegrees[e] = m_safeAngle[e]->GetValue();
    }
    PanelIntoPart(panel, m_editor->Part());
    ShowParameters();
}

// Sets fields, buttons and menu marks from the parameters and the display options. It is more than
// a display step: with a custom rotation it also clears the twist mode in the part. Commands that
// change a flag shown in a menu call it, because Qt alone would only flip the mark.
void CDialTwistRotPart::UpdateControlStates()
{
    TwistRotParameters& p = m_editor->Part().params;
    const bool simpleRotation = p.rotationKind == 0;
    // While the rotation is simple, the state of the box is remembered in the editor. With a
    // custom rotation the mode is forced to 0 and the box cleared, but the remembered value is
    // left alone, so the user's choice is not lost.
    if (simpleRotation) {
        m_editor->rememberedTwistMode = m_twistMode->isChecked() ? 1 : 0;
    } else {
        p.twistMode = 0;
        m_twistMode->setChecked(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_twistMode, m_optimize, m_rotations, m_kxy})
        w->setEnabled(simpleRotation);
    m_quadrant->setEnabled(p.enableMultiquadrant == 1);
    const bool custom = m_editor->RevolutionCustom();
    // With a custom curve the height follows the curve, so the field opens only in mode 1, where
    // the curve is scaled to the height typed in the dialog. Bulge and axis distances describe the
    // simple curve and close with a custom one.
    m_height->setEnabled(!custom || p.revolutionHeightMode == 1);
    m_bulge->setEnabled(!custom);
    for (int e = 0; e < 2; ++e) {
        m_axisDistance[e]->setEnabled(!custom);
        m_twist[e]->setEnabled(p.twistKind == 0);
    }
    const TwistRotDisplay& d = *m_display;
    // The slider picks the watermark level, so it shows when either preview displays that level
    // and hides when neither does.
    m_slider->setVisible(d.watermark2D || d.watermark3D);
    m_undo->setEnabled(m_editor->CanUndo());
    m_redo->setEnabled(m_editor->CanRedo());

    // Marks and enables one command by number; an unknown number is ignored. setChecked does not
    // emit triggered, so no command runs from here. For a command that is not checkable the false
    // has no visible effect and only the enabled state counts.
    const auto mark = [this](int id, bool checked, bool enabled = true) {
        if (QAction* a = findChild<QAction*>(QStringLiteral("Cmd%1").arg(id))) {
            a->setChecked(checked);
            a->setEnabled(enabled);
        }
    };
    const bool multi = p.enableMultiquadrant != 0;
    mark(34304, multi);
    mark(34305, p.multiquadrant180Symmetry, multi);
    mark(34306, p.multiquadrant270Symmetry, multi);
    mark(34307, p.multiquadrantForceInsideRot, multi);
    // Scaling the height alone is offered outside the multiquadrant mode, or on quadrant 0 within
    // it: with the mode on, quadrant 1 disables it.
    mark(34279, false, !(multi && p.activeQuadrant > 0));
    mark(34313, p.revolutionHeightMode == 1);
    // Mode 1 takes the height from the field, so a uniform scale, which would change the height as
    // well, is off then.
    mark(34277, false, p.revolutionHeightMode != 1);
    mark(2378, !custom);
    mark(34288, p.fixConcavities);
    mark(34308, p.fixConcavitiesCutEnds);
    // The flips need a custom rotation curve to work on and are off for the simple rotation.
    mark(34317, false, !simpleRotation);
    mark(34318, false, !simpleRotation);
    mark(34319, false, p.rotationSizeMode != 0);
    mark(34297, simpleRotation);
    mark(34314, p.rotationSizeMode);
    mark(34299, p.optimizeCutCount);
    mark(34331, p.twistKind == 0);
    mark(34330, p.twistHeightMode);
    mark(34359, p.axisKind[0] == 0);
    mark(34362, p.axisHeightMode[0]);
    mark(34344, p.axisKind[1] == 0);
    mark(34358, p.axisHeightMode[1]);
    mark(34309, p.fixSectionConcavities);
    mark(34289, d.cutOut2D);
    mark(34290, d.minAxis2D);
    mark(34291, d.twist2D);
    mark(34372, d.axis2D[0]);
    mark(34373, d.axis2D[1]);
    mark(34292, d.warning2D);
    mark(34293, d.concavities2D);
    mark(34295, d.watermark2D);
    // The cutting points are drawn on the watermark section, so the command is greyed while the
    // section is hidden. Its own mark is kept and applies again when the section returns.
    mark(34312, d.cutPoints2D, d.watermark2D);
    mark(34296, d.warning3D);
    mark(34310, d.watermark3D);
    mark(34386, d.smoothing3D);
    // The cut commands need a port to call. OnCut runs this method right before its menu opens, so
    // a port set after the dialog was opened is noticed.
    for (QAction* a : m_cutActions)
        a->setEnabled(static_cast<bool>(CutPort()));
}

// Rebuilds the list from the parameters and stores the quadrant number as data with each text,
// because the handler reads that data and not the position. Selecting the first item from here
// does not run the handler.
void CDialTwistRotPart::FillQuadrantCombo()
{
    m_quadrant->clear();
    for (const auto& [data, text] : QuadrantItems(m_editor->Part().params))
        m_quadrant->addItem(QString::fromStdString(text), data);
    m_quadrant->setCurrentIndex(0);
}

// Turns the slider position into a section level by the number of sections the part has now, so
// the same position can mean another level after the part is regenerated. Build2DPreview takes a
// negative result as no level.
int CDialTwistRotPart::WatermarkLevelShown() const
{
    return WatermarkLevel(m_slider->value(), m_editor->Part().m_sections.GetSize());
}

// Collects the options, fills the drawing's curves from the part and updates the view. The part is
// only displayed, not regenerated. zoom decides whether the view is fitted to the drawing or keeps
// its present position.
void CDialTwistRotPart::Build2DPreview(bool zoom)
{
    TwistRotPreviewOptions o;
    o.display = *m_display;
    o.level = WatermarkLevelShown();
    o.editSafePoints = m_editSafePoints->isChecked();
    o.generated = m_editor->Generated();
    const TwistRotPreviewResult r = BuildTwistRotPreview(m_editor->Part(), o, *m_drawing->GetCurves());
    // Kept for OnSafePointMoved, which recognises a moved point by its id. Each build replaces the
    // ids, so older ones must not be used.
    m_safePointIds = r.safePointIds;
    // The order of the tests matters: the plane is placed in the scene even when there is no 3D
    // window, and the window is redrawn only when the placing reports success.
    if (o.level >= 0 && PlaceWatermarkPlane(*m_scene, r.watermarkHeight, m_display->watermark3D) && m_window)
        m_window->Redraw();
    // The curves were changed behind the view's back, so its cached picture is dropped before it
    // draws again.
    m_preview->InvalidateCache();
    if (zoom)
        m_preview->ZoomExtents();
    else
        m_preview->Redraw();
}

// Fills the scene even when there is no window, since that call is tested first. With a window,
// the device objects are then set up for the new contents and the free view is chosen, which also
// redraws; a direction picked by the user is therefore lost at each rebuild.
void CDialTwistRotPart::Build3DScene()
{
    if (!BuildTwistRotScene(m_editor->Part(), *m_display, *m_scene) || m_window == nullptr)
        return;
    m_window->InitDeviceObjects();
    m_window->RestoreDeviceObjects();
    OnViewButton(kFree);
}

// Serves clicks and also Build3DScene. The projection and wireframe buttons switch a mode and
// leave the direction alone; the other ids choose a direction, with the free view as the default
// case.
void CDialTwistRotPart::OnViewButton(int id)
{
    if (id == kOrtho || id == kWireframe) {
        // The button has toggled itself: the member takes its new state.
        int& state = id == kOrtho ? m_orthogonal : m_wireframe;
        state = m_viewButtons[id == kOrtho ? 4 : 5]->isChecked() ? 1 : 0;
        if (m_window == nullptr)
            return;
        if (id == kOrtho) {
            m_window->SetOrthogonal(state != 0);
            m_window->RestoreDeviceObjects();
            // The new projection's device objects take the plane's colours again.
            C3DObjectGroup* wm = m_scene->groups.FindOrAdd(twistrot_scene::kWatermarkGroup, false);
            if (wm != nullptr && wm->polylines.GetSize() > 0)
                wm->polylines.GetAt(0)->FillTriangleVertices(twistrot_scene::kWatermarkShownAlpha);
        } else {
            m_window->wireframe = state != 0;
        }
        m_window->Redraw();
        return;
    }
    // Needed when the call does not come from a click: the button is pressed here, and the
    // exclusive group releases the one before.
    if (QAbstractButton* pressed = m_viewGroup->button(id))
        pressed->setChecked(true);
    if (m_window == nullptr)
        return;
    // The free view is the only one that passes true, the same value the scene gets when the
    // dialog opens.
    m_scene->UpdateCenter(id == kFree);
    switch (id) {
    case kTop: m_window->ViewTop(false); break;
    case kLeft: m_window->ViewLeft(false); break;
    case kFront: m_window->ViewFront(false); break;
    default: m_window->ViewFree(); break;
    }
    m_window->Redraw();
}

// The fields are not read first: the step brings back the stored parameters, and the refresh puts
// them in the fields in place of what was typed. With no step to take, nothing is redrawn.
void CDialTwistRotPart::OnUndoRedo(bool redo)
{
    WaitCursorScope wait;
    if (!(redo ? m_editor->Redo() : m_editor->Undo()))
        return;
    RefreshAfterEdit();
}

void CDialTwistRotPart::OnOpen()
{
    // The part's own messages tell why a file was not read.
    WaitCursorScope wait;
    // The result is not tested. After a cancelled or failed opening, the steps below simply show
    // the part the editor then holds.
    m_editor->Open();
    ShowParameters();
    Build3DScene();
    Build2DPreview(true);
    FillQuadrantCombo();
    UpdateControlStates();
}

// Handles a point dragged in the 2D preview. Its id is compared with the two from the last build:
// the first is end 0, the second end 1, and any other element is ignored.
void CDialTwistRotPart::OnSafePointMoved()
{
    const int32_t id = m_preview->pickedId;
    const int end = id == m_safePointIds[0] ? 0 : (id == m_safePointIds[1] ? 1 : -1);
    if (end < 0)
        return;
    // Stores typed values before the move, because ShowParameters below rewrites all the fields,
    // not only offset and angle of the moved point.
    ReadParameters();
    m_editor->MoveSafePoint(end, m_preview->pickedTo);
    ShowParameters();
    m_preview->ResetPick();
    Build2DPreview(false);
}

// One button with two roles. For a caller's part it is OK: the fields are stored and the dialog is
// accepted. For the dialog's own part it opens the menu of cutting methods; popup returns at once,
// and the choice arrives later in OnCutCommand.
void CDialTwistRotPart::OnCut()
{
    if (!m_editor->OwnsPart()) {
        ReadParameters();
        accept();
        return;
    }
    UpdateControlStates();
    m_cutMenu->popup(m_cut->mapToGlobal(QPoint(0, 0)));
}

// The fields are stored first, so the port receives the part with the values now on screen,
// together with the path of its file.
void CDialTwistRotPart::OnCutCommand(TwistRotCutKind kind)
{
    if (!CutPort())
        return;
    ReadParameters();
    CutPort()(this, kind, m_editor->Part(), m_editor->filePath);
}

void CDialTwistRotPart::OnSelectColour()
{
    // false asks for an existing group only, hence the null test. Without a mesh in the scene
    // there is nothing to colour, and the command ends without a message.
    C3DObjectGroup* stl = m_scene->groups.FindOrAdd(twistrot_scene::kStlGroup, false);
    if (stl == nullptr || stl->meshes.empty())
        return;
    TwistRotParameters& p = m_editor->Part().params;
    const QColor initial(p.rgb & 0xFF, (p.rgb >> 8) & 0xFF, (p.rgb >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(initial, this, tr("Select Part color"));
    if (!chosen.isValid())
        return;
    // Red goes in the lowest byte, then green, then blue: red 255, green 128 and blue 0 give 255 +
    // 128 * 256 = 33023. The initial colour above is unpacked in the same order.
    p.rgb = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    stl->meshes[0]->color = static_cast<uint32_t>(p.rgb);
    // The colour is pushed straight into the mesh shown, which avoids a scene rebuild and with it
    // the return to the free view.
    stl->meshes[0]->UpdateColors(0);
    // A new colour is a change to save.
    m_editor->SetModified(true);
    if (m_window)
        m_window->Redraw();
}

// For display options only: the part is neither regenerated nor marked as changed. The flag is
// switched before the build, which copies the options.
void CDialTwistRotPart::ToggleDisplay(int& flag, bool zoom)
{
    flag = !flag;
    Build2DPreview(zoom);
    UpdateControlStates();
}

// Meant for flags that have no field in the panel. Apply reads the fields first, so a flag with
// its own check box would be set back to the state of that box before the part is generated.
void CDialTwistRotPart::ToggleAndApply(int32_t& flag)
{
    WaitCursorScope wait;
    flag = !flag;
    Apply(true);
}

// --- generator curves --------------------------------------------------------------------------

void CDialTwistRotPart::RefreshAfterEdit()
{
    // The opposite direction to Apply: here the part is the source and the fields follow, so
    // nothing is read. Use it after the editor has changed or regenerated the part; typed values
    // must have been stored before, or they are lost.
    ShowParameters();
    Build3DScene();
    Build2DPreview(true);
    UpdateControlStates();
}

// The common path of the curve commands. The fields are stored before the operation, so it works
// with the values on screen and the refresh does not discard them. The operation runs before this
// returns and gets the part from the editor.
void CDialTwistRotPart::EditCurve(TwistRotCurve curve, const std::function<void(CTwistRotPart&)>& operation)
{
    WaitCursorScope wait;
    ReadParameters();
    m_editor->EditCurve(curve, operation);
    RefreshAfterEdit();
}

// Opens the drawing window on a copy of the curve and makes the outcome the custom curve. Only the
// rotation is asked for as a closed shape. If the user accepts without drawing, the default window
// returns the start curve, which is then set as custom.
void CDialTwistRotPart::DrawCurve(TwistRotCurve curve)
{
    CCurve start;
    start.Copy(m_editor->Curve(curve));
    start.SetColor(kDrawColour);
    CCurve drawn;
    const bool ok = DrawGeneratorCurvePort()(this, start, curve == TwistRotCurve::Rotation, drawn);
    // Brings the dialog back to the front after the drawing window, before a message or the
    // refresh appears.
    activateWindow();
    raise();
    // Cancel and a drawing with too few points both end here, as the port gives only one false for
    // them. The part has not been touched yet.
    if (!ok) {
        ReportTwistRot(twistrot_msg::kNoValidElement, MessageType::Information);
        return;
    }
    ReadParameters();
    WaitCursorScope wait;
    m_editor->SetCustomCurve(curve, drawn);
    RefreshAfterEdit();
}

void CDialTwistRotPart::SumCurve(TwistRotCurve curve)
{
    // Works on a copy like DrawCurve, but cancelling says nothing and leaves the curve alone. The
    // result replaces the curve as a custom one, since the window was started with the old curve.
    CDialSumPolylines dialog(m_editor->Part().GetLevelCount(), this);
    CCurve start;
    start.Copy(m_editor->Curve(curve));
    start.SetColor(kDrawColour);
    dialog.SetCurve(start);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ReadParameters();
    WaitCursorScope wait;
    m_editor->SetCustomCurve(curve, dialog.Curve());
    RefreshAfterEdit();
}

// Asks for the number of edges, the edge length and whether the polygon lies on an edge, then
// builds the curve. The prefix keeps separate remembered values for each curve, for example
// "LenLatoRiv" and "LenLatoRot".
void CDialTwistRotPart::PolygonCurve(TwistRotCurve curve, const std::string& prefix)
{
    const std::optional<int> edges = AskInt(tr("Number of total edges:"), "NumLatiPoligono" + prefix, kPolygonEdges);
    if (!edges)
        return;
    const IniFilePath ini;
    const CTwistRotPrompts prompts(ini);
    CDialInputLength lengthPrompt(true, this);
    lengthPrompt.m_prompt = tr("Edge length:");
    lengthPrompt.m_valueMM = prompts.ReadDouble("LenLato" + prefix, kPolygonEdgeLength);
    if (lengthPrompt.exec() != QDialog::Accepted)
        return;
    // Both numbers are corrected together and stored only now, so cancelling the second prompt
    // also leaves the remembered edge count as it was. What is stored is the corrected pair, not
    // the typed one.
    const auto [n, length] = CorrectedPolygon(*edges, lengthPrompt.m_valueMM);
    prompts.Write("NumLatiPoligono" + prefix, n);
    prompts.Write("LenLato" + prefix, length);
    const bool horizontal =
        GetReporter().AskYesNo(twistrot_msg::kPolygonLowerEdge, TwistRotText(twistrot_msg::kPolygonLowerEdge));
    // Structured bindings cannot be captured directly before C++20, hence the copies n = n and
    // length = length. Any curve other than the rotation is treated as the revolution, the only
    // other one the menus pass.
    EditCurve(curve, [curve, n = n, length = length, horizontal](CTwistRotPart& part) {
        if (curve == TwistRotCurve::Rotation)
            part.MakePolygonRotationCurve(n, length, horizontal);
        else
            part.MakePolygonRevolutionCurve(n, length, horizontal);
    });
}

namespace {

// Axis plane of a curve, -1 for the others.
int PlaneOf(TwistRotCurve curve)
{
    // Switches on the curve use this only in their default case, which the menus reach with an
    // axis curve, so the -1 does not get to the part.
    return curve == TwistRotCurve::Axis0 ? 0 : (curve == TwistRotCurve::Axis1 ? 1 : -1);
}

}  // namespace

// The operation runs through EditCurve, which stores the fields before and refreshes after. The
// default case covers both axis curves and tells them apart by plane, 0 or 1.
void CDialTwistRotPart::FlipCurve(TwistRotCurve curve, bool vertically)
{
    EditCurve(curve, [curve, vertically](CTwistRotPart& part) {
        const int j = PlaneOf(curve);
        switch (curve) {
        case TwistRotCurve::Revolution:
            vertically ? part.FlipRevolutionCurveVertically() : part.FlipRevolutionCurveHorizontally();
            break;
        case TwistRotCurve::Rotation:
            vertically ? part.FlipRotationCurveVertically() : part.FlipRotationCurveHorizontally();
            break;
        case TwistRotCurve::Twist:
            vertically ? part.FlipTwistCurveVertically() : part.FlipTwistCurveHorizontally();
            break;
        default: vertically ? part.FlipAxisCurveVertically(j) : part.FlipAxisCurveHorizontally(j); break;
        }
    });
}

void CDialTwistRotPart::ScaleCurve(TwistRotCurve curve, const std::string& key, const QString& prompt, double kx,
                                   double ky)
{
    const std::optional<double> s = AskReal(prompt, key, kScaleFactor, QString());
    if (!s)
        return;
    // kx and ky only say whether a direction takes the typed factor. With 2.5 typed, width only
    // gives 2.5 and 1.0, and height only gives 1.0 and 2.5. The sign is dropped, so scaling cannot
    // mirror a curve; the flips are there for that.
    const double fx = kx ? std::fabs(*s) : 1.0;
    const double fy = ky ? std::fabs(*s) : 1.0;
    EditCurve(curve, [curve, fx, fy](CTwistRotPart& part) {
        switch (curve) {
        case TwistRotCurve::Revolution: part.ScaleRevolutionCurve(fx, fy); break;
        case TwistRotCurve::Rotation: part.ScaleRotationCurve(fx, fy); break;
        case TwistRotCurve::Twist: part.ScaleTwistCurve(fx, fy); break;
        default: part.ScaleAxisCurve(PlaneOf(curve), fx, fy); break;
        }
    });
}

// Shows degrees but stores and returns radians: a typed 90 is remembered as about 1.5708. A
// fallback must therefore be in radians too. Cancel returns no value and leaves the remembered
// angle alone.
std::optional<double> CDialTwistRotPart::AskAngle(const QString& text, const std::string& key, double fallback)
{
    const IniFilePath ini;
    const CTwistRotPrompts prompts(ini);
    CDialInputReal prompt(this);
    prompt.m_prompt = text;
    prompt.m_unit = QStringLiteral("\u00b0");
    prompt.m_value = prompts.ReadDouble(key, fallback) * kDegreesPerRadian;
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    const double angle = prompt.m_value * kRadiansPerDegree;
    prompts.Write(key, angle);
    return angle;
}

// vertical matters for the revolution curve only; twist and axis curves have just the vertical
// slant and ignore it. The rotation curve has no case of its own and must not be passed, as it
// would land in the axis case with plane -1.
void CDialTwistRotPart::SlantCurve(TwistRotCurve curve, const std::string& key, bool vertical)
{
    const std::optional<double> angle = AskAngle(tr("Specify the Slant angle"), key, kSlantAngle);
    if (!angle)
        return;
    EditCurve(curve, [curve, vertical, a = *angle](CTwistRotPart& part) {
        switch (curve) {
        case TwistRotCurve::Revolution:
            vertical ? part.SlantRevolutionCurveVertically(a) : part.SlantRevolutionCurveHorizontally(a);
            break;
        case TwistRotCurve::Twist: part.SlantTwistCurveVertically(a); break;
        default: part.SlantAxisCurveVertically(PlaneOf(curve), a); break;
        }
    });
}

// The length prompt is opened with positive off, unlike the one for corners. The rotation curve
// must not be passed: it has no case here and would be taken for an axis with plane -1.
void CDialTwistRotPart::MoveCurve(TwistRotCurve curve, const std::string& key)
{
    const QString text =
        curve == TwistRotCurve::Revolution ? tr("Move from Axis, insert value") : tr("Move, insert value");
    const std::optional<double> dx = AskLength(text, key, kMoveDistance, false);
    if (!dx)
        return;
    EditCurve(curve, [curve, d = *dx](CTwistRotPart& part) {
        switch (curve) {
        case TwistRotCurve::Revolution: part.MoveRevolutionCurve(d); break;
        case TwistRotCurve::Twist: part.MoveTwistCurve(d); break;
        default: part.MoveAxisCurve(PlaneOf(curve), d); break;
        }
    });
}

// Does not use EditCurve because the attach can be refused, and the result decides what follows.
// The kind is set to custom before the attempt, so the controls are updated even after a refusal.
void CDialTwistRotPart::AttachToAxis(int end)
{
    ReadParameters();
    WaitCursorScope wait;
    m_editor->CurveKind(TwistRotCurve::Revolution) = 1;
    // A refused attach (the part says why) is no change to apply.
    if (m_editor->Part().AttachRevolutionCurveToAxis(end))
        Apply(true);
    else
        UpdateControlStates();
}

void CDialTwistRotPart::FacetCurve(TwistRotCurve curve, const std::string& key)
{
    const std::optional<int> n = AskInt(tr("Specify the number of Facets"), key, kFacetCount);
    if (!n)
        return;
    IniFilePath ini;
    // AskInt only reads the remembered number, so the accepted one is stored here for the next
    // time.
    CTwistRotPrompts(ini).Write(key, *n);
    EditCurve(curve, [curve, n = *n](CTwistRotPart& part) {
        switch (curve) {
        case TwistRotCurve::Revolution: part.MakeRevolutionCurveFacets(n); break;
        case TwistRotCurve::Rotation: part.MakeRotationCurveFacets(n); break;
        case TwistRotCurve::Twist: part.MakeTwistCurveFacets(n); break;
        default: part.MakeAxisCurveFacets(PlaneOf(curve), n); break;
        }
    });
}

// Needs no prompt, so the choice goes straight to EditCurve and the matching operation of the
// part.
void CDialTwistRotPart::SmoothCurve(TwistRotCurve curve)
{
    EditCurve(curve, [curve](CTwistRotPart& part) {
        switch (curve) {
        case TwistRotCurve::Revolution: part.SmoothRevolutionCurve(); break;
        case TwistRotCurve::Rotation: part.SmoothRotationCurve(); break;
        case TwistRotCurve::Twist: part.SmoothTwistCurve(); break;
        default: part.SmoothAxisCurve(PlaneOf(curve)); break;
        }
    });
}

// Fillet and chamfer share one path but remember their sizes apart, and apart for each prefix too:
// "FilletRMMRiv" and "ChamferMMRiv" are two entries. AskLength has already stored the size when
// the curve is edited.
void CDialTwistRotPart::CornerCurve(TwistRotCurve curve, const std::string& prefix, bool chamfer)
{
    const std::optional<double> size =
        chamfer ? AskLength(tr("Specify the Chamfer size"), "ChamferMM" + prefix, kCornerSize, true)
                : AskLength(tr("Specify the Fillet radius"), "FilletRMM" + prefix, kCornerSize, true);
    if (!size)
        return;
    EditCurve(curve, [curve, chamfer, d = *size](CTwistRotPart& part) {
        switch (curve) {
        case TwistRotCurve::Revolution: chamfer ? part.ChamferRevolutionCurve(d) : part.FilletRevolutionCurve(d); break;
        case TwistRotCurve::Rotation: chamfer ? part.ChamferRotationCurve(d) : part.FilletRotationCurve(d); break;
        case TwistRotCurve::Twist: chamfer ? part.ChamferTwistCurve(d) : part.FilletTwistCurve(d); break;
        default: chamfer ? part.ChamferAxisCurve(PlaneOf(curve), d) : part.FilletAxisCurve(PlaneOf(curve), d); break;
        }
    });
}

// Takes the first curve of the file and ignores others. The pointer refers to the importer's
// results, so the importer has to live until the curve has been handed over.
void CDialTwistRotPart::LoadRotationRegion()
{
    CRegionsImporter importer;
    if (importer.ImportFromFile(true, false) == 0 || importer.ResultCurves().GetSize() == 0)
        return;
    CCurve* region = importer.ResultCurves().GetAt(0);
    ReadParameters();
    WaitCursorScope wait;
    // A shape the part refuses leaves the part as it was.
    if (!region || !m_editor->Part().SetRotationCurve(*region)) {
        ReportTwistRot(twistrot_msg::kNotValidForCurve, MessageType::Information);
        return;
    }
    // Set only after the part has accepted the shape; set earlier, a refusal would leave the part
    // marked as custom without a new curve.
    m_editor->CurveKind(TwistRotCurve::Rotation) = 1;
    m_editor->Apply(true);
    RefreshAfterEdit();
}

// Shared by loading and drawing a quarter. The part is regenerated only when it accepts the curve,
// and then through the editor, since the fields were stored just above.
void CDialTwistRotPart::ApplyRotationQuarter(const CCurve& quarter)
{
    ReadParameters();
    {
        // The inner block ends the wait cursor before the error message below, which would
        // otherwise wait for the user under a busy cursor.
        WaitCursorScope wait;
        if (m_editor->Part().SetRotationQuarterCurve(quarter)) {
            m_editor->Apply(true);
            RefreshAfterEdit();
            return;
        }
    }
    ReportTwistRot(twistrot_msg::kQuarterNotUsable, MessageType::Error);
}

void CDialTwistRotPart::LoadRotationQuarter()
{
    CPolylineImporter importer;
    if (importer.ImportFromFile(true, false) == 0)
        return;
    ApplyRotationQuarter(importer.Result());
}

// Starts from the quarter taken out of the present rotation; if there is none to take, the drawing
// window does not open. The quarter is drawn as an open line, so two points are enough, unlike for
// the full closed rotation curve.
void CDialTwistRotPart::DrawRotationQuarter()
{
    CCurve start;
    if (!m_editor->Part().GetRotationQuarterCurve(start)) {
        ReportTwistRot(twistrot_msg::kNoValidElement, MessageType::Information);
        return;
    }
    start.SetColor(kDrawColour);
    CCurve drawn;
    const bool ok = DrawGeneratorCurvePort()(this, start, false, drawn);
    activateWindow();
    raise();
    if (!ok) {
        ReportTwistRot(twistrot_msg::kNoValidElement, MessageType::Information);
        return;
    }
    ApplyRotationQuarter(drawn);
}

// Reads the file before anything is stored, so a failed or cancelled import leaves the fields and
// the part alone. The rotation menu does not use this; it has its own loader for closed shapes.
void CDialTwistRotPart::LoadCurve(TwistRotCurve curve)
{
    CPolylineImporter importer;
    if (importer.ImportFromFile(true, false) == 0)
        return;
    ReadParameters();
    WaitCursorScope wait;
    m_editor->SetCustomCurve(curve, importer.Result());
    RefreshAfterEdit();
}

// Unlike the other prompts it remembers nothing in the settings: it opens on the parameter's
// present value, and the caller puts the result, with its limits, back into the parameter.
std::optional<double> CDialTwistRotPart::AskValue(const QString& text, double value)
{
    CDialInputLength prompt(true, this);
    prompt.m_prompt = text;
    prompt.m_valueMM = value;
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.m_valueMM;
}

// Reads the remembered number but does not store the new one. The callers do that, as PolygonCurve
// has first to correct the number and ask a second question.
std::optional<int> CDialTwistRotPart::AskInt(const QString& text, const std::string& key, int fallback)
{
    const IniFilePath ini;
    const CTwistRotPrompts prompts(ini);
    CDialInputInt prompt(this);
    prompt.m_prompt = text;
    prompt.m_value = prompts.ReadInt(key, fallback);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.m_value;
}

// Remembers the accepted length by itself, so callers need not store it. Stored value and result
// are in millimetres; positive is passed on to the prompt.
std::optional<double> CDialTwistRotPart::AskLength(const QString& text, const std::string& key, double fallback,
                                                   bool positive)
{
    const IniFilePath ini;
    const CTwistRotPrompts prompts(ini);
    CDialInputLength prompt(positive, this);
    prompt.m_prompt = text;
    prompt.m_valueMM = prompts.ReadDouble(key, fallback);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    prompts.Write(key, prompt.m_valueMM);
    return prompt.m_valueMM;
}

std::optional<double> CDialTwistRotPart::AskReal(const QString& text, const std::string& key, double fallback,
                                                 const QString& unit)
{
    const IniFilePath ini;
    const CTwistRotPrompts prompts(ini);
    CDialInputReal prompt(this);
    prompt.m_prompt = text;
    prompt.m_unit = unit;
    prompt.m_value = prompts.ReadDouble(key, fallback);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    // The absolute value is both stored and returned, so a typed -1.5 becomes 1.5 and the next
    // prompt opens with that.
    const double accepted = std::fabs(prompt.m_value);
    prompts.Write(key, accepted);
    return accepted;
}

// --- window ------------------------------------------------------------------------------------

void CDialTwistRotPart::reject()
{
    // The Close button comes here, and so does the window's own close button, through QDialog. If
    // the editor's question is declined, nothing happens and the dialog stays open.
    if (m_editor->ConfirmClose())
        QDialog::reject();
}

void CDialTwistRotPart::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels a pick in the 2D preview, never closes the dialog.
    if (event->key() == Qt::Key_Escape) {
        // Handled here and not passed on, because QDialog would take Escape as reject and start to
        // close.
        m_preview->ResetPick();
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

void CDialTwistRotPart::resizeEvent(QResizeEvent* event)
{
    CContextDialog::resizeEvent(event);
    // The drawing is fitted again at each new size, so a zoom chosen by the user does not outlast
    // a resize.
    m_preview->ZoomExtents();
}

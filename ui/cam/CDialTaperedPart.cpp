// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "cam/parts3d/TaperedPartEditor.h"
#include "cam/parts3d/TaperedScene.h"
#include "mesh/CDati3DView.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/COpzioni.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/CDial3DPreview.h"
#include "ui/cam/CDialTaperedPart.h"
#include "ui/cam/CutDialogIcons.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/FrameworkBeep.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Island commands and transforms of a side, by their place after the list's number.
enum IslandCommand { kMoveUp = 1, kMoveDown = 2, kRemove = 32, kClearSynchro = 23 };
enum TransformCommand { kMove = 3, kRotate = 6, kScale = 8 };
// Widths of the island lists' columns.
constexpr int kNumberColumnWidth = 30;
constexpr int kNameColumnWidth = 50;
constexpr double kStatusFontGrowth = 1.3;

QString Text(int id)
{
    return QString::fromStdString(TaperedPartText(id));
}

template <class W>
W* Named(W* widget, int id)
{
    return NamedCutControl(widget, id);
}

}  // namespace

CDialTaperedPart::CDialTaperedPart(QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_editor(std::make_unique<CTaperedPartEditor>()),
      m_drawing(std::make_unique<CCadDrawing>())
{
    setWindowTitle(tr("Tapered Part management"));
    m_drawing->Attach("", std::make_unique<CQVKCurves>());

    auto* top = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    top->addLayout(column);

    auto* sides = new QHBoxLayout;
    sides->addWidget(BuildSide(TaperedSide::Left, 2298));
    sides->addWidget(BuildSide(TaperedSide::Right, 2308));
    column->addLayout(sides);

    auto* active = new QButtonGroup(this);
    m_activeLeft = Named(new QRadioButton(tr("Set Left Side as active (Green)"), this), 2332);
    m_activeRight = Named(new QRadioButton(tr("Set Right Side as active (Cyan)"), this), 2333);
    active->addButton(m_activeLeft);
    active->addButton(m_activeRight);
    m_activeRight->setChecked(true);
    column->addWidget(m_activeLeft);
    column->addWidget(m_activeRight);

    auto* mouse = new QGroupBox(tr("Mouse action"), this);
    auto* mouseLayout = new QVBoxLayout(mouse);
    auto* mouseGroup = new QButtonGroup(this);
    const std::pair<int, const char*> actions[] = {{2318, "Move the Main Synchro Point"},
                                                   {2319, "Add a New Synchro Point"},
                                                   {2320, "Delete the clicked Synchro Point"},
                                                   {2324, "Just take a measurement"}};
    for (int i = 0; i < 4; ++i) {
        m_mouse[i] = Named(new QRadioButton(tr(actions[i].second), mouse), actions[i].first);
        mouseGroup->addButton(m_mouse[i], i);
        mouseLayout->addWidget(m_mouse[i]);
        connect(m_mouse[i], &QRadioButton::clicked, this, &CDialTaperedPart::OnMouseAction);
    }
    m_mouse[3]->setChecked(true);
    column->addWidget(mouse);

    const auto check = [this, column](int id, const char* text, bool on) {
        auto* box = Named(new QCheckBox(tr(text), this), id);
        box->setChecked(on);
        column->addWidget(box);
        return box;
    };
    m_showVertices = check(1141, "Show Vertices", false);
    m_showBoth = check(1142, "Show Both Sides", true);
    m_showNames = check(1143, "Show Islands Name", true);
    m_showLabels = check(1144, "Show Labels of Synchro Points", true);
    m_showLines = check(1145, "Show Lines joining matching Synchro Points", true);
    m_showArrows = check(1146, "Show Arrows", false);

    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(new QLabel(tr("Distance between sides:"), this));
    m_distance = Named(new CEditReal(this), 2325);
    distanceRow->addWidget(m_distance);
    distanceRow->addWidget(Named(new QLabel(this), 1643));
    column->addLayout(distanceRow);

    m_status = Named(new QLabel(this), 1196);
    column->addWidget(m_status);

    auto* commands = new QGridLayout;
    const auto button = [this](int id, const QString& text) { return Named(NewCutButton(this, id, text), id); };
    m_swap = button(2328, tr("Swap Left <-> Right sides"));
    m_auto = button(2334, tr("Try to Autocreate Synchro Points"));
    m_undo = button(1449, tr("Undo"));
    m_redo = button(1026, tr("Redo"));
    m_save = button(2295, tr("Save"));
    m_saveAs = button(2182, tr("Save as..."));
    m_cut = button(2336, tr("Cut "));
    m_preview3D = button(2327, tr("3D Preview"));
    m_ok = button(1, tr("OK"));
    m_exit = button(2, tr("Exit"));
    QPushButton* help = button(9, tr("&Help"));
    // The buttons' pictures by their resource numbers.
    const std::pair<QPushButton*, int> icons[] = {{m_left.clearSynchro, 539},
                                                  {m_right.clearSynchro, 539},
                                                  {m_left.remove, 539},
                                                  {m_right.remove, 539},
                                                  {m_left.down, 570},
                                                  {m_right.down, 570},
                                                  {m_left.up, 571},
                                                  {m_right.up, 571},
                                                  {m_swap, 572},
                                                  {m_cut, 532},
                                                  {m_save, 562},
                                                  {m_saveAs, 562},
                                                  {m_auto, 198},
                                                  {m_preview3D, 533},
                                                  {m_redo, 537},
                                                  {m_undo, 538},
                                                  {m_exit, 563},
                                                  {m_ok, 527},
                                                  {help, 564}};
    for (const auto& [b, icon] : icons)
        b->setIcon(CutDialogIcon(icon));
    commands->addWidget(m_swap, 0, 0, 1, 2);
    commands->addWidget(m_auto, 1, 0, 1, 2);
    commands->addWidget(m_undo, 2, 0);
    commands->addWidget(m_redo, 2, 1);
    commands->addWidget(m_save, 3, 0);
    commands->addWidget(m_saveAs, 3, 1);
    commands->addWidget(m_cut, 4, 0);
    commands->addWidget(m_preview3D, 4, 1);
    commands->addWidget(m_ok, 5, 0);
    commands->addWidget(m_exit, 5, 1);
    commands->addWidget(help, 6, 0);
    column->addLayout(commands);
    column->addStretch(1);

    m_preview = new CChildCadViewer4(this);
    m_preview->setObjectName("ctl1018");
    m_preview->showCoordinates = 1;
    m_preview->showHelpLine = 0;
    m_preview->drawing = m_drawing.get();
    m_preview->onPicked = [this] { OnPicked(); };
    top->addWidget(m_preview, 1);

    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{m_activeLeft, m_activeRight, m_showBoth, m_showNames, m_showLines})
        connect(b, &QAbstractButton::clicked, this, [this] {
            RedrawPreview();
            m_preview->Redraw();
        });
    for (QCheckBox* b : {m_showVertices, m_showLabels, m_showArrows})
        connect(b, &QCheckBox::clicked, this, [this] {
            m_preview->regionOptions = {m_showVertices->isChecked() ? 1 : 0, m_showLabels->isChecked() ? 1 : 0,
                                        m_showArrows->isChecked() ? 1 : 0};
            RedrawPreview();
            m_preview->Redraw();
        });
    connect(m_distance, &QLineEdit::textEdited, this, &CDialTaperedPart::OnSidesDistance);
    connect(m_swap, &QPushButton::clicked, this, [this] {
        m_editor->SwapSides();
        FillIslandList(TaperedSide::Left);
        FillIslandList(TaperedSide::Right);
        AfterChange(true);
    });
    connect(m_auto, &QPushButton::clicked, this, &CDialTaperedPart::OnAutoSynchro);
    connect(m_undo, &QPushButton::clicked, this, [this] { OnUndoRedo(false); });
    connect(m_redo, &QPushButton::clicked, this, [this] { OnUndoRedo(true); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_editor->Save(); });
    connect(m_saveAs, &QPushButton::clicked, this, [this] { m_editor->SaveAs(); });
    connect(m_cut, &QPushButton::clicked, this, &CDialTaperedPart::CutPart);
    connect(m_preview3D, &QPushButton::clicked, this, [this] {
        // The part as it would be cut: the width the edit shows.
        OnSidesDistance();
        ShowTaperedScene(this, [this](CDati3DView& scene) {
            const bool ok = AddTaperedPartToScene(scene, m_editor->Part(), -1.0);
            scene.ComputeExtents();
            return ok;
        });
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_exit, &QPushButton::clicked, this, &CDialTaperedPart::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

CDialTaperedPart::~CDialTaperedPart()
{
    if (m_preview)
        m_preview->drawing = nullptr;
}

CTaperedPart& CDialTaperedPart::Part()
{
    return m_editor->Part();
}

void CDialTaperedPart::SetFilePath(const std::filesystem::path& path)
{
    m_editor->filePath = path;
}

void CDialTaperedPart::SetReturnToCaller(bool on)
{
    m_editor->returnToCaller = on;
}

QWidget* CDialTaperedPart::BuildSide(TaperedSide side, int firstId)
{
    const bool left = side == TaperedSide::Left;
    auto* box = new QGroupBox(left ? tr("Left Side") : tr("Right Side"), this);
    auto* grid = new QGridLayout(box);
    SideControls& c = Controls(side);
    c.islands = Named(new QTreeWidget(box), firstId);
    c.islands->setColumnCount(2);
    c.islands->setHeaderLabels({tr("#"), Text(tapered_msg::kNameColumn)});
    c.islands->setRootIsDecorated(false);
    c.islands->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.islands->header()->resizeSection(0, kNumberColumnWidth);
    c.islands->header()->resizeSection(1, kNameColumnWidth);
    grid->addWidget(c.islands, 0, 0, 4, 1);
    c.up = Named(NewCutButton(box, firstId + kMoveUp, tr("Move Up")), firstId + kMoveUp);
    c.down = Named(NewCutButton(box, firstId + kMoveDown, tr("Move Down")), firstId + kMoveDown);
    const int removeId = left ? 2330 : 2331;
    const int clearId = left ? 2321 : 2329;
    c.remove = Named(NewCutButton(box, removeId, tr("Remove")), removeId);
    c.clearSynchro = Named(NewCutButton(box, clearId, tr("Remove All Synchro points")), clearId);
    grid->addWidget(c.up, 0, 1);
    grid->addWidget(c.down, 1, 1);
    grid->addWidget(c.remove, 2, 1);
    grid->addWidget(c.clearSynchro, 4, 0, 1, 2);
    connect(c.up, &QPushButton::clicked, this, [this, side] { OnIslandCommand(side, kMoveUp); });
    connect(c.down, &QPushButton::clicked, this, [this, side] { OnIslandCommand(side, kMoveDown); });
    connect(c.remove, &QPushButton::clicked, this, [this, side] { OnIslandCommand(side, kRemove); });
    connect(c.clearSynchro, &QPushButton::clicked, this, [this, side] { OnIslandCommand(side, kClearSynchro); });
    connect(c.islands, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });

    // The transforms: 2302/2303 move, 2305 rotation, 2307 scale (2312.. on the right).
    const int base = left ? 2300 : 2310;
    const auto edit = [&](int id) { return Named(new CEditReal(box), id); };
    c.moveX = edit(base + 2);
    c.moveY = edit(base + 3);
    c.rotation = edit(base + 5);
    c.scale = edit(base + 7);
    auto* move = Named(NewCutButton(box, base + 1, tr("Move ->")), base + 1);
    auto* rotate = Named(NewCutButton(box, base + 4, tr("Rotate ->")), base + 4);
    auto* scale = Named(NewCutButton(box, base + 6, tr("Scale -> 1 :")), base + 6);
    grid->addWidget(move, 5, 0);
    auto* xy = new QHBoxLayout;
    xy->addWidget(c.moveX);
    xy->addWidget(c.moveY);
    grid->addLayout(xy, 5, 1);
    grid->addWidget(rotate, 6, 0);
    grid->addWidget(c.rotation, 6, 1);
    grid->addWidget(scale, 7, 0);
    grid->addWidget(c.scale, 7, 1);
    connect(move, &QPushButton::clicked, this, [this, side] { OnTransform(side, kMove); });
    connect(rotate, &QPushButton::clicked, this, [this, side] { OnTransform(side, kRotate); });
    connect(scale, &QPushButton::clicked, this, [this, side] { OnTransform(side, kScale); });
    return box;
}

CDialTaperedPart::SideControls& CDialTaperedPart::Controls(TaperedSide side)
{
    return side == TaperedSide::Left ? m_left : m_right;
}

TaperedSide CDialTaperedPart::ActiveSide() const
{
    return m_activeLeft->isChecked() ? TaperedSide::Left : TaperedSide::Right;
}

void CDialTaperedPart::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    const bool returning = m_editor->returnToCaller;
    m_cut->setVisible(static_cast<bool>(cutParts));
    if (returning)
        m_exit->setText(Text(tapered_msg::kCancel));
    else
        m_ok->hide();
    CTaperedPart& part = m_editor->Part();
    const QString unit = QString::fromStdString(part.m_unitAbbrev);
    m_preview->unitText = part.m_unitAbbrev;
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("ctl1643")))
        label->setText(unit);
    m_preview->regionOptions = {m_showVertices->isChecked() ? 1 : 0, m_showLabels->isChecked() ? 1 : 0,
                                m_showArrows->isChecked() ? 1 : 0};
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
    m_editor->Begin(m_keepOffset);
    FillIslandList(TaperedSide::Left);
    FillIslandList(TaperedSide::Right);
    RedrawPreview();
    UpdateStatus();
    for (TaperedSide side : {TaperedSide::Left, TaperedSide::Right}) {
        SideControls& c = Controls(side);
        c.moveX->SetValue(0.0);
        c.moveY->SetValue(0.0);
        c.rotation->SetValue(0.0);
        c.scale->SetValue(1.0);
    }
    m_distance->SetValue(part.m_width);
    UpdateButtons();
    m_preview->ZoomExtents();
}

void CDialTaperedPart::FillIslandList(TaperedSide side)
{
    QTreeWidget* list = Controls(side).islands;
    const int previous = SelectedIsland(side);
    list->clear();
    CCurve& contour = m_editor->Side(side);
    const int count = GetIslandCount(contour);
    for (int i = 0; i < count; ++i) {
        const CCurve* island = GetIsland(contour, i);
        auto* item = new QTreeWidgetItem(
            {QString::number(i + 1), QString::fromStdString(island ? island->name : std::string())});
        item->setTextAlignment(0, Qt::AlignRight);
        item->setTextAlignment(1, Qt::AlignRight);
        item->setData(0, Qt::UserRole, i);
        list->addTopLevelItem(item);
    }
    if (count > 0) {
        QTreeWidgetItem* item = list->topLevelItem(std::clamp(previous, 0, count - 1));
        list->setCurrentItem(item);
        list->scrollToItem(item);
    }
}

int CDialTaperedPart::SelectedIsland(TaperedSide side) const
{
    const QTreeWidget* list = side == TaperedSide::Left ? m_left.islands : m_right.islands;
    QTreeWidgetItem* item = list->currentItem();
    return item ? list->indexOfTopLevelItem(item) : -1;
}

void CDialTaperedPart::UpdateStatus()
{
    const SidesMatch match = m_editor->CheckSides();
    QFont font = this->font();
    font.setPixelSize(static_cast<int>(kStatusFontHeight * kStatusFontGrowth));
    m_status->setFont(font);
    m_status->setStyleSheet(match.ok ? "color: rgb(0,0,255);" : "color: rgb(255,0,0);");
    m_status->setText(QString::fromStdString(match.text));
    m_status->repaint();
    m_save->setEnabled(match.ok);
    m_saveAs->setEnabled(match.ok);
    m_cut->setEnabled(match.ok);
    m_preview3D->setEnabled(match.ok);
}

void CDialTaperedPart::CutPart()
{
    // A part not saved as it is goes to the temporary part file.
    const std::filesystem::path file = m_editor->FileForCutting(GetTempFolder());
    if (file.empty())
        return;
    if (cutParts)
        cutParts(this, {file});
}

void CDialTaperedPart::UpdateButtons()
{
    for (TaperedSide side : {TaperedSide::Left, TaperedSide::Right}) {
        SideControls& c = Controls(side);
        const int s = SelectedIsland(side);
        const int count = GetIslandCount(m_editor->Side(side));
        c.remove->setEnabled(s >= 0);
        c.up->setEnabled(s > 0);
        c.down->setEnabled(s >= 0 && s < count - 1);
    }
    m_auto->setEnabled(GetIslandCount(m_editor->Side(TaperedSide::Left)) ==
                       GetIslandCount(m_editor->Side(TaperedSide::Right)));
    m_undo->setEnabled(m_editor->CanUndo());
    m_redo->setEnabled(m_editor->CanRedo());
}

void CDialTaperedPart::RedrawPreview()
{
    TaperedPreviewOptions options;
    options.active = ActiveSide();
    options.showBothSides = m_showBoth->isChecked();
    options.showIslandNames = m_showNames->isChecked();
    options.showSynchroLines = m_showLines->isChecked();
    options.minLength = ModelLengthTolerance();
    m_preview->snapPoints.RemoveAll();
    BuildTaperedPartPreview(m_editor->Part(), options, *m_drawing->GetCurves(), &m_preview->snapPoints);
    m_preview->InvalidateCache();
}

void CDialTaperedPart::AfterChange(bool status)
{
    RedrawPreview();
    m_preview->Redraw();
    if (status)
        UpdateStatus();
    UpdateButtons();
}

void CDialTaperedPart::OnIslandCommand(TaperedSide side, int command)
{
    const int s = SelectedIsland(side);
    QTreeWidget* list = Controls(side).islands;
    switch (command) {
    case kMoveUp:
    case kMoveDown: {
        const bool up = command == kMoveUp;
        if (!(up ? m_editor->MoveIslandUp(side, s) : m_editor->MoveIslandDown(side, s)))
            return;
        FillIslandList(side);
        QTreeWidgetItem* item = list->topLevelItem(up ? s - 1 : s + 1);
        list->setCurrentItem(item);
        list->scrollToItem(item);
        break;
    }
    case kRemove:
        if (s < 0 || !m_editor->RemoveIsland(side, s))
            return;
        FillIslandList(side);
        break;
    case kClearSynchro: m_editor->RemoveAllSynchro(side); break;
    default: return;
    }
    AfterChange(true);
}

void CDialTaperedPart::OnTransform(TaperedSide side, int command)
{
    (side == TaperedSide::Left ? m_activeLeft : m_activeRight)->setChecked(true);
    SideControls& c = Controls(side);
    switch (command) {
    case kMove: m_editor->MoveSide(side, c.moveX->GetValue(), c.moveY->GetValue()); break;
    case kRotate: m_editor->RotateSide(side, c.rotation->GetValue()); break;
    case kScale:
        if (!m_editor->ScaleSide(side, c.scale->GetValue()))
            return;
        break;
    default: return;
    }
    RedrawPreview();
    m_preview->ZoomExtents();
    AfterChange(false);
}

void CDialTaperedPart::OnUndoRedo(bool redo)
{
    if (!(redo ? m_editor->Redo() : m_editor->Undo()))
        return;
    FillIslandList(TaperedSide::Left);
    FillIslandList(TaperedSide::Right);
    AfterChange(true);
}

void CDialTaperedPart::OnAutoSynchro()
{
    std::string message;
    if (!m_editor->AutoCreateSynchro(message) && !message.empty())
        GetReporter().ShowMessage(0, message, MessageType::Information);
    AfterChange(true);
}

void CDialTaperedPart::OnMouseAction()
{
    const bool picking = !m_mouse[3]->isChecked();
    m_preview->pickMode = picking ? CChildCadViewer4::PickMode::Pick : CChildCadViewer4::PickMode::Measure;
}

void CDialTaperedPart::OnPicked()
{
    int action = 3;
    for (int i = 0; i < 4; ++i)
        if (m_mouse[i]->isChecked())
            action = i;
    const double tol = m_preview->GetViewMapping().LengthToWorld(std::max(GetOptions().PickBoxSizePixel, 1));
    const ClickOutcome outcome =
        m_editor->Click(static_cast<TaperedMouseAction>(action), ActiveSide(), m_preview->pickedPoint, tol);
    if (outcome == ClickOutcome::Beep)
        FrameworkBeep();
    if (outcome != ClickOutcome::Changed)
        return;
    AfterChange(true);
}

void CDialTaperedPart::OnSidesDistance()
{
    if (m_editor->SetSidesDistance(m_distance->GetValue(), ModelLengthTolerance()))
        UpdateButtons();
}

void CDialTaperedPart::reject()
{
    if (m_editor->ConfirmExit())
        QDialog::reject();
}

void CDialTaperedPart::resizeEvent(QResizeEvent* event)
{
    CContextDialog::resizeEvent(event);
    // The layout has placed the preview already: the part fills it again.
    m_preview->ZoomExtents();
}

void CDialTaperedPart::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a measure in the preview, never the dialog.
    if (event->key() == Qt::Key_Escape) {
        m_preview->ResetMeasure();
        m_preview->Redraw();
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

void ShowTaperedScene(QWidget* parent, const std::function<bool(CDati3DView&)>& build)
{
    CDati3DView scene;
    {
        WaitCursorScope wait;
        if (!build(scene))
            return;
    }
    CDial3DPreview dialog(parent);
    dialog.scene = &scene;
    dialog.exec();
}

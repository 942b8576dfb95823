// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/SimpleCutLogic.h"

#include "ui/cam/CDialSimpleCut.h"
#include "ui/cam/CutDialogFor.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "ui/cam/CDialGridCut.h"
#include "ui/cam/CuttingPathSettingsDialog.h"
#include "ui/framework/EditControls.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Connects the controls of a cutting-path window to the logic object that holds the values, the
// parts and the engine. Input travels from the widgets through ReadControls into m_logic->values;
// results come back through FillControls, RefreshHome and ShowPreview. Handlers that compute from
// user input call ReadControls first, since the logic sees just its own values, and UpdateControls
// last, since the enabling depends on the resulting path and undo state. Undo and redo skip the
// reading and work on the engine's stored state.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

template class CCutDialogFor<CSimpleCutLogic>;

CDialSimpleCut::CDialSimpleCut(QWidget* parent) : CCutDialogFor(kTemplateId, tr("Simple cut"), parent)
{
    BuildControls();
    BuildCutMenus();
    m_preview->onPicked = [this] { OnMarkerDragged(); };
}

CDialSimpleCut::~CDialSimpleCut() = default;

void CDialSimpleCut::SetSourceDrawing(CCadDrawing* source)
{
    m_logic->SetSource(source);
}

void CDialSimpleCut::BuildControls()
{
    const CutWindowColumns columns = LayOutBesidePreview(this, m_preview);
    QVBoxLayout* side = columns.side;
    CutControlRows rows(this, columns.grid, 4);
    // Returns the button so that the caller can connect it; buttons stand in the side column in
    // the order of these calls.
    const auto button = [this, side](int id, const QString& text) {
        QPushButton* b = NewCutButton(this, id, text);
        side->addWidget(b);
        return b;
    };
    SimpleCutControls& c = m_controls;
    c.Build(this, rows, side, button, true, 1300);
    AddPathButtons(button, [side](QWidget* box) { side->addWidget(box); });
    auto* gridCut = button(2264, tr("Create a Grid cut of multiple instances of this"));
    auto* picture = button(2476, tr("Export Picture to .VK1"));
    auto* fit = button(2263, tr("Fit To Screen Picture"));
    AddHelpAndClose(this, side);

    connect(c.create, &QPushButton::clicked, this, &CDialSimpleCut::OnCreatePath);
    connect(c.undo, &QPushButton::clicked, this, &CDialSimpleCut::OnUndo);
    connect(c.redo, &QPushButton::clicked, this, &CDialSimpleCut::OnRedo);
    connect(c.placement.applyKerf, &QCheckBox::clicked, this, &CDialSimpleCut::UpdateControls);
    // Unlike clicked, currentIndexChanged also fires when code sets the index, so FillControls can
    // trigger UpdateControls from here.
    connect(c.pathType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(c.editMode, &QCheckBox::clicked, this, &CDialSimpleCut::OnEditMode);
    connect(c.settings, &QPushButton::clicked, this, &CDialSimpleCut::OnSettings);
    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    connect(gridCut, &QPushButton::clicked, this, &CDialSimpleCut::OnGridCut);
    // The picture: the dialog's parts as the engine cut them, the block and the path.
    connect(picture, &QPushButton::clicked, this, [this] { m_logic->Engine().ExportPicture(m_logic->Parts()); });
}

// The second FillControls is needed because reading the settings can change the engine's mode,
// which the controls also show.
void CDialSimpleCut::OnInitDialog()
{
    CCutDialogBase::OnInitDialog();
    FillControls();
    m_logic->Engine().ReadSettings(IniFilePath(), CCuttingPath::kSimpleCutSection);
    m_logic->RebuildPreview();
    ShowPreview(true);
    FillControls();
    UpdateControls();
}

// Besides copying the widgets, this writes the settings to the ini file, so every handler that
// calls it also saves. Displacements are shown in percent and kept as fractions: 25 in the box
// becomes 0.25.
void CDialSimpleCut::ReadControls()
{
    SimpleCutValues& v = m_logic->values;
    m_controls.Read(v);
    v.displacementX = m_controls.displacementX->GetValue() * 0.01;
    v.displacementY = m_controls.displacementY->GetValue() * 0.01;
    v.application = ApplicationBox()->currentIndex();
    m_logic->SetPathType(v.pathType);
    m_logic->WriteSettings(IniFilePath());
}

// The reverse of ReadControls: a stored displacement of 0.25 is shown as 25. Input not yet read is
// overwritten.
void CDialSimpleCut::FillControls()
{
    const SimpleCutValues& v = m_logic->values;
    m_controls.Fill(v, m_logic->Engine().GetMode());
    m_controls.displacementX->SetValue(v.displacementX * 100.0, 2);
    m_controls.displacementY->SetValue(v.displacementY * 100.0, 2);
    ApplicationBox()->setCurrentIndex(v.application);
}

void CDialSimpleCut::UpdateControls()
{
    // Index 0, the first choice, and -1, no selection, both hide control 1009.
    const bool pathType = m_controls.pathType->currentIndex() > 0;
    EnableItem(1009, true);
    ShowItem(1009, pathType);
    ShowItem(2475, m_controls.editMode->isChecked() && m_logic->Engine().HasDuplicates());
    m_controls.placement.EnableKerf();
    const bool hasPath = m_logic->HasPath();
    EnablePathCommands(hasPath);
    for (int id : {2264, 1142})
        EnableItem(id, hasPath);
    EnableItem(1449, m_logic->Engine().CanUndo());
    EnableItem(1026, m_logic->Engine().CanRedo());
}

void CDialSimpleCut::ShowPreview(bool fit)
{
    m_controls.blockSize->setText(Q(m_logic->BlockSizeText()));
    RedrawPreview(fit);
}

void CDialSimpleCut::RefreshHome()
{
    m_controls.placement.ShowHome(m_logic->values.homeX, m_logic->values.homeY);
}

void CDialSimpleCut::OnCreatePath()
{
    WaitCursorScope wait;
    ReadControls();
    m_logic->CreateCutPath(IniFilePath());
    ShowPreview(true);
    // The logic can settle on another path type than the one chosen; the widgets are then refilled
    // to match it.
    if (m_controls.pathType->currentIndex() != m_logic->values.pathType)
        FillControls();
    UpdateControls();
}

// ReadControls must come first, because the preview's drag mode is taken from the values and not
// from the check box.
void CDialSimpleCut::OnEditMode()
{
    ReadControls();
    m_preview->pointMoveMode = m_logic->values.editMode;
    m_logic->RefreshPreview();
    ShowPreview(false);
    UpdateControls();
}

void CDialSimpleCut::OnMarkerDragged()
{
    ReadControls();
    {
        WaitCursorScope wait;
        m_logic->MoveMarker(m_preview->pickedId, m_preview->pickedFrom, m_preview->pickedTo);
    }
    RefreshHome();
    // The pick is cleared after MoveMarker has used its id and both positions.
    m_preview->ResetPick();
    ShowPreview(false);
    UpdateControls();
}

void CDialSimpleCut::OnUndo()
{
    // When there is nothing to undo, the preview stays as it is and just the enabling is
    // refreshed.
    if (m_logic->Undo()) {
        RefreshHome();
        ShowPreview(false);
    }
    UpdateControls();
}

void CDialSimpleCut::OnRedo()
{
    if (m_logic->Redo()) {
        RefreshHome();
        ShowPreview(false);
    }
    UpdateControls();
}

void CDialSimpleCut::OnSettings()
{
    ReadControls();
    CCuttingPath& e = m_logic->Engine();
    // The engine calls this back to show its settings; true means the user accepted them.
    e.SetEditSettingsHost([this](CCuttingPath& path) {
        CuttingPathSettingsDialog d(path, this);
        return d.exec() == QDialog::Accepted;
    });
    // Leaving here skips the rebuild, but ReadControls has already saved the widgets' values.
    if (!e.EditSettings())
        return;
    if (m_logic->StoreSettingsAndRebuild(IniFilePath()))
        ShowPreview(false);
    UpdateControls();
}

void CDialSimpleCut::OnGridCut()
{
    ReadControls();
    const SimpleCutValues& v = m_logic->values;
    CDialGridCut grid(this);
    // With the kerf option off, a width of 0.8 is passed on as 0.0, so the stored kerf has no
    // effect on the grid.
    grid.Logic().FillFromCut(m_logic->Parts(), m_logic->Engine(), v.applyKerf ? v.kerf : 0.0);
    grid.exec();
}

// QDialog also routes its window's close button here, so the question covers that way out too.
// Answering no keeps the dialog open; an unedited path closes without asking.
void CDialSimpleCut::reject()
{
    if (m_logic->Engine().IsEdited() &&
        !GetReporter().AskYesNo(cut_dialog_msg::kCloseEdited, cut_dialog_msg::kCloseEditedText))
        return;
    CCutDialogBase::reject();
}

// QDialog's own handler would call reject() on Escape. The callback instead runs OnEditMode, which
// redraws the preview from the logic's values.
void CDialSimpleCut::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a drag in the preview, never the dialog.
    KeepKeysFromClosing(event, [this] { OnEditMode(); });
}

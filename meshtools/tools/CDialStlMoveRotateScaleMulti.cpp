// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlMoveRotateScaleMulti.h"
#include "meshtools/tools/CStlPlacementPanel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

// Places several files in one preview, each with its own transform. m_tool holds the files, the
// selection and the scope of a change; the placing panel works on that same object and calls
// PlaceSolids back. Files and preview meshes are paired by index, so adding or removing a file
// rebuilds the meshes through ShowFiles. Tree events come in through the two overrides, which copy
// ticks and selection into m_tool. UpdateButtons brings the scope and the button states up to date
// and also runs from a timer.
CDialStlMoveRotateScaleMulti::CDialStlMoveRotateScaleMulti(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Stl Move, Rotate and Scale"));
    connect(AddToolButton(kAddId, "Add new Stl file"), &QPushButton::clicked, this,
            &CDialStlMoveRotateScaleMulti::OnAdd);
    connect(AddToolButton(kRemoveId, "Remove selected Stl file"), &QPushButton::clicked, this,
            &CDialStlMoveRotateScaleMulti::OnRemove);
    auto* applyBox = new QGroupBox(this);
    new QVBoxLayout(applyBox);
    auto* applyTo = new QButtonGroup(applyBox);
    AddRadio(applyBox, applyTo, kSelectedOnlyId, static_cast<int>(StlApplyTo::SelectedSolid),
             "Apply to the selected Solid");
    AddRadio(applyBox, applyTo, kAllVisibleId, static_cast<int>(StlApplyTo::VisibleSolids),
             "Apply to all visible Solids")
        ->setChecked(m_tool.applyTo == StlApplyTo::VisibleSolids);
    // idClicked comes from a user's click and not from setChecked, so the initial check above does
    // not call UpdateButtons while later controls are still missing.
    connect(applyTo, &QButtonGroup::idClicked, this, [this] { UpdateButtons(); });
    ToolPanel()->addWidget(applyBox);

    m_panel = new CStlPlacementPanel(
        m_tool, UnitAbbrev(), [this] { PlaceSolids(); }, this, "Reset to origin");
    ToolPanel()->addWidget(m_panel);

    connect(AddToolButton(kInfoId, "Show Selected Solid info"), &QPushButton::clicked, this,
            &CDialStlMoveRotateScaleMulti::OnInfo);
    connect(AddToolButton(kSaveAsId, "Save as..."), &QPushButton::clicked, this,
            &CDialStlMoveRotateScaleMulti::OnSaveAs);
    connect(AddToolButton(kSaveId, "Save "), &QPushButton::clicked, this, &CDialStlMoveRotateScaleMulti::OnSave);
    // Undo and Redo follow the ticks while nothing is selected.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CDialStlMoveRotateScaleMulti::UpdateButtons);
    m_timer->start(kTimerMs);
}

bool CDialStlMoveRotateScaleMulti::AddFile(const std::filesystem::path& path)
{
    return m_tool.AddFile(path);
}

// Files may have been added through AddFile before the dialog opens. The placing controls then
// start from the first file's transform; with no file they keep the tool's own starting values.
void CDialStlMoveRotateScaleMulti::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    ShowFiles();
    Reframe();
    if (m_tool.FileCount() > 0)
        m_tool.controls.SetFromTransform(m_tool.File(0).placement);
    m_panel->ShowPlacing();
    UpdateButtons();
}

void CDialStlMoveRotateScaleMulti::ReadApplyTo()
{
    m_tool.applyTo = Radio(kSelectedOnlyId)->isChecked() ? StlApplyTo::SelectedSolid : StlApplyTo::VisibleSolids;
}

// Builds the group anew: one mesh for each file that has a solid, made from its first solid.
// Colour, transform and visibility come from m_tool, so nothing set earlier is lost when the old
// meshes are cleared.
void CDialStlMoveRotateScaleMulti::ShowFiles()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr)
        return;
    group->meshes.clear();
    for (int32_t i = 0; i < m_tool.FileCount(); ++i) {
        CStlFile& file = m_tool.File(i);
        if (file.solids.empty())
            continue;
        C3DMeshObject* mesh = AddSolidObject(*file.solids[0], m_tool.ShownColour(i));
        mesh->transform = file.placement;
        mesh->visible = m_tool.IsVisible(i) ? 1 : 0;
    }
    SolidsChanged();
}

// Goes over all files, since one change may have moved several of them.
void CDialStlMoveRotateScaleMulti::PlaceSolids()
{
    for (int32_t i = 0; i < m_tool.FileCount(); ++i)
        if (C3DMeshObject* mesh = GetSolidObject(i))
            mesh->transform = m_tool.File(i).placement;
    Render();
    UpdateButtons();
}

void CDialStlMoveRotateScaleMulti::Recolour()
{
    C3DObjectGroup* group = GetSolidsGroup();
    // Colours are matched by index, so nothing is done unless there are as many meshes as files.
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_tool.FileCount())
        return;
    // The slider gives transparency, the mesh wants opacity: 0 gives 255, fully opaque, and 200
    // gives 55.
    const int alpha = 255 - OpacitySlider()->value();
    for (int32_t i = 0; i < m_tool.FileCount(); ++i) {
        C3DMeshObject& mesh = *group->meshes[static_cast<std::size_t>(i)];
        mesh.color = m_tool.ShownColour(i);
        mesh.UpdateColors(alpha);
    }
    Render();
}

// The radios are read into m_tool before the panel refreshes, so the panel finds the current scope
// there. A negative selection means none and is tested before File is called with it. Saving asks
// for exactly one solid in the selected file.
void CDialStlMoveRotateScaleMulti::UpdateButtons()
{
    ReadApplyTo();
    m_panel->UpdateButtons();
    const int32_t selected = m_tool.Selected();
    const bool one = selected >= 0 && m_tool.File(selected).solids.size() == 1;
    Button(kInfoId)->setEnabled(selected >= 0);
    Button(kRemoveId)->setEnabled(selected >= 0);
    Button(kSaveAsId)->setEnabled(one);
    Button(kSaveId)->setEnabled(one);
}

// The base has already written the tree's ticks into the meshes when it calls this, so their
// visible flags are the new state to copy.
void CDialStlMoveRotateScaleMulti::OnVisibilityChanged()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_tool.FileCount())
        return;
    for (int32_t i = 0; i < m_tool.FileCount(); ++i)
        m_tool.SetVisible(i, group->meshes[static_cast<std::size_t>(i)]->visible != 0);
    UpdateButtons();
}

// The first UpdateButtons also covers the early return. Once the counts match, the tree's index,
// or -1 for no solid, becomes the selection. Colours and placing controls depend on it and follow,
// and the buttons are then refreshed again for the new selection.
void CDialStlMoveRotateScaleMulti::OnSelectionChanged()
{
    UpdateButtons();
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_tool.FileCount())
        return;
    m_tool.Select(GetSelectedSolidIndex());
    Recolour();
    m_panel->ShowPlacing();
    UpdateButtons();
}

void CDialStlMoveRotateScaleMulti::OnAdd()
{
    m_panel->ReadControls();
    SetBusy(true);
    if (m_tool.AddFileFromChooser()) {
        // The added file is the last one: with three files it has index 2.
        m_tool.controls.SetFromTransform(m_tool.File(m_tool.FileCount() - 1).placement);
        ShowFiles();
        m_panel->ShowPlacing();
        Reframe();
    }
    SetBusy(false);
    UpdateButtons();
}

// The meshes are rebuilt but the view is not reframed, so the camera stays put for the files that
// remain.
void CDialStlMoveRotateScaleMulti::OnRemove()
{
    if (!m_tool.RemoveSelected())
        return;
    ShowFiles();
    UpdateButtons();
}

void CDialStlMoveRotateScaleMulti::OnInfo()
{
    // The output must outlive the info dialog, which refers to its solid. With no solid or
    // several, no dialog opens.
    std::unique_ptr<CStlFile> output = m_tool.BuildOutput();
    if (output->solids.size() != 1)
        return;
    CDialStlInfo info(*output->solids[0], this);
    info.exec();
}

void CDialStlMoveRotateScaleMulti::OnSave()
{
    m_tool.Save();
}

void CDialStlMoveRotateScaleMulti::OnSaveAs()
{
    m_tool.SaveAs();
}

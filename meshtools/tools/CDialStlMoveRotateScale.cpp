// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolColours.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlMoveRotateScale.h"
#include "meshtools/tools/CStlPlacementPanel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shows one solid read from a file and lets the user place, inspect and save it. The placing panel
// and this dialog share m_tool, which holds the solid, its path and the transform. A newly read
// file goes through ShowLoadedFile, which rebuilds the preview meshes; a placing change reaches
// PlaceSolids, the panel's callback, which hands the existing meshes the new transform. The
// buttons are refreshed after both.
CDialStlMoveRotateScale::CDialStlMoveRotateScale(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Stl Move, Rotate and Scale"));
    m_path = AddFileRow(kPathId, kBrowseId, [this] { OnBrowse(); });

    m_panel = new CStlPlacementPanel(
        m_tool, UnitAbbrev(), [this] { PlaceSolids(); }, this);
    ToolPanel()->addWidget(m_panel);

    connect(AddToolButton(kInfoId, "Show Stl Solid info"), &QPushButton::clicked, this,
            &CDialStlMoveRotateScale::OnInfo);
    connect(AddToolButton(kSaveAsId, "Save as..."), &QPushButton::clicked, this, &CDialStlMoveRotateScale::OnSaveAs);
    connect(AddToolButton(kSaveId, "Save "), &QPushButton::clicked, this, &CDialStlMoveRotateScale::OnSave);
}

bool CDialStlMoveRotateScale::LoadFile(const std::filesystem::path& path)
{
    return m_tool.LoadFile(path);
}

// The base runs first, as it creates the preview window that Reframe and Render need. A file read
// by LoadFile before the dialog opened is shown here. With none read, ShowLoadedFile returns
// early, so the panel is filled by its own call.
void CDialStlMoveRotateScale::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    m_path->setText(QString::fromStdString(m_tool.path));
    ShowLoadedFile();
    Reframe();
    m_panel->ShowPlacing();
    UpdateButtons();
}

void CDialStlMoveRotateScale::ShowLoadedFile()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (m_tool.loaded.solids.empty() || group == nullptr)
        return;
    group->meshes.clear();
    for (const auto& solid : m_tool.loaded.solids) {
        if (C3DMeshObject* mesh = AddSolidObject(*solid, stl_colours::kToolSolid))
            mesh->transform = m_tool.transform;
    }
    m_panel->ShowPlacing();
    SolidsChanged();
}

// The triangles stay as they were read; the transform alone changes, and the camera is left where
// the user put it.
void CDialStlMoveRotateScale::PlaceSolids()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group != nullptr) {
        for (auto& mesh : group->meshes)
            mesh->transform = m_tool.transform;
    }
    Render();
    UpdateButtons();
}

void CDialStlMoveRotateScale::UpdateButtons()
{
    m_panel->UpdateButtons();
    const bool one = m_tool.HasOneSolid();
    Button(kInfoId)->setEnabled(one);
    Button(kSaveAsId)->setEnabled(one);
    Button(kSaveId)->setEnabled(one);
}

void CDialStlMoveRotateScale::OnBrowse()
{
    m_panel->ReadControls();
    SetBusy(true);
    const std::string before = m_tool.path;
    const bool loaded = m_tool.LoadFileFromChooser();
    // Compared on its own rather than tied to loaded, so the field follows m_tool.path even if a
    // failed load changed it.
    if (m_tool.path != before)
        m_path->setText(QString::fromStdString(m_tool.path));
    if (loaded) {
        ShowLoadedFile();
        Reframe();
    }
    SetBusy(false);
    UpdateButtons();
}

void CDialStlMoveRotateScale::OnSave()
{
    m_tool.Save();
}

void CDialStlMoveRotateScale::OnSaveAs()
{
    m_tool.SaveAs();
}

// The info dialog keeps a reference to the solid, so the placed copy is held here until exec
// returns.
void CDialStlMoveRotateScale::OnInfo()
{
    std::unique_ptr<CStlSolid> solid = m_tool.PlacedCopy();
    if (solid == nullptr)
        return;
    CDialStlInfo info(*solid, this);
    info.exec();
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolColours.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlSplitAuto.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Divides one source solid into a grid of pieces through a CStlSplitAuto tool and shows either the
// source or the pieces, never both. An empty piece list means the source is on screen; colours,
// buttons and the info dialog all depend on that. Loading or reloading goes through ShowSource,
// which drops the pieces, and a successful OnDivide goes through ShowPieces. The controls are read
// before browsing, dividing and leaving, so the tool works with what was typed last.
const char* const kSizeLabels[] = {"Max X size:", "Max Y size:", "Max Z size:"};
const char* const kCountLabels[] = {"Num. along X axe:", "Num. along Y axe:", "Num. along Z axe:"};
constexpr int kUnitLabelIds[] = {1643, 1300, 1301};

}  // namespace

CDialStlSplitAuto::CDialStlSplitAuto(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Automatically divide a Stl file in more smaller parts"));
    m_path = AddFileRow(kPathId, kBrowseId, [this] { OnBrowse(); });
    m_size = new QLabel(this);
    SetControlId(m_size, kSizeId);
    ToolPanel()->addWidget(m_size);

    auto* modeBox = new QGroupBox(this);
    new QVBoxLayout(modeBox);
    auto* modes = new QButtonGroup(modeBox);
    const QString unit = QString::fromStdString(UnitAbbrev());
    // The click handler only refreshes the buttons; the mode itself is taken from the checked
    // button in ReadValues. Neither button is checked until WriteValues runs.
    AddRadio(modeBox, modes, kMaxSizeModeId, static_cast<int>(StlSplitMode::MaxSize), "Specify the max final size:");
    auto* sizes = new QGridLayout;
    for (std::size_t i = 0; i < 3; ++i) {
        const int r = static_cast<int>(i);
        sizes->addWidget(new QLabel(QString::fromLatin1(kSizeLabels[i]), modeBox), r, 0);
        m_maxSize[i] = new CEditLengthPositive(modeBox);
        SetControlId(m_maxSize[i], kMaxSizeIds[i]);
        sizes->addWidget(m_maxSize[i], r, 1);
        auto* unitLabel = new QLabel(unit, modeBox);
        SetControlId(unitLabel, kUnitLabelIds[i]);
        sizes->addWidget(unitLabel, r, 2);
    }
    qobject_cast<QVBoxLayout*>(modeBox->layout())->addLayout(sizes);
    AddRadio(modeBox, modes, kCountModeId, static_cast<int>(StlSplitMode::PartCount),
             "Specify the number of parts along every axe:");
    auto* counts = new QGridLayout;
    for (std::size_t i = 0; i < 3; ++i) {
        const int r = static_cast<int>(i);
        counts->addWidget(new QLabel(QString::fromLatin1(kCountLabels[i]), modeBox), r, 0);
        m_count[i] = new CEditInt(modeBox);
        SetControlId(m_count[i], kCountIds[i]);
        counts->addWidget(m_count[i], r, 1);
    }
    qobject_cast<QVBoxLayout*>(modeBox->layout())->addLayout(counts);
    connect(modes, &QButtonGroup::idClicked, this, [this] { UpdateButtons(); });
    ToolPanel()->addWidget(modeBox);

    connect(AddToolButton(kDivideId, "Divide actual Stl file"), &QPushButton::clicked, this,
            &CDialStlSplitAuto::OnDivide);
    connect(AddToolButton(kReloadId, "Reload original file"), &QPushButton::clicked, this,
            &CDialStlSplitAuto::OnReload);
    connect(AddToolButton(kInfoId, "Show Selected Solid info"), &QPushButton::clicked, this,
            &CDialStlSplitAuto::OnInfo);
    connect(AddToolButton(kSaveId, "Save selected Stl file"), &QPushButton::clicked, this, &CDialStlSplitAuto::OnSave);
    connect(AddToolButton(kSaveAllId, "Save with auto enumeration"), &QPushButton::clicked, this,
            &CDialStlSplitAuto::OnSaveAll);
}

// Fills the tool without touching the scene. OnInitDialog draws a file loaded before it runs and
// puts its path in the field.
bool CDialStlSplitAuto::LoadFile(const std::filesystem::path& path)
{
    return m_tool.LoadFile(path);
}

void CDialStlSplitAuto::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    m_path->setText(QString::fromStdString(m_tool.path));
    ShowSource();
    WriteValues();
    Reframe();
    UpdateButtons();
}

void CDialStlSplitAuto::ReadValues()
{
    // Max size is the fallback: it is chosen whenever the count button is not checked.
    m_tool.mode = Radio(kCountModeId)->isChecked() ? StlSplitMode::PartCount : StlSplitMode::MaxSize;
    for (std::size_t i = 0; i < 3; ++i) {
        m_tool.maxSize[i] = m_maxSize[i]->GetValue();
        m_tool.count[i] = m_count[i]->GetValue();
    }
    // Runs after all six numbers and the mode are in place. The outcome stays in the tool; the
    // controls are not rewritten here.
    m_tool.Normalise();
}

void CDialStlSplitAuto::WriteValues()
{
    Radio(m_tool.mode == StlSplitMode::PartCount ? kCountModeId : kMaxSizeModeId)->setChecked(true);
    for (std::size_t i = 0; i < 3; ++i) {
        m_maxSize[i]->SetValue(m_tool.maxSize[i]);
        m_count[i]->SetValue(m_tool.count[i]);
    }
}

void CDialStlSplitAuto::ShowSource()
{
    C3DObjectGroup* group = GetSolidsGroup();
    // Without a source solid the method returns before clearing, so the old meshes and pieces
    // stay; a caller that wants them gone must clear them itself, as OnBrowse does.
    if (group == nullptr || m_tool.source.solids.empty())
        return;
    group->meshes.clear();
    // From here on the empty list marks the source as shown. The selection goes too, since its
    // index referred to a piece.
    m_tool.pieces.RemoveAll();
    m_tool.Select(-1);
    for (const auto& solid : m_tool.source.solids)
        AddSolidObject(*solid, stl_colours::kToolSolid);
    SolidsChanged();
    m_size->setText(QString::fromStdString(m_tool.SizeText()));
}

void CDialStlSplitAuto::ShowPieces()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr)
        return;
    group->meshes.clear();
    for (std::size_t i = 0; i < m_tool.pieces.size(); ++i)
        for (const auto& solid : m_tool.pieces[i]->solids)
            AddSolidObject(*solid, m_tool.PieceColour(static_cast<int32_t>(i)));
    SolidsChanged();
}

void CDialStlSplitAuto::Recolour()
{
    C3DObjectGroup* group = GetSolidsGroup();
    const int32_t count = static_cast<int32_t>(m_tool.pieces.size());
    // With no pieces the source keeps its colour. Unequal counts also stop here: 2 pieces, one of
    // them with 2 solids, give 3 meshes, and mesh 2 would have no piece.
    if (group == nullptr || count == 0 || static_cast<int32_t>(group->meshes.size()) != count)
        return;
    const int32_t selected = GetSelectedSolidIndex();
    const int alpha = 255 - OpacitySlider()->value();
    for (int32_t i = 0; i < count; ++i) {
        C3DMeshObject& mesh = *group->meshes[static_cast<std::size_t>(i)];
        mesh.color = i == selected ? stl_colours::kSelected : m_tool.PieceColour(i);
        mesh.UpdateColors(alpha);
    }
    Render();
}

void CDialStlSplitAuto::UpdateButtons()
{
    const bool hasPath = !m_tool.path.empty();
    const bool hasPieces = !m_tool.pieces.empty();
    // Info needs just a selection, since it also works on the undivided source, while the save
    // buttons need pieces.
    Button(kInfoId)->setEnabled(GetSelectedSolidIndex() >= 0);
    Button(kDivideId)->setEnabled(hasPath);
    Button(kReloadId)->setEnabled(hasPath);
    Button(kSaveId)->setEnabled(hasPieces && GetSelectedSolidIndex() >= 0);
    Button(kSaveAllId)->setEnabled(hasPieces);
}

void CDialStlSplitAuto::OnSelectionChanged()
{
    // The tool keeps its own copy of the selection, which SaveSelected relies on as it is given no
    // index.
    m_tool.Select(GetSelectedSolidIndex());
    UpdateButtons();
    Recolour();
}

void CDialStlSplitAuto::OnBrowse()
{
    ReadValues();
    SetBusy(true);
    // Taken as a copy before the chooser runs, because the tool may replace its path even when
    // loading fails. Comparing the two afterwards tells a failed new file from a call that left
    // the path alone, where the scene stays as it was.
    const std::string before = m_tool.path;
    if (m_tool.LoadFileFromChooser()) {
        ShowSource();
        Reframe();
    } else if (m_tool.path != before) {
        // The new file could not be used: nothing of the old one stays.
        GetSolidsGroup()->meshes.clear();
        SolidsChanged();
        m_size->clear();
    }
    // Set on all paths, so the field shows the tool's path after a failure as well.
    m_path->setText(QString::fromStdString(m_tool.path));
    SetBusy(false);
    UpdateButtons();
}

void CDialStlSplitAuto::OnReload()
{
    // When reloading fails, the pieces and their meshes stay as they are.
    if (!m_tool.Reload())
        return;
    ShowSource();
    Reframe();
    UpdateButtons();
}

void CDialStlSplitAuto::OnDivide()
{
    ReadValues();
    // If dividing fails, the scene is not redrawn; the buttons are refreshed either way because
    // they follow the piece list.
    if (m_tool.Divide())
        ShowPieces();
    UpdateButtons();
}

void CDialStlSplitAuto::OnSaveAll()
{
    m_tool.SaveAllPieces();
}

void CDialStlSplitAuto::OnSave()
{
    m_tool.SaveSelected();
}

void CDialStlSplitAuto::OnInfo()
{
    const int32_t selected = GetSelectedSolidIndex();
    if (selected < 0)
        return;
    // Once divided, the index picks the piece: index 4 gives the fifth one. Before that it only
    // proves that something is selected, and the source's first solid is shown whatever its value.
    CStlFile& from = m_tool.pieces.empty() ? m_tool.source : *m_tool.pieces[static_cast<std::size_t>(selected)];
    if (from.solids.empty())
        return;
    CDialStlInfo info(*from.solids[0], this);
    info.exec();
}

// The controls must be read before StoreSettings, or edits made since the last read would be lost.
// The base call comes last because it ends the dialog.
void CDialStlSplitAuto::reject()
{
    ReadValues();
    m_tool.StoreSettings();
    CDialStlPreview::reject();
}

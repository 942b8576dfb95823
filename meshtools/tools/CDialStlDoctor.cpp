// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlSolidInfo.h"

#include "meshtools/tools/CDialStlDoctor.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

// Paired by index with kFieldIds, three entries to an axis and then the single values. The
// constructor loops over kFieldIds' 17 entries, so this table needs just as many, in the same
// order.
const char* const kFieldLabels[] = {
    "Min. X:", "Max. X:", "Size X:",    "Min. Y:", "Max. Y:", "Size Y:",   "Min. Z:",    "Max. Z:",  "Size Z:",
    "Volume:", "Area:",   "Triangles:", "Points:", "Edges:",  "Inverted:", "Unmatched:", "Multiple:"};

}  // namespace

// Lays out buttons, fields and verdict and starts the timer. The parts do not exist yet;
// OnInitDialog makes and shows them.
CDialStlDoctor::CDialStlDoctor(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Stl Doctor - Preview, check and (try to) fix a Stl file"));
    connect(AddToolButton(kAddId, "Add new Stl file"), &QPushButton::clicked, this, &CDialStlDoctor::OnAdd);
    connect(AddToolButton(kRemoveId, "Remove selected Stl file"), &QPushButton::clicked, this,
            &CDialStlDoctor::OnRemove);
    connect(AddToolButton(kSaveId, "Save selected Stl file"), &QPushButton::clicked, this, &CDialStlDoctor::OnSave);
    connect(AddToolButton(kFixId, "Try to fix selected Stl file"), &QPushButton::clicked, this, &CDialStlDoctor::OnFix);
    connect(AddToolButton(kJoinId, "Try to join visible Stl files in one"), &QPushButton::clicked, this,
            &CDialStlDoctor::OnJoin);
    auto* fields = new QFormLayout;
    for (std::size_t i = 0; i < kFieldIds.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        SetControlId(edit, kFieldIds[i]);
        fields->addRow(QString::fromLatin1(kFieldLabels[i]), edit);
    }
    ToolPanel()->addLayout(fields);
    m_verdict = new QLabel(QStringLiteral("Info"), this);
    SetControlId(m_verdict, kVerdictId);
    QFont bold = m_verdict->font();
    bold.setBold(true);
    m_verdict->setFont(bold);
    ToolPanel()->addWidget(m_verdict);
    // The join button follows the visibility ticks.
    m_timer = new QTimer(this);
    // Runs every 500 ms and enables joining from two visible parts up: one part gives false, two
    // give true. The timer is a child of the dialog and ends with it.
    connect(m_timer, &QTimer::timeout, this,
            [this] { Button(kJoinId)->setEnabled(m_doctor.VisibleParts().size() > 1); });
    m_timer->start(kTimerMs);
}

QLineEdit* CDialStlDoctor::Field(int id) const
{
    return qobject_cast<QLineEdit*>(Item(id));
}

bool CDialStlDoctor::LoadFile(const std::filesystem::path& path)
{
    return m_doctor.LoadFile(path);
}

void CDialStlDoctor::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    // The split comes first because ShowParts makes its meshes from the parts, and Reframe then
    // needs those meshes.
    m_doctor.BreakIntoParts();
    ShowParts();
    Reframe();
    UpdateButtons();
}

// Rebuilds the group from the model, carrying over each part's visibility, so ticks set earlier
// survive adding, fixing or removing.
void CDialStlDoctor::ShowParts()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr)
        return;
    group->meshes.clear();
    for (int32_t i = 0; i < m_doctor.PartCount(); ++i) {
        CStlFile& part = m_doctor.Part(i);
        // A part without solids gets no mesh. The counts then differ, and Recolour and
        // OnVisibilityChanged return early, because mesh i would no longer stand for part i.
        if (part.solids.empty())
            continue;
        C3DMeshObject* mesh = AddSolidObject(*part.solids[0], m_doctor.ShownColour(i));
        mesh->visible = m_doctor.IsVisible(i) ? 1 : 0;
    }
    SolidsChanged();
}

// Changes the colours on the existing meshes instead of rebuilding them, which is enough when only
// the selection has moved.
void CDialStlDoctor::Recolour()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_doctor.PartCount())
        return;
    // The slider counts against alpha: 0 gives 255, fully opaque, and 55 gives 200.
    const int alpha = 255 - OpacitySlider()->value();
    for (int32_t i = 0; i < m_doctor.PartCount(); ++i) {
        C3DMeshObject& mesh = *group->meshes[static_cast<std::size_t>(i)];
        mesh.color = m_doctor.ShownColour(i);
        mesh.UpdateColors(alpha);
    }
    Render();
}

void CDialStlDoctor::ShowStatistics()
{
    // Everything is emptied first, so with no info for the selection the fields stay blank and the
    // fix button stays off.
    Button(kFixId)->setEnabled(false);
    for (int id : kFieldIds)
        Field(id)->clear();
    m_verdict->clear();
    const std::optional<StlSolidInfo> info = m_doctor.SelectedInfo();
    if (!info)
        return;
    // The order must be that of kFieldIds, since the loop below pairs the two by index. The
    // pointers lead into info and are valid only as long as it lives.
    const std::string* texts[] = {&info->box[0],    &info->box[1],    &info->box[2], &info->box[3], &info->box[4],
                                  &info->box[5],    &info->box[6],    &info->box[7], &info->box[8], &info->volume,
                                  &info->area,      &info->triangles, &info->points, &info->edges,  &info->inverted,
                                  &info->unmatched, &info->multiple};
    for (std::size_t i = 0; i < kFieldIds.size(); ++i)
        Field(kFieldIds[i])->setText(QString::fromStdString(*texts[i]));
    m_verdict->setText(QString::fromStdString(info->verdictText));
    QPalette palette = m_verdict->palette();
    palette.setColor(QPalette::WindowText,
                     QColor(info->verdictColour.red, info->verdictColour.green, info->verdictColour.blue));
    m_verdict->setPalette(palette);
    // Repair is offered only for a Bad verdict.
    Button(kFixId)->setEnabled(info->verdict == StlVerdict::Bad);
}

void CDialStlDoctor::UpdateButtons()
{
    // Sets the fix button too, which is why that one is missing from the lines below.
    ShowStatistics();
    Button(kJoinId)->setEnabled(m_doctor.CanJoin());
    Button(kRemoveId)->setEnabled(m_doctor.CanRemove());
    Button(kSaveId)->setEnabled(m_doctor.CanSave());
}

void CDialStlDoctor::OnVisibilityChanged()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_doctor.PartCount())
        return;
    // The ticks live in the meshes; copying them into the doctor lets VisibleParts, JoinVisible
    // and the next ShowParts see them.
    for (int32_t i = 0; i < m_doctor.PartCount(); ++i)
        m_doctor.SetVisible(i, group->meshes[static_cast<std::size_t>(i)]->visible != 0);
    UpdateButtons();
}

void CDialStlDoctor::OnSelectionChanged()
{
    // The selection goes to the doctor first: the statistics, the button states and the shown
    // colours are all read from it.
    m_doctor.Select(GetSelectedSolidIndex());
    UpdateButtons();
    Recolour();
}

void CDialStlDoctor::OnAdd()
{
    SetBusy(true);
    // The scene is rebuilt and reframed only when a file was added, but the busy state ends and
    // the buttons are renewed either way.
    if (m_doctor.AddFileFromChooser()) {
        ShowParts();
        Reframe();
    }
    SetBusy(false);
    UpdateButtons();
}

void CDialStlDoctor::OnRemove()
{
    if (!m_doctor.RemoveSelected())
        return;
    // No Reframe here, unlike after adding or joining.
    ShowParts();
    UpdateButtons();
}

void CDialStlDoctor::OnSave()
{
    m_doctor.SaveSelected();
}

void CDialStlDoctor::OnFix()
{
    // Remembered because ShowParts rebuilds the scene; selecting the same index afterwards keeps
    // the repaired part current whatever the rebuild does to the selection. Recolour then applies
    // the selection's colours, and UpdateButtons shows the new verdict.
    const int32_t selected = m_doctor.Selected();
    if (!m_doctor.FixSelected())
        return;
    ShowParts();
    m_doctor.Select(selected);
    Recolour();
    UpdateButtons();
}

void CDialStlDoctor::OnJoin()
{
    // When nothing was joined the parts are unchanged, so scene and buttons stay as they are.
    if (!m_doctor.JoinVisible())
        return;
    ShowParts();
    Reframe();
    UpdateButtons();
}

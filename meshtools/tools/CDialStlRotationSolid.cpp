// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "meshtools/CTessaroCadViewers.h"

#include "meshtools/tools/CDialStlRotationSolid.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kSectionViewWidth = 200;
constexpr int kSectionViewHeight = 150;
// Indexed by row in step with kRadiusLabelIds and kRadiusEditIds: row 0 is label 2464, edit 2465
// and unit 2476.
constexpr std::array<int, 4> kRadiusUnitIds = {2476, 2477, 2478, 2479};
const char* const kCircularCaption = "Radius Torus:";
// The order is that of m_tool.radii, since row i shows caption i and edits radius i.
const char* const kEllipticalCaptions[] = {
    "Radius Torus #1 Pos (x+):", "Radius Torus #1 Neg (x-):", "Radius Torus #2 Pos (y+):", "Radius Torus #2 Neg (y-):"};

}  // namespace

// Builds the controls from top to bottom in the order they are added to the tool panel. The base
// constructor runs before m_tool is constructed, so it can bind the reference but must not read
// through it. Values are filled in later, by OnInitDialog.
CDialStlRotationSolid::CDialStlRotationSolid(QWidget* parent)
    : CDialStlSolidList(kTemplateId, m_tool, parent), m_sectionDrawing(std::make_unique<CCadDrawing>())
{
    // RedrawSection dereferences GetCurves(), so the drawing needs its curve collection before any
    // handler can run.
    m_sectionDrawing->Attach("", std::make_unique<CQVKCurves>());
    setWindowTitle(QStringLiteral("Create a new custom Rotation solid from a specified section"));
    m_type = new QComboBox(this);
    SetControlId(m_type, kTypeId);
    m_type->addItems({QStringLiteral("Create a Cylindric solid using an open section"),
                      QStringLiteral("Create a Toroidal solid using a closed section")});
    AddNameAndPlacement(m_type);
    connect(AddToolButton(kSelectSectionId, "Select the section"), &QPushButton::clicked, this,
            &CDialStlRotationSolid::OnSelectSection);
    m_circular = new QCheckBox(QStringLiteral("Circular rotation path"), this);
    SetControlId(m_circular, kCircularId);
    ToolPanel()->addWidget(m_circular);
    const QString unit = QString::fromStdString(UnitAbbrev());
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        m_row[i] = new QWidget(this);
        auto* layout = new QHBoxLayout(m_row[i]);
        layout->setContentsMargins(0, 0, 0, 0);
        m_radiusLabel[i] = new QLabel(m_row[i]);
        SetControlId(m_radiusLabel[i], kRadiusLabelIds[i]);
        layout->addWidget(m_radiusLabel[i], 1);
        m_radius[i] = new CEditLengthPositive(m_row[i]);
        SetControlId(m_radius[i], kRadiusEditIds[i]);
        layout->addWidget(m_radius[i]);
        auto* unitLabel = new QLabel(unit, m_row[i]);
        SetControlId(unitLabel, kRadiusUnitIds[i]);
        layout->addWidget(unitLabel);
        ToolPanel()->addWidget(m_row[i]);
    }
    auto* edgeRow = new QHBoxLayout;
    edgeRow->addWidget(new QLabel(QStringLiteral("Number of Edges along rotation path (0=auto):"), this));
    m_edges = new CEditIntPositive(this);
    SetControlId(m_edges, kEdgesId);
    edgeRow->addWidget(m_edges);
    ToolPanel()->addLayout(edgeRow);
    // The section view takes the place of the hidden frame and grows with the window.
    auto* frame = new QFrame(this);
    SetControlId(frame, kSectionFrameId);
    frame->hide();
    m_sectionView = new CTessaroCadViewer(this);
    SetControlId(m_sectionView, kSectionViewId);
    m_sectionView->drawing = m_sectionDrawing.get();
    m_sectionView->setMinimumSize(kSectionViewWidth, kSectionViewHeight);
    ToolPanel()->addWidget(m_sectionView, 1);
    connect(AddToolButton(kMinimalRadiusId, "Set minimal radius"), &QPushButton::clicked, this,
            &CDialStlRotationSolid::OnMinimalRadius);
    AddListButtons();

    // ReadControls takes the radii under the old path kind and then the new tick, so the rows can
    // be switched and refilled from m_tool without losing what was typed.
    connect(m_circular, &QCheckBox::clicked, this, [this] {
        ReadControls();
        ShowRows();
        ShowValues();
        RedrawSection();
    });
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        ReadControls();
        // The combo index is cast straight to the type, so the order of the items must follow
        // StlRotationType.
        m_tool.SetType(static_cast<StlRotationType>(index));
        RedrawSection();
        UpdateButtons();
    });
    // The section sits at the first radius: typing it moves the section.
    connect(m_radius[0], &QLineEdit::textEdited, this, [this] {
        if (!m_takingBack)
            RedrawSection();
    });
}

CDialStlRotationSolid::~CDialStlRotationSolid()
{
    // The view outlives the drawing it shows: it goes with the child widgets.
    m_sectionView->drawing = nullptr;
}

void CDialStlRotationSolid::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    m_sectionView->showCoordinates = 1;
    ShowRows();
    ShowValues();
    Reframe();
    UpdateButtons();
}

bool CDialStlRotationSolid::RadiusRowShown(int row) const
{
    // isHidden reports the row's own flag, whereas isVisible would also be false while the dialog
    // itself is not shown.
    return !m_row[static_cast<std::size_t>(row)]->isHidden();
}

void CDialStlRotationSolid::ShowRows()
{
    const bool circular = m_tool.circular;
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        // A circular path keeps row 0 alone, under the plain caption; an elliptical one shows the
        // four rows with their axis captions.
        m_row[i]->setVisible(!circular || i == 0);
        m_radiusLabel[i]->setText(QString::fromLatin1(circular ? kCircularCaption : kEllipticalCaptions[i]));
    }
}

void CDialStlRotationSolid::ReadControls()
{
    m_tool.name = NameEdit()->text().toStdString();
    m_tool.heightAxis = static_cast<StlHeightAxis>(HeightAxis()->currentIndex());
    for (int i = 0; i < 3; ++i)
        m_tool.position[static_cast<std::size_t>(i)] = PositionEdit(i)->GetValue();
    // The rows read as they were shown; the switch counts from the next showing.
    for (std::size_t i = 0; i < m_radius.size(); ++i)
        if (!m_tool.circular || i == 0)
            m_tool.radii[i] = std::max(m_radius[i]->GetValue(), CStlRotationSolid::kMinRadius);
    // A circular path has a single radius, so the hidden rows are overwritten: 20 in row 0 gives
    // 20, 20, 20, 20.
    if (m_tool.circular)
        m_tool.radii.fill(m_tool.radii[0]);
    // Must follow the radii. Ticking the box over 10, 12, 14, 16 still reads the four rows, and
    // the next call spreads the 10. Clearing it over 20 spreads the 20 first, so the four rows
    // open with 20.
    m_tool.circular = m_circular->isChecked();
    m_tool.edges = m_edges->GetValue();
}

// The reverse of ReadControls, plus the type, which ReadControls leaves alone because the combo's
// handler sets it. Setting the combo and the tick from code emits neither activated nor clicked,
// so those handlers do not run again.
void CDialStlRotationSolid::ShowValues()
{
    NameEdit()->setText(QString::fromStdString(m_tool.name));
    m_type->setCurrentIndex(static_cast<int>(m_tool.type));
    HeightAxis()->setCurrentIndex(static_cast<int>(m_tool.heightAxis));
    for (int i = 0; i < 3; ++i)
        PositionEdit(i)->SetValue(m_tool.position[static_cast<std::size_t>(i)]);
    m_circular->setChecked(m_tool.circular);
    ShowRows();
    for (std::size_t i = 0; i < m_radius.size(); ++i)
        m_radius[i]->SetValue(m_tool.radii[i]);
    m_edges->SetValue(m_tool.edges);
}

void CDialStlRotationSolid::UpdateButtons()
{
    CDialStlSolidList::UpdateButtons();
    Button(kMinimalRadiusId)->setEnabled(m_tool.HasSection());
}

void CDialStlRotationSolid::OnTakenBack()
{
    // Holds off the first radius's handler while the controls are being filled. A redraw at that
    // point would call ReadControls and copy half-filled controls over the entry in m_tool.
    m_takingBack = true;
    ShowValues();
    RedrawSection();
    m_takingBack = false;
}

// Rebuilds the drawing from nothing, so no curve of an earlier state stays behind. With a section
// it first calls ReadControls, which overwrites m_tool: a caller that has changed m_tool must run
// ShowValues before this. Without a section the view is left empty.
void CDialStlRotationSolid::RedrawSection()
{
    CQVKCurves& curves = *m_sectionDrawing->GetCurves();
    curves.RemoveAllCurves();
    if (m_tool.HasSection()) {
        ReadControls();
        StlSectionView view = m_tool.SectionView();
        const int at = curves.InsertCurveCopy(view.section.get(), nullptr, CDrawingCommit::kCurrentLayer);
        if (CCurve* section = curves.GetAt(at))
            section->SetColor(kSectionColour);
        for (const StlViewLine& line : view.closing)
            curves.AddNewCurve(nullptr)->MakeSegment(line.from, line.to, CurveKind::Line);
        CCurve* axis = curves.AddNewCurve(nullptr);
        axis->MakeSegment(view.axis.from, view.axis.to, CurveKind::Line);
        axis->SetColor(kAxisColour);
    }
    m_sectionView->ZoomExtents();
}

// Typed values go into m_tool before the choice. The outcome of ChooseSection is not tested here,
// as RedrawSection and UpdateButtons both go by HasSection.
void CDialStlRotationSolid::OnSelectSection()
{
    ReadControls();
    m_tool.ChooseSection();
    RedrawSection();
    UpdateButtons();
}

void CDialStlRotationSolid::OnMinimalRadius()
{
    ReadControls();
    m_tool.SetMinimalRadius();
    // Must come before RedrawSection, which reads the edits again: the other way round, the old
    // radii still on show would replace the minimal ones just set.
    ShowValues();
    RedrawSection();
}

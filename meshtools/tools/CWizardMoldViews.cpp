// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolTexts.h"

#include "meshtools/tools/CWizardMoldViews.h"
#include "ui/cam/C3DPreviewWnd.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

CWizardStlPreview::CWizardStlPreview(int templateId, QWidget* page) : CDialStlPreview(templateId, page)
{
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    // A page has neither the full-size preview nor a button of its own to close it.
    for (int id : {kFullSizeId, 2})
        if (QPushButton* button = Button(id))
            button->hide();
}

bool CWizardStlPreview::StartPreview()
{
    // The dialog's start-up sizes a window to the screen: a page keeps its layout.
    const QRect kept = geometry();
    CDialStlPreview::OnInitDialog();
    setGeometry(kept);
    // The tools' own group is not a page's.
    Scene().groups.RemoveByName(stl_tools::Text(stl_tools::IDS_STL_SOLIDS_GROUP));
    FillTree();
    return Window() != nullptr;
}

int32_t CWizardStlPreview::Alpha() const
{
    return OpacitySlider()->maximum() - OpacitySlider()->value();
}

void CWizardStlPreview::ReleaseGroupBlocks(const std::string& name)
{
    C3DObjectGroup* group = Scene().groups.FindOrAdd(name, false);
    if (group == nullptr)
        return;
    // The device copies first, while their keys still name the blocks.
    if (Window() != nullptr)
        Window()->ReleaseGroupDeviceBlocks(*group);
    const auto built = [](const auto& mesh) { return mesh->HasBlocks(); };
    if (std::none_of(group->meshes.begin(), group->meshes.end(), built))
        return;
    group->ReleaseBlocks();
    if (std::find(m_released.begin(), m_released.end(), name) == m_released.end())
        m_released.push_back(name);
}

void CWizardStlPreview::showEvent(QShowEvent* event)
{
    CDialStlPreview::showEvent(event);
    if (!m_released.empty()) {
        for (const std::string& name : m_released)
            if (C3DObjectGroup* group = Scene().groups.FindOrAdd(name, false)) {
                group->InitMaterials();
                group->BuildBlocks(Scene().alpha);
            }
        m_released.clear();
        Render();
    }
    if (m_fitted || Window() == nullptr)
        return;
    m_fitted = true;
    // After the layout has given the window its size.
    QTimer::singleShot(0, this, [this] { Reframe(); });
}

bool CMoldHoleView::ClassLeftUp(const CPoint2D& world, bool shift)
{
    if (!marking)
        return CChildCadViewer2::ClassLeftUp(world, shift);
    if (onMarked)
        onMarked(world);
    return true;
}

void CMoldHoleView::DrawClassElements(CDrawContext& dc)
{
    if (!marking) {
        CChildCadViewer2::DrawClassElements(dc);
        return;
    }
    m_marker.RemoveAllCurves();
    const double r = markerDiameter / 2.0;
    m_marker.AddNewCurve(nullptr)->MakeCircle(m_cursorWorld.x, m_cursorWorld.y, r);
    const double arm = 1.5 * r;
    m_marker.AddNewCurve(nullptr)->MakeSegment(CPoint2D(m_cursorWorld.x - arm, m_cursorWorld.y),
                                               CPoint2D(m_cursorWorld.x + arm, m_cursorWorld.y), CurveKind::Line);
    m_marker.AddNewCurve(nullptr)->MakeSegment(CPoint2D(m_cursorWorld.x, m_cursorWorld.y - arm),
                                               CPoint2D(m_cursorWorld.x, m_cursorWorld.y + arm), CurveKind::Line);
    for (int i = 0; i < m_marker.GetSize(); ++i)
        m_marker.GetAt(i)->SetColor(1);
    if (dc.device && dc.Begin()) {
        m_marker.DrawAll(dc);
        dc.End();
    }
}

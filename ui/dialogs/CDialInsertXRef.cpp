// The model's headers come before Qt's, whose keyword macros they would meet.
#include "cad/commands/draw/InsertionSettings.h"
#include "core/geometry/CRect2D.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/FileUtils.h"
#include "platform/base/Reporter.h"

#include "ui/dialogs/BlockDialogLogic.h"
#include "ui/dialogs/CDialInsertXRef.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

constexpr double kToRadians = std::numbers::pi / 180.0;
constexpr double kToDegrees = 180.0 / std::numbers::pi;
constexpr int kCurrentFileMessage = 63793;
constexpr int kRelativeUnsavedMessage = 63820;
constexpr int kCurrentLayerCode = -998;

QCheckBox* NumberedCheck(const QString& text, int id, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    CContextDialog::SetControlId(box, id);
    return box;
}

CEditReal* NumberedEdit(int id, QWidget* parent)
{
    auto* edit = new CEditReal(parent);
    CContextDialog::SetControlId(edit, id);
    return edit;
}

bool SameFile(const std::string& a, const std::string& b)
{
    return !b.empty() && QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

CDialInsertXRef::CDialInsertXRef(const std::string& currentDocument, double hostUnitFactor, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_currentDocument(currentDocument), m_hostUnitFactor(hostUnitFactor)
{
    setWindowTitle(QStringLiteral("Insert External reference (XRef)"));
    m_fileText = new QLabel(this);
    SetControlId(m_fileText, 1003);
    m_savedPathText = new QLabel(this);
    SetControlId(m_savedPathText, 2066);
    m_attachment = new QRadioButton(QStringLiteral("Attachment"), this);
    SetControlId(m_attachment, 2067);
    m_attachment->setChecked(true);
    m_overlay = new QRadioButton(QStringLiteral("Overlay"), this);
    SetControlId(m_overlay, 2068);
    auto* types = new QButtonGroup(this);
    types->addButton(m_attachment);
    types->addButton(m_overlay);
    m_pathCombo = new QComboBox(this);
    SetControlId(m_pathCombo, 2069);
    m_pathCombo->addItems({QStringLiteral("Full path"), QStringLiteral("Relative path"), QStringLiteral("No path")});
    m_pointOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1142, this);
    m_pointOnScreen->setChecked(true);
    m_pointX = NumberedEdit(2040, this);
    m_pointY = NumberedEdit(2041, this);
    m_scaleOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1143, this);
    m_scaleX = NumberedEdit(2042, this);
    m_scaleY = NumberedEdit(2043, this);
    m_uniform = NumberedCheck(QStringLiteral("Uniform scale"), 1144, this);
    m_rotationOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1145, this);
    m_angle = NumberedEdit(1005, this);
    m_unitName = new QLabel(this);
    SetControlId(m_unitName, 1706);
    m_unitFactor = new QLabel(this);
    SetControlId(m_unitFactor, 2046);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);

    m_pointX->SetValue(0, 3);
    m_pointY->SetValue(0, 3);
    m_scaleX->SetValue(1, 5);
    m_scaleY->SetValue(1, 5);
    m_angle->SetValue(0 * kToDegrees, 2);

    auto* file = new QGridLayout;
    file->addWidget(m_fileText, 0, 0, 1, 2);
    file->addWidget(m_savedPathText, 1, 0, 1, 2);
    auto* typeBox = new QGroupBox(QStringLiteral(" Reference type : "), this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    typeLayout->addWidget(m_attachment);
    typeLayout->addWidget(m_overlay);
    auto* pathBox = new QGroupBox(QStringLiteral(" Path type : "), this);
    auto* pathLayout = new QVBoxLayout(pathBox);
    pathLayout->addWidget(m_pathCombo);
    auto* pointBox = new QGroupBox(QStringLiteral(" Insertion Point : "), this);
    auto* pointLayout = new QGridLayout(pointBox);
    pointLayout->addWidget(m_pointOnScreen, 0, 0, 1, 2);
    pointLayout->addWidget(new QLabel(QStringLiteral("X :"), pointBox), 1, 0);
    pointLayout->addWidget(m_pointX, 1, 1);
    pointLayout->addWidget(new QLabel(QStringLiteral("Y :"), pointBox), 2, 0);
    pointLayout->addWidget(m_pointY, 2, 1);
    auto* scaleBox = new QGroupBox(QStringLiteral(" Scale : "), this);
    auto* scaleLayout = new QGridLayout(scaleBox);
    scaleLayout->addWidget(m_scaleOnScreen, 0, 0, 1, 2);
    scaleLayout->addWidget(new QLabel(QStringLiteral("X :"), scaleBox), 1, 0);
    scaleLayout->addWidget(m_scaleX, 1, 1);
    scaleLayout->addWidget(new QLabel(QStringLiteral("Y :"), scaleBox), 2, 0);
    scaleLayout->addWidget(m_scaleY, 2, 1);
    scaleLayout->addWidget(m_uniform, 3, 0, 1, 2);
    auto* rotationBox = new QGroupBox(QStringLiteral(" Rotation : "), this);
    auto* rotationLayout = new QGridLayout(rotationBox);
    rotationLayout->addWidget(m_rotationOnScreen, 0, 0, 1, 3);
    rotationLayout->addWidget(new QLabel(QStringLiteral("Angle :"), rotationBox), 1, 0);
    rotationLayout->addWidget(m_angle, 1, 1);
    rotationLayout->addWidget(new QLabel(QStringLiteral("°"), rotationBox), 1, 2);
    auto* unitBox = new QGroupBox(QStringLiteral(" Block unit : "), this);
    auto* unitLayout = new QVBoxLayout(unitBox);
    unitLayout->addWidget(m_unitName);
    unitLayout->addWidget(m_unitFactor);
    auto* options = new QHBoxLayout;
    options->addWidget(typeBox);
    options->addWidget(pathBox);
    options->addWidget(unitBox);
    auto* placement = new QHBoxLayout;
    placement->addWidget(pointBox);
    placement->addWidget(scaleBox);
    placement->addWidget(rotationBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(options);
    layout->addLayout(placement);
    layout->addLayout(buttons);

    connect(m_pathCombo, &QComboBox::currentIndexChanged, this, [this] { OnPathType(); });
    for (QCheckBox* box : {m_pointOnScreen, m_scaleOnScreen, m_uniform, m_rotationOnScreen})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
    connect(m_ok, &QPushButton::clicked, this, &CDialInsertXRef::accept);
    connect(cancel, &QPushButton::clicked, this, &CDialInsertXRef::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    UpdateEnables();
}

CDialInsertXRef::~CDialInsertXRef() = default;

bool CDialInsertXRef::SetReferenceFile(const std::string& path)
{
    m_fileName = path;
    if (SameFile(path, m_currentDocument)) {
        GetReporter().ShowMessage(kCurrentFileMessage, "You selected the current file!\nAction cancelled.",
                                  MessageType::Error);
        return false;
    }
    auto drawing = std::make_unique<CCadDrawing>();
    drawing->Attach("", nullptr);
    if (!QFile(QString::fromStdString(path)).open(QIODevice::ReadOnly) || drawing->LoadFile(path) == 0 ||
        !drawing->GetCurves()) {
        ReportUnreadableDrawing(path);
        return false;
    }
    m_reference = std::move(drawing);
    m_fileText->setText(QString::fromStdString(path));
    const CQVKCurves& curves = *m_reference->GetCurves();
    m_unitName->setText(QString::fromStdString(curves.unitName));
    m_unitFactor->setText(QString::fromStdString(RelativeUnitFactorText(curves.unitFactor, m_hostUnitFactor)));
    OnPathType();
    return true;
}

void CDialInsertXRef::OnPathType()
{
    const int index = std::max(m_pathCombo->currentIndex(), 0);
    m_pathType = static_cast<PathType>(index);
    switch (m_pathType) {
    case PathType::Full: m_savedPath = m_fileName; break;
    case PathType::Relative: {
        std::filesystem::path relative;
        if (m_currentDocument.empty() || !MakeRelativePath(m_fileName, relative, m_currentDocument)) {
            GetReporter().ShowMessage(kRelativeUnsavedMessage,
                                      "You can set 'Relative path' only after saving the current drawing...",
                                      MessageType::Error);
            m_pathType = PathType::Full;
            const QSignalBlocker quiet(m_pathCombo);
            m_pathCombo->setCurrentIndex(0);
            m_savedPath = m_fileName;
        } else {
            m_savedPath = relative.string();
        }
        break;
    }
    case PathType::None: {
        // Stored paths may come from either kind of separator.
        const std::size_t slash = m_fileName.find_last_of("/\\");
        m_savedPath = slash == std::string::npos ? m_fileName : m_fileName.substr(slash + 1);
        break;
    }
    }
    m_savedPathText->setText(QString::fromStdString(m_savedPath));
}

void CDialInsertXRef::UpdateEnables()
{
    const bool scaleOnScreen = m_scaleOnScreen->isChecked();
    m_pointX->setEnabled(!m_pointOnScreen->isChecked());
    m_pointY->setEnabled(!m_pointOnScreen->isChecked());
    m_scaleX->setEnabled(!scaleOnScreen);
    m_scaleY->setEnabled(!scaleOnScreen && !m_uniform->isChecked());
    m_angle->setEnabled(!m_rotationOnScreen->isChecked());
}

void CDialInsertXRef::PrepareForDragging()
{
    CQVKCurves* curves = m_reference ? m_reference->GetCurves() : nullptr;
    if (!curves)
        return;
    curves->RecalcExtents(false);
    const CRect2D box = curves->GetExtents(false);
    if (curves->GetSize() > kMaxDraggedEntities)
        curves->RemoveAllCurves();
    // The frame shows where the drawing lands even when its entities are left out.
    CCurve frame;
    const double left = std::min(box.left, box.right), bottom = std::min(box.top, box.bottom);
    frame.MakeRectangle(CPoint2D(left, bottom), std::fabs(box.right - box.left), std::fabs(box.top - box.bottom), 0, 0);
    curves->InsertCurveCopy(&frame, nullptr, kCurrentLayerCode);
    curves->SelectAll(false, 1);
    if (curves->GetSize() > 0)
        curves->GetAt(curves->GetSize() - 1)->SetSelected(true, 1);
}

void CDialInsertXRef::FillInsertion(XrefInsertion& s)
{
    const bool pointOnScreen = m_pointOnScreen->isChecked();
    const bool scaleOnScreen = m_scaleOnScreen->isChecked();
    const bool rotationOnScreen = m_rotationOnScreen->isChecked();
    s.fileName = m_savedPath;
    s.pathType = static_cast<int16_t>(m_pathType);
    s.referenceType = m_overlay->isChecked() ? 1 : 0;
    s.uniform = m_uniform->isChecked();
    s.insertion = CPoint2D(m_pointX->GetValue(), m_pointY->GetValue());
    s.basePoint = CPoint2D();
    InsertionPlacement& p = s.placement;
    p.scaleX = m_scaleX->GetValue();
    p.scaleY = s.uniform ? p.scaleX : m_scaleY->GetValue();
    p.rotation = m_angle->GetValue() * kToRadians;
    p.workScaleX = scaleOnScreen ? 1.0 : p.scaleX;
    p.workScaleY = scaleOnScreen ? 1.0 : p.scaleY;
    p.workRotation = rotationOnScreen ? 0.0 : p.rotation;
    p.pickInsertion = pointOnScreen;
    p.pickScale = scaleOnScreen;
    p.pickYScale = scaleOnScreen && !s.uniform;
    p.pickRotation = rotationOnScreen;
    s.loaded = std::move(m_reference);
}

void CDialInsertXRef::accept()
{
    if (!m_reference)
        return;
    if (m_pointOnScreen->isChecked() || m_scaleOnScreen->isChecked() || m_rotationOnScreen->isChecked())
        PrepareForDragging();
    QDialog::accept();
}

void CDialInsertXRef::reject()
{
    m_reference.reset();
    QDialog::reject();
}

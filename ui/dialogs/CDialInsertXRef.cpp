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

namespace {

constexpr int kCurrentFileMessage = 63793;
constexpr int kRelativeUnsavedMessage = 63820;

// Compares the path texts without regard to case, so "C:/A/Plan.dwg" equals "c:/a/plan.dwg". An
// empty second path, as for a drawing never saved, matches nothing.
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
    // The group keeps the two buttons exclusive whichever widget they end up in.
    auto* types = new QButtonGroup(this);
    types->addButton(m_attachment);
    types->addButton(m_overlay);
    m_pathCombo = new QComboBox(this);
    SetControlId(m_pathCombo, 2069);
    // The order must follow the values of PathType, because OnPathType casts the index straight to
    // it. Filling the box selects entry 0, but the signal is connected only further down, so
    // OnPathType does not run before a file is known.
    m_pathCombo->addItems({QStringLiteral("Full path"), QStringLiteral("Relative path"), QStringLiteral("No path")});
    // Starts with the insertion point given on screen, the rest typed.
    m_placement = std::make_unique<CInsertPlacementControls>(this);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);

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
    auto* options = new QHBoxLayout;
    options->addWidget(typeBox);
    options->addWidget(pathBox);
    options->addWidget(m_placement->UnitBox());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(options);
    layout->addLayout(m_placement->TakeGroupsRow());
    layout->addLayout(buttons);

    connect(m_pathCombo, &QComboBox::currentIndexChanged, this, [this] { OnPathType(); });
    connect(m_ok, &QPushButton::clicked, this, &CDialInsertXRef::accept);
    connect(cancel, &QPushButton::clicked, this, &CDialInsertXRef::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

// Defined here because the header only declares CCadDrawing, and the unique_ptr needs the complete
// type to delete it.
CDialInsertXRef::~CDialInsertXRef() = default;

// Reads into a local drawing and hands it to m_reference only after every check has passed. If the
// first file fails, m_reference stays null and accept() does nothing.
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
    // Three things count as unreadable: a file that cannot be opened, a load result of 0, and a
    // drawing that comes back without curves.
    if (!QFile(QString::fromStdString(path)).open(QIODevice::ReadOnly) || drawing->LoadFile(path) == 0 ||
        !drawing->GetCurves()) {
        ReportUnreadableDrawing(path);
        return false;
    }
    m_reference = std::move(drawing);
    m_fileText->setText(QString::fromStdString(path));
    const CQVKCurves& curves = *m_reference->GetCurves();
    m_placement->ShowUnit(curves.unitName, RelativeUnitFactorText(curves.unitFactor, m_hostUnitFactor));
    // The combo box has not changed, so no signal arrives; the stored path has to be worked out
    // for the new file by hand.
    OnPathType();
    return true;
}

// Works out m_savedPath, the text stored in the reference, from m_fileName and the chosen path
// type. m_fileName itself stays as given, so the user can switch between the types without losing
// the folder.
void CDialInsertXRef::OnPathType()
{
    // A combo box with no selection reports -1, which is taken as Full.
    const int index = std::max(m_pathCombo->currentIndex(), 0);
    m_pathType = static_cast<PathType>(index);
    switch (m_pathType) {
    case PathType::Full: m_savedPath = m_fileName; break;
    case PathType::Relative: {
        std::filesystem::path relative;
        // A relative path needs the folder of a saved host drawing. Without one, or when no
        // relative path can be made, the choice falls back to the full path, and m_pathType, the
        // combo box and m_savedPath are all set back together.
        if (m_currentDocument.empty() || !MakeRelativePath(m_fileName, relative, m_currentDocument)) {
            GetReporter().ShowMessage(kRelativeUnsavedMessage,
                                      "You can set 'Relative path' only after saving the current drawing...",
                                      MessageType::Error);
            m_pathType = PathType::Full;
            // Setting the index back would otherwise call OnPathType again from within itself.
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
        // "C:\parts\door.dwg" becomes "door.dwg"; a name without any separator is kept whole.
        m_savedPath = slash == std::string::npos ? m_fileName : m_fileName.substr(slash + 1);
        break;
    }
    }
    // Set after the switch, so the label also shows the result of a fallback to the full path.
    m_savedPathText->setText(QString::fromStdString(m_savedPath));
}

// Changes the loaded drawing itself, not a copy: a large one loses its entities here and keeps
// only the frame added below.
void CDialInsertXRef::PrepareForDragging()
{
    CQVKCurves* curves = m_reference ? m_reference->GetCurves() : nullptr;
    if (!curves)
        return;
    // The extents must be taken before any entities are removed, since the frame is built from
    // them.
    curves->RecalcExtents(false);
    const CRect2D box = curves->GetExtents(false);
    // Exactly 5000 entities are still dragged in full; 5001 are replaced by the frame.
    if (curves->GetSize() > kMaxDraggedEntities)
        curves->RemoveAllCurves();
    // The frame shows where the drawing lands even when its entities are left out.
    CCurve frame;
    // Takes the smaller edge and the absolute size, so the box may run either way: top 0 and
    // bottom 30 give the same frame as top 30 and bottom 0.
    const double left = std::min(box.left, box.right), bottom = std::min(box.top, box.bottom);
    frame.MakeRectangle(CPoint2D(left, bottom), std::fabs(box.right - box.left), std::fabs(box.top - box.bottom), 0, 0);
    curves->InsertCurveCopy(&frame, nullptr, CQVKCurves::kCurrentLayer);
    curves->SelectAll(false, 1);
    if (curves->GetSize() > 0)
        curves->GetAt(curves->GetSize() - 1)->SetSelected(true, 1);
}

// Meant to be called once after OK: the loaded drawing moves into the record, and Reference()
// returns null from then on.
void CDialInsertXRef::FillInsertion(XrefInsertion& s)
{
    const InsertPlacementValues v = m_placement->Values();
    s.fileName = m_savedPath;
    s.pathType = static_cast<int16_t>(m_pathType);
    s.referenceType = m_overlay->isChecked() ? 1 : 0;
    s.uniform = v.uniform;
    s.insertion = v.point;
    s.basePoint = CPoint2D();
    InsertionPlacement& p = s.placement;
    p.scaleX = v.scaleX;
    // With uniform scale the typed Y value is ignored: X 2 and Y 3 give 2 and 2.
    p.scaleY = s.uniform ? p.scaleX : v.scaleY;
    p.rotation = v.angle;
    // The work values are what the placing starts from. Anything given on screen starts neutral,
    // at scale 1 and rotation 0, while the typed value stays in scaleX, scaleY or rotation: a
    // typed scale of 2 with the on-screen box ticked gives scaleX 2 and workScaleX 1.
    p.workScaleX = v.scaleOnScreen ? 1.0 : p.scaleX;
    p.workScaleY = v.scaleOnScreen ? 1.0 : p.scaleY;
    p.workRotation = v.rotationOnScreen ? 0.0 : p.rotation;
    p.pickInsertion = v.pointOnScreen;
    p.pickScale = v.scaleOnScreen;
    // A separate Y scale is asked for only when the scales may differ.
    p.pickYScale = v.scaleOnScreen && !s.uniform;
    p.pickRotation = v.rotationOnScreen;
    s.loaded = std::move(m_reference);
}

// Without a loaded reference OK does nothing and the dialog stays open. The drawing is prepared
// for dragging only if something is given on screen; with all values typed it keeps its entities
// unchanged.
void CDialInsertXRef::accept()
{
    if (!m_reference)
        return;
    const InsertPlacementValues v = m_placement->Values();
    if (v.pointOnScreen || v.scaleOnScreen || v.rotationOnScreen)
        PrepareForDragging();
    QDialog::accept();
}

void CDialInsertXRef::reject()
{
    // Frees the drawing at once, instead of holding it until the dialog object is destroyed.
    m_reference.reset();
    QDialog::reject();
}

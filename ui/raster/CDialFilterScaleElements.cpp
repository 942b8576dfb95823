// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Reporter.h"

#include "ui/framework/EditControls.h"
#include "ui/raster/CDialFilterScaleElements.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dialog keeps this many pixels of the screen free around it.
constexpr int kScreenInset = 20;

constexpr int kExitWithoutSending = 64620;
constexpr const char* kExitWithoutSendingText =
    "Are you sure you want to exit without sending the Traced Polylines to the actual Drawing?";
constexpr int kDontShowInfo = 64718;
constexpr const char* kDontShowInfoText =
    "Selecting this option this dialog won't appear when opening a Vectorial file.\nYou can enable it again using "
    "the \"Setting - Show selection dialog when a you load Vectorial elements...\" button included in the Startup "
    "dial.";
constexpr const char* kClickHint = "Click an element to select it in the list...";
constexpr const char* kImportHint = "The listed elements will be imported";
constexpr const char* kOnlyOneHint = "You must filter to only 1 element";

}  // namespace

CDialFilterScaleElements::CDialFilterScaleElements(CQVKCurves* wholeFile, CQVKCurves* candidates, FilterScaleMode mode,
                                                   bool exactlyOne, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_logic(wholeFile, candidates, mode, exactlyOne)
{
    setWindowTitle("Filter and optionally scale elements");
    m_preview = new CChildCadViewer3(this);
    m_preview->setMinimumSize(480, 360);
    m_preview->drawing = &m_logic.Working();
    m_preview->onPicked = [this] { OnPreviewClick(); };

    auto* side = new QVBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName("ElementList");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    side->addWidget(new QLabel("# - Type", this));
    side->addWidget(m_list, 1);
    m_delete = new QPushButton("Delete selected element", this);
    m_keep = new QPushButton("Keep only selected element", this);
    m_restore = new QPushButton("Restore all original elements", this);
    side->addWidget(m_delete);
    side->addWidget(m_keep);
    side->addWidget(m_restore);

    const std::string unit = GetUnitOfMeasure().GetUnitAbbrev();
    auto* sizes = new QGridLayout;
    m_width = new CEditLengthPositive(this);
    m_height = new CEditLengthPositive(this);
    m_rescaleWidth = new QPushButton("<- Rescale to", this);
    m_rescaleHeight = new QPushButton("<- Rescale to", this);
    m_rescaleWidth->setObjectName("RescaleWidth");
    m_rescaleHeight->setObjectName("RescaleHeight");
    sizes->addWidget(new QLabel("Width:", this), 0, 0);
    sizes->addWidget(m_width, 0, 1);
    sizes->addWidget(new QLabel(QString::fromStdString(unit), this), 0, 2);
    sizes->addWidget(m_rescaleWidth, 0, 3);
    sizes->addWidget(new QLabel("Height:", this), 1, 0);
    sizes->addWidget(m_height, 1, 1);
    sizes->addWidget(new QLabel(QString::fromStdString(unit), this), 1, 2);
    sizes->addWidget(m_rescaleHeight, 1, 3);
    side->addLayout(sizes);

    m_vertices = new QCheckBox("Show Vertices", this);
    m_wholeFile = new QCheckBox("Show also the original vectorial file (dotted)", this);
    m_dontShow = new QCheckBox("Don't show again this dialog when opening a Vectorial file.", this);
    m_fit = new QPushButton("Fit To Screen Picture", this);
    m_manualFixButton = new QPushButton("Advanced: Abort and go to manually fix...", this);
    side->addWidget(m_vertices);
    side->addWidget(m_wholeFile);
    side->addWidget(m_fit);
    side->addWidget(m_dontShow);
    side->addWidget(m_manualFixButton);

    m_hint = new QLabel(kClickHint, this);
    m_importHint = new QLabel(exactlyOne ? kOnlyOneHint : kImportHint, this);
    for (QLabel* l : {m_hint, m_importHint}) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 1.3);
        l->setFont(f);
        l->setStyleSheet("color: rgb(0, 0, 255)");
        l->setWordWrap(true);
    }
    side->addWidget(m_hint);
    side->addWidget(m_importHint);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton("OK", this);
    m_cancel = new QPushButton("Cancel", this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    side->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addLayout(side);
    // Nearly the whole screen: the preview is what the user checks.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + kScreenInset / 2, area.top() + kScreenInset / 2, area.width() - kScreenInset,
                    area.height() - kScreenInset);
    }

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnListSelection(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(m_keep, &QPushButton::clicked, this, [this] { KeepSelected(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { Reload(); });
    connect(m_wholeFile, &QCheckBox::clicked, this, [this] { Reload(); });
    connect(m_rescaleWidth, &QPushButton::clicked, this, [this] { Rescale(true); });
    connect(m_rescaleHeight, &QPushButton::clicked, this, [this] { Rescale(false); });
    connect(m_fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    connect(m_vertices, &QCheckBox::clicked, this, [this](bool on) {
        m_preview->showVertexMarkers = on ? 1 : 0;
        m_preview->Redraw();
    });
    connect(m_dontShow, &QCheckBox::clicked, this,
            [] { GetReporter().ShowMessage(kDontShowInfo, kDontShowInfoText, MessageType::Information); });
    connect(m_manualFixButton, &QPushButton::clicked, this, [this] {
        m_manualFix = true;
        accept();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_logic.OkEnabled(m_list->count()))
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &CDialFilterScaleElements::reject);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_loadFailed = !m_logic.Load(false);
    QApplication::restoreOverrideCursor();
    Refit();
    FillList();
}

CDialFilterScaleElements::~CDialFilterScaleElements()
{
    m_preview->drawing = nullptr;
}

int CDialFilterScaleElements::exec()
{
    // No part to offer: the importer goes on as if the user had cancelled.
    if (m_loadFailed) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return CContextDialog::exec();
}

bool CDialFilterScaleElements::DontShowAgain() const
{
    return m_dontShow->isChecked();
}

void CDialFilterScaleElements::Refit()
{
    m_preview->viewExtents = m_logic.Working().extents;
    m_preview->ZoomExtents();
}

void CDialFilterScaleElements::Reload()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = m_logic.Load(m_wholeFile->isChecked());
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        m_loadFailed = true;
        CContextDialog::reject();
        return;
    }
    Refit();
    FillList();
}

int32_t CDialFilterScaleElements::SelectedId() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CDialFilterScaleElements::FillList()
{
    const int remembered = m_list->currentRow();
    m_list->blockSignals(true);
    m_list->clear();
    for (const CFilterScaleElementsLogic::Row& row : m_logic.Rebuild()) {
        auto* item = new QListWidgetItem(QString::fromStdString(row.text), m_list);
        item->setData(Qt::UserRole, row.id);
    }
    if (m_list->count() > 0) {
        m_list->setCurrentRow(std::clamp(remembered, 0, m_list->count() - 1));
        m_list->scrollToItem(m_list->currentItem());
    }
    m_list->blockSignals(false);
    OnListSelection();
}

void CDialFilterScaleElements::OnListSelection()
{
    m_logic.StyleSelection(SelectedId());
    ShowSizes();
    UpdateButtons();
    m_preview->Redraw();
}

void CDialFilterScaleElements::ShowSizes()
{
    if (const auto size = m_logic.ScaledSize(SelectedId())) {
        m_width->SetValue(size->first);
        m_height->SetValue(size->second);
    }
}

void CDialFilterScaleElements::UpdateButtons()
{
    const bool selected = m_list->currentRow() >= 0;
    for (QPushButton* b : {m_delete, m_keep, m_rescaleWidth, m_rescaleHeight})
        b->setEnabled(selected);
    m_restore->setEnabled(m_logic.Modified());
    m_ok->setEnabled(m_logic.OkEnabled(m_list->count()));
}

void CDialFilterScaleElements::DeleteSelected()
{
    if (!m_logic.Delete(SelectedId()))
        return;
    FillList();
}

void CDialFilterScaleElements::KeepSelected()
{
    if (!m_logic.KeepOnly(SelectedId()))
        return;
    FillList();
}

void CDialFilterScaleElements::Rescale(bool byWidth)
{
    const int32_t id = SelectedId();
    if (byWidth)
        m_logic.RescaleByWidth(id, m_width->GetValue());
    else
        m_logic.RescaleByHeight(id, m_height->GetValue());
    ShowSizes();
}

void CDialFilterScaleElements::OnPreviewClick()
{
    const double tol = m_preview->GetViewMapping().LengthToWorld(std::max(GetOptions().PickBoxSizePixel, 1));
    const CPoint2D& p = m_preview->pickedPoint;
    if (const std::optional<int32_t> id = m_logic.ElementAt(p.x, p.y, tol)) {
        for (int row = 0; row < m_list->count(); ++row)
            if (m_list->item(row)->data(Qt::UserRole).toInt() == *id) {
                m_list->setCurrentRow(row);
                m_list->scrollToItem(m_list->item(row));
                return;
            }
    }
    QApplication::beep();
}

void CDialFilterScaleElements::reject()
{
    if (m_list->count() > 0 && !GetReporter().AskYesNo(kExitWithoutSending, kExitWithoutSendingText))
        return;
    CContextDialog::reject();
}

void CDialFilterScaleElements::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the dialog: it ends what the preview was doing.
    if (event->key() == Qt::Key_Escape) {
        m_preview->EndRectanglePick();
        m_preview->Redraw();
        return;
    }
    if (event->key() == Qt::Key_Delete && m_list->hasFocus()) {
        DeleteSelected();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

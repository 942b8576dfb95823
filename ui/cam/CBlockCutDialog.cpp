// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CCuttingPath.h"

#include "ui/cam/CBlockCutDialog.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/WaitCursor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

CBlockCutDialog::CBlockCutDialog(int templateId, const QString& title, QWidget* parent)
    : CCutDialogBase(templateId, title, parent)
{
}

CBlockCutDialog::~CBlockCutDialog() = default;

QLabel* CBlockCutDialog::UnitLabel(int id)
{
    return Named(new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev()), this), id);
}

void CBlockCutDialog::BuildFrame(QBoxLayout* side, const CutPathButtonLabels& labels)
{
    // The menus come first because AddPathButtons hands the stored menus on to the code that lays
    // out the buttons.
    BuildCutMenus();
    const auto button = [this, side](int id, const QString& text) {
        QPushButton* b = NewButton(this, id, text);
        side->addWidget(b);
        return b;
    };
    AddPathButtons(
        button, [side](QWidget* box) { side->addWidget(box); }, labels);
    connect(button(2263, tr("Fit To Screen Picture")), &QPushButton::clicked, this,
            [this] { m_preview->ZoomExtents(); });
    AddHelpAndClose(this, side);
}

void CBlockCutDialog::CreatePath(const std::function<void()>& make)
{
    {
        // The inner block holds the wait cursor only while the controls are read and the path is
        // made; it is gone again before the refresh below.
        WaitCursorScope wait;
        ReadControls();
        make();
    }
    // The controls are filled again first so that values changed by make show, then the figures
    // and the fitted preview. UpdateControls comes last, when the outcome of make is known.
    FillControls();
    ShowPathFigures();
    RedrawPreview(true);
    UpdateControls();
}

void CBlockCutDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a pick in the preview, never the dialog.
    KeepKeysFromClosing(event);
}

// The model's headers come before Qt's, whose keyword macros they would meet.
#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CDrawContext.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/qt/QPainterDevice.h"

#include "ui/dialogs/CDialSelectClipboard.h"

#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <vector>

// Fits world into the picture at equal scales, draws the collection through a temporary device and
// then copies only the covered part onto a transparent image.
QImage DrawWorldPicture(CQVKCurves& curves, const CRect2D& world, int width, int height, ColorRef background,
                        QRect* covered)
{
    // At least one pixel each way, so that a collapsed frame still gives a valid image.
    width = std::max(width, 1);
    height = std::max(height, 1);
    CQImageDevice device(width, height);
    QImage empty(width, height, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    // A world without area cannot be scaled. The result is fully transparent and covered is not
    // written, so a caller that passes it should set it beforehand.
    if (world.Width() <= 0.0 || world.Height() <= 0.0)
        return empty;
    CViewMapping mapping;
    mapping.FitRect(CDeviceRect{0, 0, width, height}, world, true);
    // The part of the picture the world rectangle covers (equal scales leave
    // a strip on one side).
    const int left = std::clamp(mapping.ToDeviceX(world.left), 0, width);
    const int right = std::clamp(mapping.ToDeviceX(world.right), 0, width);
    const int top = std::clamp(std::min(mapping.ToDeviceY(world.top), mapping.ToDeviceY(world.bottom)), 0, height);
    const int bottom = std::clamp(std::max(mapping.ToDeviceY(world.top), mapping.ToDeviceY(world.bottom)), 0, height);
    // QRect's corner constructor includes its last pixel, hence the minus one: edges 0 and 200
    // become columns 0 to 199. The device rectangle below adds the one back.
    const QRect part(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (covered)
        *covered = part;
    device.FillSolidRect(DeviceRect{part.left(), part.top(), part.right() + 1, part.bottom() + 1}, background);
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.backgroundColor = background;
    dc.UpdateContrastColors();
    // The tables come from the collection being drawn, so its line patterns, hatches and layers
    // are its own and not those of an open drawing.
    dc.linePatterns = curves.GetLinePatternTable();
    dc.hatchStyles = curves.GetHatchStyleTable();
    dc.layers = curves.GetLayerTable();
    // End is called only after a Begin that succeeded; if Begin fails, the picture shows just the
    // background.
    if (dc.Begin()) {
        curves.DrawAll(dc);
        dc.End();
    }
    // What lies outside the covered part stays the dialog's own.
    QImage picture = device.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage clipped = empty;
    QPainter p(&clipped);
    p.drawImage(part, picture, part);
    return clipped;
}

std::unique_ptr<CQVKCurves> ReadClipboardPreview(const std::filesystem::path& file)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, nullptr))
        return nullptr;
    CMioMemFile memory(std::move(bytes), 0);
    auto curves = std::make_unique<CQVKCurves>();
    // A failed read discards the whole collection, so callers get either a complete one or null.
    if (!curves->ReadFromMemFile(memory, false, true, false, false))
        return nullptr;
    // Selection marks would show in the picture.
    curves->SelectAll(false, 1);
    return curves;
}

CPicturePreview::CPicturePreview(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(200, 150);
}

void CPicturePreview::SetPicture(QImage picture)
{
    m_picture = std::move(picture);
    update();
}

QRect CPicturePreview::PictureRect() const
{
    // The border is taken off on both sides, so contents 200 pixels wide leave 196 for the
    // picture.
    return contentsRect().adjusted(CDialSelectClipboard::kBorder, CDialSelectClipboard::kBorder,
                                   -CDialSelectClipboard::kBorder, -CDialSelectClipboard::kBorder);
}

void CPicturePreview::paintEvent(QPaintEvent* event)
{
    // The base class draws the box first; the picture then goes inside it, unscaled, which is why
    // UpdatePreview makes it the size of PictureRect.
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(PictureRect().topLeft(), m_picture);
}

CDialSelectClipboard::CDialSelectClipboard(QWidget* parent)
    : CDialSelectNameList(kTemplateId, "Select clipboard to Paste:", parent)
{
    setObjectName("CDialSelectClipboard");
    m_preview = new CPicturePreview(this);
    SetControlId(m_preview, kPreviewId);
    // The base constructor has put the list at position 0 and the buttons at 1, so inserting at 1
    // places the preview between them.
    m_layout->insertWidget(1, m_preview, 1);
    connect(List(), &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item)
            accept();
    });
    connect(List(), &QListWidget::itemSelectionChanged, this, [this] { UpdatePreview(); });
}

CDialSelectClipboard::~CDialSelectClipboard() = default;

void CDialSelectClipboard::AfterOpening()
{
    // With no names there is no row to select and no selection signal, so the preview is set
    // explicitly here.
    UpdatePreview();
}

// Rebuilds the preview from the file named after the selected row, in the folder set before the
// run. The file is read again at each call.
void CDialSelectClipboard::UpdatePreview()
{
    const std::string name = SelectedName();
    std::unique_ptr<CQVKCurves> curves =
        name.empty() || m_folder.empty() ? nullptr : ReadClipboardPreview(m_folder / (name + ".cpy"));
    // A file that cannot be read leaves the frame unpainted.
    if (!curves) {
        m_preview->SetPicture(QImage());
        return;
    }
    const QRect room = m_preview->PictureRect();
    QImage picture(std::max(room.width(), 1), std::max(room.height(), 1), QImage::Format_ARGB32_Premultiplied);
    // The whole picture gets the background, because DrawWorldPicture leaves the strips beside the
    // fitted extents transparent. An empty collection shows this plain background.
    picture.fill(QColor(RedOf(m_background), GreenOf(m_background), BlueOf(m_background)));
    if (curves->GetSize() > 0) {
        CRect2D box = curves->GetExtents(false);
        // A lone point or a straight horizontal or vertical line still gets a picture.
        const double side = std::max({box.Width(), box.Height(), 1.0});
        if (box.Width() <= 0.0)
            box.Inflate(side / 2, 0.0);
        if (box.Height() <= 0.0)
            box.Inflate(0.0, side / 2);
        // Comes after the zero sides are widened, since a percentage of zero would add no margin.
        box.InflatePercent(kMarginPercent);
        QPainter p(&picture);
        p.drawImage(0, 0, DrawWorldPicture(*curves, box, picture.width(), picture.height(), m_background));
    }
    m_preview->SetPicture(std::move(picture));
}

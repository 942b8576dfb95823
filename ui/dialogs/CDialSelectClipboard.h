#pragma once
// The list of named clipboards to paste from, with a picture of the chosen
// clipboard's entities read from its file. Also the drawing of a collection
// into a world rectangle of a frame that the named view list shares.

// The model's headers come before Qt's, whose keyword macros they would meet.
#include "core/geometry/CRect2D.h"
#include "platform/gdi/RenderDevice.h"

#include "ui/dialogs/CDialSelectObject.h"

#include <QFrame>
#include <QImage>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class CQVKCurves;

// A picture of width x height with curves drawn so that world fills as much
// of it as equal scales allow; only the part world covers is filled with
// background (and drawn). covered receives that part when given.
QImage DrawWorldPicture(CQVKCurves& curves, const CRect2D& world, int width, int height, ColorRef background,
                        QRect* covered = nullptr);

// The entities of a clipboard file (the collection block and the base point);
// none when the file cannot be read.
std::unique_ptr<CQVKCurves> ReadClipboardPreview(const std::filesystem::path& file);

// A frame that shows a picture inside its border, or nothing.
class CPicturePreview : public QFrame {
public:
    explicit CPicturePreview(QWidget* parent = nullptr);
    void SetPicture(QImage picture);
    const QImage& Picture() const { return m_picture; }
    // The room for the picture: the frame less its border.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

class CDialSelectClipboard : public CDialSelectNameList {
public:
    static constexpr int kTemplateId = 314;
    static constexpr int kPreviewId = 1018;
    // The picture's border inside the frame, in pixels.
    static constexpr int kBorder = 2;
    // How much the entities' extents grow on each side in the picture.
    static constexpr double kMarginPercent = 10.0;

    explicit CDialSelectClipboard(QWidget* parent = nullptr);
    ~CDialSelectClipboard() override;

    // Before the dialog runs: where the clipboard files are, and the CAD
    // background colour of the pictures.
    void SetClipboardFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
    void SetBackground(ColorRef colour) { m_background = colour; }

    CPicturePreview* Preview() const { return m_preview; }
    // The picture of the selected clipboard again.
    void UpdatePreview();

protected:
    void AfterOpening() override;

private:
    std::filesystem::path m_folder;
    ColorRef m_background = DeviceRgb(255, 255, 255);
    CPicturePreview* m_preview = nullptr;
};

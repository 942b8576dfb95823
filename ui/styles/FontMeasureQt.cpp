/*
 * Supplies a callback that draws "Pp" in a given face into an image and hands back one byte per
 * pixel, 1 for ink and 0 for paper; installing it passes it to the shared font size table.
 */
#include "ui/styles/FontMeasureQt.h"

#include <QFont>
#include <QImage>
#include <QPainter>

FontRenderHook MakeQtFontRenderHook()
{
    return [](const std::string& face, int width, int height, int charHeight, std::vector<uint8_t>& pixels) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            QFont font(QString::fromStdString(face));
            // The character height without the cell's internal leading: the em size.
            font.setPixelSize(charHeight);
            font.setWeight(QFont::Thin);
            font.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(font);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setPen(Qt::black);
            // drawText takes the baseline, so the ascent places the top of the text at row 0.
            painter.drawText(0, QFontMetrics(font).ascent(), QStringLiteral("Pp"));
        }
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y) {
            // Format_RGB32 stores 32 bits per pixel, which is what lets a scan line be read as
            // QRgb.
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                if (qGray(line[x]) < 128)
                    pixels[static_cast<std::size_t>(y) * width + x] = 1;
        }
        return true;
    };
}

void InstallQtFontMeasure()
{
    GetFontSizeFactors().SetRenderHook(MakeQtFontRenderHook());
}

#pragma once
// A push button drawn from one bitmap of four images side by side: normal,
// pressed, focused and disabled. The bitmap's standard button colours (black, dark
// grey, light grey, white) are drawn in the colours of the button's palette, and
// again when the palette changes.

#include <QImage>
#include <QPushButton>
#include <QString>

#include <vector>

class QPalette;

// The image a button shows: 1 pressed, else 2 focused, else 3 disabled, else 0.
int MappedButtonImage(bool pressed, bool focused, bool disabled);

// source with its standard button colours replaced: black by the button text
// colour, dark grey (128) by the shadow, light grey (192) by the button face and
// white by the light edge colour of palette.
QImage MapButtonColours(const QImage& source, const QPalette& palette);

// The four images of a bitmap, each a quarter of its width; none for a bitmap
// narrower than four pixels.
std::vector<QImage> SplitButtonImages(const QImage& bitmap);

class CMappedBitmapButton : public QPushButton {
public:
    static constexpr int kImageCount = 4;

    explicit CMappedBitmapButton(QWidget* parent = nullptr);

    // Loads the bitmap file; false, and no images (the button draws nothing), when
    // it cannot be read.
    bool LoadBitmap(const QString& file);
    // The button takes the size of one image.
    void SizeToContent();

    const QString& BitmapFile() const { return m_file; }
    int ImageCount() const { return static_cast<int>(m_images.size()); }
    // The image painting shows now.
    int CurrentImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_file;
    std::vector<QImage> m_images;
};

#pragma once
// The program's own push buttons: an icon beside the caption (flat until told
// otherwise, a toggle when checkable), a button with a picture whose one colour is
// see-through (plain or toggle), and picture buttons whose strip holds a picture for
// each look (normal, pressed or checked, under the mouse).

#include "ui/framework/ButtonRules.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

class CIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit CIconButton(QWidget* parent = nullptr);
    // 1 when the icon is empty (the button then has none), 0 otherwise.
    int SetIcon(const QIcon& icon, const QSize& size);
    void SetFlat(bool flat, bool repaint = true);
    bool IsFlat() const { return m_flat; }
    // Check-box mode only.
    void SetCheck(bool check, bool repaint = true);
    bool GetCheck() const { return isCheckable() && isChecked(); }
    bool IsHovering() const { return m_hovering; }
    // Where the icon and caption go in the button's present state.
    IconButtonLayout CurrentLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void EndHover();
    bool m_flat = true;
    bool m_hovering = false;
    QSize m_iconSize;
};

class CGradientButton : public QPushButton {
    Q_OBJECT
public:
    enum class Type { Plain = 1, Toggle = 7 };
    enum class TextStyle { None = 0, Ellipsis = 1, Centred = 2 };

    explicit CGradientButton(QWidget* parent = nullptr);
    void SetType(Type type);
    void SetTextStyle(TextStyle style);
    void SetBitmap(const QPixmap& bitmap, const QColor& transparent = QColor(255, 0, 255));
    // Toggle buttons only.
    void SetCheck(bool checked);
    bool IsChecked() const { return m_checked; }
    Type GetType() const { return m_type; }
    // The caption as drawn: cut with an ellipsis where it does not fit (style 1).
    QString ShownCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int CaptionLeft() const;
    Type m_type = Type::Plain;
    TextStyle m_textStyle = TextStyle::Centred;
    QPixmap m_bitmap;
    bool m_checked = false;
};

// A picture button from a strip of three: normal, pressed, under the mouse.
class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHoverButton(QWidget* parent = nullptr, int images = 3);
    // The strip; the button takes the size of one picture.
    bool LoadBitmaps(const QPixmap& strip);
    void SetToolTipText(const QString& text, bool activate = true);
    QSize ImageSize() const { return m_imageSize; }
    bool IsHovering() const { return m_hovering; }
    // The picture of the strip shown now.
    virtual int CurrentImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_images;
    QPixmap m_strip;
    QSize m_imageSize;
    bool m_hovering = false;
};

// A toggle picture button from a strip of four: normal, checked, under the mouse,
// checked under the mouse. The page keeps groups exclusive itself.
class CHoverButton2 : public CHoverButton {
    Q_OBJECT
public:
    explicit CHoverButton2(QWidget* parent = nullptr);
    void SetChecked(bool checked);
    bool GetChecked() const { return m_checked; }
    int CurrentImage() const override;

private:
    bool m_checked = false;
};

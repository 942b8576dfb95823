#pragma once
// Three small controls of the dialogs: a label in a described font, a coloured label
// that may act as a link, and a bar between two groups of controls that moves or
// resizes them when dragged.

#include <QCursor>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

// A label painted in a font given by face, height, weight and style flags.
class CFontStatic : public QLabel {
    Q_OBJECT
public:
    static constexpr unsigned kBold = 0x01;
    static constexpr unsigned kItalic = 0x02;
    static constexpr unsigned kUnderline = 0x04;
    static constexpr unsigned kStrikeOut = 0x08;
    static constexpr unsigned kAntialiased = 0x10;
    static constexpr unsigned kCentred = 0x20;
    static constexpr unsigned kRight = 0x80;

    explicit CFontStatic(QWidget* parent = nullptr);
    // Does not repaint: callers set the text and redraw afterwards.
    void SetFont(const QString& face, int height, const QColor& colour, unsigned styleFlags);
    // Each set bit switches its style on, a clear bit leaves it; the alignment is
    // always set again (centred, else right, else left).
    void SetFontStyle(unsigned flags);

    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    bool IsUnderline() const { return m_underline; }
    bool IsStrikeOut() const { return m_strikeOut; }
    Qt::Alignment TextAlignment() const { return m_alignment; }
    QFont DescribedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    bool m_antialiased = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QString m_face = QStringLiteral("Sans Serif");
    QColor m_colour = Qt::black;
    int m_height = 8;
};

// A label with its own colour, face and size; as a link it reports clicks and shows
// its own cursor. The setters return the label so that calls chain.
class CColorLinkStatic : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMaxFaceLength = 31;

    explicit CColorLinkStatic(QWidget* parent = nullptr);
    CColorLinkStatic& SetText(const QString& text);
    CColorLinkStatic& SetTextColor(const QColor& colour);
    CColorLinkStatic& SetFontSize(int size);
    CColorLinkStatic& SetFontName(const QString& face);
    CColorLinkStatic& SetLink(bool on);
    CColorLinkStatic& SetLinkCursor(const QCursor& cursor);
    bool IsLink() const { return m_link; }
    QColor TextColor() const { return m_colour; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyLook();
    QColor m_colour;
    bool m_link = false;
};

enum class SplitterOrientation { None = 0, Vertical = 1, Horizontal = 2 };

// Which edges of a listed control follow the bar. Flags: for a vertical bar 0x40
// the left edge, 0x80 the right edge; for a horizontal bar 0x10 the top and 0x20 the
// bottom edge. A control before the bar moves its first edge unless it holds the first
// flag and its second edge when it holds the second; one after the bar the other way.
namespace SplitterFlags {
inline constexpr int kLeft = 0x40;
inline constexpr int kRight = 0x80;
inline constexpr int kTop = 0x10;
inline constexpr int kBottom = 0x20;
}  // namespace SplitterFlags

struct SplitterEdges {
    bool first = false;   // left or top
    bool second = false;  // right or bottom
};
SplitterEdges SplitterEdgesThatMove(bool beforeBar, int flags, SplitterOrientation orientation);
// Whether the bar may stand at [first, second) within the limits (strictly inside).
bool SplitterPositionAllowed(int first, int second, int limitFirst, int limitSecond);

class CSplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit CSplitterBar(QWidget* parent = nullptr);
    void SetOrientation(SplitterOrientation orientation);
    SplitterOrientation Orientation() const { return m_orientation; }
    // id: the control's number in its dialog (CContextDialog::SetControlId).
    void AddLeftTopControl(int id, int flags);
    void AddRightBottomControl(int id, int flags);
    void UpdateDragLimits();
    QRect DragLimits() const { return m_limits; }

signals:
    // true when a drag starts, false when it ends.
    void DragStateChanged(bool dragging);
    void DragEnded();
    // The release point in the bar's coordinates.
    void SplitMoved(const QPoint& releasePoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        int id;
        int flags;
    };
    QWidget* Control(int id) const;
    void Add(std::vector<Entry>& list, int id, int flags, bool beforeBar);
    bool IsVertical() const { return m_orientation != SplitterOrientation::Horizontal; }

    SplitterOrientation m_orientation = SplitterOrientation::None;
    std::vector<Entry> m_before;
    std::vector<Entry> m_after;
    QPoint m_pressGlobal;
    QPoint m_pressTopLeft;
    bool m_dragging = false;
    QRect m_limits;  // in the parent's coordinates; empty until set
};

/*
 * Shows a palette as clickable cells and lets the user choose a colour index by mouse, by typing
 * or with the By buttons. CSelectColorLogic holds the state and the cell geometry; PaletteView
 * draws from it and forwards mouse hits to it. Changes made by mouse or button go through Refresh,
 * which copies the logic's text to the edit field and repaints, while typing goes from the field
 * into the logic. exec runs Prepare first, and OK passes the field's text to the logic once more
 * before confirming.
 */
#include "ui/styles/CDialSelectColor.h"

#include "core/settings/COpzioni.h"
#include "ui/framework/ShellWidgets.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor ToQColor(uint32_t c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A QRect built from two points includes both corners, so right and bottom count as part of the
// cell: left 10 and right 19 give a width of 10.
QRect ToQRect(const CellRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// Paints a white square whose half below the diagonal from top left to bottom right is black.
void DrawSplitSwatch(QPainter& p, const QRect& r)
{
    p.fillRect(r, Qt::white);
    const QPoint tri[3] = {r.topLeft(), r.bottomLeft(), r.bottomRight()};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(tri, 3);
}

// Draws the cells and reports hovering and changes through two callbacks. It keeps only a
// reference to the logic, which must outlive it.
class PaletteView : public QWidget {
public:
    PaletteView(CSelectColorLogic& logic, std::function<void(int)> hover, std::function<void()> changed)
        : m_logic(logic), m_hover(std::move(hover)), m_changed(std::move(changed))
    {
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // do nothing.
        setMouseTracking(true);
        setMinimumSize(345, 430);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int i = 1; i < 256; ++i) {
            const QRect r = ToQRect(m_logic.GetCellRect(i));
            // Index 7 is drawn half black and half white instead of in its palette colour.
            if (i == 7)
                DrawSplitSwatch(p, r);
            else
                p.fillRect(r, ToQColor(m_logic.m_palette.GetPaletteColor(i)));
            // The mark shows use by fills when the boundary choice is offered, and use by entities
            // otherwise.
            const bool used =
                m_logic.m_showByBoundary ? m_logic.m_palette.IsUsedByFills(i) : m_logic.m_palette.IsUsedByEntities(i);
            if (used) {
                p.setPen(QPen(Qt::white, 1));
                // XOR with white inverts the pixels beneath, so the cross contrasts with its cell:
                // on pure red it shows cyan.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.drawLine(r.center() - QPoint(3, 0), r.center() + QPoint(3, 0));
                p.drawLine(r.center() - QPoint(0, 3), r.center() + QPoint(0, 3));
                // Back to normal drawing, or the cells that follow would be XORed onto the widget
                // too.
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
        // Drawn after the cells, because the frame reaches beyond its own cell and a neighbour
        // could paint over it.
        if (m_under > 0) {
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(ToQRect(m_logic.GetCellRect(m_under)).adjusted(-2, -2, 2, 2));
        }
        const QRect bg = ToQRect(m_logic.m_backgroundFrame);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(bg);
        p.fillRect(bg.adjusted(1, 1, -1, -1), ToQColor(m_logic.m_backgroundColor));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int hit = m_logic.HitTest(e->position().toPoint().x(), e->position().toPoint().y());
        if (hit != m_under) {
            m_under = hit;
            m_hover(hit);
            update();
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const int hit = m_logic.HitTest(e->position().toPoint().x(), e->position().toPoint().y());
        if (hit > 0) {
            m_logic.ClickCell(hit);
            m_changed();
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Qt delivers a normal press before the double-click, so ClickCell has already run if a
        // cell was hit. The hit is passed on unchecked, and the logic's answer decides whether to
        // refresh.
        if (m_logic.DoubleClickCell(m_logic.HitTest(e->position().toPoint().x(), e->position().toPoint().y())))
            m_changed();
    }

private:
    CSelectColorLogic& m_logic;
    std::function<void(int)> m_hover;
    std::function<void()> m_changed;
    int m_under = -1;
};

}  // namespace

CDialSelectColor::CDialSelectColor(CColorPalette& palette, QWidget* parent) : CContextDialog(parent), m_logic(palette)
{
    setWindowTitle(tr("Select Color"));
    m_logic.m_chooseColor = [this](uint32_t start) -> std::optional<uint32_t> {
        const QColor c = QColorDialog::getColor(ToQColor(start), this);
        if (!c.isValid())
            return std::nullopt;
        return MakeRGB(c.red(), c.green(), c.blue());
    };
    m_logic.m_chooseFile = [this](bool save) {
        return ChooseDataFile(this, save, tr("Cad Colors file (*.cco)"), "cco");
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Custom colors list:")));
    m_view = new PaletteView(
        m_logic,
        [this](int hit) {
            // The labels are created further down; that works because this runs only on mouse
            // movement, after construction. A hit of zero or less means no cell and blanks both
            // texts.
            if (hit > 0) {
                const uint32_t c = m_logic.m_palette.GetPaletteColor(hit);
                m_indexText->setText(tr("Color index: %1").arg(hit));
                m_rgbText->setText(
                    QString::asprintf("Red, Green, Blue:    %i, %i, %i", GetRValue(c), GetGValue(c), GetBValue(c)));
            } else {
                m_indexText->clear();
                m_rgbText->clear();
            }
        },
        [this] { Refresh(); });
    layout->addWidget(m_view);
    m_indexText = new QLabel;
    m_rgbText = new QLabel;
    m_rgbText->setAlignment(Qt::AlignRight);
    auto* texts = new QHBoxLayout;
    texts->addWidget(m_indexText);
    texts->addWidget(m_rgbText);
    layout->addLayout(texts);

    auto* codeRow = new QHBoxLayout;
    m_byLayer = new QPushButton(tr("By Layer"));
    m_byBlock = new QPushButton(tr("By Block"));
    m_byBoundary = new QPushButton(tr("Da Edge"));
    codeRow->addWidget(m_byLayer);
    codeRow->addWidget(m_byBoundary);
    codeRow->addWidget(m_byBlock);
    codeRow->addWidget(new QLabel(tr("Sected color index:")));
    m_edit = new QLineEdit;
    codeRow->addWidget(m_edit);
    layout->addLayout(codeRow);

    auto* fileRow = new QHBoxLayout;
    auto* save = new QPushButton(tr("Save"));
    auto* load = new QPushButton(tr("Load"));
    auto* reset = new QPushButton(tr("Reset to default"));
    fileRow->addWidget(save);
    fileRow->addWidget(load);
    fileRow->addWidget(reset);
    layout->addLayout(fileRow);
    layout->addWidget(new QLabel(tr("Background color :  (double click to select a new color)")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons);

    connect(m_byLayer, &QPushButton::clicked, this, [this] {
        m_logic.PressByLayer();
        Refresh();
    });
    connect(m_byBlock, &QPushButton::clicked, this, [this] {
        m_logic.PressByBlock();
        Refresh();
    });
    connect(m_byBoundary, &QPushButton::clicked, this, [this] {
        m_logic.PressByBoundary();
        Refresh();
    });
    // textEdited fires for typing but not for setText, so Refresh does not loop back here. Only
    // the view is updated, which leaves the field and its cursor alone.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_logic.SetEditText(t.toStdString());
        m_view->update();
    });
    connect(save, &QPushButton::clicked, this, [this] { m_logic.Save(); });
    connect(load, &QPushButton::clicked, this, [this] {
        m_logic.Load();
        Refresh();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        m_logic.Reset();
        Refresh();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_help)
            m_help();
    });
}

void CDialSelectColor::Prepare()
{
    // Open comes first, so the visibility flags and the edit text are read from a logic that has
    // already been opened.
    m_logic.Open();
    m_byLayer->setVisible(m_logic.m_showByLayer != 0);
    m_byBlock->setVisible(m_logic.m_showByBlock != 0);
    m_byBoundary->setVisible(m_logic.m_showByBoundary != 0);
    Refresh();
}

int CDialSelectColor::exec()
{
    Prepare();
    return CContextDialog::exec();
}

void CDialSelectColor::Refresh()
{
    m_edit->setText(QString::fromStdString(m_logic.GetEditText()));
    m_view->update();
}

void CDialSelectColor::accept()
{
    // Picks up text set by code as well, since that raises no textEdited.
    m_logic.SetEditText(m_edit->text().toStdString());
    m_logic.Ok();
    CContextDialog::accept();
}

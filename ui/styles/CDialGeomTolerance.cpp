/*
 * Edits a tolerance frame in place: two tables map control ids to bytes and strings inside a
 * CToleranceFrameData, and both loading and input handling walk them. LoadControls copies the
 * frame to the controls; clicks and typing go back through OnCell and UpdateOk, which ends by
 * enabling or disabling OK. A click on a symbol or condition cell runs a small modal grid, and the
 * cell chosen there closes it. Changes reach m_frame at once and not on OK, so a caller has to
 * look at the result of exec() before taking Frame().
 */
#include "ui/styles/CDialGeomTolerance.h"

#include "ui/framework/ProgramFonts.h"
#include "ui/styles/ToleranceSymbols.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCellSize = 28;

// Where each cell of the dialog keeps its code in the frame.
struct ByteCell {
    int id;
    // Gives a reference into the frame passed in, so the same entry serves for reading and for
    // writing.
    uint8_t& (*at)(CToleranceFrameData&);
    bool toggles;  // diameter and projected zone switch between 0 and their mark
    uint8_t mark;
    bool symbol;  // asks in the symbol grid, else in the material condition row
};

// The ids must match those the dialog's constructor computes. The first index is the row and the
// second the column: 2018 + 4 * 2 + 1 = 2027 is datumModifier[1][2], the third datum of the second
// row.
const std::array<ByteCell, 17>& ByteCells()
{
    using F = CToleranceFrameData;
    static const std::array<ByteCell, 17> cells = {{
        {2000, [](F& f) -> uint8_t& { return f.rowSymbol[0]; }, false, 0, true},
        {2001, [](F& f) -> uint8_t& { return f.rowSymbol[1]; }, false, 0, true},
        {2002, [](F& f) -> uint8_t& { return f.toleranceDiameter[0][0]; }, true, 'n', false},
        {2003, [](F& f) -> uint8_t& { return f.toleranceDiameter[1][0]; }, true, 'n', false},
        {2008, [](F& f) -> uint8_t& { return f.toleranceDiameter[0][1]; }, true, 'n', false},
        {2009, [](F& f) -> uint8_t& { return f.toleranceDiameter[1][1]; }, true, 'n', false},
        {2006, [](F& f) -> uint8_t& { return f.toleranceModifier[0][0]; }, false, 0, false},
        {2007, [](F& f) -> uint8_t& { return f.toleranceModifier[1][0]; }, false, 0, false},
        {2012, [](F& f) -> uint8_t& { return f.toleranceModifier[0][1]; }, false, 0, false},
        {2013, [](F& f) -> uint8_t& { return f.toleranceModifier[1][1]; }, false, 0, false},
        {2018, [](F& f) -> uint8_t& { return f.datumModifier[0][0]; }, false, 0, false},
        {2019, [](F& f) -> uint8_t& { return f.datumModifier[1][0]; }, false, 0, false},
        {2022, [](F& f) -> uint8_t& { return f.datumModifier[0][1]; }, false, 0, false},
        {2023, [](F& f) -> uint8_t& { return f.datumModifier[1][1]; }, false, 0, false},
        {2026, [](F& f) -> uint8_t& { return f.datumModifier[0][2]; }, false, 0, false},
        {2027, [](F& f) -> uint8_t& { return f.datumModifier[1][2]; }, false, 0, false},
        {2029, [](F& f) -> uint8_t& { return f.projectedZone; }, true, 'p', false},
    }};
    return cells;
}

struct TextCell {
    int id;
    std::string& (*at)(CToleranceFrameData&);
};

// Same scheme for the line edits: 2016 + 4 * 1 + 0 = 2020 is datum[0][1]. Height and datum
// identifier stand outside the two rows.
const std::array<TextCell, 12>& TextCells()
{
    using F = CToleranceFrameData;
    static const std::array<TextCell, 12> cells = {{
        {2004, [](F& f) -> std::string& { return f.toleranceValue[0][0]; }},
        {2005, [](F& f) -> std::string& { return f.toleranceValue[1][0]; }},
        {2010, [](F& f) -> std::string& { return f.toleranceValue[0][1]; }},
        {2011, [](F& f) -> std::string& { return f.toleranceValue[1][1]; }},
        {2016, [](F& f) -> std::string& { return f.datum[0][0]; }},
        {2017, [](F& f) -> std::string& { return f.datum[1][0]; }},
        {2020, [](F& f) -> std::string& { return f.datum[0][1]; }},
        {2021, [](F& f) -> std::string& { return f.datum[1][1]; }},
        {2024, [](F& f) -> std::string& { return f.datum[0][2]; }},
        {2025, [](F& f) -> std::string& { return f.datum[1][2]; }},
        {1897, [](F& f) -> std::string& { return f.height; }},
        {2028, [](F& f) -> std::string& { return f.datumIdentifier; }},
    }};
    return cells;
}

}  // namespace

// --- cell -------------------------------------------------------------------------------------

CToleranceCell::CToleranceCell(int id, QWidget* parent) : QWidget(parent)
{
    CContextDialog::SetControlId(this, id);
    setFixedSize(kCellSize, kCellSize);
    setCursor(Qt::PointingHandCursor);
}

void CToleranceCell::SetCode(uint8_t code)
{
    m_code = code;
    update();
}

void CToleranceCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it is
    // shrunk to keep them inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_code == 0)
        return;
    // The fonts are installed on the first painting of a cell with a code that finds the face
    // missing; the second test below sees whether that helped.
    if (!QFontDatabase::families().contains(QString::fromLatin1(kFace)))
        GetProgramFonts().Install();
    // Without the program's symbol face the codes are drawn as pictures; a
    // stand-in face would show their letters instead.
    if (!QFontDatabase::families().contains(QString::fromLatin1(kFace))) {
        p.drawImage(QPoint(0, 0), DrawToleranceCellPicture(m_code, width(), height()));
        // The picture starts at the corner and has the full cell size, so the border is drawn
        // again on top of it.
        p.setPen(Qt::gray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    QFont font(QString::fromLatin1(kFace));
    // Half the cell height, 14 pixels for a cell of 28; the lower bound keeps the size above zero,
    // which QFont requires.
    font.setPixelSize(std::max(height() / 2, 1));
    font.setWeight(QFont::Thin);
    font.setStyleStrategy(QFont::PreferQuality);
    p.setFont(font);
    p.setPen(Qt::black);
    const QString text(QChar(static_cast<char16_t>(m_code)));
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // Centred across; the base line a quarter of the height above the bottom.
    p.drawText(QPointF((width() - advance) / 2.0, height() - height() / 4.0), text);
}

void CToleranceCell::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the cell cancels the click. An empty onClick is tested because calling an
    // empty std::function throws.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

// --- grids ------------------------------------------------------------------------------------

CDialCodeGrid::CDialCodeGrid(int templateId, const QString& title, const std::vector<uint8_t>& codes, int columns,
                             QWidget* parent)
    : CContextDialog(templateId, parent)
{
    setWindowTitle(title);
    auto* grid = new QGridLayout(this);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto* cell = new CToleranceCell(2015 + static_cast<int>(i), this);
        cell->SetCode(codes[i]);
        const uint8_t code = codes[i];
        // The code is captured by value, since the handler runs long after the loop. It is stored
        // before accept() so that Chosen() is ready when exec() returns.
        cell->onClick = [this, code] {
            m_chosen = code;
            accept();
        };
        m_cells.push_back(cell);
        // Fills row by row: with five columns, index 7 lands in row 1, column 2. columns must not
        // be zero.
        grid->addWidget(cell, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
}

const std::vector<uint8_t>& CDialToleranceSymbol::Codes()
{
    // Fifteen codes make three full rows of five. The closing 0 is a real choice that empties the
    // cell, not an end mark.
    static const std::vector<uint8_t> codes = {'j', 'r', 'i', 'f', 'b', 'a', 'g', 'c', 'e', 'u', 'd', 'k', 'h', 't', 0};
    return codes;
}

CDialToleranceSymbol::CDialToleranceSymbol(QWidget* parent)
    : CDialCodeGrid(454, QStringLiteral("Tolerance Symbol"), Codes(), 5, parent)
{
    setObjectName(QStringLiteral("CDialToleranceSymbol"));
}

const std::vector<uint8_t>& CDialMaterialCondition::Codes()
{
    // Three conditions and the 0 that clears the cell, in a single row of four.
    static const std::vector<uint8_t> codes = {'m', 'l', 's', 0};
    return codes;
}

CDialMaterialCondition::CDialMaterialCondition(QWidget* parent)
    : CDialCodeGrid(455, QStringLiteral("Material Condition"), Codes(), 4, parent)
{
    setObjectName(QStringLiteral("CDialMaterialCondition"));
}

// --- frame dialog -----------------------------------------------------------------------------

CDialGeomTolerance::CDialGeomTolerance(QWidget* parent) : CContextDialog(kDialogId, parent)
{
    setObjectName(QStringLiteral("CDialGeomTolerance"));
    setWindowTitle(QStringLiteral("Geometric Tolerance"));
    // A public function object, so a caller can replace the modal run with its own answer.
    // Chosen() is 0 both before a click and after the empty cell is clicked, so the dialog's
    // result has to tell a cancel from a cleared cell.
    runGrid = [](CDialCodeGrid& grid) -> std::optional<uint8_t> {
        if (grid.exec() != QDialog::Accepted)
            return std::nullopt;
        return grid.Chosen();
    };
    const auto cell = [this](int id) {
        auto* c = new CToleranceCell(id, this);
        c->onClick = [this, id] { OnCell(id); };
        m_cells.push_back(c);
        return c;
    };
    const auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        // Each change of text goes straight into the frame through UpdateOk, which also updates
        // the OK button.
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
        m_edits.push_back(e);
        return e;
    };
    auto* grid = new QGridLayout;
    // Thirteen heads for thirteen columns: one symbol, two tolerances of three controls and three
    // datums of two. Empty heads stand over the controls that share the title to their left.
    const QStringList heads = {QStringLiteral("Sym"),
                               QStringLiteral("Tolerance 1"),
                               QString(),
                               QString(),
                               QStringLiteral("Tolerance 2"),
                               QString(),
                               QString(),
                               QStringLiteral("Datum 1"),
                               QString(),
                               QStringLiteral("Datum 2"),
                               QString(),
                               QStringLiteral("Datum 3"),
                               QString()};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c], this), 0, c);
    // Ids of the second row are one above those of the first, and grid row 0 holds the heads. For
    // r = 1 and d = 2 the datum edit is 2025 and its modifier cell 2027.
    for (int r = 0; r < 2; ++r) {
        int c = 0;
        grid->addWidget(cell(2000 + r), r + 1, c++);
        grid->addWidget(cell(2002 + r), r + 1, c++);
        grid->addWidget(edit(2004 + r), r + 1, c++);
        grid->addWidget(cell(2006 + r), r + 1, c++);
        grid->addWidget(cell(2008 + r), r + 1, c++);
        grid->addWidget(edit(2010 + r), r + 1, c++);
        grid->addWidget(cell(2012 + r), r + 1, c++);
        for (int d = 0; d < 3; ++d) {
            grid->addWidget(edit(2016 + 4 * d + r), r + 1, c++);
            grid->addWidget(cell(2018 + 4 * d + r), r + 1, c++);
        }
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Height :"), edit(1897));
    form->addRow(QStringLiteral("Projected Tolerance Zone :"), cell(2029));
    form->addRow(QStringLiteral("Datum identifier :"), edit(2028));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Has to be set before LoadControls() below, whose UpdateOk() gives the button its first
    // state.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    SetControlId(m_ok, 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(form);
    layout->addWidget(buttons);
    LoadControls();
}

QWidget* CDialGeomTolerance::Control(int id) const
{
    // Searches nested children too and takes the first match, so ids have to be unique among the
    // widgets alive under the dialog.
    for (QWidget* w : findChildren<QWidget*>())
        if (ControlId(w) == id)
            return w;
    return nullptr;
}

void CDialGeomTolerance::SetFrame(const CToleranceFrameData& frame)
{
    m_frame = frame;
    LoadControls();
}

int CDialGeomTolerance::exec()
{
    // Shows m_frame as it stands now, so the controls agree with it on each run.
    LoadControls();
    return CContextDialog::exec();
}

void CDialGeomTolerance::LoadControls()
{
    // The cast is unchecked: an id in ByteCells() must belong to a CToleranceCell.
    for (const ByteCell& b : ByteCells())
        if (auto* c = static_cast<CToleranceCell*>(Control(b.id)))
            c->SetCode(b.at(m_frame));
    for (const TextCell& t : TextCells())
        if (auto* e = qobject_cast<QLineEdit*>(Control(t.id))) {
            // Without the block, setText would run UpdateOk, which copies all edits into the
            // frame. Loading 2004 would then overwrite the new value for 2005 with the old text
            // still shown there.
            const QSignalBlocker block(e);
            e->setText(QString::fromStdString(t.at(m_frame)));
        }
    UpdateOk();
}

void CDialGeomTolerance::UpdateOk()
{
    // Texts are copied first, because IsEmpty() below judges the frame and not the controls.
    for (const TextCell& t : TextCells())
        if (auto* e = qobject_cast<QLineEdit*>(Control(t.id)))
            t.at(m_frame) = e->text().toStdString();
    if (m_ok)
        m_ok->setEnabled(!m_frame.IsEmpty());
}

void CDialGeomTolerance::OnCell(int id)
{
    for (const ByteCell& b : ByteCells()) {
        if (b.id != id)
            continue;
        // A reference into m_frame, so the assignments below change the frame itself.
        uint8_t& code = b.at(m_frame);
        if (b.toggles) {
            // A toggle goes from 0 to its mark and from its mark back to 0, without asking.
            code = code == 0 ? b.mark : 0;
        } else if (b.symbol) {
            // The grid lives inside this branch on purpose of lookup: it is a child of the dialog
            // and its cells take ids from 2015 up, which overlap the frame's. It is destroyed
            // before Control(id) searches below.
            CDialToleranceSymbol grid(this);
            // No value means the grid was closed without a choice and the old code stays; a value
            // of 0 clears the cell.
            if (const std::optional<uint8_t> chosen = runGrid(grid))
                code = *chosen;
        } else {
            CDialMaterialCondition grid(this);
            if (const std::optional<uint8_t> chosen = runGrid(grid))
                code = *chosen;
        }
        static_cast<CToleranceCell*>(Control(id))->SetCode(code);
    }
    UpdateOk();
}

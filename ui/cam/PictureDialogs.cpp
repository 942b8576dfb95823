// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/HotwireMessages.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

#include "ui/cam/PictureDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Red sits in the lowest byte, the order ColourFromValue expects, so this becomes QColor(255, 0,
// 0).
constexpr uint32_t kPureRed = 0x0000FF;
constexpr int kTextPointSize = 18;

// Besides the object name, the id is registered with CContextDialog, which ShowItem relies on to
// address a control by number.
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    CContextDialog::SetControlId(widget, id);
    return widget;
}

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
// whichever has the focus. Turning it off leaves Enter to a button explicitly made the default.
QPushButton* Button(QWidget* parent, int id, const QString& text)
{
    auto* b = Named(new QPushButton(text, parent), id);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Unpacks a value with red in the low byte, then green, then blue; bits above 24 are ignored. For
// example 0x0080FF gives red 255, green 128, blue 0.
QColor ColourFromValue(uint32_t value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Lays out what both picture dialogs share: a column for texts, the preview, and a column for
// controls. The two columns stay empty here; the derived constructors fill them.
CPictureDialogBase::CPictureDialogBase(int templateId, const CQVKCurves* curves, QWidget* parent)
    : CContextDialog(templateId, parent), m_drawing(std::make_unique<CCadDrawing>())
{
    setSizeGripEnabled(true);
    // The drawing needs a collection before GetCurves() can be used below. With null curves it
    // stays empty and the picture shows nothing.
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    // Copies: what the caller changes later does not reach the picture.
    if (curves != nullptr) {
        for (int i = 0; i < curves->GetSize(); ++i)
            m_drawing->GetCurves()->InsertCurveCopy(curves->GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    }
    m_preview = new CChildCadViewer(this);
    m_preview->setObjectName("ctl1018");
    m_preview->showHelpLine = 0;
    m_preview->showCoordinates = 1;
    m_preview->setMinimumSize(200, 150);
    // The viewer only borrows the drawing; m_drawing remains the owner.
    m_preview->drawing = m_drawing.get();
    auto* layout = new QVBoxLayout(this);
    m_texts = new QVBoxLayout;
    layout->addLayout(m_texts);
    // The stretch factor gives spare height to the preview rather than to the texts or buttons.
    layout->addWidget(m_preview, 1);
    m_controls = new QVBoxLayout;
    layout->addLayout(m_controls);
}

// Defined here because destroying the unique_ptr needs the complete CCadDrawing type, which this
// file includes.
CPictureDialogBase::~CPictureDialogBase() = default;

// Adds a wrapped label below the earlier ones, so the order of calls is the order on screen. The
// label is returned for callers that change its text or colour later.
QLabel* CPictureDialogBase::AddColouredText(int id, const QString& text, const QColor& colour)
{
    auto* label = Named(new QLabel(text, this), id);
    label->setWordWrap(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(kTextPointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    m_texts->addWidget(label);
    return label;
}

// Leaves a margin of 10 on each side: a free area of 1920 x 1040 at 0,0 gives 1900 x 1020 at
// 10,10. The zoom comes after the resizing so that the fit is made for the new size.
void CPictureDialogBase::PlaceAndFit()
{
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
    m_preview->ZoomExtents();
}

// Accepting the event here keeps Escape from QDialog, which would turn it into reject(). Keys
// pressed together with Alt are swallowed as well.
void CPictureDialogBase::keyPressEvent(QKeyEvent* event)
{
    // Only the buttons end these questions.
    if (event->key() == Qt::Key_Escape || (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

// Ignoring the event keeps the dialog open when the window's close button is used.
void CPictureDialogBase::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

CDialUnresolvedGeometry::CDialUnresolvedGeometry(const CQVKCurves* curves, QWidget* parent)
    : CPictureDialogBase(kTemplateId, curves, parent)
{
    setWindowTitle(tr("Unresolved geometry"));
    const QColor red = ColourFromValue(kPureRed);
    AddColouredText(
        2240, tr("At a first analysis the curves displayed in the 2D picture cannot create a valid Contour."), red);
    AddColouredText(2241, tr("Please select the option you want to apply:"), red);
    m_choices = Named(new QComboBox(this), 2477);
    const QString choices[] = {tr("DON'T apply further processing to these curves"),
                               tr("DON'T apply further processing to these and next curves of the file"),
                               tr("APPLY further processing to these curves"),
                               tr("APPLY apply further processing to these and next curves of the file")};
    // Each entry's data equals its index. The two DON'T entries must stay ahead of the two APPLY
    // entries, because UpdatePrecision() separates them with a single comparison.
    for (int i = 0; i < 4; ++i)
        m_choices->addItem(choices[i], i);
    m_precisionLabel = Named(new QLabel(tr("Precision of further processing:"), this), 2015);
    m_precisions = Named(new QComboBox(this), 2478);
    const QString precisions[] = {tr("Very Low"), tr("Low"), tr("Medium"), tr("High"), tr("Very High")};
    for (int i = 0; i < 5; ++i)
        m_precisions->addItem(precisions[i], i);
    auto* row = new QHBoxLayout;
    m_controls->addLayout(row);
    row->addWidget(m_choices, 1);
    row->addWidget(m_precisionLabel);
    row->addWidget(m_precisions);
    auto* fit = Button(this, 2263, tr("Fit To Screen Picture"));
    auto* ok = Button(this, 1, tr("OK"));
    // With auto-default off on the others, Enter confirms the dialog.
    ok->setDefault(true);
    auto* help = Button(this, 9, tr("&Help"));
    for (QPushButton* b : {fit, ok, help})
        row->addWidget(b);
    // Connected after the lists are filled: the first addItem moves the index from -1 to 0, and an
    // earlier connection would run UpdatePrecision() and overwrite choice.
    connect(m_choices, &QComboBox::currentIndexChanged, this, [this] { UpdatePrecision(); });
    connect(fit, &QPushButton::clicked, this, [this] { Preview()->ZoomExtents(); });
    connect(ok, &QPushButton::clicked, this, &CDialUnresolvedGeometry::accept);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

// Puts choice and precision into the lists when the dialog starts, so a caller can set them after
// construction.
void CDialUnresolvedGeometry::OnInitDialog()
{
    CPictureDialogBase::OnInitDialog();
    // Clamping keeps a stray value from leaving the list without a selection: with four entries, 7
    // becomes 3 and -1 becomes 0.
    m_choices->setCurrentIndex(std::clamp(choice, 0, m_choices->count() - 1));
    m_precisions->setCurrentIndex(std::clamp(precision, 0, m_precisions->count() - 1));
    PlaceAndFit();
    // Needed even though the list has a handler: if the wanted index is already current, no change
    // signal comes and the precision controls would keep their old visibility.
    UpdatePrecision();
}

// Copies the selection into choice at every change and shows the precision controls only for the
// APPLY entries.
void CDialUnresolvedGeometry::UpdatePrecision()
{
    choice = m_choices->currentIndex();
    const bool apply = choice >= kFirstApplyChoice;
    m_precisionLabel->setVisible(apply);
    m_precisions->setVisible(apply);
}

// Precision is stored here only, and also while its list is hidden, so a caller should look at
// choice first.
void CDialUnresolvedGeometry::accept()
{
    choice = m_choices->currentIndex();
    precision = m_precisions->currentIndex();
    CPictureDialogBase::accept();
}

// Builds the question with an empty label; OnInitDialog() puts in the text, caption and final
// colour.
CDialPictureQuestion::CDialPictureQuestion(const CQVKCurves* curves, QWidget* parent)
    : CPictureDialogBase(kTemplateId, curves, parent)
{
    m_question = AddColouredText(2240, QString(), ColourFromValue(textColour));
    auto* row = new QHBoxLayout;
    m_controls->addLayout(row);
    auto* fit = Button(this, 2263, tr("Fit To Screen Picture"));
    auto* help = Button(this, 9, tr("&Help"));
    auto* yes = Button(this, 1, tr("Yes"));
    auto* no = Button(this, 2, tr("No"));
    auto* yesNext = Button(this, 3, tr("Yes, also to Next cases"));
    auto* noNext = Button(this, 4, tr("No, also to Next cases"));
    for (QPushButton* b : {fit, help, yes, no, yesNext, noNext})
        row->addWidget(b);
    connect(fit, &QPushButton::clicked, this, [this] { Preview()->ZoomExtents(); });
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    // The answer codes are not the button ids. No is 0 and Yes is 2, and adding 1 extends either
    // to the next cases, so Yes has id 1 but answers 2.
    connect(no, &QPushButton::clicked, this, [this] { Answer(0); });
    connect(noNext, &QPushButton::clicked, this, [this] { Answer(1); });
    connect(yes, &QPushButton::clicked, this, [this] { Answer(2); });
    connect(yesNext, &QPushButton::clicked, this, [this] { Answer(3); });
}

// Applies the members a caller may set between construction and showing.
void CDialPictureQuestion::OnInitDialog()
{
    CPictureDialogBase::OnInitDialog();
    setWindowTitle(caption);
    m_question->setText(question);
    // The constructor coloured the label with the initial textColour, so the colour is set again
    // from the current value.
    QPalette palette = m_question->palette();
    palette.setColor(QPalette::WindowText, ColourFromValue(textColour));
    m_question->setPalette(palette);
    PlaceAndFit();
    // Hiding both next-case buttons leaves 0 and 2 as the only answers the user can give.
    if (nextCasesAllowed == 0) {
        ShowItem(3, false);
        ShowItem(4, false);
    }
}

// Stores the answer before closing, so it can be read once exec() returns. The dialog result tells
// only yes from no: 2 and 3 accept, 0 and 1 reject. Whether the next cases are included is known
// from answer alone.
void CDialPictureQuestion::Answer(int value)
{
    answer = value;
    if (value >= 2)
        accept();
    else
        reject();
}

/*
 * Asks for an image file and for the way its size is set, and closes with OK only after the file
 * was decoded and the size passed a check. Typing a name merely tests it, while Browse and OK
 * decode the image through Preview(true), which fills the width and height boxes and remembers the
 * name in m_loadedFile. accept compares that name with the file box to see whether decoding is
 * still due. The enabled state of the OK button carries Preview's outcome back to accept.
 */
#include "ui/raster/CDialAddBackgroundImage.h"

#include "core/geometry/GeometryTolerances.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr const char* kFilter =
    "GIF file (*.gif);;Bitmap file (*.bmp);;TIF file (*.tif);;PCX file (*.pcx);;PNG file (*.png);;TGA file(*.tga);;"
    "JPEG file(*.jpg)";
constexpr double kLargestSize = 1e9;
}  // namespace

// A unit factor that is zero, negative or not a number fails the comparison and becomes 1.
CDialAddBackgroundImage::CDialAddBackgroundImage(double unitFactor, const std::string& unitAbbrev, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_unitFactor(unitFactor > 0.0 ? unitFactor : 1.0)
{
    setWindowTitle("Add Background Image");
    auto* grid = new QGridLayout(this);
    m_file = new QLineEdit(this);
    m_browse = new QPushButton("<- Browse", this);
    grid->addWidget(m_file, 0, 0, 1, 3);
    grid->addWidget(m_browse, 0, 3);
    m_modes = new QButtonGroup(this);
    const char* texts[] = {"Use original Image DPI", "Manual calibration after adding the image",
                           "Image Width = ", "Image Height = "};
    // The index is the button's id, and Mode casts that id to BackgroundImageMode, so the order of
    // the texts must follow the enum. It also sets the grid row: ids 2 and 3 land on rows 3 and 4,
    // where the width and height boxes are placed.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(texts[i], this);
        m_modes->addButton(b, i);
        grid->addWidget(b, 1 + i, 0);
    }
    m_modes->button(0)->setChecked(true);
    auto makeSize = [this]() {
        auto* e = new QDoubleSpinBox(this);
        e->setDecimals(2);
        e->setRange(0.0, kLargestSize);
        return e;
    };
    m_width = makeSize();
    m_height = makeSize();
    grid->addWidget(m_width, 3, 1);
    grid->addWidget(new QLabel(QString::fromStdString(unitAbbrev), this), 3, 2);
    grid->addWidget(m_height, 4, 1);
    grid->addWidget(new QLabel(QString::fromStdString(unitAbbrev), this), 4, 2);
    m_reason = new QLabel(this);
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet("color: rgb(255, 0, 0)");
    grid->addWidget(m_reason, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 4);

    // Held in a replaceable function so that another source can supply the name. The file box of
    // Qt returns an empty string on cancel, which the Browse handler takes as no change.
    chooseFile = [this](const std::string& current) {
        return QFileDialog::getOpenFileName(this, windowTitle(), QString::fromStdString(current), kFilter)
            .toStdString();
    };
    lengthTolerance = [] { return ModelLengthTolerance(); };
    // Typing does not decode, as that would read a file at each keystroke.
    connect(m_file, &QLineEdit::textChanged, this, [this] { Preview(false); });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const std::string chosen = chooseFile ? chooseFile(FileName()) : std::string();
        if (chosen.empty())
            return;
        // Without the block, setText would run Preview(false) through textChanged just before the
        // full Preview below.
        m_file->blockSignals(true);
        m_file->setText(QString::fromStdString(chosen));
        m_file->blockSignals(false);
        Preview(true);
    });
    connect(m_modes, &QButtonGroup::idClicked, this, [this] { UpdateEdits(); });
    connect(m_ok, &QPushButton::clicked, this, &CDialAddBackgroundImage::accept);
    connect(cancel, &QPushButton::clicked, this, &CDialAddBackgroundImage::reject);
    // Setting a button checked in code does not send idClicked, so the edits get their first state
    // from this call.
    UpdateEdits();
    Preview(false);
}

std::string CDialAddBackgroundImage::FileName() const
{
    return m_file->text().toStdString();
}

BackgroundImageMode CDialAddBackgroundImage::Mode() const
{
    // checkedId is -1 when no button is checked; that counts as mode 0.
    return static_cast<BackgroundImageMode>(std::max(m_modes->checkedId(), 0));
}

double CDialAddBackgroundImage::ImageWidth() const
{
    return m_width->value();
}

double CDialAddBackgroundImage::ImageHeight() const
{
    return m_height->value();
}

QAbstractButton* CDialAddBackgroundImage::ModeButton(BackgroundImageMode mode) const
{
    return m_modes->button(static_cast<int>(mode));
}

// At most one size box is open for typing; for the first two modes both are disabled but still
// show the sizes Preview put there.
void CDialAddBackgroundImage::UpdateEdits()
{
    m_width->setEnabled(Mode() == BackgroundImageMode::GivenWidth);
    m_height->setEnabled(Mode() == BackgroundImageMode::GivenHeight);
}

// Without loading, OK follows the test of the name alone, and the sizes and m_loadedFile stay
// those of the last decoded image.
void CDialAddBackgroundImage::Preview(bool load)
{
    const bool usable = IsUsableImageFile(FileName());
    m_reason->clear();
    if (!load) {
        m_ok->setEnabled(usable);
        return;
    }
    // Off until decoding succeeds, so each early return below leaves OK disabled for accept to
    // see.
    m_ok->setEnabled(false);
    WaitCursorScope wait;
    std::string reason;
    // The reason stays empty when the name is not usable, since no decoding is tried; the message
    // below then falls back to a general text.
    const std::optional<BackgroundImageSize> size =
        usable ? PreviewBackgroundImage(FileName(), m_unitFactor, reason) : std::nullopt;
    wait.End();
    if (!size) {
        // Said, not left to guess: the image layer's reason under the file name.
        m_reason->setText(QString::fromStdString(reason.empty() ? FileName() + ": the file cannot be read" : reason));
        return;
    }
    m_width->setValue(size->width);
    m_height->setValue(size->height);
    // Set only on success, together with the sizes, so the name and the shown sizes belong to the
    // same image.
    m_loadedFile = FileName();
    m_ok->setEnabled(true);
}

// Tests the button's state itself because accept can also be called without a click on OK.
void CDialAddBackgroundImage::accept()
{
    if (!m_ok->isEnabled())
        return;
    // A typed name is decoded now, so that a file that is no image is said here.
    if (m_loadedFile != FileName()) {
        Preview(true);
        if (!m_ok->isEnabled())
            return;
    }
    // Zero means the size is accepted. Code 64007 points to the width and any other code to the
    // height; the dialog then stays open with the focus in that box.
    const int refused = CheckBackgroundImageSize(Mode(), ImageWidth(), ImageHeight(),
                                                 lengthTolerance ? lengthTolerance() : ModelLengthTolerance());
    if (refused != 0) {
        QDoubleSpinBox* edit = refused == 64007 ? m_width : m_height;
        edit->setFocus();
        GetReporter().ShowMessage(refused,
                                  refused == 64007 ? "Wrong value for Image Width parameter"
                                                   : "Wrong value for Image Height parameter",
                                  MessageType::Error);
        return;
    }
    CContextDialog::accept();
}

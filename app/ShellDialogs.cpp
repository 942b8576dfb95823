/*
 * Builds the small windows of the start-up: language choice, splash, job panel and About box. The
 * panel does no work itself; it maps button ids to functions handed in by its creator and disables
 * the jobs that have none. The language dialog keeps its answer for the caller to read after it
 * closes, while the splash deletes itself on closing.
 */
#include "app/ShellDialogs.h"

#include "platform/base/ProcessStarter.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/LabelsAndSplitter.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

CDialLanguage::CDialLanguage(QWidget* parent) : QDialog(parent), m_combo(new QComboBox(this))
{
    setObjectName("LanguageDialog");
    setWindowTitle("Language");
    m_combo->setObjectName("LanguageCombo");
    m_combo->addItems({"Italiano", "English", "Deutsch", "Francais", "Espanol", QString::fromUtf8("Português")});
    // m_code is still 1 here, so English is preselected. The order of the entries above is the
    // language code itself and must not change.
    m_combo->setCurrentIndex(m_code);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    box->button(QDialogButtonBox::Ok)->setObjectName("Ok");
    layout->addWidget(box);
    // QDialog::accept is virtual, so this connection reaches the override below, which stores the
    // choice.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void CDialLanguage::accept()
{
    // The choice is taken over only here. Leaving with Escape goes through reject, so a selection
    // that was merely moved does not count.
    m_code = m_combo->currentIndex();
    QDialog::accept();
}

CStartSplash::CStartSplash(const QString& versionText)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_version(versionText)
{
    setObjectName("Splash");
    // The window must be created with new, and whoever holds a pointer to it must expect it to
    // vanish after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(480, 260);
    // On a 1920x1080 screen at the origin the centres are (959, 539) and (239, 129), which puts
    // the corner at (720, 410).
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // With this as the context object the timer's call is dropped if the splash was destroyed
    // earlier.
    QTimer::singleShot(10000, this, [this] { close(); });
}

void CStartSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 90, 132));
    QFont font("Arial");
    font.setItalic(true);
    font.setBold(true);
    // A size in pixels keeps the text in proportion to the fixed 480x260 window, whatever the font
    // resolution of the screen.
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(QColor(255, 224, 0));
    painter.drawText(rect(), Qt::AlignCenter, m_version);
}

void CStartSplash::mousePressEvent(QMouseEvent* event)
{
    // While the program still starts a press does not close it.
    if (m_complete)
        close();
    // The event can still be used after close, because deletion on close is deferred to the event
    // loop.
    event->accept();
}

void CStartSplash::keyPressEvent(QKeyEvent* event)
{
    // The same rule as for the mouse: keys are swallowed but have no effect until the start-up is
    // complete.
    if (m_complete)
        close();
    event->accept();
}

namespace {

// Button id, link id, text, in the panel's three columns.
constexpr CDialStartup::Item kItems[] = {
    {2271, 2272, "Cut letters and text"},
    {2358, 2367, "Cut Parts"},
    {2359, 2369, "Cut Nested Parts"},
    {2360, 2370, "Cut Along Vector"},
    {2361, 2371, "Cut Laminated Parts"},
    {2362, 2372, "Tangential Cut"},
    {2363, 2373, "Cut a New Tapered part"},
    {2374, 2378, "Cut TwistRot part"},
    {2375, 2379, "Cut Stl part"},
    {2384, 2385, "Cut Sliced Stl part"},
    {2376, 2380, "Cut Stacked parts"},
    {2382, 2383, "Mill Stl part"},
    {CDialStartup::kDrawParts, 2368, "Draw parts"},
    {2276, 2277, "Go to Tapered Parts Archive"},
    {2377, 2381, "Start Stl Tools"},
    {1009, 2279, "Settings"},
    {CDialStartup::kContactInfo, 2280, "Contact and Info"},
    {CDialStartup::kHelp, 2281, "Help"},
    {CDialStartup::kClose, 2275, "Close this Startup dialog"},
};
// The 19 entries fill two columns of seven and five places of a third. An entry's position in the
// table decides its place in the panel.
constexpr int kRowsPerColumn = 7;

}  // namespace

CDialStartup::CDialStartup(std::map<int, std::function<void()>> commands, QWidget* parent) : QDialog(parent)
{
    setObjectName("StartupPanel");
    setWindowTitle("Ombrix");
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet("QDialog#StartupPanel { background: rgb(240,240,240); }"
                  "QPushButton[link=\"true\"] { color: rgb(0,0,192); border: none; text-align: left;"
                  " font-family: Arial; font-size: 18px; }");
    auto* grid = new QGridLayout(this);
    int index = 0;
    for (const Item& item : kItems) {
        const int column = index / kRowsPerColumn;
        // Close goes to the bottom row instead of following the entry before it: as entry 18 it
        // would land in row 4 of the third column, but is put in row 6. It should stay the last
        // entry, so that no other one is given that cell.
        const int row = item.buttonId == kClose ? kRowsPerColumn - 1 : index % kRowsPerColumn;
        // Counting happens before the possible continue below, so a disabled job keeps its place
        // in the grid.
        ++index;
        auto* button = new QToolButton(this);
        button->setObjectName(QString("Button%1").arg(item.buttonId));
        button->setFixedSize(52, 46);
        button->setText(QString(item.text).left(1));
        button->setToolTip(item.text);
        button->setCursor(Qt::PointingHandCursor);
        auto* link = new QPushButton(item.text, this);
        link->setObjectName(QString("Link%1").arg(item.linkId));
        // The style sheet selects links by this property, so it is set before the panel is first
        // shown and styled.
        link->setProperty("link", true);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        grid->addWidget(button, row, column * 2);
        grid->addWidget(link, row, column * 2 + 1);

        std::function<void()> run;
        if (item.buttonId == kClose) {
            run = [this] { reject(); };
        } else if (auto found = commands.find(item.buttonId); found != commands.end()) {
            const bool closeFirst = item.buttonId == kDrawParts;
            // The command is copied into the closure, because the map is a parameter and is gone
            // once the constructor returns.
            run = [this, command = found->second, closeFirst] {
                // "Draw parts" leaves the panel before it starts; the other commands run with the
                // panel still open.
                if (closeFirst)
                    reject();
                command();
            };
        }
        // An id without a command leaves run empty, and button and link are then greyed together.
        if (!run) {
            button->setEnabled(false);
            link->setEnabled(false);
            continue;
        }
        connect(button, &QToolButton::clicked, this, run);
        connect(link, &QPushButton::clicked, this, run);
    }
}

CDialAbout::CDialAbout(const QString& versionText, QWidget* parent)
    : CDialAbout(Contents{"About Ombrix...", versionText, "Hot-wire foam cutting and 2D drafting.", {}}, parent)
{
}

CDialAbout::CDialAbout(const Contents& contents, QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutDialog");
    setWindowTitle(contents.caption);
    auto* layout = new QVBoxLayout(this);
    auto* version = new QLabel(contents.version, this);
    version->setObjectName("Version");
    CContextDialog::SetControlId(version, kVersionId);
    layout->addWidget(version);
    auto* notice = new QLabel(contents.notice, this);
    CContextDialog::SetControlId(notice, kNoticeId);
    layout->addWidget(notice);
    // Without an address there is no link label at all, so a search for kLinkId finds nothing in
    // such a box.
    if (!contents.linkAddress.isEmpty()) {
        auto* link = new CColorLinkStatic(this);
        CContextDialog::SetControlId(link, kLinkId);
        link->SetText(contents.linkAddress)
            .SetLink(true)
            .SetTextColor(QColor(0, 0, 255))
            .SetLinkCursor(QCursor(Qt::PointingHandCursor));
        // The browser opens the address, as the desktop opens any web address.
        const std::string address = contents.linkAddress.toStdString();
        // The address is captured by value, since contents need not outlive the constructor. It is
        // passed as one list element, so characters such as & or ? in it need no quoting.
        connect(link, &CColorLinkStatic::clicked, this,
                [address] { GetProcessStarter().StartDetached("xdg-open", {address}); });
        layout->addWidget(link);
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

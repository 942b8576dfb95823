/*
 * Shows a local file or an address in a text browser and keeps the window's rectangle between
 * uses. OnInitDialog restores what reject() stored, with the "set" key telling whether anything
 * was stored yet. Escape and the window's close button both end in reject(), so either one saves
 * the position.
 */
#include "ui/framework/CDialHtml.h"

#include "core/settings/IniFilePath.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr const char* kSection = "DialHtml";
// Where the window goes the first time (width and height from these too).
constexpr int kDefaultLeft = 0;
constexpr int kDefaultTop = 400;
constexpr int kDefaultRight = 400;
constexpr int kDefaultBottom = 0;
}  // namespace

CDialHtml::CDialHtml(QWidget* parent) : CContextDialog(kTemplateId, parent), m_browser(new QTextBrowser(this))
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetControlId(m_browser, 1004);
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

void CDialHtml::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    const IniFilePath settings;
    // Until a rectangle has been stored, the window is just centred over its parent at its current
    // size; without a parent it is not moved.
    if (settings.IniReadInt(kSection, "set", 0) != 0) {
        const int left = settings.IniReadInt(kSection, "left", kDefaultLeft);
        const int top = settings.IniReadInt(kSection, "top", kDefaultTop);
        const int right = settings.IniReadInt(kSection, "right", kDefaultRight);
        const int bottom = settings.IniReadInt(kSection, "bottom", kDefaultBottom);
        setGeometry(left, top, right - left, bottom - top);
    } else if (parentWidget()) {
        move(parentWidget()->geometry().center() - rect().center());
    }
    // An existing path becomes a file URL; other text is parsed as an address.
    const QUrl url = QFileInfo::exists(m_address) ? QUrl::fromLocalFile(m_address) : QUrl(m_address);
    m_browser->setSource(url);
}

void CDialHtml::reject()
{
    const IniFilePath settings;
    const QRect r = geometry();
    settings.IniWriteInt(kSection, "set", 1);
    settings.IniWriteInt(kSection, "left", r.left());
    // The right and bottom edges are stored as left + width and top + height, matching the
    // subtraction in OnInitDialog: left 100 and width 500 store 600, which gives 500 again.
    // QRect::right() would give 599 and shrink the window by one pixel at each close.
    settings.IniWriteInt(kSection, "right", r.left() + r.width());
    settings.IniWriteInt(kSection, "top", r.top());
    settings.IniWriteInt(kSection, "bottom", r.top() + r.height());
    CContextDialog::reject();
}

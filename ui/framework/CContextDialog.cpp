/*
 * Turns help requests on a dialog into a popup for one control or into the dialog's help page. A
 * "?" click or Shift+F1 ends in OnHelpInfo, which finds the numbered control at that point and
 * asks either the installed rules or the help file. OnHelp opens the page, trying the help hook
 * first. Handler, hooks, rules and help file are shared by all dialogs, so a change to one affects
 * every dialog. Start-up work waits for the first show, when the "?" button is decided.
 */
#include "ui/framework/CContextDialog.h"

#include "ui/framework/ContextHelpTopics.h"
#include "ui/framework/ShellWidgets.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QHelpEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QUrl>
#include <QWhatsThis>

#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace {

const char* const kControlIdProperty = "controlId";

// This and the accessors below wrap function-local statics, which are built on first use, so they
// can be set even during static initialisation.
CContextDialog::HelpHandler& Handler()
{
    static CContextDialog::HelpHandler handler;
    return handler;
}

CContextDialog::HelpContextHook& ContextHook()
{
    static CContextDialog::HelpContextHook hook;
    return hook;
}

CContextDialog::PopupHook& Popup()
{
    static CContextDialog::PopupHook hook;
    return hook;
}

std::shared_ptr<CContextDialog::ContextHelpRules>& Rules()
{
    static std::shared_ptr<CContextDialog::ContextHelpRules> rules;
    return rules;
}

std::filesystem::path& HelpFile()
{
    static std::filesystem::path file;
    return file;
}

}  // namespace

CContextDialog::CContextDialog(QWidget* parent) : QDialog(parent)
{
    BindContextHelpKey();
}

CContextDialog::CContextDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId)
{
    BindContextHelpKey();
}

void CContextDialog::BindContextHelpKey()
{
    // The caption's "?" is not offered by every window manager: the key always is.
    auto* key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this);
    // Works whichever child has the focus, as long as the dialog's window is the active one.
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, [this] { OnContextHelpKey(); });
}

std::shared_ptr<CContextDialog::ContextHelpRules>
CContextDialog::SetContextHelpRules(std::shared_ptr<ContextHelpRules> rules)
{
    // Handing back the old rules lets a caller put them back later; the other setters that return
    // a value work the same way.
    return std::exchange(Rules(), std::move(rules));
}

CContextDialog::ContextHelpRules* CContextDialog::InstalledContextHelpRules()
{
    return Rules().get();
}

CContextDialog::HelpHandler CContextDialog::SetHelpHandler(HelpHandler handler)
{
    return std::exchange(Handler(), std::move(handler));
}

CContextDialog::HelpContextHook CContextDialog::SetHelpContextHook(HelpContextHook hook)
{
    return std::exchange(ContextHook(), std::move(hook));
}

// The result only says that a hook was called, not that it showed anything; OnHelp takes true as
// handled and leaves the help page closed.
bool CContextDialog::CallHelpContext(uint32_t context)
{
    if (!ContextHook())
        return false;
    ContextHook()(context, kHelpContextCommand);
    return true;
}

CContextDialog::PopupHook CContextDialog::SetPopupHook(PopupHook hook)
{
    return std::exchange(Popup(), std::move(hook));
}

void CContextDialog::SetContextHelpFile(const std::filesystem::path& file)
{
    HelpFile() = file;
}

const std::filesystem::path& CContextDialog::ContextHelpFile()
{
    return HelpFile();
}

bool CContextDialog::CheckContextHelpFile()
{
    if (Rules()) {
        // The rules' verdict holds for the sheets' popups from the file too.
        const bool on = Rules()->IsOn();
        // Clearing the path also makes ShowTopicPopup fail from now on. Rules that switch on again
        // do not bring the path back; only SetContextHelpFile does.
        if (!on)
            HelpFile().clear();
        return on;
    }
    if (HelpFile().empty())
        return false;
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(HelpFile(), ec)) {
        HelpFile().clear();
        return false;
    }
    return true;
}

bool CContextDialog::ShowTopicPopup(uint32_t topic, const QPoint& globalPos)
{
    if (HelpFile().empty())
        return false;
    // Loaded anew for each popup; nothing is cached.
    const auto topics = CContextHelpTopics::Load(HelpFile());
    if (!topics)
        return false;
    // A topic missing from the file shows the empty fallback text, as a help file
    // without it would.
    ShowPopup(topic, QString::fromStdString(topics->Find(topic).value_or(std::string())), globalPos);
    return true;
}

void CContextDialog::ShowPopup(uint32_t topic, const QString& text, const QPoint& globalPos)
{
    // An installed hook gets empty texts too, while the built-in bubble is left out for them.
    if (Popup())
        Popup()(topic, text, globalPos);
    else if (!text.isEmpty())
        QWhatsThis::showText(globalPos, text);
}

void CContextDialog::SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int CContextDialog::ControlId(const QWidget* control)
{
    // A control that was never numbered has no such property, and the invalid QVariant converts to
    // 0.
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

QWidget* CContextDialog::Item(int id) const
{
    // Searches nested children too and returns the first match, so numbers should be unique within
    // the dialog. Do not ask for 0: it matches the first child without a number.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (ControlId(w) == id)
            return w;
    }
    return nullptr;
}

void CContextDialog::ShowItem(int id, bool show)
{
    if (QWidget* w = Item(id))
        w->setVisible(show);
}

void CContextDialog::EnableItem(int id, bool enable)
{
    if (QWidget* w = Item(id))
        w->setEnabled(enable);
}

void CContextDialog::SetItemText(int id, const QString& text)
{
    // Setting the property by name avoids a cast for each control class; a control without "text"
    // gets the string as its window title.
    QWidget* w = Item(id);
    if (!w)
        return;
    // Every control with a text has it as its "text" property (labels, edits, buttons).
    if (w->metaObject()->indexOfProperty("text") >= 0)
        w->setProperty("text", text);
    else
        w->setWindowTitle(text);
}

QString CContextDialog::HelpFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("HtmlHelp"));
}

// Where controls overlap, such as a frame and the controls inside it, the search direction decides
// which one answers.
int FindHelpControl(const QWidget* window, const QPoint& globalPos, bool fromLast, int lowestId)
{
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    const auto hits = [&](const QWidget* w) {
        const int id = CContextDialog::ControlId(w);
        // 0 is tested on its own because a caller may pass a lowestId of 0 or less. With 1000, a
        // button numbered 1 is passed over and the search goes on.
        if (id < lowestId || id == CContextDialog::kUnnumberedControlId || id == 0 || !w->isVisible())
            return false;
        // The control's rectangle is moved to screen coordinates, because globalPos is in those
        // whatever the control's parent.
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(globalPos);
    };
    if (fromLast) {
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (hits(*it))
                return CContextDialog::ControlId(*it);
        }
    } else {
        for (const QWidget* w : children) {
            if (hits(w))
                return CContextDialog::ControlId(w);
        }
    }
    return 0;
}

bool CContextDialog::OnHelpInfo(const QPoint& globalPos)
{
    if (Rules()) {
        // Asked at each request, not just at the first show, so rules that switch off take effect
        // in dialogs already open.
        if (!CheckContextHelpFile()) {
            OnHelp();
            return false;
        }
        const int control = FindHelpControl(this, globalPos, false, 1);
        // The search's 0 becomes nullopt, so the rules never see 0 as a control number.
        const HelpAnswer answer =
            Rules()->ForDialog(m_templateId, control == 0 ? std::nullopt : std::optional<int>(control));
        switch (answer.kind) {
        case HelpAnswer::Kind::Page: OnHelp(); return false;
        case HelpAnswer::Kind::Popup: ShowPopup(answer.topic, answer.text, globalPos); return true;
        // The request ends here without opening the help page, unlike the Page answer.
        case HelpAnswer::Kind::Nothing: break;
        }
        return false;
    }
    if (HelpFile().empty()) {
        OnHelp();
        return false;
    }
    // Differs from the search under rules: last control first, and only numbers from 1000 up.
    const int control = FindHelpControl(this, globalPos, true, kFirstHelpControlId);
    if (control == 0) {
        OnHelp();
        return false;
    }
    // Template 100 and control 1001 give topic (100 << 16) | 1001 = 6554601. If the file cannot be
    // read the result is false and no help page opens instead.
    return ShowTopicPopup(ContextHelpTopic(static_cast<uint32_t>(m_templateId), static_cast<uint32_t>(control)),
                          globalPos);
}

bool CContextDialog::OnContextHelpKey()
{
    const QPoint mouse = QCursor::pos();
    const QWidget* focus = focusWidget();
    // frameGeometry includes the caption, so a mouse resting there still counts as over the
    // dialog. Without a focused control the mouse position is the only one left to use.
    if (frameGeometry().contains(mouse) || !focus)
        return OnHelpInfo(mouse);
    return OnHelpInfo(focus->mapToGlobal(focus->rect().center()));
}

void CContextDialog::OnHelp()
{
    // Template 130 asks for context 0x20000 + 130 = 0x20082. The page is the fallback when the
    // template id is 0 or no hook is installed.
    if (m_templateId != 0 && CallHelpContext(kHelpContextBase + static_cast<uint32_t>(m_templateId)))
        return;
    if (m_helpPage.isEmpty())
        return;
    ShowHelpPage(m_helpPage);
}

void CContextDialog::ShowHelpPage(const QString& page)
{
    if (Handler())
        Handler()(page);
    else
        QDesktopServices::openUrl(
            page.startsWith("https://") || page.startsWith("http://") ? QUrl(page) : QUrl::fromLocalFile(page));
}

void CContextDialog::OnInitDialog()
{
    SetProgramStaticNoWrap(this);
    // Must happen before the dialog is on screen, since Qt hides a visible window when its flags
    // change.
    setWindowFlag(Qt::WindowContextHelpButtonHint, CheckContextHelpFile());
}

void CContextDialog::setVisible(bool visible)
{
    // Done here and not in the constructor, where a derived class's OnInitDialog would not be
    // reached yet. The flag is set before the call, so showing the dialog from within OnInitDialog
    // does not run it twice.
    if (visible && !m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

bool CContextDialog::event(QEvent* event)
{
    // The "?" click is consumed whatever OnHelpInfo returns, so the base class adds no help of its
    // own.
    if (event->type() == QEvent::WhatsThis) {
        OnHelpInfo(static_cast<QHelpEvent*>(event)->globalPos());
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

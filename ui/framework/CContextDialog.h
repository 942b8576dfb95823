#pragma once
// The base of the program's dialogs: per-control context help and a help page.
//
// While the context-help file exists the dialog shows the "?" caption button; a help
// click on a control numbered 1000 or more (controls carry their number in the
// "controlId" property, see SetControlId) pops that control's topic, (template id <<
// 16) | control id, from the file; a click anywhere else opens the dialog's help page.
// The Help button opens the help page too: through the installed help hook with
// 0x20000 + the template id, or, for dialogs without a template id, the page file set
// with SetHelpPage. Shift+F1 asks for the help of the control under the mouse, or of
// the one with the focus when the mouse is outside the dialog.
//
// A program with rules of its own installs them with SetContextHelpRules.

#include <QDialog>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class CContextDialog : public QDialog {
    Q_OBJECT
public:
    // The base of help contexts of dialogs, pages and sheets, and the command the
    // help hook gets for a context.
    static constexpr uint32_t kHelpContextBase = 0x20000;
    static constexpr uint32_t kHelpContextCommand = 1;
    // Controls below this number (OK, Cancel, Help, unnumbered) never get a popup.
    static constexpr int kFirstHelpControlId = 1000;
    static constexpr int kUnnumberedControlId = 65535;

    explicit CContextDialog(QWidget* parent = nullptr);
    CContextDialog(int templateId, QWidget* parent);

    int TemplateId() const { return m_templateId; }

    // Where help pages are shown; by default in the system's browser. Tests install
    // their own. Returns the previous one.
    using HelpHandler = std::function<void(const QString& page)>;
    static HelpHandler SetHelpHandler(HelpHandler handler);
    // Shows a help page (a file, or an online address) through the help handler (the
    // browser without one).
    static void ShowHelpPage(const QString& page);

    // The application's help: context 0x20000 + template id, command 1. Returns the
    // previous hook.
    using HelpContextHook = std::function<void(uint32_t context, uint32_t command)>;
    static HelpContextHook SetHelpContextHook(HelpContextHook hook);
    // Calls the hook, when there is one; false without one.
    static bool CallHelpContext(uint32_t context);

    // The popup of a control's topic at a screen position; by default a "What's
    // this" bubble. Returns the previous one.
    using PopupHook = std::function<void(uint32_t topic, const QString& text, const QPoint& globalPos)>;
    static PopupHook SetPopupHook(PopupHook hook);

    // A program's own context-help rules, installed at its start. With them a help
    // request takes the first numbered control under the mouse (from the first control
    // to the last, any number) and the rules decide what it shows; without them the
    // rules at the top of this file hold.
    struct HelpAnswer {
        enum class Kind { Page, Popup, Nothing };
        Kind kind = Kind::Nothing;
        uint32_t topic = 0;  // a popup's topic and text
        QString text;
    };
    class ContextHelpRules {
    public:
        virtual ~ContextHelpRules() = default;
        // Whether dialogs show the "?" button and answer help requests; while off a
        // request opens the dialog's help page.
        virtual bool IsOn() = 0;
        // A request over control (none: no numbered control under the mouse) in the
        // dialog of templateId.
        virtual HelpAnswer ForDialog(int templateId, std::optional<int> control) = 0;
        // The same in a property page of templateId, and over the sheet of captionId
        // itself (its buttons; the pages answer for their own controls).
        virtual HelpAnswer ForPage(int templateId, std::optional<int> control) = 0;
        virtual HelpAnswer ForSheet(int captionId, std::optional<int> control) = 0;
    };
    // Returns the previous rules; none restores the default rules.
    static std::shared_ptr<ContextHelpRules> SetContextHelpRules(std::shared_ptr<ContextHelpRules> rules);
    // The installed rules; null while the default rules hold.
    static ContextHelpRules* InstalledContextHelpRules();

    // The context-help file of the program (empty: none). The first dialog that finds
    // it missing clears it for the rest of the run.
    static void SetContextHelpFile(const std::filesystem::path& file);
    static const std::filesystem::path& ContextHelpFile();
    // The help-file check of every dialog's start: whether the "?" button belongs on it
    // (with rules installed, theirs).
    static bool CheckContextHelpFile();
    // Shows the popup of topic at globalPos; false when the file is gone or unreadable.
    static bool ShowTopicPopup(uint32_t topic, const QPoint& globalPos);
    // Shows a popup's text (through the popup hook when one is installed).
    static void ShowPopup(uint32_t topic, const QString& text, const QPoint& globalPos);

    // A control's number; 0 when it has none.
    static void SetControlId(QWidget* control, int id);
    static int ControlId(const QWidget* control);
    QWidget* Item(int id) const;

    // Act on the control of that number when there is one; otherwise nothing.
    void ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    void SetItemText(int id, const QString& text);

    // The full path of this dialog's help page; empty: Help shows nothing.
    void SetHelpPage(const QString& page) { m_helpPage = page; }
    const QString& HelpPage() const { return m_helpPage; }

    // The program's help folder, "HtmlHelp" beside the program.
    static QString HelpFolder();

    // A help click at globalPos: the popup of the control hit, or the help page.
    // Whether a popup was shown.
    bool OnHelpInfo(const QPoint& globalPos);
    // Shift+F1: a help request at the mouse when it is over the dialog, else at the
    // centre of the control with the focus.
    bool OnContextHelpKey();

    void setVisible(bool visible) override;

public slots:
    virtual void OnHelp();

protected:
    // Runs once, just before the dialog is first shown: in Ombrix labels that fit on one
    // line stop wrapping; the "?" button comes when the help file exists.
    virtual void OnInitDialog();
    bool event(QEvent* event) override;

private:
    void BindContextHelpKey();

    int m_templateId = 0;
    bool m_initialised = false;
    QString m_helpPage;
};

// Popup help for controls of a window other than a dialog, searched from the last
// control to the first: the hit control's number, or 0.
int FindHelpControl(const QWidget* window, const QPoint& globalPos, bool fromLast, int lowestId);

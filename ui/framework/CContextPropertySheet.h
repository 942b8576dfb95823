#pragma once
// The page and sheet bases with per-control context help, beside CContextDialog.
//
// A page pops the topic (template id << 16) | control id of any numbered control
// under a help click, searching from its first control; a click on control 1000 or
// beside every control opens the page's help (0x20000 + template id). A sheet pops
// help only for its own Apply, Back, Next and Finish buttons, with the bare button
// number as topic; a click beside every control opens the sheet's help (0x20000 +
// caption id). With a program's own rules installed
// (CContextDialog::SetContextHelpRules) the rules decide instead, for any
// numbered control of the page or of the sheet's buttons.

#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

class CContextPropertyPage : public QWidget {
    Q_OBJECT
public:
    // The control whose help click opens the page's help instead of a popup.
    static constexpr int kPageHelpControlId = 1000;

    CContextPropertyPage(int templateId, const QString& caption, QWidget* parent = nullptr);
    int TemplateId() const { return m_templateId; }
    const QString& Caption() const { return m_caption; }

    bool OnHelpInfo(const QPoint& globalPos);

protected:
    // Once, before the page is first shown; the sheet's "?" button follows the help file.
    virtual void OnInitDialog();
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    int m_templateId;
    QString m_caption;
    bool m_initialised = false;
};

class CContextPropertySheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kApplyId = 12321;
    static constexpr int kBackId = 12323;
    static constexpr int kNextId = 12324;
    static constexpr int kFinishId = 12325;

    CContextPropertySheet(int captionId, const QString& caption, QWidget* parent = nullptr, bool wizard = false);
    int CaptionId() const { return m_captionId; }

    void AddPage(CContextPropertyPage* page);
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* Button(int id) const;

    bool OnHelpInfo(const QPoint& globalPos);
    void setVisible(bool visible) override;

public slots:
    void OnHelp();

protected:
    virtual void OnInitDialog();
    bool event(QEvent* event) override;

private:
    int m_captionId;
    bool m_initialised = false;
    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
};

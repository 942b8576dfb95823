#pragma once
// The base of the drafting dialogs: a modal dialog with a help page of its own,
// shown by its Help button.

#include <QDialog>
#include <QString>

#include <functional>

class CContextDialog : public QDialog {
    Q_OBJECT
public:
    explicit CContextDialog(QWidget* parent = nullptr);

    // Where help pages are shown; by default in the system's browser. Tests install
    // their own. Returns the previous one.
    using HelpHandler = std::function<void(const QString& page)>;
    static HelpHandler SetHelpHandler(HelpHandler handler);

    // The full path of this dialog's help page; empty: Help shows nothing.
    void SetHelpPage(const QString& page) { m_helpPage = page; }
    const QString& HelpPage() const { return m_helpPage; }

    // The program's help folder, "HtmlHelp" beside the program.
    static QString HelpFolder();

public slots:
    virtual void OnHelp();

private:
    QString m_helpPage;
};

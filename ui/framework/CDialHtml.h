#pragma once
// A page of the help folder shown in a resizable window that remembers where it was
// when it was last closed (settings section "DialHtml").

#include "ui/framework/CContextDialog.h"

class QTextBrowser;

class CDialHtml : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 301;

    explicit CDialHtml(QWidget* parent = nullptr);
    // A file path or an address.
    QString m_address;
    QTextBrowser* Browser() const { return m_browser; }

    void reject() override;

protected:
    void OnInitDialog() override;

private:
    QTextBrowser* m_browser;
};

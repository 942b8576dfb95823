#pragma once
// The small windows of the start: the Language dialog, the splash window, the
// start-up panel and the About box.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>

class QComboBox;

// Chooses the user-interface language (0 Italian ... 5 Portuguese) on the first start.
class CDialLanguage : public QDialog {
public:
    explicit CDialLanguage(QWidget* parent = nullptr);
    // The chosen code; English (1) when the dialog was left with Escape.
    int Code() const { return m_code; }
    void accept() override;

private:
    QComboBox* m_combo;
    int m_code = 1;
};

// The window shown while the program starts. It closes itself after ten seconds,
// at a key or mouse press once the start-up is complete, or when the start-up ends.
class CStartSplash : public QWidget {
public:
    explicit CStartSplash(const QString& versionText);
    void SetStartupComplete(bool complete) { m_complete = complete; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_version;
    bool m_complete = false;
};

// The panel of the program's main jobs at the end of a normal start. Each job is a
// picture button with a link beside it; jobs whose commands the program does not
// offer yet are shown disabled.
class CDialStartup : public QDialog {
public:
    struct Item {
        int buttonId;
        int linkId;
        const char* text;
    };
    // The commands the panel can run, by button id; closeFirst lists those that
    // close the panel before they run ("Draw parts").
    CDialStartup(std::map<int, std::function<void()>> commands, QWidget* parent = nullptr);

    static constexpr int kTemplateId = 606;
    static constexpr int kSettings = 1009;
    static constexpr int kDrawParts = 2364;
    static constexpr int kContactInfo = 1010;
    static constexpr int kHelp = 9;
    static constexpr int kClose = 2;
};

class CDialAbout : public QDialog {
public:
    // What a program's About box shows: caption, version (static 1215), a second
    // line (static 1216) and, when given, a web address as link label 2355 that
    // a click opens in the browser.
    struct Contents {
        QString caption;
        QString version;
        QString notice;
        QString linkAddress;
    };
    static constexpr int kVersionId = 1215;
    static constexpr int kNoticeId = 1216;
    static constexpr int kLinkId = 2355;

    // Ombrix's box.
    explicit CDialAbout(const QString& versionText, QWidget* parent = nullptr);
    explicit CDialAbout(const Contents& contents, QWidget* parent = nullptr);
};

#pragma once
// The two dialogs over the program's symbol library: "New Symbol..." asks for
// the name of a symbol about to be made, "Select Symbol :" picks one.

#include "ui/framework/CContextDialog.h"

#include <string>

class CSymbolLibrary;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDialNewSymbol : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 312;
    static constexpr int kMaxNameLength = 64;
    explicit CDialNewSymbol(const CSymbolLibrary& library, QWidget* parent = nullptr);

    // After OK: the name typed, without blanks at its ends.
    std::string m_name;

    QListWidget* SymbolList() const { return m_list; }
    QLineEdit* NameEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    void accept() override;

private:
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};

class CDialSelectSymbol : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 317;
    explicit CDialSelectSymbol(const CSymbolLibrary& library, QWidget* parent = nullptr);

    // After OK: the picked symbol's name; unchanged when nothing was picked.
    std::string m_chosenName;

    QListWidget* SymbolList() const { return m_list; }
    void accept() override;

private:
    QListWidget* m_list = nullptr;
};

// Fills a list with the library's symbols: 32 x 32 previews and names, sorted.
void FillSymbolList(QListWidget* list, const CSymbolLibrary& library);

#pragma once
// The lists behind the answer "?" of the named steps: a sorted list of the
// names the caller gives, the first one chosen at the start, the chosen name
// read after OK. CDialSelectObject lists the named selections of a drawing;
// the clipboard list (CDialSelectClipboard) builds on the same list.

#include "ui/framework/CContextDialog.h"

#include <string>
#include <vector>

class QListWidget;
class QVBoxLayout;

// What the list keeps: the names given, and the result, which starts as the
// first name given and becomes the chosen row's name on OK.
class NameListChoice {
public:
    void SetNames(std::vector<std::string> names);
    const std::vector<std::string>& Names() const { return m_names; }
    // The names as the sorted list shows them.
    std::vector<std::string> SortedNames() const;
    // OK with the text of the selected row (none: the result stays).
    void Accept(const std::string* selected);
    const std::string& Result() const { return m_result; }

private:
    std::vector<std::string> m_names;
    std::string m_result;
};

class CDialSelectNameList : public CContextDialog {
public:
    static constexpr int kListId = 1000;

    // Before the dialog runs: the names to list.
    void SetNames(std::vector<std::string> names) { m_choice.SetNames(std::move(names)); }
    // After OK: the chosen name.
    const std::string& Result() const { return m_choice.Result(); }
    QListWidget* List() const { return m_list; }

protected:
    CDialSelectNameList(int templateId, const char* caption, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // The selected row's name; empty when none is selected.
    std::string SelectedName() const;
    // Opening, after the rows are there.
    virtual void AfterOpening() {}

    QVBoxLayout* m_layout = nullptr;

private:
    NameListChoice m_choice;
    QListWidget* m_list = nullptr;
    bool m_opened = false;
};

class CDialSelectObject : public CDialSelectNameList {
public:
    static constexpr int kTemplateId = 313;
    explicit CDialSelectObject(QWidget* parent = nullptr);
};

#pragma once
// Rows of the property tree that edit their value in place: a drop-down list,
// the owner-drawn combo, a text or number edit, a push button and a report list. Each owns a small
// control in the tree's list: the list and edit rows show it only while the
// editor is open and otherwise draw the value themselves; the button and the
// report list show theirs all the time. Closing an editor commits the row,
// which the tree's callback hears of once (Committed).

#include "ui/framework/CPropertyTreeCtrl.h"

#include <QPointer>

#include <functional>
#include <optional>

class CComboBoxSuper;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CPropertyComboItem : public CPropertyTreeItem {
public:
    static constexpr int kType = 4;
    CPropertyComboItem();
    ~CPropertyComboItem() override;
    // False when the row is not in a tree or the control exists.
    bool CreateComboBox();
    QComboBox* Combo() const;
    int dropDownHeight = 100;

protected:
    void DrawAttribute(QPainter& painter, const QRect& value) override;
    void DoActivate() override;
    void OnMove() override;
    void OnRefresh() override;
    void DoCommitChanges() override;
    void OnDelete() override;
    void OnDeselect() override;

private:
    QPointer<QComboBox> m_combo;
};

// The owner-drawn combo as a row: closed, the row draws the chosen entry as the
// combo draws it (image, colour, columns). Arrow keys in the open field move the
// choice; picking from the drop-down, Return or the focus going elsewhere in the
// tree closes it.
class CPropertySuperComboItem : public CPropertyTreeItem {
public:
    static constexpr int kType = 13;
    CPropertySuperComboItem();
    ~CPropertySuperComboItem() override;
    // False when the row is not in a tree or the control exists.
    bool CreateComboBox();
    CComboBoxSuper* Combo() const;
    // The height of the combo's selection field.
    void SetItemHeight(int height);
    int dropDownHeight = 100;

protected:
    void DrawAttribute(QPainter& painter, const QRect& value) override;
    void DoActivate() override;
    void OnMove() override;
    void OnRefresh() override;
    void DoCommitChanges() override;
    void OnDelete() override;
    void OnDeselect() override;

private:
    QRect FieldRect() const;

    QPointer<CComboBoxSuper> m_combo;
    int m_fieldHeight = 20;
};

class CPropertyEditItem : public CPropertyTreeItem {
public:
    static constexpr int kType = 6;
    CPropertyEditItem();
    ~CPropertyEditItem() override;
    // flags: PropertyEditFlags. False when the row is not in a tree or the
    // control exists.
    bool CreateEditWnd(unsigned flags);
    QLineEdit* Edit() const;
    unsigned Flags() const { return m_flags; }

    void SetText(const QString& text);
    QString Text() const;
    void SetValue(double value, int decimals);
    void SetValue(long value);
    // The number in the edit, by the row's flag; nullopt for text that is no number.
    std::optional<double> GetReal() const;
    std::optional<long> GetInteger() const;

protected:
    void DrawAttribute(QPainter& painter, const QRect& value) override;
    void DoActivate() override;
    void OnMove() override;
    void OnRefresh() override;
    void DoCommitChanges() override;
    void OnDelete() override;
    void OnDeselect() override;

private:
    friend class PropertyEditBox;
    void Cancel();

    QPointer<QLineEdit> m_edit;
    unsigned m_flags = 0;
    QString m_saved;
};

class CPropertyButtonItem : public CPropertyTreeItem {
public:
    static constexpr int kType = 14;
    CPropertyButtonItem();
    ~CPropertyButtonItem() override;
    bool CreateButton(const QString& text);
    // What a click runs (the command of its target).
    void SetCommand(std::function<void()> command) { m_command = std::move(command); }
    QPushButton* Button() const;

protected:
    void OnMove() override;
    void OnRefresh() override;
    void OnDelete() override;
    void OnDeselect() override { CommitChanges(); }
    void OnSelect() override { CommitChanges(); }
    void OnExpand(bool expanded) override;

private:
    QPointer<QPushButton> m_button;
    std::function<void()> m_command;
};

class CPropertyListItem : public CPropertyTreeItem {
public:
    static constexpr int kType = 15;
    CPropertyListItem();
    ~CPropertyListItem() override;
    // A report list with these column titles.
    bool CreateListCtrl(const QStringList& columns);
    QTreeWidget* List() const;

protected:
    void OnMove() override;
    void OnRefresh() override;
    void OnDelete() override;
    void OnDeselect() override { CommitChanges(); }
    void OnSelect() override { CommitChanges(); }
    void OnExpand(bool expanded) override;

private:
    QPointer<QTreeWidget> m_list;
};

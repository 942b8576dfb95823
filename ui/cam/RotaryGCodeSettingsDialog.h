#pragma once
// The pages the G-code settings dialogs of stacked rotary parts share, for the
// wire-cut and the milled ones alike: header and footer texts, block numbering,
// blanks, two-digit G words, inverse time, the comment switch with its prefix
// and suffix, and OK / Cancel. Each dialog adds its own speed, axis and
// machine-command rows between them. Every control's object name is "ctl" +
// its number.

#include "cam/parts3d/RotaryGCodeFormatter.h"
#include "ui/framework/CContextDialog.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QFormLayout;
class QGridLayout;

class CRotaryGCodeSettingsDialog : public CContextDialog {
    Q_OBJECT
protected:
    // The texts of the three spacing switches, as each dialog words them.
    struct SpacingTexts {
        const char* blank;
        const char* blankAfterG;
        const char* twoDigits;
    };

    CRotaryGCodeSettingsDialog(int templateId, const QString& title, StackedMachine machine, QWidget* parent);

    // w with its control id and the object name "ctl" + id.
    template <class T>
    static T* Named(T* w, int id)
    {
        SetControlId(w, id);
        w->setObjectName(QString("ctl%1").arg(id));
        return w;
    }

    // Header and footer in the first column, numbering and spacing in the second;
    // returns the second column's form for the dialog's speed row.
    QFormLayout* AddBlockFormatPage(QGridLayout* layout, const SpacingTexts& texts);
    // An editable list of names; the id names it.
    QComboBox* AddNameList(int id, const QStringList& names);
    // The comment switch with the prefix and suffix fields.
    void AddCommentRows(QFormLayout* form);
    // OK and Cancel across the given row, and the switches' links to each other.
    void AddButtons(QGridLayout* layout, int row);

    // Numbering enables its first value and step.
    virtual void UpdateEnabling();

    // The shared fields from and to the formatter.
    void LoadCommon(const CRotaryGCodeFormatter& f);
    void StoreCommon(CRotaryGCodeFormatter& f) const;

    QWidget* Find(int id) const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    std::string NameText(int id) const;
    void SetNameText(int id, const std::string& text);
};

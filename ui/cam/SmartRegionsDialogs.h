#pragma once
// The Smart Regions dialogs: the question asked when a setting is "Ask"
// (581) and the customization of the five settings (573), which live in the
// options store. Control object names are "ctl" + their numbers.

#include "ui/framework/CContextDialog.h"

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;

// "Smart Regions": OK for Yes or Enter, Cancel for No or Escape.
class CDialSmartRegions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 581;
    CDialSmartRegions(const QString& question, QWidget* parent = nullptr);
    QString m_question;
};

// "Smart Regions feature customization": OK stores the five choices into the
// options store (in memory), Cancel keeps them.
class CDialSmartRegionsSettings : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 573;
    // The combo boxes in the order of the options they show.
    static constexpr std::array<int, 5> kComboIds = {2365, 2369, 2366, 2367, 2368};
    explicit CDialSmartRegionsSettings(QWidget* parent = nullptr);
    QComboBox* Combo(int index) const { return m_combos[static_cast<size_t>(index)]; }
    void accept() override;

private:
    std::array<QComboBox*, 5> m_combos{};
};

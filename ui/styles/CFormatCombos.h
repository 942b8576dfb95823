#pragma once
// The eight format combos of the main frame's format bars as widgets: the
// CAD view fills and reads them through ICadFormatCombos and hears the
// user's picks. Colours and lineweights draw their swatches and samples.

#include "ui/views/CadFormatCombos.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>

#include <map>

class QWidget;

class CFormatCombos : public QObject, public ICadFormatCombos {
    Q_OBJECT
public:
    // Makes the combos as children of parent (the bar that shows them).
    explicit CFormatCombos(QWidget* parent);
    ~CFormatCombos() override;

    QComboBox* Combo(int combo) const;

    bool Has(int combo) const override { return Combo(combo) != nullptr; }
    void SetItems(int combo, const std::vector<FormatComboItem>& items) override;
    void FillColours(int combo, const CColorPalette& palette, int layerColour) override;
    void FillLineweights(const CLineweightTable& table, int byLayer, int byLinetype, int byColour) override;
    void SelectValue(int combo, int value) override;
    void SelectText(int combo, const std::string& text) override;
    int SelectedValue(int combo) const override;
    std::string SelectedText(int combo) const override;

private:
    // The boxes live in the bars that hold them and may go before this object.
    std::map<int, QPointer<QComboBox>> m_combos;
    bool m_filling = false;
};

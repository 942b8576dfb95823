#pragma once
// The list views over the editable list: command aliases, the filter records of a
// layer category, and the layers of a drawing. Each fills itself from the model its
// dialog hands over and turns a click on a cell of the chosen row into its action:
// a text edit, a state toggle, a value cycle or a chooser. Refused edits show their
// message and leave the model as it was.

#include "ui/framework/CEditableListCtrl.h"
#include "ui/framework/CLayerFilterRecord.h"
#include "ui/framework/LayerListChoosers.h"
#include "ui/framework/LayerListPictures.h"
#include "ui/framework/ListRules.h"

#include <functional>
#include <string>
#include <vector>

class CColorPalette;
class CLayer;
class CLayerNameMap;
class CLayerTable;
class CScriptCommandTable;
class CAliasTable;
class CCommandCatalogue;

class CAliasListCtrl : public CEditableListCtrl {
    Q_OBJECT
public:
    enum Column { kCommand = 0, kAlias = 1, kDescription = 2 };
    using CEditableListCtrl::CEditableListCtrl;

    // The aliases are edited in the table; a refused alias is reported and
    // leaves the cell as it was.
    void SetModel(const CCommandCatalogue* catalogue, const CScriptCommandTable* userCommands, CAliasTable* aliases);
    void SetupColumns();
    // 0: the user commands alone; below 0: every command; above 0: that category.
    void Fill(int category);

    bool BeginCellEdit(int row, int column) override;
    bool FinishCellEdit(bool commit) override;

private:
    const CCommandCatalogue* m_catalogue = nullptr;
    const CScriptCommandTable* m_userCommands = nullptr;
    CAliasTable* m_aliases = nullptr;
};

class CLayerFilterListCtrl : public CEditableListCtrl {
    Q_OBJECT
public:
    enum Column {
        kMark = 0,
        kInitialId = 1,
        kFinalId = 2,
        kName = 3,
        kOn = 4,
        kPrint = 9,
        kColour = 10,
        kLinePattern = 11,
        kLineweight = 12,
        kFileType = 13,
        kFileName = 14
    };
    using CEditableListCtrl::CEditableListCtrl;

    void SetModel(std::vector<CLayerFilterRecord>* records, ILayerListChoosers* choosers);
    void SetChoices(std::vector<std::string> fileNames, std::vector<std::string> linePatterns);
    // The drawing's palette, whose swatches the colour cells show; null: none.
    void SetPalette(const CColorPalette* palette) { m_palette = palette; }
    const LayerListImageLayout& ImageLayout() const { return m_layout; }
    void SetupColumns();
    void Fill();

    bool BeginCellEdit(int row, int column) override;
    bool FinishCellEdit(bool commit) override;

private:
    CLayerFilterRecord* RecordOfRow(int row);
    void ShowRecord(int row, const CLayerFilterRecord& record);
    int32_t* StateOf(CLayerFilterRecord& record, int column);
    void Refill(int row);

    void ShowState(int row, int column, int32_t value);
    void ShowColour(int row, int32_t colour);

    std::vector<CLayerFilterRecord>* m_records = nullptr;
    ILayerListChoosers* m_choosers = nullptr;
    const CColorPalette* m_palette = nullptr;
    LayerListImageLayout m_layout = FilterListImageLayout(false);
    std::vector<std::string> m_fileNames;
    std::vector<std::string> m_linePatterns;
};

class CLayerListCtrl : public CEditableListCtrl {
    Q_OBJECT
public:
    enum Column {
        kNumber = 0,
        kName = 1,
        kOn = 2,
        kAdd = 3,
        kLock = 4,
        kSelect = 5,
        kSnap = 6,
        kPrint = 7,
        kColour = 8,
        kLinePattern = 9,
        kLineweight = 10,
        kElements = 11,
        kFile = 12
    };
    using CEditableListCtrl::CEditableListCtrl;

    // shown: the layers listed; own: the drawing's own table (may be the same).
    void SetTables(CLayerTable* shown, CLayerTable* own);
    void SetChoosers(ILayerListChoosers* choosers) { m_choosers = choosers; }
    // The drawing's palette, whose swatches the colour cells show; null: none.
    void SetPalette(const CColorPalette* palette) { m_palette = palette; }
    const LayerListImageLayout& ImageLayout() const { return m_layout; }
    // Switching On, Snap or Print of an external layer reaches the equally named layers
    // of the multi-file set through the two name maps (either may be null).
    void SetNameMaps(CLayerNameMap* first, CLayerNameMap* second)
    {
        m_nameMaps[0] = first;
        m_nameMaps[1] = second;
    }
    // Told of each such switch as well.
    using ExternalStateHook = std::function<void(const CLayer& layer, int column, int32_t value)>;
    void SetExternalStateHook(ExternalStateHook hook) { m_externalState = std::move(hook); }
    void SetPatternEditable(bool editable) { m_patternEditable = editable; }
    void SetLineweightEditable(bool editable) { m_lineweightEditable = editable; }

    void SetupColumns();
    void Fill(bool keepSelection);
    int FindRowByName(const QString& name) const;

    bool BeginCellEdit(int row, int column) override;
    bool FinishCellEdit(bool commit) override;

    // A layer of a referenced file (its file name is set).
    static bool IsExternal(const CLayer& layer);

private:
    CLayer* LayerOfRow(int row, CLayer** ownLayer);
    void ShowStates(int row, const CLayer& layer);
    void RefillAt(int row);

    void BuildImages();

    CLayerTable* m_shown = nullptr;
    CLayerTable* m_own = nullptr;
    ILayerListChoosers* m_choosers = nullptr;
    const CColorPalette* m_palette = nullptr;
    LayerListImageLayout m_layout = LayerListImageLayoutOf(false);
    ExternalStateHook m_externalState;
    CLayerNameMap* m_nameMaps[2] = {nullptr, nullptr};
    bool m_patternEditable = true;
    bool m_lineweightEditable = true;
};

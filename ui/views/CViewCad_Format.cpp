// The format combos as the view drives them: filled from the drawing's
// tables, showing the selection's values, and a pick applied to the
// selection as one undoable step (or kept as the current value for new
// entities when nothing is selected).

#include "ui/views/CViewCad.h"

#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/CadFormatCombos.h"
#include "ui/views/CadViewDialogs.h"

#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/StringTable.h"

#include <optional>

namespace {

namespace fc = format_combo;

constexpr int kTransparencyCoarseStep = 5;
constexpr int kTransparencyCoarseEnd = 85;
constexpr int kTransparencyFineStart = 90;
constexpr int kTransparencyEnd = 100;
// Put before each text style name in the combo. ShowSelectionFormat has to add the same prefix to
// find a row, and OnFormatComboPicked strips it again before looking up the style.
constexpr const char* kTextStylePrefix = "  ";

// What a combo changes on an entity, with its undo slot and texts.
struct FormatProperty {
    int combo;
    UndoProperty slot;
    const char* caption;  // past form, the undo caption
    const char* message;  // progressive form, the command line
    // When set, selected entities other than regions are passed over silently: they count neither
    // as changed nor as refused.
    bool regionsOnly;
    // When set, RegenDependentCurves runs after the change. The two rows that ask for it are those
    // whose SetValue case also invalidates the entity's cache.
    bool rebuild;
};
constexpr const char* kLinetypeCaption = "Modified Linetype in %i objects";
constexpr const char* kLinetypeMessage = "Modifying Linetype in %i objects";
constexpr const char* kColourCaption = "Modified Color in %i objects";
constexpr const char* kColourMessage = "Modifying Color in %i objects";
// One row for each combo that the common path of OnFormatComboPicked can apply. The text style has
// no row, because it is matched by name and handled in a branch of its own.
constexpr FormatProperty kProperties[] = {
    {fc::kLinetype, UndoProperty::LinePattern, kLinetypeCaption, kLinetypeMessage, false, true},
    {fc::kColour, UndoProperty::Colour, kColourCaption, kColourMessage, false, false},
    {fc::kLineweight, UndoProperty::Lineweight, kLinetypeCaption, kLinetypeMessage, false, false},
    {fc::kLayer, UndoProperty::Layer, kLinetypeCaption, kLinetypeMessage, false, false},
    {fc::kHatchColour, UndoProperty::FillColour, kColourCaption, kColourMessage, true, false},
    {fc::kHatchTransparency, UndoProperty::FillTransparency, kColourCaption, kColourMessage, true, false},
    {fc::kHatchStyle, UndoProperty::HatchStyle, "Hatch Style modified in %i objects",
     "Modifying Hatch Style in %i objects", true, true},
};

const FormatProperty* FindProperty(int combo)
{
    for (const FormatProperty& p : kProperties)
        if (p.combo == combo)
            return &p;
    return nullptr;
}

// Brings every property to int16_t, so that one loop can compare, record and set any of them. For
// the fill and hatch slots the caller filters out non-regions first.
int16_t ValueOf(const CCurve& c, UndoProperty slot)
{
    switch (slot) {
    case UndoProperty::Layer: return c.GetLayer();
    case UndoProperty::LinePattern: return c.linePattern;
    case UndoProperty::Lineweight: return c.lineweight;
    case UndoProperty::Colour: return c.color;
    case UndoProperty::FillColour: return GetFillColor(c);
    case UndoProperty::FillTransparency: return GetFillTransparency(c);
    case UndoProperty::HatchStyle: return GetHatchStyle(c);
    }
    return 0;
}

// Counterpart of ValueOf: a slot added to one switch needs its case in the other, or the recorded
// old value and the value set will not belong together.
void SetValue(CCurve& c, UndoProperty slot, int16_t v)
{
    switch (slot) {
    case UndoProperty::Layer: c.SetLayer(v); break;
    case UndoProperty::LinePattern:
        c.linePattern = v;
        c.InvalidateCache();
        break;
    case UndoProperty::Lineweight: c.lineweight = v; break;
    case UndoProperty::Colour: c.SetColor(v); break;
    case UndoProperty::FillColour: SetFillColor(c, v); break;
    // The value is narrowed to a byte; the combo's rows run from 0 to 100, which fits.
    case UndoProperty::FillTransparency: SetFillTransparency(c, static_cast<uint8_t>(v)); break;
    case UndoProperty::HatchStyle:
        SetHatchStyle(c, v);
        c.InvalidateCache();
        break;
    }
}

std::string Counted(const char* format, int n)
{
    return FormatText(format, {MessageArg{static_cast<long long>(n)}});
}

}  // namespace

// Attaches the view to a set of combos, or detaches it when given null. The callbacks capture this
// view, so they have to be cleared on the old combos before the pointer is replaced.
void CViewCad::SetFormatCombos(ICadFormatCombos* combos)
{
    // One view at a time hears the combos.
    if (m_formatCombos && m_formatCombos != combos) {
        m_formatCombos->onPicked = nullptr;
        m_formatCombos->onClosed = nullptr;
    }
    m_formatCombos = combos;
    if (!combos)
        return;
    combos->onPicked = [this](int combo, int value, const std::string& text) {
        // An exception from a pick is handled here, so it does not travel back into the combo that
        // made the call.
        try {
            OnFormatComboPicked(combo, value, text);
        } catch (const std::exception& e) {
            RecoverFromException("CViewCad::OnFormatComboPicked", e.what());
        }
    };
    combos->onClosed = [this] {
        // Closing a list hands the keyboard back to the edit panel, if there is one.
        if (m_editPanel)
            m_editPanel->setFocus();
    };
    // The rows must exist before a value can be selected among them. Filling ends by showing the
    // current values, so the second call is needed to show those of the selection.
    FillFormatCombos();
    ShowSelectionFormat(0);
}

// Rebuilds the rows of the combos that are present. Each row carries a value that comes back in
// OnFormatComboPicked, which is why the fixed rows and the closing dialog rows use reserved values
// instead of table indexes.
void CViewCad::FillFormatCombos()
{
    ICadFormatCombos* combos = m_formatCombos;
    CCadDrawing* d = GetDrawing();
    CQVKCurves* curves = d ? d->GetCurves() : nullptr;
    if (!combos || !curves)
        return;
    CLayerTable* layers = curves->GetLayerTable();
    const CLayer* current = layers ? layers->GetCurrent() : nullptr;
    if (combos->Has(fc::kLinetype)) {
        std::vector<FormatComboItem> items{
            {"ByLayer", fc::kByLayer}, {"ByBlock", fc::kByBlock}, {"Continuous", fc::kContinuous}};
        if (const CLinePatternTable* t = curves->GetLinePatternTable())
            for (int i = 0; i < t->GetSize(); ++i)
                if (t->IsValidIndex(i))
                    items.push_back({t->GetAt(i)->name, i});
        items.push_back({"Other....", fc::kMoreLinetypes});
        combos->SetItems(fc::kLinetype, items);
    }
    if (combos->Has(fc::kLayer) && layers) {
        std::vector<FormatComboItem> items;
        for (int i = 0; i < layers->GetSize(); ++i)
            if (layers->IsNamed(i))
                items.push_back({layers->GetLayer(i)->name, i});
        items.push_back({"Layer manager....", fc::kLayerManager});
        combos->SetItems(fc::kLayer, items);
    }
    if (combos->Has(fc::kColour))
        combos->FillColours(fc::kColour, d->palette, current ? current->colour : 7);
    if (combos->Has(fc::kHatchColour))
        combos->FillColours(fc::kHatchColour, d->palette, 0);
    if (combos->Has(fc::kLineweight))
        combos->FillLineweights(d->lineweights, current ? current->lineweight : 0, 0, 0);
    if (combos->Has(fc::kHatchTransparency)) {
        std::vector<FormatComboItem> items;
        // Steps of 5 from 0 to 85, then single steps from 90 to 100: 18 and 11 rows, 29 in all. A
        // value such as 87 has no row.
        for (int p = 0; p <= kTransparencyCoarseEnd; p += kTransparencyCoarseStep)
            items.push_back({std::to_string(p) + " %", p});
        for (int p = kTransparencyFineStart; p <= kTransparencyEnd; ++p)
            items.push_back({std::to_string(p) + " %", p});
        combos->SetItems(fc::kHatchTransparency, items);
    }
    if (combos->Has(fc::kHatchStyle)) {
        std::vector<FormatComboItem> items;
        if (const CHatchStyleTable* t = curves->GetHatchStyleTable())
            for (int i = 0; i < t->GetSize(); ++i)
                if (t->IsValidIndex(i))
                    items.push_back({t->GetAt(i)->name, i});
        // The hatch and text style combos reuse the linetype marker for their dialog row, and the
        // pick handler tests for that same value.
        items.push_back({"Other....", fc::kMoreLinetypes});
        combos->SetItems(fc::kHatchStyle, items);
    }
    if (combos->Has(fc::kTextStyle)) {
        std::vector<FormatComboItem> items;
        if (const CTextStyleTable* t = curves->GetTextStyleTable())
            for (int i = 0; i < t->GetSize(); ++i)
                if (t->IsValidIndex(i))
                    items.push_back({kTextStylePrefix + t->GetAt(i)->name, i});
        items.push_back({"Other....", fc::kMoreLinetypes});
        combos->SetItems(fc::kTextStyle, items);
    }
    // A nonzero flag skips the scan of the selection, so the combos show the current values for
    // new entities.
    ShowSelectionFormat(1);
}

// Flag 0 reads the selection; any other flag shows the current values. It only sets what the
// combos display and changes no entity.
void CViewCad::ShowSelectionFormat(int flag)
{
    ICadFormatCombos* combos = m_formatCombos;
    CCadDrawing* d = GetDrawing();
    CQVKCurves* curves = d ? d->GetCurves() : nullptr;
    if (!combos || !curves)
        return;
    // Each property: the value all selected entities share, or mixed.
    struct Shared {
        std::optional<int> value;
        bool mixed = false;
        void Add(int v)
        {
            // Mixed is never cleared by a later match: after 3, 5, 5 the last two agree, yet the
            // result stays mixed. With 3, 3 the result is 3, and with no value added it is the
            // current one.
            if (value && *value != v)
                mixed = true;
            value = v;
        }
        int Result(int current) const { return mixed ? fc::kMixed : value.value_or(current); }
    };
    Shared linetype, lineweight, colour, layer, fill, transparency, hatch;
    std::optional<std::string> textStyle;
    bool textMixed = false;
    int counted = 0;
    if (flag == 0) {
        for (int i = 0; i < curves->GetSize(); ++i) {
            const CCurve* c = curves->GetAt(i);
            if (!c || c->IsErased() || !c->IsSelected() || c->kind == CurveKind::PrintSheet)
                continue;
            ++counted;
            linetype.Add(c->linePattern);
            lineweight.Add(c->lineweight);
            colour.Add(c->color);
            layer.Add(c->GetLayer());
            // Only regions feed the fill and hatch values. A selection of plain lines therefore
            // shows its own linetype and colour, but the current fill settings.
            if (c->kind == CurveKind::Region) {
                fill.Add(GetFillColor(*c));
                transparency.Add(GetFillTransparency(*c));
                hatch.Add(GetHatchStyle(*c));
            }
            if (const CTextStyle* style = HasTextStyle(*c) ? GetTextStyleRef(*c) : nullptr) {
                if (textStyle && *textStyle != style->name)
                    textMixed = true;
                textStyle = style->name;
            }
        }
    }
    const CLayerTable* layers = curves->GetLayerTable();
    const int currentLayer = layers ? layers->GetCurrentLayer() : 0;
    if (counted == 0) {
        linetype = lineweight = colour = layer = fill = transparency = hatch = Shared{};
        textStyle.reset();
        textMixed = false;
    }
    combos->SelectValue(fc::kLinetype, linetype.Result(m_dc.currentLinePattern));
    combos->SelectValue(fc::kLineweight, lineweight.Result(m_dc.currentLineweight));
    combos->SelectValue(fc::kLayer, layer.Result(currentLayer));
    combos->SelectValue(fc::kHatchColour, fill.Result(m_dc.currentFillColor));
    combos->SelectValue(fc::kHatchTransparency, transparency.Result(m_dc.currentFillTransparency));
    combos->SelectValue(fc::kHatchStyle, hatch.Result(m_dc.currentHatchStyle));
    // Differing styles show a question mark. Otherwise the name gets the list's prefix, so that
    // the text equals that of its row.
    combos->SelectText(fc::kTextStyle,
                       textMixed ? std::string("?") : kTextStylePrefix + textStyle.value_or(m_dc.currentTextStyleName));
    // The colour's by layer row shows the layer just selected.
    if (combos->Has(fc::kColour)) {
        // The layer combo must have been set above, since its value is read back here. A value
        // outside the layer table, or a missing table, falls back to colour 7.
        const int shownLayer = combos->SelectedValue(fc::kLayer);
        CLayer* l = layers && shownLayer >= 0 && shownLayer < layers->GetSize()
                        ? const_cast<CLayerTable*>(layers)->GetLayer(shownLayer)
                        : nullptr;
        // Refilling comes before selecting, because the value has to be chosen among the new rows.
        combos->FillColours(fc::kColour, d->palette, l ? l->colour : 7);
        combos->SelectValue(fc::kColour, colour.Result(m_dc.currentColor));
    }
}

// Applies a pick to the selected entities. If at least one changes, the former current value is
// put back, so new entities are unaffected; if none does, the undo step is dropped and the pick
// stays as the current value.
void CViewCad::OnFormatComboPicked(int combo, int value, const std::string& text)
{
    CCadDrawing* d = GetDrawing();
    CQVKCurves* curves = d ? d->GetCurves() : nullptr;
    ICadFormatCombos* combos = m_formatCombos;
    if (!curves || !combos || !combos->Has(combo))
        return;
    CLayerTable* layers = curves->GetLayerTable();
    CadViewDialogs& dialogs = GetCadViewDialogs();
    CadViewCore& core = *m_core;

    // A more... row runs its dialog; a cancel leaves the selection and the
    // current value as they were.
    const auto more = [&](const CadViewDialogs::Port& port) {
        // On failure the helper has already shown the selection's values again, so callers just
        // return. A port that is not set is reported on the command line.
        if (!port) {
            core.Print("Impossible to apply the command");
            core.ReprintPrompt();
            ShowSelectionFormat(0);
            return false;
        }
        if (!RunViewDialog([&] { return port(*this); })) {
            ShowSelectionFormat(0);
            viewport()->update();
            return false;
        }
        return true;
    };

    if (combo == fc::kTextStyle) {
        const std::string remembered = m_dc.currentTextStyleName;
        if (value == fc::kMoreLinetypes) {
            if (!more(dialogs.textStyles))
                return;
        } else {
            // Drops the leading blanks of the row text: with two of them the name starts at
            // position 2. A text of blanks alone gives an empty name.
            m_dc.currentTextStyleName = text.substr(
                text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        }
        // Both routes meet here: the dialog is expected to leave its choice in
        // currentTextStyleName, just as a direct pick does. A name that is not found ends the
        // pick.
        const CTextStyle* style = curves->FindTextStyle(m_dc.currentTextStyleName);
        if (!style)
            return;
        CUndoStep* step = d->SetUndoAction(UndoAction::Properties);
        // The new style is stored once for the step, while each changed entity records its own old
        // one.
        step->SetNewTextStyle(*style);
        int changed = 0, refused = 0;
        {
            CCadDrawing::ReadScope read(*d);
            for (int i = 0; i < curves->GetSize(); ++i) {
                CCurve* c = curves->GetAt(i);
                if (!c || c->IsErased() || !c->IsSelected())
                    continue;
                const CTextStyle* own = HasTextStyle(*c) ? GetTextStyleRef(*c) : nullptr;
                // Entities without a text style, or already using this one, are skipped before the
                // lock test, so they stay selected and are not counted as refused.
                if (!own || own->name == style->name)
                    continue;
                const CLayer* l = curves->GetCurveLayer(c);
                // An entity on a locked layer, or with no layer found, is deselected and counted
                // instead of changed.
                if (!l || l->lock) {
                    c->SetSelected(false, 1);
                    ++refused;
                    continue;
                }
                // The old style has to be recorded before SetTextStyle replaces it.
                step->RecordTextStyle(*c, *own);
                SetTextStyle(*c, *style);
                ++changed;
            }
        }
        // The first figure is the total tried: 3 changed and 2 refused are reported as 5 and 2.
        if (refused > 0)
            core.ReportEditOffObjects(changed + refused, refused);
        // Returning here leaves the picked style current for new texts, while the path below
        // restores the remembered one.
        if (changed == 0) {
            d->ResetUndoStep();
            return;
        }
        core.SaveUndoText(Counted("Modifying text style  in %i objects", changed),
                          Counted("Text style modified in %i objects", changed), 1);
        curves->RegenDependentCurves();
        m_dc.currentTextStyleName = remembered;
        core.ResetCommand(0, 1, 0, 1);
        return;
    }

    const FormatProperty* property = FindProperty(combo);
    if (!property)
        return;
    // The current value of the combo's property, for new entities.
    int16_t* currentSlot = nullptr;
    // The transparency goes through a local of the slot's type. It is written back to m_dc,
    // narrowed to a byte, only if no entity changed, so this property needs no restoring
    // otherwise.
    int16_t fillTransparency = m_dc.currentFillTransparency;
    // The layer is the one property in the table without a slot, as its current value lives in the
    // layer table. Every other one must get a slot here, because the code below dereferences it.
    switch (combo) {
    case fc::kLinetype: currentSlot = &m_dc.currentLinePattern; break;
    case fc::kColour: currentSlot = &m_dc.currentColor; break;
    case fc::kLineweight: currentSlot = &m_dc.currentLineweight; break;
    case fc::kHatchColour: currentSlot = &m_dc.currentFillColor; break;
    case fc::kHatchTransparency: currentSlot = &fillTransparency; break;
    case fc::kHatchStyle: currentSlot = &m_dc.currentHatchStyle; break;
    default: break;
    }
    const int rememberedLayer = layers ? layers->GetCurrentLayer() : 0;
    // Taken before any dialog runs, so restoring it later also undoes what the dialog left as the
    // current value.
    const int16_t remembered = currentSlot ? *currentSlot : static_cast<int16_t>(rememberedLayer);

    int16_t chosen = static_cast<int16_t>(value);
    if (combo == fc::kLayer) {
        if (value == fc::kLayerManager) {
            // The manager row is not a layer, so the combo goes back to the current layer before
            // the dialog opens.
            combos->SelectValue(fc::kLayer, rememberedLayer);
            if (!dialogs.layers) {
                // Called with an empty port only for its message and the refresh of the combos; it
                // cannot open a dialog here.
                more(dialogs.layers);
                return;
            }
            if (!LayersDialog()) {
                ShowSelectionFormat(0);
                return;
            }
            // The manager's result is whatever layer is current once it closes.
            chosen = static_cast<int16_t>(layers ? layers->GetCurrentLayer() : 0);
        } else if (layers) {
            // Makes the picked layer current at once. This lasts only if no entity changes;
            // otherwise the remembered layer returns below.
            layers->SetCurrentLayer(value);
        }
    } else {
        // Lineweights have a marker of their own and are not compared with the linetype one, so a
        // weight that happened to equal that marker would still be taken as a weight.
        const bool isMore = (combo == fc::kLineweight && value == fc::kMoreLineweights) ||
                            (combo != fc::kLineweight && value == fc::kMoreLinetypes);
        if (isMore) {
            const CadViewDialogs::Port& port = combo == fc::kLinetype      ? dialogs.linetypes
                                               : combo == fc::kLineweight  ? dialogs.lineweights
                                               : combo == fc::kHatchStyle  ? dialogs.hatchStyles
                                               : combo == fc::kHatchColour ? dialogs.hatchColours
                                                                           : dialogs.colours;
            if (!more(port))
                return;
            // The dialog hands over its choice through the current value, so the slot is read
            // again after it closes.
            chosen = *currentSlot;
        }
        *currentSlot = chosen;
    }

    CUndoStep* step = d->SetUndoAction(UndoAction::Properties);
    step->SetNewProperty(property->slot, chosen);
    int changed = 0, refused = 0;
    {
        CCadDrawing::ReadScope read(*d);
        for (int i = 0; i < curves->GetSize(); ++i) {
            CCurve* c = curves->GetAt(i);
            if (!c || c->IsErased() || !c->IsSelected())
                continue;
            // Tested before the lock, so a line on a locked layer stays selected when a hatch
            // property is picked.
            if (property->regionsOnly && c->kind != CurveKind::Region)
                continue;
            const int16_t old = ValueOf(*c, property->slot);
            // Equal values are left out of the step and the count: with 5 entities selected and 2
            // already in the picked colour, 3 are reported as modified.
            if (old == chosen)
                continue;
            // When the layer itself is being changed, this is the layer the entity is leaving, not
            // the one picked.
            const CLayer* l = curves->GetCurveLayer(c);
            if (!l || l->lock) {
                c->SetSelected(false, 1);
                ++refused;
                continue;
            }
            // The old value is stored per entity before it is overwritten, as the step holds only
            // the new value in common.
            step->RecordProperty(*c, property->slot, old);
            SetValue(*c, property->slot, chosen);
            ++changed;
        }
    }
    if (refused > 0)
        core.ReportEditOffObjects(changed + refused, refused);
    // Reached with an empty selection, and also when every candidate already had the value or was
    // refused. The empty step is discarded and the pick is kept for new entities.
    if (changed == 0) {
        d->ResetUndoStep();
        if (combo == fc::kHatchTransparency)
            m_dc.currentFillTransparency = static_cast<uint8_t>(fillTransparency);
        // The current layer may now be another, and the colour and lineweight lists are filled
        // with that layer's values.
        if (combo == fc::kLayer)
            FillFormatCombos();
        RefreshView(false);
        return;
    }
    core.SaveUndoText(Counted(property->message, changed), Counted(property->caption, changed), 1);
    if (property->rebuild)
        curves->RegenDependentCurves();
    if (combo == fc::kLayer) {
        // The former layer must be current again before the lists are refilled, since
        // FillFormatCombos takes its layer colour and lineweight from it.
        if (layers)
            layers->SetCurrentLayer(rememberedLayer);
        FillFormatCombos();
    } else if (currentSlot) {
        *currentSlot = remembered;
    }
    core.ResetCommand(0, 1, 0, 1);
    // Comes last, so that the combos show the changed selection rather than the current values
    // that FillFormatCombos puts up for a layer pick.
    ShowSelectionFormat(0);
}

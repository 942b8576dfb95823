// The commands of the drawing window's menus and tool bars as the view runs
// them: keywords handed to the command engine, navigation, the snap and
// display switches, the command-line helpers, the dialogs (ports that the
// program fills; a port left empty says the dialog is not there yet), the hot
// keys and the context menu with the options of the current prompt.

#include "ui/views/CadViewPrint.h"
#include "cad/commands/CommandStrings.h"
#include "ui/views/CViewCad.h"

#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/ViewCommandStates.h"
#include "ui/views/CadViewDialogs.h"

#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CHotKeyTable.h"
#include "core/settings/COpzioni.h"
#include "platform/base/CaughtException.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cctype>
#include <exception>

namespace {

// A zoom in followed by a zoom out nearly cancels for both pairs: 1.5 times 0.666 is 0.999, and
// 1.1 times 0.91 is 1.001. Change the two factors of a pair together, or repeated in and out steps
// make the scale drift.
constexpr double kZoomInFactor = 1.5;
constexpr double kZoomOutFactor = 0.666;
constexpr double kKeyZoomIn = 1.1;
constexpr double kKeyZoomOut = 0.91;
constexpr int kEnlargePercent = 50;
constexpr const char* kFirstCorner = "Click a corner of the area you are going to select....";
// Bounds the loop that fills m_optionKeywords, an array of ten, and so keeps the ids it hands out
// within kItem1 to kItem10. The three must grow together.
constexpr int kOptionItems = 10;

// The object snap kinds of the menus and their bits.
struct SnapBit {
    int id;
    int32_t bit;
};
// ToggleSnap flips these bits in the user's snap mask and GetCommandUi reads the same bits for the
// check marks, so one row serves both. The bits are distinct powers of two, and the rows need no
// order because the search is linear.
constexpr SnapBit kSnapBits[] = {
    {33788, 0x1},   {33159, 0x2},   {33160, 0x4},    {33161, 0x8},    {33162, 0x10},
    {33163, 0x20},  {33164, 0x40},  {33165, 0x80},   {33167, 0x100},  {33218, 0x200},
    {33758, 0x400}, {33759, 0x800}, {33158, 0x1000}, {33799, 0x2000}, {33801, 0x4000},
};

// Null means the id is no snap kind, which both callers use as their test before trying other
// meanings of the id. The pointer refers to the constant table, so it stays valid.
const SnapBit* FindSnapBit(int id)
{
    for (const SnapBit& s : kSnapBits)
        if (s.id == id)
            return &s;
    return nullptr;
}

// The words of the hot-key table that name view actions.
struct GuiAction {
    const char* word;
    int id;
};
// OnHotKey compares the whole action word with these. A word that is missing here is not refused
// but goes to the engine as a command string.
constexpr GuiAction kGuiActions[] = {
    {"GUI_PASTEEDIT", cad_cmd::kPasteEdit}, {"GUI_COPYEDIT", cad_cmd::kCopyEdit}, {"GUI_COMPUTE", cad_cmd::kCalculator},
    {"GUI_STEPBACK", cad_cmd::kStepBack},   {"GUI_ZOOMIN", cad_cmd::kZoomIn},     {"GUI_ZOOMOUT", cad_cmd::kZoomOut},
    {"GUI_ZOOMORIG", cad_cmd::kZoomRaster}, {"GUI_ZOOMALL", cad_cmd::kExtents},   {"GUI_ZOOMWIN", cad_cmd::kZoomWindow},
    {"GUI_ZOOMPREV", cad_cmd::kPrevious},
};

// The context menu, top to bottom (0: separator; negative: the object snap submenu).
constexpr int kObjectSnapSubmenu = -1;
constexpr int kContextItems[] = {
    cad_cmd::kEnter,        cad_cmd::kEsc,
    cad_cmd::kStepBack,     0,
    cad_cmd::kTrackPoint,   cad_cmd::kFrom,
    cad_cmd::kMidpoint,     0,
    cad_cmd::kProperties,   0,
    cad_cmd::kSnapsManager, cad_cmd::kSmartPolar,
    cad_cmd::kRasterSnap,   cad_cmd::kGridSnap,
    cad_cmd::kPolarSnap,    cad_cmd::kOrtho,
    cad_cmd::kRadialSnap,   0,
    kObjectSnapSubmenu,     0,
    cad_cmd::kObjectSnap,
};
constexpr int kObjectSnapItems[] = {33158, 33788, 33159, 33160, 33161, 33162, 33167, 33799,
                                    33218, 33163, 33164, 33165, 33758, 33759, 33801, 33166};

// The entry cannot run: said on its own line, and the prompt shown again for typing.
void SayNotAvailable(CadViewCore& core)
{
    core.Print(kCannotApplyCommand);
    core.ReprintPrompt();
}

// An id without a table entry gives an empty text, so the caller would show a blank item.
std::string TableText(int id)
{
    const CadCommandEntry* e = FindCadCommand(id);
    return e ? std::string(e->text) : std::string();
}

// The option keyword of a prompt's option: its capital letters.
std::string CapitalsOf(const std::string& option)
{
    // "Close" gives "C" and "eXit" gives "X". Lower-case letters, digits and spaces are dropped,
    // and an option without an ASCII capital gives an empty keyword.
    std::string out;
    for (char c : option)
        if (c >= 'A' && c <= 'Z')
            out += c;
    return out;
}

}  // namespace

// --- dispatch ---------------------------------------------------------------------------------------

void CViewCad::OnCommand(int id)
{
    // An id is tried in a fixed order: a table entry that carries a keyword goes to the engine,
    // then come the view's own cases, the option items, the switches and finally the dialogs. The
    // try block spans the whole dispatch because an exception must not travel out through Qt's
    // event handling.
    try {
        CadViewCore& core = *m_core;
        if (const CadCommandEntry* e = FindCadCommand(id); e && e->kind != CadCommandKind::Handler) {
            std::string keyword(e->keyword);
            // The && binds before the conditional, so an empty port counts as clean screen off and
            // gives CLEANSCREENON.
            if (id == 33755)  // clean screen: the mode decides the word
                keyword = GetCadViewDialogs().cleanScreenOn && GetCadViewDialogs().cleanScreenOn() ? "CLEANSCREENOFF"
                                                                                                   : "CLEANSCREENON";
            if (e->kind == CadCommandKind::Parse)
                core.ParseCommand(keyword, 1);
            else
                core.RunCommandString(keyword);
            return;
        }
        switch (id) {
        case cad_cmd::kZoomIn: ZoomByFactor(kZoomInFactor); return;
        case cad_cmd::kZoomOut: ZoomByFactor(kZoomOutFactor); return;
        case cad_cmd::kExtents:
            m_showsExtents = false;
            ZoomExtents();
            return;
        // The result of EnlargeWorkingArea is not consulted: the zoom by 1.5 follows also when the
        // drawing's limits gave the Extents zoom instead.
        case cad_cmd::kEnlarge:
            EnlargeWorkingArea(kEnlargePercent);
            ZoomByFactor(kZoomInFactor);
            return;
        case cad_cmd::kZoomWindow:
            core.Print(kFirstCorner);
            // The interrupted command is put aside before the next lines overwrite the command id,
            // step and selection state; in the reverse order the zoom gesture would stand in its
            // place. Step 1 then waits for the first corner that the printed line asks for.
            core.SaveInterruptedCommand();
            core.State().commandId = GestureId::ZoomWindow;
            core.State().step = 1;
            core.State().selectionState = SelectionState::Selecting;
            core.State().pointExpected = 0;
            RefreshView(false);
            return;
        case cad_cmd::kPrevious: ZoomPrevious(); return;
        case cad_cmd::kZoomRaster: ZoomToRasterResolution(); return;
        case cad_cmd::kRedraw: RefreshView(true); return;
        case cad_cmd::kCursorLeft:
        case cad_cmd::kCursorRight:
        case cad_cmd::kCursorUp:
        case cad_cmd::kCursorDown:
        case cad_cmd::kPageUp:
        case cad_cmd::kPageDown:
        case cad_cmd::kHome:
        case cad_cmd::kEnd: OnNavigationCommand(id); return;
        // With the left or middle button down Enter is swallowed, so the command line cannot run
        // in the middle of a drag.
        case cad_cmd::kEnter:
            if (!(QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::MiddleButton)))
                core.RunCommandLine();
            return;
        case cad_cmd::kEsc:
            // The script stops before the cancel, so that ending the current command does not let
            // the script go on with its next one.
            core.Script().Stop();
            core.CancelCommand(1);
            return;
        case cad_cmd::kStepBack: core.StepBack(); return;
        case cad_cmd::kBackspace: core.OnChar(U'\b', true); return;
        case cad_cmd::kPasteEdit: {
            QString text = QApplication::clipboard()->text();
            if (text.isEmpty())
                return;
            // Upper case is applied while the line takes several tokens; when it takes free text
            // the clipboard's own case is kept. The text reaches the pane as UTF-8, with
            // kLineLimit as its length limit.
            if (core.Pane().IsMultiToken())
                text = text.toUpper();
            core.Pane().InsertInputText(text.toStdString(), CadViewCore::kLineLimit);
            return;
        }
        case cad_cmd::kCopyEdit:
            if (m_editPanel)
                m_editPanel->copy();
            return;
        default: break;
        }
        if (id >= cad_cmd::kItem1 && id <= cad_cmd::kItem10) {
            // The position of the id is the position of the keyword: kItem1 + 2 runs the third
            // option that BuildContextMenu stored. The keyword is inserted in the input line and
            // the line is run, as if the user had typed it and pressed Enter.
            const std::string& keyword = m_optionKeywords[static_cast<size_t>(id - cad_cmd::kItem1)];
            core.Pane().InsertInputText(keyword, CadViewCore::kLineLimit);
            core.RunCommandLine();
            return;
        }
        // A switch is all the command does; the rest open their dialogs.
        if (!ToggleSnap(id))
            RunDialogCommand(id);
    } catch (const std::exception& e) {
        RecoverFromException("CViewCad::OnCommand", e.what());
    } catch (...) {
        RecoverFromException("CViewCad::OnCommand", "unknown error");
    }
}

// Works in two stages: the first switch holds the engine's snap switches, and an id it does not
// know falls through to the display switches. True means that the id is used up; false sends
// OnCommand on to RunDialogCommand.
bool CViewCad::ToggleSnap(int id)
{
    ViewSwitches& s = m_core->Switches();
    // Sets the switch to 0 or 1 and returns the new value, so a body under if (flip(...)) runs
    // when the switch has just gone on. Turning a switch off therefore does not bring back the
    // ones it had cleared.
    const auto flip = [](int32_t& v) { return v = v ? 0 : 1; };
    bool handled = true;
    switch (id) {
    case cad_cmd::kObjectSnap: flip(s.objectSnap); break;
    // Grid snap excludes the raster, polar, smart polar, ortho and radial snaps, and each of those
    // clears grid snap in turn when it goes on. Object snap is independent of them.
    case cad_cmd::kGridSnap:
        if (flip(s.gridSnap))
            s.rasterSnap = s.polarSnap = s.smartPolar = s.ortho = s.radialSnap = 0;
        break;
    case cad_cmd::kPolarSnap:
        // The guides belong to the mode before the change, so they go whether the switch is turned
        // on or off, and the repaint below takes them off the screen. Polar and smart polar may be
        // on together, while ortho excludes both.
        m_core->ClearTrackingGuides();
        if (flip(s.polarSnap))
            s.gridSnap = s.ortho = 0;
        RefreshView(false);
        break;
    case cad_cmd::kSmartPolar:
        m_core->ClearTrackingGuides();
        if (flip(s.smartPolar))
            s.gridSnap = s.ortho = 0;
        RefreshView(false);
        break;
    case cad_cmd::kOrtho:
        m_core->ClearTrackingGuides();
        if (flip(s.ortho))
            s.polarSnap = s.smartPolar = s.gridSnap = 0;
        RefreshView(false);
        break;
    case cad_cmd::kRadialSnap:
        m_core->ClearTrackingGuides();
        if (flip(s.radialSnap))
            s.gridSnap = 0;
        RefreshView(false);
        break;
    case cad_cmd::kRasterSnap: {
        const CCadDrawing* d = GetDrawing();
        // Turning on needs a drawing with a raster file; without one the switch stays 0. The id
        // still counts as handled, so it does not go on to the dialogs.
        s.rasterSnap = s.rasterSnap ? 0 : (d && !d->rasterFile.empty() ? 1 : 0);
        if (s.rasterSnap)
            s.gridSnap = 0;
        break;
    }
    case cad_cmd::kSnapNone: m_core->ToggleObjectSnap("NON"); break;
    default:
        if (const SnapBit* bit = FindSnapBit(id)) {
            s.ToggleSnapKind(bit->bit);
            // The candidates were found with the old mask and could offer a kind that is now off.
            // The parallel snap also keeps a guide on screen, so turning that kind off removes the
            // guide and repaints.
            m_core->ClearSnapCandidates();
            if (id == 33801 && !(s.userSnapMask & bit->bit)) {
                m_core->Snaps().ClearParallelGuide();
                RefreshView(false);
            }
        } else {
            handled = false;
        }
        break;
    }
    if (handled) {
        m_core->Host().RefreshStatusBar();
        return true;
    }
    // Display switches.
    COpzioni& o = GetOptions();
    CCadDrawing* d = GetDrawing();
    switch (id) {
    case 33143: m_showObjects = !m_showObjects; break;
    case cad_cmd::kShowGrid:
        // The engine's switch is the one that decides, and m_showGrid is set from it. Flipping the
        // two separately could leave them apart once the GRID keyword has changed the engine's.
        s.gridDisplay = s.gridDisplay ? 0 : 1;
        m_showGrid = s.gridDisplay != 0;
        break;
    case cad_cmd::kShowConstruction: m_showConstruction = !m_showConstruction; break;
    case cad_cmd::kShowRaster: m_showRaster = !m_showRaster; break;
    case 33810: m_applyLineweights = !m_applyLineweights; break;
    case 33819: m_dc.fills = !m_dc.fills; break;
    case 33847: m_dc.texts = !m_dc.texts; break;
    case 33820: m_showOrigin = !m_showOrigin; break;
    case 33816: o.VisualizzaLineediRiferimento = o.VisualizzaLineediRiferimento ? 0 : 1; break;
    case 33818: o.VisualizzaTooltipSuCursore = o.VisualizzaTooltipSuCursore ? 0 : 1; break;
    case 34042: flip(s.showPrintArea); break;
    // Showing the tiling grid brings the print area with it; hiding the grid leaves the print area
    // shown.
    case 34045:
        if (flip(s.showTilingGrid))
            s.showPrintArea = 1;
        break;
    case 33683: return true;  // one window per drawing: nothing to keep in step
    case 34055:
        // Turning the limits on zooms to the extents at once, while turning them off leaves the
        // view where it is. Without a drawing nothing happens, yet the id still counts as handled.
        if (d) {
            d->limitsOn = d->limitsOn ? 0 : 1;
            if (d->limitsOn)
                ZoomExtents();
        }
        return true;
    default: return false;
    }
    // The drafting status bar shows these three beside the snaps.
    if (id == cad_cmd::kShowGrid || id == 33810 || id == 33819)
        m_core->Host().RefreshStatusBar();
    RefreshView(false);
    return true;
}

void CViewCad::RunDialogCommand(int id)
{
    CadViewDialogs& dialogs = GetCadViewDialogs();
    CadViewCore& core = *m_core;
    // The port of a dialog, run with the view's interaction switched off.
    const auto run = [&](const std::function<bool(CViewCad&)>& port) {
        // A missing port returns false just like a cancelled dialog, so the branches below that
        // mark the drawing modified are skipped for both.
        if (!port) {
            SayNotAvailable(core);
            return false;
        }
        return RunViewDialog([&] { return port(*this); });
    };
    switch (id) {
    case cad_cmd::kCalculator:
        // An accepted calculator is followed by the paste command, so its result reaches the input
        // line by way of the clipboard and under the same rules as a paste by hand.
        if (run(dialogs.calculator))
            OnCommand(cad_cmd::kPasteEdit);
        RefreshView(false);
        return;
    case cad_cmd::kUnits: {
        CCadDrawing* d = GetDrawing();
        CQVKCurves* curves = d ? d->GetCurves() : nullptr;
        // The factor is read before the dialog because the dialog may change it in place, and the
        // rescaling below needs the old and the new value. The curves pointer is used again
        // afterwards, so the port must leave that collection in place.
        const double oldFactor = curves ? curves->unitFactor : 1.0;
        if (run(dialogs.units)) {
            if (curves) {
                // Blocks keep their size in the new unit.
                if (curves->unitFactor > 0.0 && oldFactor > 0.0)
                    curves->RescaleBlockDefinitions(oldFactor, curves->unitFactor);
                // Curves that are not null came from d, so d needs no test of its own here. The
                // tolerances follow the new unit before the dependent curves are regenerated, so
                // that these are built with the new values.
                GetOptions().TollUnits = CDocCad::UnitToleranceOf(*d);
                d->ResizeTolerances();
                curves->RegenDependentCurves();
                m_core->Host().SetModified();
            }
            RefreshView(false);
        }
        return;
    }
    case cad_cmd::kHotKeys: run(dialogs.hotKeys); return;
    case 33793: run(dialogs.aliases); return;
    case 33828: run(dialogs.selectionFilter); return;
    case 34153: run(dialogs.fileInfo); return;
    case 33749: LayersDialog(); return;
    // A cancel skips the modified mark but still refills the combos and repaints.
    case 33570:
        if (run(dialogs.linetypes))
            m_core->Host().SetModified();
        FillFormatCombos();
        RefreshView(false);
        return;
    case 33742:
        if (run(dialogs.colours)) {
            m_core->Host().SetModified();
            RefreshView(false);
        }
        FillFormatCombos();
        return;
    case 33745:
        if (run(dialogs.lineweights))
            m_core->Host().SetModified();
        FillFormatCombos();
        return;
    case 33833:
        if (run(dialogs.textStyles))
            m_core->Host().SetModified();
        FillFormatCombos();
        RefreshView(false);
        return;
    case cad_cmd::kSnapsManager:
        run(dialogs.snaps);
        // The dialog's result is not looked at: the engine's command is reset after OK, after a
        // cancel and when the port is empty.
        core.ResetCommand(0, 1, 1, 1);
        return;
    case 57606: run(dialogs.printerSetup); return;
    case 57670: OpenHelp(core.State().runningKeyword); return;
    case cad_cmd::kClose:
        // The frame is two parents above the view. When either parent is absent nothing is closed.
        if (QWidget* frame = parentWidget() ? parentWidget()->parentWidget() : nullptr)
            frame->close();
        return;
    case 34017: return;  // "Base Point": no action of its own
    default:
        // The three groups are asked in turn, and the first that knows the id runs it. An id that
        // none of them takes gets the message if it is in the command table; an id outside the
        // table is ignored silently.
        if (RunFoamCommand(id))
            return;
        if (RunPrintCommand(*this, id))
            return;
        if (RunExchangeCommand(id))
            return;
        if (FindCadCommand(id))
            SayNotAvailable(core);
        return;
    }
}

// Starts from enabled, unchecked and an empty text, and the cases change just what differs, so an
// unknown id comes out as a plain enabled item. The method changes no state and may be called
// whenever a menu is built or updated.
CViewCad::CommandUi CViewCad::GetCommandUi(int id) const
{
    CommandUi ui;
    const ViewSwitches& s = m_core->Switches();
    const CCadDrawing* d = GetDrawing();
    const CQVKCurves* curves = d ? d->GetCurves() : nullptr;
    const auto on = [&](bool v) { ui.checked = v; };
    if (const SnapBit* bit = FindSnapBit(id)) {
        on((s.userSnapMask & bit->bit) != 0);
        return ui;
    }
    // The rules that read the undo history, the record count and every snap switch.
    const auto apply = [&](const CommandUiState& rule) {
        // A rule overrides just the fields it has set; a field left empty keeps the value ui
        // already holds.
        ui.enabled = rule.enabled.value_or(ui.enabled);
        ui.checked = rule.checked.value_or(ui.checked);
        ui.text = rule.text.value_or(ui.text);
        return ui;
    };
    switch (id) {
    case 33152:
        if (d)
            return apply(UndoCommandState(GetDrawing()->GetUndoHistory()));
        break;
    case 33227:
        if (d)
            return apply(RedoCommandState(GetDrawing()->GetUndoHistory()));
        break;
    case 34238: return apply(FastCreateRegionState(curves));
    case 34208: return FoamCommandUi(id).value_or(ui);
    case 34239:
    case 34240:
    case 34241:
    case 34242: return apply(FastRegionBooleanState(curves));
    case cad_cmd::kSnapNone:
        return apply(NoSnapState(SnapSwitches{.objectSnapMask = static_cast<uint32_t>(s.userSnapMask),
                                              .rasterSnap = s.rasterSnap != 0,
                                              .gridSnap = s.gridSnap != 0,
                                              .polarSnap = s.polarSnap != 0,
                                              .orthoSnap = s.ortho != 0,
                                              .smartPolarSnap = s.smartPolar != 0}));
    default: break;
    }
    switch (id) {
    case cad_cmd::kObjectSnap: on(s.objectSnap != 0); break;
    case cad_cmd::kGridSnap: on(s.gridSnap != 0); break;
    case cad_cmd::kPolarSnap: on(s.polarSnap != 0); break;
    case cad_cmd::kSmartPolar: on(s.smartPolar != 0); break;
    case cad_cmd::kOrtho: on(s.ortho != 0); break;
    case cad_cmd::kRadialSnap: on(s.radialSnap != 0); break;
    case cad_cmd::kRasterSnap: on(s.rasterSnap != 0); break;
    case 33143: on(m_showObjects); break;
    // The engine's switch, which the GRID keyword sets too.
    case cad_cmd::kShowGrid: on(s.gridDisplay != 0); break;
    case cad_cmd::kShowConstruction: on(m_showConstruction); break;
    case cad_cmd::kShowRaster: on(m_showRaster); break;
    case 33810: on(m_applyLineweights); break;
    case 33819: on(m_dc.fills); break;
    case 33847: on(m_dc.texts); break;
    case 33820: on(m_showOrigin); break;
    case 33816: on(GetOptions().VisualizzaLineediRiferimento != 0); break;
    case 33818: on(GetOptions().VisualizzaTooltipSuCursore != 0); break;
    case 34042: on(s.showPrintArea != 0); break;
    case 34045: on(s.showTilingGrid != 0); break;
    case 34055:
        on(d && d->limitsOn);
        // The text names what the command will do next, while the check mark shows the present
        // state.
        ui.text = d && d->limitsOn ? "Disable drawing area Limits" : "Enable drawing area Limits";
        break;
    case 57607:
    case 57609:
    case 34046: return PrintCommandUi(*this, id);
    case 34063: ui.enabled = !m_dc.currentTextStyleName.empty(); break;
    case 34051:
    case 34167:
    case 34201:
    case 34203:
    case 34268:
    // Disabled without a drawing, and also once the collection holds two or more entries.
    case 34269: ui.enabled = curves && curves->GetSize() < 2; break;
    case 34155: {
        ui.enabled = false;
        // Exactly one selected element is required, and it must be a polyline. The loop looks for
        // that one, passing over null and erased entries, and stops at the first hit.
        if (curves && curves->CountSelected() == 1)
            for (int i = 0; i < curves->GetSize(); ++i)
                if (const CCurve* c = curves->GetAt(i); c && !c->IsErased() && c->IsSelected()) {
                    ui.enabled = c->kind == CurveKind::Polyline;
                    break;
                }
        break;
    }
    case cad_cmd::kFrom:
    case cad_cmd::kMidpoint: ui.enabled = m_core->State().selectionState != SelectionState::Selecting; break;
    case cad_cmd::kProperties: ui.enabled = curves && curves->CountSelected() > 0; break;
    default: break;
    }
    return ui;
}

// --- navigation -------------------------------------------------------------------------------------

void CViewCad::ZoomPrevious()
{
    CViewRect previous;
    // The history gets the window shown now, to tell it from the one to go back to. False means
    // there is nothing to go back to, and the view stays.
    if (!m_zoomHistory.Previous(CViewRect(GetVisibleWindow()), previous))
        return;
    // The view as it was: that window fills the client area again.
    const CRect2D& r = previous.m_rect;
    const QSize client = viewport()->size();
    if (r.Width() <= 0.0 || r.Height() <= 0.0 || client.isEmpty())
        return;
    // The smaller ratio makes the whole earlier window fit, and the other direction is widened to
    // the client's shape. A window of 100 by 100 units in 800 by 600 pixels gives ratios 8 and 6:
    // at scale 6 the view shows about 133.3 by 100 units around the same centre. The test above
    // keeps the divisions away from zero.
    const double scale = std::min(client.width() / r.Width(), client.height() / r.Height());
    const CPoint2D c = r.Center();
    const double hw = client.width() / scale / 2.0, hh = client.height() / scale / 2.0;
    ShowWindowAt(CRect2D(c.x - hw, c.y + hh, c.x + hw, c.y - hh), scale);
    RefreshView(false);
}

// Shift turns the arrow and page keys into zooms about the cursor, or about the window's centre
// when the cursor is outside. Ctrl turns Page, Home and End from vertical to horizontal. Shift
// wins over Ctrl on the page keys and has no effect on Home and End.
void CViewCad::OnNavigationCommand(int id)
{
    const bool shift = IsShiftDown(), ctrl = IsCtrlDown();
    const QPoint cursor = m_cursorInside ? m_cursorClient : viewport()->rect().center();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // triggerAction reports the action even when the bar is already at its end and its value
    // cannot change; setValue would report nothing there.
    const auto step = [&](Qt::Orientation o, QAbstractSlider::SliderAction a) {
        (o == Qt::Horizontal ? h : v)->triggerAction(a);
    };
    switch (id) {
    case cad_cmd::kCursorLeft:
        shift ? ZoomByFactor(kKeyZoomOut, cursor) : step(Qt::Horizontal, QAbstractSlider::SliderSingleStepSub);
        break;
    case cad_cmd::kCursorRight:
        shift ? ZoomByFactor(kKeyZoomIn, cursor) : step(Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd);
        break;
    case cad_cmd::kCursorUp:
        shift ? ZoomByFactor(kKeyZoomIn, cursor) : step(Qt::Vertical, QAbstractSlider::SliderSingleStepSub);
        break;
    case cad_cmd::kCursorDown:
        shift ? ZoomByFactor(kKeyZoomOut, cursor) : step(Qt::Vertical, QAbstractSlider::SliderSingleStepAdd);
        break;
    case cad_cmd::kPageUp:
        if (shift)
            ZoomByFactor(kZoomInFactor, cursor);
        else
            step(ctrl ? Qt::Horizontal : Qt::Vertical, QAbstractSlider::SliderPageStepSub);
        break;
    case cad_cmd::kPageDown:
        if (shift)
            ZoomByFactor(kZoomOutFactor, cursor);
        else
            step(ctrl ? Qt::Horizontal : Qt::Vertical, QAbstractSlider::SliderPageStepAdd);
        break;
    case cad_cmd::kHome: step(ctrl ? Qt::Horizontal : Qt::Vertical, QAbstractSlider::SliderToMinimum); break;
    case cad_cmd::kEnd: step(ctrl ? Qt::Horizontal : Qt::Vertical, QAbstractSlider::SliderToMaximum); break;
    default: break;
    }
}

void CViewCad::OnScrollAction(Qt::Orientation orientation, int action)
{
    // While the view sets its own geometry the bars move without the user, and such a move must
    // neither count as scrolling nor grow the world.
    if (m_settingGeometry)
        return;
    // The scrolling state starts here for page steps and drags too; the growing below is for line
    // steps alone.
    m_scrolling = true;
    m_scrollClock.start();
    const bool horizontal = orientation == Qt::Horizontal;
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    const bool back = action == QAbstractSlider::SliderSingleStepSub;
    const bool forward = action == QAbstractSlider::SliderSingleStepAdd;
    if (!back && !forward)
        return;
    // While the bar still has room the step is an ordinary scroll, and nothing needs to grow.
    if ((back && bar->value() > bar->minimum()) || (forward && bar->value() < bar->maximum()))
        return;
    // At the end of the working area a line step grows it by a page, unless
    // the applied limits end there.
    const CCadDrawing* d = GetDrawing();
    const bool limited = d && d->limitsOn;
    const CRect2D& lim = d ? d->limits : m_world;
    CRect2D grown = m_world;
    // A page is the window's size in world units, with one scale for both directions as in
    // ShowWindowAt: 800 pixels at 4 pixels per unit make 200 units.
    const double pageW = viewport()->width() / m_mapping.scaleX, pageH = viewport()->height() / m_mapping.scaleX;
    if (horizontal && back) {
        // With the limits applied, an edge that has reached or passed them does not grow. min and
        // max allow the limits' corners to be stored in either order. World y runs upwards, so a
        // step back on the vertical bar raises top and a step forward lowers bottom.
        if (limited && !(m_world.left > std::min(lim.left, lim.right)))
            return;
        grown.left -= pageW;
    } else if (horizontal) {
        if (limited && !(m_world.right < std::max(lim.left, lim.right)))
            return;
        grown.right += pageW;
    } else if (back) {
        if (limited && !(m_world.top < std::max(lim.top, lim.bottom)))
            return;
        grown.top += pageH;
    } else {
        if (limited && !(m_world.bottom > std::min(lim.top, lim.bottom)))
            return;
        grown.bottom -= pageH;
    }
    m_grownWorld = grown;
    const double scale = m_mapping.scaleX;
    // The same window at the same scale is asked for again, so the picture stays in place while
    // the scroll area is laid out anew over the grown world. m_grownWorld has to be set before
    // this call.
    ShowWindowAt(GetVisibleWindow(), scale);
    RefreshView(false);
}

void CViewCad::OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, const QPoint& at)
{
    const bool oldMode = GetOptions().MODO_ZOOM_OLD != 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0, ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool up = delta > 0;
    // In the present mode the plain wheel zooms, Shift scrolls vertically and Ctrl horizontally.
    // In the old mode the plain wheel scrolls vertically, Shift zooms and Ctrl scrolls
    // horizontally. The size of delta does not matter: one call is one zoom or one line step, and
    // a delta of zero counts as down.
    if (shift ? oldMode : (!ctrl && !oldMode)) {
        ZoomByFactor(up ? CViewCad::kWheelZoomIn : CViewCad::kWheelZoomOut, at);
        return;
    }
    const Qt::Orientation o = (!shift && ctrl) ? Qt::Horizontal : Qt::Vertical;
    (o == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar())
        ->triggerAction(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

// --- hot keys ---------------------------------------------------------------------------------------

int CViewCad::HotKeyIndex(int qtKey)
{
    // The ranges follow each other without gaps: 0 to 9 give 1 to 10, A to Z give 11 to 36 and F1
    // to F12 give 37 to 48. OnHotKey and HandleViewKey test against these bounds, so the numbering
    // must not shift.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 1 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 11 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 37 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    // Qt reports Shift+Tab as Backtab, so both keys share one index and the Shift flag tells them
    // apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 49;
    case Qt::Key_Insert: return 50;
    case Qt::Key_Delete: return 51;
    default: return 0;
    }
}

void CViewCad::OnHotKey(int key, bool alt, bool shift, bool ctrl)
{
    CadViewCore& core = *m_core;
    if (!core.Pane().IsMultiToken() && shift && !alt && !ctrl && key >= 11 && key <= 36) {
        // Shift and a letter types the capital while the command line takes text.
        const std::string letter(1, static_cast<char>(key + 54));
        // The letter goes to the end of the pane's text, whatever the caret's place. The edit
        // panel then takes over the resulting text and the focus, so that typing goes on there.
        core.Pane().OnTextEdited(core.Pane().GetText() + letter, false);
        if (m_editPanel) {
            m_editPanel->SetText(core.Pane().GetText());
            m_editPanel->setFocus();
            m_editPanel->MoveCaretToEnd();
        }
        return;
    }
    const std::string action = GetHotKeyTable().GetCommandForKeys(key, alt, shift, ctrl);
    for (const GuiAction& a : kGuiActions)
        if (action == a.word) {
            OnCommand(a.id);
            return;
        }
    // An empty action matches none of the words above, so a key without a command arrives here and
    // beeps if a beep is set.
    if (action.empty()) {
        if (beep)
            beep();
        return;
    }
    core.RunCommandString(action);
}

// True means the key is used up; false leaves it for typing or for the main frame. The fixed keys
// are tested before the hot-key table, so an entry of the table cannot replace them.
bool CViewCad::HandleViewKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool ctrl = (m & Qt::ControlModifier) != 0, shift = (m & Qt::ShiftModifier) != 0,
               alt = (m & Qt::AltModifier) != 0, keypad = (m & Qt::KeypadModifier) != 0;
    const int key = event->key();
    // The keys the window's accelerators give to commands of their own.
    if (keypad && key == Qt::Key_Plus) {
        OnCommand(cad_cmd::kZoomIn);
        return true;
    }
    if (keypad && key == Qt::Key_Minus) {
        OnCommand(cad_cmd::kZoomOut);
        return true;
    }
    if (ctrl && !alt && !shift) {
        switch (key) {
        case Qt::Key_Z: OnCommand(33152); return true;
        case Qt::Key_Y: OnCommand(33227); return true;
        case Qt::Key_C: OnCommand(33233); return true;
        case Qt::Key_V: OnCommand(33234); return true;
        case Qt::Key_X: OnCommand(33235); return true;
        case Qt::Key_0: OnCommand(33755); return true;
        case Qt::Key_A:
        case Qt::Key_N:
        case Qt::Key_P:
        case Qt::Key_S:
        case Qt::Key_Tab:
        case Qt::Key_Insert: return false;  // the main frame's
        default: break;
        }
    }
    // Shift is let through for the arrows because OnNavigationCommand reads it itself and zooms.
    // Shift+Delete, Shift+Insert, F1 and F6 are left to others.
    if (!ctrl && !alt) {
        switch (key) {
        case Qt::Key_Left: OnCommand(cad_cmd::kCursorLeft); return true;
        case Qt::Key_Right: OnCommand(cad_cmd::kCursorRight); return true;
        case Qt::Key_Up: OnCommand(cad_cmd::kCursorUp); return true;
        case Qt::Key_Down: OnCommand(cad_cmd::kCursorDown); return true;
        case Qt::Key_Escape: OnCommand(shift ? cad_cmd::kStepBack : cad_cmd::kEsc); return true;
        case Qt::Key_F1:
        case Qt::Key_F6: return false;
        case Qt::Key_Delete:
            if (!shift) {
                OnCommand(33150);
                return true;
            }
            return false;
        case Qt::Key_Insert:
            if (shift)
                return false;
            break;
        default: break;
        }
    }
    // These keys are tested outside the block above so that they also arrive with Ctrl held, which
    // makes them move horizontally.
    switch (key) {
    case Qt::Key_PageUp: OnCommand(cad_cmd::kPageUp); return true;
    case Qt::Key_PageDown: OnCommand(cad_cmd::kPageDown); return true;
    case Qt::Key_Home: OnCommand(cad_cmd::kHome); return true;
    case Qt::Key_End: OnCommand(cad_cmd::kEnd); return true;
    default: break;
    }
    const int index = HotKeyIndex(key);
    if (index == 0)
        return false;
    const bool function = index >= 37 && index <= 48;
    const bool letterOrDigit = index <= 36;
    // Plain letters and digits are typing; plain F2-F5, F7-F12 and Tab are hot keys.
    if (!ctrl && !alt && !shift && (letterOrDigit || index == 50 || index == 51))
        return false;
    if (!ctrl && !alt && shift && index <= 10)
        return false;  // Shift and a digit types its sign
    if (!function && !ctrl && !alt && !shift && index != 49)
        return false;
    // Shift alone passes from index 11 up even where the table would not allow the shortcut.
    // Shift+A, index 11, needs this to reach OnHotKey, which types the capital.
    if (!CHotKeyTable::IsAllowedShortcut(index, alt, shift, ctrl) && !(shift && !ctrl && !alt && index >= 11))
        return false;
    OnHotKey(index, alt, shift, ctrl);
    return true;
}

void CViewCad::AddHotKeyTextsToMenu(QMenu* menu)
{
    if (!menu)
        return;
    const CHotKeyTable& keys = GetHotKeyTable();
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            AddHotKeyTextsToMenu(sub);
            continue;
        }
        const CadCommandEntry* e = FindCadCommand(action->data().toInt());
        if (!e || e->keyword.empty())
            continue;
        // Zero or less means that no key is assigned, and the item's text stays as it is.
        const int32_t packed = keys.FindShortcut(std::string(e->keyword));
        if (packed <= 0)
            continue;
        QString text = action->text();
        // Qt shows what follows a tab in the shortcut column. An earlier key text is cut off
        // first, so a second call after the keys have changed replaces it rather than adding
        // another.
        if (const int tab = text.indexOf('\t'); tab >= 0)
            text.truncate(tab);
        action->setText(text + '\t' + QString::fromStdString(CHotKeyTable::GetKeyText(packed)));
    }
}

// --- context menu -----------------------------------------------------------------------------------

QMenu* CViewCad::BuildContextMenu(QWidget* parent)
{
    // The caller deletes the menu after use, as ShowContextMenu does; otherwise it lives as long
    // as parent.
    auto* menu = new QMenu(parent);
    menu->setObjectName("CadContextMenu");
    const auto add = [this](QMenu* m, int id) {
        if (id == 0) {
            m->addSeparator();
            return;
        }
        std::string text = TableText(id);
        // Shift+Esc is fixed in HandleViewKey and not taken from the hot-key table, so its text is
        // written here.
        if (id == cad_cmd::kStepBack)
            text += "\tShift+Esc";
        if (id == 33218)
            text = "Extended self-intersection snap";
        QAction* a = m->addAction(QString::fromStdString(text));
        a->setData(id);
        a->setObjectName(QString("Cmd%1").arg(id));
        const CommandUi ui = GetCommandUi(id);
        a->setEnabled(ui.enabled);
        // An action must be made checkable before it can show a check mark. Items that are off
        // stay plain, since the menu is built anew each time.
        if (ui.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    };
    // The options of the current prompt come first.
    m_optionKeywords.fill(std::string());
    // The options are read from the text of the prompt. For a last line ending in "[Close/Undo]"
    // the items are Close with keyword C and Undo with keyword U, under kItem1 and kItem1 + 1.
    // Without a closed pair of brackets there are none.
    const std::string line = m_core->Pane().GetLastLine();
    const size_t open = line.find('['), close = open == std::string::npos ? open : line.find(']', open);
    int options = 0;
    if (open != std::string::npos && close != std::string::npos) {
        const std::string inside = line.substr(open + 1, close - open - 1);
        size_t start = 0;
        // After the last part start becomes one more than the length and the loop ends. An empty
        // part, as between two slashes, is skipped without using up a number.
        while (options < kOptionItems && start <= inside.size()) {
            size_t end = inside.find('/', start);
            if (end == std::string::npos)
                end = inside.size();
            const std::string part = inside.substr(start, end - start);
            start = end + 1;
            if (part.empty())
                continue;
            // The keyword's index and the item's id come from the same counter, which is what lets
            // OnCommand find the keyword again.
            m_optionKeywords[static_cast<size_t>(options)] = CapitalsOf(part);
            QAction* a = menu->addAction(QString::fromStdString(part));
            a->setData(cad_cmd::kItem1 + options);
            a->setObjectName(QString("Cmd%1").arg(cad_cmd::kItem1 + options));
            ++options;
        }
    }
    for (int id : kContextItems) {
        if (id == kObjectSnapSubmenu) {
            QMenu* snaps = menu->addMenu("Object snap");
            for (int s : kObjectSnapItems) {
                if (s == 33166)
                    snaps->addSeparator();
                add(snaps, s);
            }
            continue;
        }
        add(menu, id);
    }
    // Runs after the submenu has been filled, so that its items get their key texts as well.
    AddHotKeyTextsToMenu(menu);
    return menu;
}

void CViewCad::ShowContextMenu(const QPoint& client)
{
    // The earlier value is kept and put back, rather than set to true, because the view may have
    // been inactive before the menu opened.
    const bool wasActive = m_activeView;
    m_activeView = false;  // the cross-hair goes while the menu is open
    viewport()->update();
    QMenu* menu = BuildContextMenu(this);
    contextMenuOpen = true;
    const QPoint global = viewport()->mapToGlobal(client);
    int chosen = 0;
    if (runContextMenu) {
        chosen = runContextMenu(menu, global);
    } else if (QAction* a = menu->exec(global)) {
        // The id is copied out while the menu exists, since its actions are deleted with it. A
        // menu closed without a choice leaves 0, and no command runs.
        chosen = a->data().toInt();
    }
    contextMenuOpen = false;
    delete menu;
    m_activeView = wasActive;
    // The command runs last, with the menu gone and the view active again, so a dialog or repaint
    // it starts meets the view in its normal state.
    if (chosen != 0)
        OnCommand(chosen);
    viewport()->update();
}

// --- help --------------------------------------------------------------------------------------------

void CViewCad::OpenHelp(const std::string& keyword)
{
    // The port is taken by reference from the program-wide set, so one filled in later is found at
    // the next call. The keyword LINE asks for "::/ACR.LINE.htm".
    const auto& help = GetCadViewDialogs().help;
    if (!help) {
        SayNotAvailable(*m_core);
        return;
    }
    // A running command opens its own page; at idle the help opens at its contents.
    help(keyword.empty() ? std::string() : "::/ACR." + keyword + ".htm");
}

// --- recovery ---------------------------------------------------------------------------------------

void CViewCad::RecoverFromException(const std::string& place, const std::string& what)
{
    // The engine recovers first, so that the repaint shows the drawing as it is after the
    // recovery.
    m_core->RecoverFromException(place, what);
    RefreshView(false);
}

CadViewDialogs& GetCadViewDialogs()
{
    // Created at the first call and shared by the whole program: a port set once serves all views,
    // and until then it is empty and its command reports that it is not available.
    static CadViewDialogs dialogs;
    return dialogs;
}

// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "ui/views/CDocCad.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/parts/PartExtraction.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"
#include "mesh/CStlFile.h"

#include "app/CuttingMenu.h"
#include "app/CadDialogExchange.h"
#include "app/FoamCutPorts.h"
#include "app/RasterPorts.h"
#include "ui/cam/CDialCutText.h"
#include "ui/cam/CDialStlPart.h"
#include "ui/cam/CDialLaminatedCut.h"
#include "ui/cam/CDialTwistRotPart.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDial3DPreview.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDialStackedParts.h"
#include "ui/cam/CDialMillStlPart.h"
#include "ui/cam/CDialStlPartSlice.h"
#include "ui/cam/SliceCutDialogPorts.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cmath>

namespace {

// Builds the Cutting menu and runs what its items start. The central job is MakeCuttingPath, which
// gathers the parts of the active drawing, brings them into the engine's millimetre frame, has the
// path made and copies it back to where the parts are drawn. The engine and the cut parts belong
// to the document, while the settings come from the Simple cut's section of the ini file.
// AddCuttingMenu first connects the part, stack and slice dialogs with each other, then adds the
// items, which look up the active document only when they are clicked.
struct ModeItem {
    const char* objectName;
    const char* text;
    int mode;
};

// The rows appear in the submenu in this order, and the mode of a row is handed to the engine
// unchanged.
const ModeItem kModeItems[] = {
    {"MakeCuttingPathInline", "Shorter Path (inline cutting)", PathMode::Inline},
    {"MakeCuttingPathTopDown", "From Top to Bottom (1 part at a time)", PathMode::TopDown},
    {"MakeCuttingPathSmartGrid", "Smart Grid. from Top to Bottom", PathMode::SmartGrid},
};

// Finds the layer of the cutting path or adds it. Without a layer table, or when adding fails with
// a negative index, the path goes to layer 0: a layer found at 3 gives 3, a failed add giving -1
// becomes 0.
int CuttingLayerIndex(CQVKCurves& curves)
{
    CLayerTable* layers = curves.GetLayerTable();
    if (layers == nullptr)
        return 0;
    bool found = false;
    const int index = layers->FindIndex(kCuttingPathLayer, found);
    if (found)
        return index;
    const int added = layers->AddLayer(CLayer(kCuttingPathLayer), false);
    return added >= 0 ? added : 0;
}

}  // namespace

// Every return of false comes before the undo step is opened and before any path curve is
// inserted. The document's engine may by then already have been restarted with new settings.
bool MakeCuttingPath(CDocCad& document, int mode)
{
    CCadDrawing* drawing = document.GetDrawing();
    CQVKCurves* curves = drawing != nullptr ? drawing->GetCurves() : nullptr;
    if (curves == nullptr)
        return false;
    // The parts come from the drawing less an earlier path: its contours are
    // closed too.
    bool layerFound = false;
    // The -1 is never compared with a curve's layer, because the filter below looks at layerFound
    // first.
    const int pathLayer =
        curves->GetLayerTable() != nullptr ? curves->GetLayerTable()->FindIndex(kCuttingPathLayer, layerFound) : -1;
    std::unique_ptr<CQVKCurves> source = CQVKCurves::CreateSharingTables(curves);
    // A selection narrows the job: with 3 of 10 curves selected only those 3 are considered, with
    // none selected all 10 are. Erased curves and those on the path layer are left out either way.
    const bool selectedOnly = curves->CountSelected() > 0;
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (!c->IsErased() && !(layerFound && c->GetLayer() == pathLayer) && (!selectedOnly || c->IsSelected()))
            source->AppendCurveKeepId(c);
    }
    CQVKCurves parts;
    if (!source->ExtractParts(parts, false, kDefaultPartTolerance, true, true))
        return false;

    // The engine starts as the Simple cut starts it, from the Simple cut's
    // stored values: the same kerf, and the same frame, whose origin is the
    // machine's (the home point and the block's corner at the parts offset are
    // measured from it), so that either route writes the same machine file.
    CCuttingPath& engine = *document.GetCuttingPath();
    const IniFilePath store;
    const SimpleCutValues values = ReadSimpleCutValues(store);
    // The stored settings are read first, so that nothing in them can replace the mode chosen in
    // the menu. The engine is started after both.
    engine.ReadSettings(store, CCuttingPath::kSimpleCutSection);
    engine.SetMode(mode);
    StartSimpleCutEngine(engine, values);
    // The engine works in millimetres, as the Simple cut's parts are given.
    const double unitFactor = curves->unitFactor;
    // With a factor of 25.4 a side of 2 units becomes 50.8 mm. A factor within the tolerance of 1,
    // or one that is zero or negative, leaves the sizes alone, and the division further down is
    // then never reached.
    const bool scaled = std::fabs(unitFactor - 1.0) > geometry_tol::kLength && unitFactor > 0.0;
    if (scaled)
        parts.ScaleAll(CPoint2D(0, 0), unitFactor);
    // The box is measured after scaling, so it is in millimetres. Starting from the first part
    // keeps points outside the parts from stretching it.
    CRect2D extents = parts.GetAt(0)->GetExtents();
    for (int i = 1; i < parts.GetSize(); ++i)
        extents.Union(extents, parts.GetAt(i)->GetExtents());
    // Brings the lower left corner of the whole group to 0,0 and keeps the distances between the
    // parts: with left 30 and bottom 10 every part moves by -30,-10.
    parts.MoveAll(-extents.left, -extents.bottom);
    engine.AddParts(parts, values.applyKerf, 1);
    // Without bubbles there is nothing to cut. Stopping here keeps the stored settings, the kept
    // parts and the drawing's curves from being touched by a failed attempt.
    if (engine.GetBubbles().GetSize() == 0 || !engine.CreatePath())
        return false;
    engine.WriteSettings(store, CCuttingPath::kSimpleCutSection);
    engine.SetMaterialOrigin(values.offsetX, values.offsetY);
    // The picture of the cut shows these parts.
    CQVKCurves& kept = *document.GetCuttingParts();
    // Emptied first, or the parts of the previous cut would be shown as well. What is kept is the
    // scaled and shifted set, as the engine received it.
    kept.RemoveAllCurves();
    for (int i = 0; i < parts.GetSize(); ++i)
        kept.AppendCurveKeepId(parts.GetAt(i));

    // The drawing shows the path over the parts where they are drawn; the
    // machine files keep the engine's frame.
    CQVKCurves placed;
    placed.AppendCurves(engine.GetPath(), false, nullptr, false);
    // The steps are undone in reverse order: the move is in millimetres and must come before the
    // scaling. With a factor of 25.4, a left edge drawn at 2 was measured as 50.8. If the engine's
    // parts origin is at 5, a path point at x 5 moves to 50.8, and the scaling below brings it
    // back to 2.
    placed.MoveAll(extents.left - engine.GetPartsOriginX(), extents.bottom - engine.GetPartsOriginY());
    if (scaled)
        placed.ScaleAll(CPoint2D(0, 0), 1.0 / unitFactor);
    // Asked for only now, so that an attempt that fails earlier does not add an empty layer to the
    // drawing.
    const int layer = CuttingLayerIndex(*curves);
    // The action is set before the curves are inserted and pushed after the last one, so the whole
    // path forms a single undo step.
    drawing->SetUndoAction(UndoAction::Created);
    for (int i = 0; i < placed.GetSize(); ++i) {
        CCurve* c = curves->GetAt(curves->InsertCurveCopy(placed.GetAt(i), nullptr, layer));
        // The colour tells cuts from moves by the role stored in each curve. It is set on the
        // inserted copy, not on the engine's path.
        if (c != nullptr)
            c->SetColor(PathRole::IsCut(c->GetCutAttributes().role) ? kCutColour : kMoveColour);
    }
    drawing->PushUndo();
    document.SetModifiedFlag(true);
    document.RefreshAllViews();
    return true;
}

namespace {
// The solids of a previewed file: a light grey-blue, their sharp edges black.
constexpr uint32_t kStlSolidColor = 0xD0B090;
constexpr const char* kStlGroup = "STL";
}  // namespace

// False means that the file could not be read. Once the preview has been shown the result is true,
// however it was closed.
bool PreviewStlFile(QWidget* parent, const std::string& path)
{
    CStlFile file;
    if (!file.Read(path))
        return false;
    CDati3DView scene;
    C3DObjectGroup& group = *scene.groups.FindOrAdd(kStlGroup, true);
    for (const auto& solid : file.solids) {
        C3DMeshObject& mesh = *group.AddMesh();
        mesh.name = solid->name.empty() ? std::string("Unnamed") : solid->name;
        mesh.color = kStlSolidColor;
        mesh.SetMesh(solid->triangles, true, true);
    }
    // Comes after the loop because the extents have to cover all the solids.
    scene.ComputeExtents();
    scene.Refresh();
    CDial3DPreview dialog(parent);
    // The dialog gets only a pointer, so the scene is declared before it and outlives it.
    dialog.scene = &scene;
    // STL files are right-handed.
    dialog.mirroredZ = true;
    dialog.exec();
    return true;
}

void RunCutTextDialog(QWidget* parent)
{
    CDialCutText dialog(parent);
    dialog.exec();
}

void RunStlPartDialog(QWidget* parent)
{
    // The null pointer means that no caller's part is being edited. The stack dialog's port
    // further down passes the address of its part instead.
    CDialStlPart dialog(nullptr, parent);
    dialog.exec();
}

void RunLaminatedCutDialog(QWidget* parent)
{
    CDialLaminatedCut dialog(parent);
    dialog.exec();
}

void RunTwistRotPartDialog(QWidget* parent)
{
    CDialTwistRotPart dialog(nullptr, parent);
    dialog.exec();
}

// The part dialogs hand their part to the stack and cut dialogs, and the stack
// dialog edits its parts in the part dialogs.
void InstallStackedPartPorts()
{
    CDialTwistRotPart::SetCutMenuPort(
        [](QWidget* parent, TwistRotCutKind kind, const CTwistRotPart& part, const std::filesystem::path&) {
            // Only Stacked and Lathe are tested by name; any other kind goes to the rotating
            // table, so a new kind needs its own branch.
            if (kind == TwistRotCutKind::Stacked)
                RunStackedPartsForPart(parent, part);
            else
                RunStackedCutForPart(parent, part,
                                     kind == TwistRotCutKind::Lathe ? StackedMachine::Lathe : StackedMachine::Table);
        });
    // The slots are filled before the structure is handed to the dialog class below. Of the four,
    // only mill passes on the file of the part.
    StlCutMenuPort stl;
    stl.stacked = [](QWidget* parent, const CStlPart& part, const std::filesystem::path&) {
        RunStackedPartsForPart(parent, part);
    };
    stl.lathe = [](QWidget* parent, const CStlPart& part, const std::filesystem::path&) {
        RunStackedCutForPart(parent, part, StackedMachine::Lathe);
    };
    stl.rotatingTable = [](QWidget* parent, const CStlPart& part, const std::filesystem::path&) {
        RunStackedCutForPart(parent, part, StackedMachine::Table);
    };
    stl.mill = [](QWidget* parent, const CStlPart& part, const std::filesystem::path& partFile) {
        RunMillStlPartForPart(parent, part, partFile);
    };
    CDialStlPart::SetCutMenuPort(stl);
    StackedPartDialogPorts& ports = GetStackedPartDialogPorts();
    // The dialog receives the address of the caller's part, and true is returned only when it was
    // closed with OK.
    ports.editTwistRot = [](CTwistRotPart& part, QWidget* parent) {
        CDialTwistRotPart dialog(&part, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    ports.editStl = [](CStlPart& part, QWidget* parent) {
        CDialStlPart dialog(&part, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    // Gives the milling dialog the same STL editor as the stack dialog. It takes the function from
    // the slot, so the slot must be filled first.
    CDialMillStlPart::EditStlPort() = ports.editStl;
    InstallSliceCutDialogs();
    InstallCadDialogExchangePort();
}

// Each of the three callbacks may be empty, and the items then do nothing or get a failure back.
// The frame is also the context of the click connections, so Qt drops them when it is destroyed.
// The returned menu belongs to the menu bar.
QMenu* AddCuttingMenu(QMainWindow& frame, std::function<CDocCad*()> activeDocument,
                      std::function<std::string()> chooseStlFile,
                      std::function<bool(const std::string& path)> openDrawing)
{
    // The beep and the dialog ports are set before the first item exists, so no click can find
    // them empty.
    SetHotwireBeep([] { QApplication::beep(); });
    InstallStackedPartPorts();
    QMenu* menu = frame.menuBar()->addMenu(QObject::tr("&Cutting"));
    menu->setObjectName("CuttingMenu");
    QMenu* make = menu->addMenu(QObject::tr("Make cutting path"));
    make->setObjectName("MakeCuttingPathMenu");
    for (const ModeItem& item : kModeItems) {
        QAction* action = make->addAction(QString::fromUtf8(item.text));
        action->setObjectName(item.objectName);
        const int mode = item.mode;
        QObject::connect(action, &QAction::triggered, &frame, [activeDocument, mode] {
            // The document is looked up at the click, so the path goes into the drawing that is
            // active then; without one the item does nothing.
            if (CDocCad* document = activeDocument ? activeDocument() : nullptr)
                MakeCuttingPath(*document, mode);
        });
    }
    QAction* defaults = menu->addAction(QObject::tr("Default Advanced Path settings"));
    defaults->setObjectName("DefaultAdvancedPathSettings");
    QObject::connect(defaults, &QAction::triggered, &frame, [&frame] {
        CDialAdvancedPathSettings dialog(&frame);
        dialog.exec();
    });
    QAction* cutText = menu->addAction(QObject::tr("Cut a Text"));
    cutText->setObjectName("CutAText");
    QObject::connect(cutText, &QAction::triggered, &frame, [&frame] { RunCutTextDialog(&frame); });
    QAction* tangential = menu->addAction(QObject::tr("Tangential Cut"));
    tangential->setObjectName("TangentialCut");
    QObject::connect(tangential, &QAction::triggered, &frame, [&frame] { RunTangentialCut(&frame); });
    QAction* laminated = menu->addAction(QObject::tr("Cut Laminated Parts"));
    laminated->setObjectName("CutLaminatedParts");
    QObject::connect(laminated, &QAction::triggered, &frame, [&frame] { RunLaminatedCutDialog(&frame); });
    QAction* newTapered = menu->addAction(QObject::tr("Cut a New Tapered part"));
    newTapered->setObjectName("CutNewTaperedPart");
    QObject::connect(newTapered, &QAction::triggered, &frame, [&frame, openDrawing] {
        // When no openDrawing was given, the function passed instead answers false, as if the
        // drawing could not be opened.
        CutNewTaperedPartFromFiles(
            frame, openDrawing ? openDrawing : [](const std::string&) { return false; });
    });
    QAction* archive = menu->addAction(QObject::tr("Go Tapered Parts Archive"));
    archive->setObjectName("GoTaperedPartsArchive");
    QObject::connect(archive, &QAction::triggered, &frame, [&frame] { RunTaperedPartsArchive(&frame); });
    QAction* twistRot = menu->addAction(QObject::tr("Cut TwistRot part"));
    twistRot->setObjectName("CutTwistRotPart");
    QObject::connect(twistRot, &QAction::triggered, &frame, [&frame] { RunTwistRotPartDialog(&frame); });
    QAction* stlPart = menu->addAction(QObject::tr("Cut Stl part"));
    stlPart->setObjectName("CutStlPart");
    QObject::connect(stlPart, &QAction::triggered, &frame, [&frame] { RunStlPartDialog(&frame); });
    QAction* slicedPart = menu->addAction(QObject::tr("Cut Sliced Stl part"));
    slicedPart->setObjectName("CutSlicedStlPart");
    QObject::connect(slicedPart, &QAction::triggered, &frame, [&frame] { RunStlPartSliceDialog(&frame); });
    // Stacks of rotary parts, and the G-code formats of their two machines.
    QAction* stacked = menu->addAction(QObject::tr("Cut Stacked parts"));
    stacked->setObjectName("CutStackedParts");
    QObject::connect(stacked, &QAction::triggered, &frame, [&frame] { RunStackedPartsDialog(&frame); });
    const struct {
        const char* text;
        const char* objectName;
        StackedMachine machine;
    } formats[] = {
        {"Customize GCode Stacked Parts cutting, Lathe type", "CustomizeGCodeStackedLathe", StackedMachine::Lathe},
        {"Customize GCode Stacked Parts cutting, Table type", "CustomizeGCodeStackedTable", StackedMachine::Table}};
    for (const auto& f : formats) {
        QAction* format = menu->addAction(QString::fromUtf8(f.text));
        format->setObjectName(f.objectName);
        // The machine is copied into the function because the table is local and gone by the time
        // the item is clicked.
        QObject::connect(format, &QAction::triggered, &frame,
                         [&frame, machine = f.machine] { RunGCodeStackedSettings(&frame, machine); });
    }
    // Lathe-type milling of one STL part, and its G-code format.
    QAction* mill = menu->addAction(QObject::tr("Mill Stl part"));
    mill->setObjectName("MillStlPart");
    QObject::connect(mill, &QAction::triggered, &frame, [&frame] { RunMillStlPartDialog(&frame); });
    QAction* millFormat = menu->addAction(QObject::tr("Customize GCode Stacked Parts milling, Lathe type"));
    millFormat->setObjectName("CustomizeGCodeMillingLathe");
    QObject::connect(millFormat, &QAction::triggered, &frame, [&frame] { RunGCodeMillSettings(&frame); });
    QAction* stlPreview = menu->addAction(QObject::tr("3D Preview of an STL file..."));
    stlPreview->setObjectName("Preview3DStlFile");
    QObject::connect(stlPreview, &QAction::triggered, &frame, [&frame, chooseStlFile] {
        // An empty path stands for a cancelled choice and for a missing chooser alike; both end
        // without a preview.
        const std::string path = chooseStlFile ? chooseStlFile() : std::string();
        if (!path.empty())
            PreviewStlFile(&frame, path);
    });
    // The importers' switches (the dialogs themselves may switch them off) and
    // the one that keeps 3D off.
    menu->addSeparator();
    // Each row carries a function returning a reference to its flag. Reading and writing go
    // through that same function, so the menu keeps no state of its own.
    const struct {
        int id;
        const char* text;
        bool& (*on)();
    } switches[] = {{34233, "Show selection dialog when you import Vectorial elements...", ShowVectorSelectionDialog},
                    {34234, "Show advanced dialog when you import Raster elements...", ShowAdvancedRasterDialog},
                    {32820, "Disable 3D (DirectX9 not available)", C3DPreviewWnd::Disable3DSwitch}};
    for (const auto& s : switches) {
        QAction* action = menu->addAction(QString::fromUtf8(s.text));
        // The id becomes part of the object name: 34233 gives Cmd34233.
        action->setObjectName(QString("Cmd%1").arg(s.id));
        action->setCheckable(true);
        // Uses triggered and not toggled: triggered comes from the user's click but not from
        // setChecked, so the refresh below does not write the flag back.
        QObject::connect(action, &QAction::triggered, &frame, [on = s.on](bool checked) { on() = checked; });
        // The tick is read again each time the menu opens, since the flag may have changed
        // elsewhere since the last time.
        QObject::connect(menu, &QMenu::aboutToShow, action, [action, on = s.on] { action->setChecked(on()); });
    }
    return menu;
}

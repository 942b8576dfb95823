// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/parts3d/LatheCut.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniBatch.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"
#include "ui/cam/CDialCutLathe.h"
#include "ui/cam/CDialGCodeStackedSettings.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Ids of the controls. Each widget also gets the object name "ctl" plus its number, and Item finds
// it by the id when settings are moved to or from the form.
enum : int {
    kKerf = 2245,
    kXOffset = 2246,
    kYOffset = 2247,
    kSafe = 2254,
    kDoubleCut = 1031,
    kEndFirst = 1142,
    kNoSafe = 1141,
    kSempreLento = 1143,
    kExtend = 1145,
    kHomeIn = 1730,
    kXHomeIn = 2422,
    kYHomeIn = 2423,
    kAngleHomeIn = 2426,
    kHomeOut = 1731,
    kXHomeOut = 2424,
    kYHomeOut = 2425,
    kAngleHomeOut = 2427,
    kFirstCutOnly = 1144,
    kApply = 1026,
    kCustomize = 1247,
    kCustomize3D = 1248,
    kStart3D = 1245,
    kCreate = 2336,
    kController = 2337,
    kRunController = 2338,
    kRunControllerLight = 2339,
    kSave = 1208,
    kFit = 2263,
    kExit = 1,
    kViewFrame = 1029,
};

// The preview settings' change of the rotating-axis offset that is taken over (mm).
constexpr double kAxisOffsetChange = 0.1;
// "You modified here the ... I apply the new value to the main dialog".
constexpr int kAxisOffsetTaken = 64807;
// The rotating-axis offset edit of the preview settings dialog.
constexpr int kPreviewAxisOffset = 1495;

// The preview: the drawing's polylines fitted into the widget, Y up.
class StackedCutView : public QWidget {
public:
    // Keeps a reference to the curves and no copy, so the list must exist as long as the view
    // paints. BuildPreview changes its content and then asks for a repaint.
    StackedCutView(const CQVKCurves& curves, QWidget* parent) : QWidget(parent), m_curves(curves)
    {
        setMinimumSize(300, 200);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    // Works in two passes: the first collects the vertices of all curves and their common bounds,
    // the second draws them with one scale, so the curves keep their places relative to each
    // other.
    void paintEvent(QPaintEvent*) override
    {
        struct Drawn {
            const CCurve* curve;
            std::vector<QPointF> line;
        };
        std::vector<Drawn> lines;
        // The limits start beyond any real coordinate, so the first point replaces all four.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (int i = 0; i < m_curves.GetSize(); ++i) {
            CPointList points;
            CCurve* c = m_curves.GetAt(i);
            // A curve that yields no vertices is left out of both the drawing and the bounds.
            if (!c->GetVertices(points))
                continue;
            std::vector<QPointF> line;
            for (const auto& p : points) {
                line.emplace_back(p->x, p->y);
                minX = std::min(minX, p->x);
                maxX = std::max(maxX, p->x);
                minY = std::min(minY, p->y);
                maxY = std::max(maxY, p->y);
            }
            lines.push_back({c, std::move(line)});
        }
        if (lines.empty())
            return;
        // The floor avoids a division by zero for flat drawings: for a horizontal line h becomes
        // 1e-6, its ratio turns huge and the width alone decides the scale.
        const double w = std::max(maxX - minX, 1e-6), h = std::max(maxY - minY, 1e-6);
        // One scale for both axes keeps the shape undistorted, and 0.9 leaves room for margins of
        // 5 percent. A 100 by 100 drawing in a 300 by 200 widget gets 0.9 * min(3, 2) = 1.8.
        const double scale = 0.9 * std::min(width() / w, height() / h);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        static const CColorPalette palette;
        const auto colourOf = [&](int index) {
            const uint32_t rgb = palette.GetPaletteColor(index);
            // Red is in the lowest byte and blue in the third, the reverse of QRgb, so the bytes
            // are taken apart by hand: 0x0000FF is red.
            return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
        };
        for (const auto& [curve, line] : lines) {
            QPainterPath path;
            for (std::size_t k = 0; k < line.size(); ++k) {
                // Widget Y grows downwards, so it is subtracted from the height. With scale 1.8
                // and height 200, the lowest point of a drawing 100 high lands at 190 and the
                // highest at 200 - (180 + 10) = 10.
                const QPointF at((line[k].x() - minX) * scale + 0.05 * width(),
                                 height() - ((line[k].y() - minY) * scale + 0.05 * height()));
                if (k == 0)
                    path.moveTo(at);
                else
                    path.lineTo(at);
            }
            // Only regions are filled. The fill comes before the outline, so the line stays
            // visible on top of it.
            if (curve->GetKind() == CurveKind::Region) {
                QColor fill = colourOf(GetFillColor(*curve));
                // The transparency is a percentage: 25 gives an alpha of 0.75.
                fill.setAlphaF(1.0 - GetFillTransparency(*curve) / 100.0);
                painter.fillPath(path, fill);
            }
            QPen pen(colourOf(curve->color));
            // Only this one width is taken over from the curve; other curves keep the default pen.
            if (curve->GetCutAttributes().penWidth == kStackedThickPen)
                pen.setWidth(kStackedThickPen);
            painter.setPen(pen);
            painter.drawPath(path);
        }
    }

private:
    const CQVKCurves& m_curves;
};

}  // namespace

// One dialog serves both machines: the machine picks the template, the texts and, through
// StackedCutSettingsOf, the settings being edited. The preview list is created here in the
// initializer list, since the view takes a reference to it below.
CDialCutLathe::CDialCutLathe(CStackedParts& stack, StackedMachine machine, QWidget* parent)
    : CContextDialog(machine == StackedMachine::Lathe ? kLatheTemplateId : kTableTemplateId, parent), m_stack(stack),
      m_machine(machine), m_preview(std::make_unique<CQVKCurves>())
{
    const bool lathe = machine == StackedMachine::Lathe;
    setWindowTitle(lathe ? "Cut by Lathe" : "Cut by Rotating Table");
    setSizeGripEnabled(true);
    const auto named = [this](QWidget* w, int id) {
        SetControlId(w, id);
        w->setObjectName(QString("ctl%1").arg(id));
        return w;
    };
    auto* form = new QFormLayout;
    form->addRow("Kerf value:", named(new CEditLengthPositive(this), kKerf));
    form->addRow(lathe ? "X offset of block:" : "X offset of rotating axis:", named(new CEditLength(this), kXOffset));
    form->addRow(lathe ? "Y offset of rotating axis:" : "Y offset of block:", named(new CEditLength(this), kYOffset));
    form->addRow("Safe dist. from Max Parts size:", named(new CEditLengthPositive(this), kSafe));
    const auto check = [&](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        named(box, id);
        form->addRow(box);
        // clicked is used because it ignores setChecked. With toggled, SettingsToControls would
        // come back here after its first changed box, and ChecksToSettings would write boxes not
        // yet filled over the settings still being read.
        connect(box, &QCheckBox::clicked, this, [this] {
            ChecksToSettings();
            UpdateEnabling();
        });
        return box;
    };
    check(kDoubleCut, lathe ? "Cut Bottom/Top sides in a single step" : "Cut Left/Right sides in a single step");
    check(kEndFirst, lathe ? "Cut starting from the Right side" : "Cut starting from the Top side");
    check(kNoSafe, lathe ? "Ignore most right Safe points" : "Ignore top side Safe points");
    check(kSempreLento, "Use always cutting speed (safer but slower)");
    check(kExtend, "Extend In/Out paths to foam  size");
    check(kHomeIn, "Apply Home at Path Starting");
    form->addRow("X, Y:", named(new CEditLength(this), kXHomeIn));
    form->addRow("", named(new CEditLength(this), kYHomeIn));
    form->addRow("Angle Rot.:", named(new CEditReal(this), kAngleHomeIn));
    check(kHomeOut, "Apply Home at Path Ending");
    form->addRow("X, Y:", named(new CEditLength(this), kXHomeOut));
    form->addRow("", named(new CEditLength(this), kYHomeOut));
    form->addRow("Angle Rot.:", named(new CEditReal(this), kAngleHomeOut));

    auto* buttons = new QVBoxLayout;
    // Each button's action runs with the dialog as its context, so the connection ends when the
    // dialog is destroyed.
    const auto button = [&](int id, const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        named(b, id);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button(kApply, "Apply", [this] { OnApply(); });
    button(kCustomize, "Customize GCode", [this] {
        CDialGCodeStackedSettings dialog(m_machine, this);
        dialog.exec();
    });
    button(kCustomize3D, "Customize 3D Preview", [this] { OnCustomize3DPreview(); });
    button(kStart3D, "Start 3D Preview", [this] {
        // The simulator and the controllers read the settings in the stack, not the form, so the
        // typed values have to be taken over first. This also brings the preview up to date.
        Recompute();
        RunStackedCutSimulator(m_stack, m_machine);
    });
    button(kCreate, "Create GCode", [this] { OnCreateGCode(false); });
    button(kController, "Create GCode for kestrune Foam", [this] { OnCreateGCode(true); });
    button(kRunController, "Create GCode and run kestrune Foam", [this] {
        Recompute();
        RunStackedCutController(m_stack, m_machine, 0);
    });
    button(kRunControllerLight, "Create GCode and run kestrune Foam LE", [this] {
        Recompute();
        RunStackedCutController(m_stack, m_machine, 1);
    });
    button(kSave, "Save", [this] {
        // Takes over all the fields before the owner's callback saves the stack. Unlike Apply, it
        // neither rebuilds the preview nor changes the stored defaults.
        ControlsToSettings();
        if (saveStack)
            saveStack();
    });
    buttons->addStretch(1);
    button(kExit, "Exit", [this] { reject(); });

    auto* viewSide = new QVBoxLayout;
    m_view = new StackedCutView(*m_preview, this);
    named(m_view, kViewFrame);
    viewSide->addWidget(m_view, 1);
    auto* below = new QHBoxLayout;
    auto* firstOnly = new QCheckBox("Show only first cut and optional Homings", this);
    named(firstOnly, kFirstCutOnly);
    // The preview starts with the first cut alone; OnInitDialog builds it with this box already
    // set.
    firstOnly->setChecked(true);
    connect(firstOnly, &QCheckBox::clicked, this, [this] {
        // Only the check boxes are taken over here. Typed numbers that were not applied do not
        // affect the rebuilt preview.
        ChecksToSettings();
        BuildPreview();
    });
    below->addWidget(firstOnly);
    auto* fit = new QPushButton("Fit to Screen ", this);
    named(fit, kFit);
    // paintEvent works out the fit anew each time, so a repaint is all that is needed. qOverload
    // picks the update without arguments.
    connect(fit, &QPushButton::clicked, m_view, qOverload<>(&QWidget::update));
    below->addWidget(fit);
    viewSide->addLayout(below);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addLayout(viewSide, 1);
}

CDialCutLathe::~CDialCutLathe() = default;

void CDialCutLathe::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    // Saving needs the owner's callback, so the button is hidden when none was set before the
    // dialog opened.
    ShowItem(kSave, static_cast<bool>(saveStack));
    SettingsToControls();
    // The form has to be filled before this call, which reads every field back into the settings.
    // It also sets the enabling and draws the first preview.
    Recompute();
}

void CDialCutLathe::reject()
{
    // Typed values that were not applied are dropped; the check boxes are kept.
    ChecksToSettings();
    CContextDialog::reject();
}

// Loads the form from the stack's settings for the current machine. ControlsToSettings and
// ChecksToSettings are the way back and must cover the same fields.
void CDialCutLathe::SettingsToControls()
{
    const StackedCutSettings& s = StackedCutSettingsOf(m_stack, m_machine);
    // The static casts do not check the widget's type, so each id must belong to the kind of
    // control its helper expects. The same holds for the helpers that read the form.
    const auto length = [this](int id, double v) { static_cast<CEditLength*>(Item(id))->SetValue(v); };
    const auto real = [this](int id, double v) { static_cast<CEditReal*>(Item(id))->SetValue(v, 2); };
    const auto check = [this](int id, int v) { static_cast<QCheckBox*>(Item(id))->setChecked(v != 0); };
    length(kKerf, s.KerfMM);
    length(kXOffset, s.XOffsetMM);
    length(kYOffset, s.YOffsetMM);
    length(kSafe, s.SafeMM);
    check(kDoubleCut, s.DoubleCut);
    check(kEndFirst, s.EndFirst);
    check(kNoSafe, s.NoSafe);
    check(kSempreLento, s.SempreLento);
    check(kExtend, s.ExtendInOut);
    check(kHomeIn, s.ApplyHomeIn);
    length(kXHomeIn, s.XHomeInMM);
    length(kYHomeIn, s.YHomeInMM);
    real(kAngleHomeIn, s.AngleHomeInDeg);
    check(kHomeOut, s.ApplyHomeOut);
    length(kXHomeOut, s.XHomeOutMM);
    length(kYHomeOut, s.YHomeOutMM);
    real(kAngleHomeOut, s.AngleHomeOutDeg);
}

// Kept apart from the numeric fields so that a click on a box, or leaving the dialog, can store
// the boxes without taking over half-typed values.
void CDialCutLathe::ChecksToSettings()
{
    StackedCutSettings& s = StackedCutSettingsOf(m_stack, m_machine);
    const auto check = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked() ? 1 : 0; };
    s.DoubleCut = check(kDoubleCut);
    s.EndFirst = check(kEndFirst);
    s.NoSafe = check(kNoSafe);
    s.SempreLento = check(kSempreLento);
    s.ExtendInOut = check(kExtend);
    s.ApplyHomeIn = check(kHomeIn);
    s.ApplyHomeOut = check(kHomeOut);
}

void CDialCutLathe::ControlsToSettings()
{
    ChecksToSettings();
    StackedCutSettings& s = StackedCutSettingsOf(m_stack, m_machine);
    const auto length = [this](int id) { return static_cast<CEditLength*>(Item(id))->GetValue(); };
    const auto real = [this](int id) { return static_cast<CEditReal*>(Item(id))->GetValue(); };
    s.KerfMM = length(kKerf);
    s.XOffsetMM = length(kXOffset);
    s.YOffsetMM = length(kYOffset);
    s.SafeMM = length(kSafe);
    s.XHomeInMM = length(kXHomeIn);
    s.YHomeInMM = length(kYHomeIn);
    s.AngleHomeInDeg = real(kAngleHomeIn);
    s.XHomeOutMM = length(kXHomeOut);
    s.YHomeOutMM = length(kYHomeOut);
    s.AngleHomeOutDeg = real(kAngleHomeOut);
}

// Brings the dependent controls into a valid state and may clear boxes the user had set, so it
// runs after each click on an option and inside Recompute.
void CDialCutLathe::UpdateEnabling()
{
    // The last part's section count decides for the whole stack. A null entry counts as 0
    // sections, which is even and leaves the double cut available.
    const CStackedPartEntry* last = m_stack.GetAt(m_stack.GetSize() - 1);
    const int n = last ? last->GetSectionCount() : 0;
    auto* doubleCut = static_cast<QCheckBox*>(Item(kDoubleCut));
    auto* noSafe = static_cast<QCheckBox*>(Item(kNoSafe));
    // Both sides in one step need sections in pairs.
    if (n % 2 != 0)
        doubleCut->setChecked(false);
    // With 3 sections the box is cleared and disabled; with 4 it can be used and keeps its state.
    doubleCut->setEnabled(n % 2 == 0);
    // Ignoring the safe points is only offered together with the double cut. This test follows the
    // parity test, so an odd section count clears both boxes in one call.
    if (!doubleCut->isChecked())
        noSafe->setChecked(false);
    noSafe->setEnabled(doubleCut->isChecked());
    const bool homeIn = static_cast<QCheckBox*>(Item(kHomeIn))->isChecked();
    const bool homeOut = static_cast<QCheckBox*>(Item(kHomeOut))->isChecked();
    // The coordinates of a home that is off are disabled but keep their values, and
    // ControlsToSettings still stores them.
    for (int id : {kXHomeIn, kYHomeIn, kAngleHomeIn})
        EnableItem(id, homeIn);
    for (int id : {kXHomeOut, kYHomeOut, kAngleHomeOut})
        EnableItem(id, homeOut);
    // Stored once more because boxes may have been cleared above, after the caller had already
    // written them to the settings.
    ChecksToSettings();
}

// The common first step of Apply, the simulator, the controllers and file creation. The order
// matters: the fields go to the settings, UpdateEnabling corrects combinations that are not
// allowed, and only then is the preview built from the result.
void CDialCutLathe::Recompute()
{
    WaitCursorScope busy;
    ControlsToSettings();
    UpdateEnabling();
    BuildPreview();
}

void CDialCutLathe::BuildPreview()
{
    const bool firstOnly = static_cast<QCheckBox*>(Item(kFirstCutOnly))->isChecked();
    // A new formatter loads its settings at each build, so G-code settings stored since the last
    // preview are picked up. The cut settings are read from the store each time for the same
    // reason.
    CDialGCodeStacked formatter(m_machine);
    formatter.LoadSettings();
    // Fills the list the view refers to; the view does not notice this by itself, so a repaint
    // follows.
    BuildStackedCutPreview(m_stack, m_machine, formatter, CutSettings::FromStore(), firstOnly, *m_preview);
    m_view->update();
}

void CDialCutLathe::OnCustomize3DPreview()
{
    // The preview settings show the offset of the rotating axis this dialog
    // holds: the lathe's Y offset, the table's X offset.
    const bool lathe = m_machine == StackedMachine::Lathe;
    const int field = lathe ? kYOffset : kXOffset;
    auto* edit = static_cast<CEditLength*>(Item(field));
    const double shown = edit->GetValue();
    RotaryPreviewSettingDialog dialog(static_cast<int>(m_machine), this);
    // Both the record and, if it already exists, the edit are set, so the dialog starts from the
    // offset shown here whichever of the two it works from.
    dialog.m_settings.OffsetRotMM = shown;
    if (auto* offset = dialog.findChild<CEditLength*>(QStringLiteral("ctl%1").arg(kPreviewAxisOffset)))
        offset->SetValue(shown);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double chosen = dialog.m_settings.OffsetRotMM;
    // Smaller differences count as unchanged: from 10 mm, 10.05 is ignored and 10.5 is taken over.
    // Written as a negated comparison, the test also returns when the difference is not a number.
    if (!(std::fabs(chosen - shown) > kAxisOffsetChange))
        return;
    std::string text = "You modified here the \"Rotating axis Offset from origin (O)\" from the %c offset value "
                       "specified in the main dialog.\nI apply the new value to the main dialog";
    // The text must contain the placeholder: if find had no match, replace would throw.
    text.replace(text.find("%c"), 2, lathe ? "Y" : "X");
    GetReporter().ShowMessage(kAxisOffsetTaken, text, MessageType::Information);
    // The edit gets the value first because OnApply reads the form. Applying stores it in the
    // stack and in the defaults, along with any other values typed so far.
    edit->SetValue(chosen);
    OnApply();
}

// The one action that writes the stored defaults; the other buttons change only the settings in
// the stack. Lathe and table have sections of their own, so neither replaces the other's defaults.
void CDialCutLathe::OnApply()
{
    Recompute();
    // The values become the defaults of the next new stack.
    IniBatch settings;
    StackedCutSettingsOf(m_stack, m_machine)
        .Write(settings,
               m_machine == StackedMachine::Lathe ? CStackedParts::kLatheSection : CStackedParts::kTableSection);
    // The values are collected in the batch and reach the settings store with this call.
    settings.Commit();
}

// Only asks for a name, proposing StackedCut.nc in the documents folder. OnCreateGCode takes an
// empty result as no choice and writes nothing.
std::string CDialCutLathe::ChooseGCodeFile() const
{
    const std::filesystem::path proposed = GetDocumentsFolder() / "StackedCut.nc";
    return GetReporter().ChooseFileToSave(proposed.string(), "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||", "nc");
}

void CDialCutLathe::OnCreateGCode(bool controller)
{
    // Runs before the file is chosen, so the typed values stay in the stack's settings even if the
    // user then cancels.
    Recompute();
    const std::string path = ChooseGCodeFile();
    if (path.empty())
        return;
    // The same stack and path go to one of two writers: the controller's file or the plain cut
    // file.
    if (controller)
        WriteStackedControllerFile(m_stack, m_machine, path);
    else
        WriteStackedCutFile(m_stack, m_machine, path);
}

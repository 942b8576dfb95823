/*
 * Turns selected regions into nested foam blocks and then into one cutting path per block. Regions
 * are first gathered into parts, whose scale, rotation and copies feed a minimum block size and
 * then the nesting, which fills the block drawings. Each applied nesting raises a serial number,
 * and the path side compares that number with the one its engines were built for to decide whether
 * to start again. The path side keeps one engine and one unexported-edit flag per block at the
 * same index, and redraws its preview from the current engine after a change. Part extents must be
 * measured before a block size is proposed or checked, and a nesting must exist before engines are
 * created.
 */
#include "cam/hotwire/FoamWizard.h"

#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/HotwireMessages.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int16_t kContinuousPattern = -3;
constexpr int kPartFillTransparency = 75;
// The cutting-attribute word that holds a region's sub-part number.
constexpr int kSubPartWord = 0;

// Attaches an empty collection when the drawing has none, so callers get a usable reference. This
// can modify the drawing, which is why code that must leave it alone tests GetCurves() itself
// first.
CQVKCurves& CurvesOf(CCadDrawing& drawing)
{
    if (drawing.GetCurves() == nullptr)
        drawing.Attach("", std::make_unique<CQVKCurves>());
    return *drawing.GetCurves();
}

// Treats a difference within the length tolerance as no change, so a scale that is 1.0 apart from
// rounding does not trigger a needless transformation.
bool Changes(double value, double none)
{
    return std::fabs(value - none) > geometry_tol::kLength;
}

// The format must take exactly one double. Text beyond 63 characters is cut off by snprintf rather
// than overrunning the buffer.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The extents of a part after its rotation about the origin (scale left out).
CRect2D TurnedExtents(CCadDrawing& part)
{
    CQVKCurves& curves = CurvesOf(part);
    // With practically no rotation the part's own curves are measured in place, which saves a
    // copy.
    if (std::fabs(part.partRotation) < geometry_tol::kLength) {
        curves.RecalcExtents(false);
        return curves.GetExtentsRect();
    }
    // The curves themselves are turned on a temporary copy and then measured; turning just the
    // bounding box would overstate the size of most shapes. The part keeps its unrotated curves.
    CQVKCurves turned;
    turned.AppendCurves(curves, false, nullptr, false);
    turned.RotateAll(CPoint2D(0, 0), part.partRotation);
    turned.RecalcExtents(false);
    return turned.GetExtentsRect();
}

}  // namespace

// --- settings of the nesting page -------------------------------------------------------------

void FoamNestingSettings::Read(const IniFilePath& store)
{
    // The fallbacks match the initial values of the fields, so an empty store and a fresh object
    // describe the same page.
    blockWidth = store.IniReadDouble(kSection, "BlockWidthMM", 600.0);
    blockHeight = store.IniReadDouble(kSection, "BlockHeightMM", 300.0);
    minSpace = store.IniReadDouble(kSection, "MinSpaceMM", 5.0);
    precision = store.IniReadInt(kSection, "TipoPrecisioneNesting", 1);
    disposition = store.IniReadInt(kSection, "TipoDisposizioneNesting", 0);
    rotation90 = store.IniReadInt(kSection, "EnableRot90", 0);
    rotation180 = store.IniReadInt(kSection, "EnableRot180", 0);
    rotation270 = store.IniReadInt(kSection, "EnableRot270", 0);
    addLabels = store.IniReadInt(kSection, "AddLabels", 1);
}

// Called when a nesting is applied. The options below are not written with it, so a change to them
// reaches the store through WriteOptions alone.
void FoamNestingSettings::WriteBlock(const IniFilePath& store) const
{
    store.IniWriteDouble(kSection, "BlockWidthMM", blockWidth);
    store.IniWriteDouble(kSection, "BlockHeightMM", blockHeight);
    store.IniWriteDouble(kSection, "MinSpaceMM", minSpace);
    store.IniWriteInt(kSection, "AddLabels", addLabels);
}

void FoamNestingSettings::WriteOptions(const IniFilePath& store) const
{
    store.IniWriteInt(kSection, "TipoPrecisioneNesting", precision);
    store.IniWriteInt(kSection, "TipoDisposizioneNesting", disposition);
    store.IniWriteInt(kSection, "EnableRot90", rotation90);
    store.IniWriteInt(kSection, "EnableRot180", rotation180);
    store.IniWriteInt(kSection, "EnableRot270", rotation270);
}

// --- the sheet and pages 1 and 2 --------------------------------------------------------------

CFoamWizard::CFoamWizard() = default;

// Members are destroyed in reverse order of declaration, so without the explicit reset the paths
// would go before the nesting engine.
CFoamWizard::~CFoamWizard()
{
    // The engine first, then the parts and blocks (as the sheet's destruction goes).
    nesting.reset();
}

// Walks the entities once and starts a new part whenever the group number differs from that of the
// previous region. Grouping therefore depends on order: tags 5, 5, 7, 5 give three parts, not two.
// Without grouping each region becomes a part of its own. The list is emptied first, so earlier
// part edits are lost even when no region is found.
bool CFoamWizard::FillPartList(const CQVKCurves& entities, bool grouping)
{
    parts.RemoveAll();
    int32_t previousGroup = -1;
    CCadDrawing* current = nullptr;
    for (int i = 0; i < entities.GetSize(); ++i) {
        const CCurve* entity = entities.GetAt(i);
        // Skipped entities leave previousGroup as it is, so a line between two regions of one
        // group does not split them.
        if (entity == nullptr || entity->IsErased() || entity->GetKind() != CurveKind::Region)
            continue;
        const int32_t group = entity->GetCutAttributes().partTag;
        // The null test makes the first region open a part even if its tag happens to equal the
        // starting value -1.
        if (current == nullptr || group != previousGroup || !grouping) {
            current = parts.AddNew();
            current->Attach(std::string(), nullptr);
            // AddNew has already counted the new part, so an unnamed third part is called "#3".
            // Ungrouped, sub-part 2 of a region named "Rib" becomes "Rib-2".
            current->partName = !entity->name.empty() ? entity->name : "#" + std::to_string(parts.GetSize());
            const int32_t subPart = entity->GetCutAttributes().words[kSubPartWord];
            if (!grouping && subPart > 0)
                current->partName += "-" + std::to_string(subPart);
            current->partScale = 1.0;
            current->partRotation = 0.0;
            current->partQuantity = 1;
        }
        CQVKCurves& curves = CurvesOf(*current);
        CCurve* copy = curves.GetAt(curves.InsertCurveCopy(entity, nullptr, CQVKCurves::kCurrentLayer));
        // Styling is applied to the copy, so the user's own entities keep their look.
        if (copy != nullptr) {
            copy->linePattern = kContinuousPattern;
            copy->lineweight = 0;
            copy->SetColor(0);
            SetHatchStyle(*copy, -1);
            SetFillColor(*copy, 1);
            SetFillTransparency(*copy, kPartFillTransparency);
        }
        previousGroup = group;
    }
    // Extents are refreshed once per part after its regions are in, since a part may gather
    // several of them.
    for (int i = 0; i < parts.GetSize(); ++i)
        CurvesOf(*parts.GetAt(i)).RecalcExtents(false);
    return parts.GetSize() > 0;
}

// Zero and negative counts become 1, so a part cannot be taken out of the nesting by its number of
// copies.
int CFoamWizard::ClampCopies(int copies)
{
    return std::max(1, copies);
}

double CFoamWizard::ClampScale(double scale)
{
    return CSimpleCutLogic::ClampScale(scale);
}

// The sign is reversed between typed degrees and stored radians: 90 degrees is stored as about
// -1.5708. DegreesOfRotation reverses it again, so the two must be changed together.
double CFoamWizard::RotationOfDegrees(double degrees)
{
    return degrees * -kRadiansPerDegree;
}

double CFoamWizard::DegreesOfRotation(double rotation)
{
    // No rotation shows as 0, not as a minus zero.
    const double degrees = -rotation * kDegreesPerRadian;
    // A rotation of 0.0 is negated to -0.0 above; that compares equal to 0.0, and the literal
    // returned here has no sign.
    return degrees == 0.0 ? 0.0 : degrees;
}

// For an index without a part the result keeps its defaults: empty name, scale 1, rotation 0 and
// one copy.
FoamPartValues CFoamWizard::PartValues(int index) const
{
    FoamPartValues v;
    if (const CCadDrawing* part = parts.GetAt(index)) {
        v.name = part->partName;
        v.scale = part->partScale;
        v.rotation = part->partRotation;
        v.copies = part->partQuantity;
    }
    return v;
}

std::vector<std::string> CFoamWizard::PartRow(int index) const
{
    const CCadDrawing* part = parts.GetAt(index);
    if (part == nullptr)
        return {};
    // The id counts from 1 while index counts from 0. DegreesOfRotation removes just an exact
    // minus zero; an angle of -0.04 still rounds to "-0.0" at one decimal, hence the second
    // treatment of the text.
    return {std::to_string(index + 1), std::to_string(part->partQuantity), Format("%.3lf", part->partScale),
            RemoveNegativeZero(Format("%.1lf\u00b0", DegreesOfRotation(part->partRotation)), 1), part->partName};
}

// Scale and copies are clamped here, so callers may pass raw input. The rotation is taken as it is
// and must already be in stored radians, as RotationOfDegrees returns it.
void CFoamWizard::SetPartValues(int index, const FoamPartValues& v)
{
    CCadDrawing* part = parts.GetAt(index);
    if (part == nullptr)
        return;
    part->partName = v.name;
    part->partScale = ClampScale(v.scale);
    part->partRotation = v.rotation;
    part->partQuantity = ClampCopies(v.copies);
    // Stays set until ApplyNesting clears it, marking that the blocks no longer reflect the part
    // list.
    partsChanged = 1;
}

void CFoamWizard::SetCopiesForAll(int copies)
{
    for (int i = 0; i < parts.GetSize(); ++i)
        parts.GetAt(i)->partQuantity = ClampCopies(copies);
    partsChanged = 1;
}

void CFoamWizard::SetScaleForAll(double scale)
{
    for (int i = 0; i < parts.GetSize(); ++i)
        parts.GetAt(i)->partScale = ClampScale(scale);
    partsChanged = 1;
}

void CFoamWizard::SetRotationForAll(double rotation)
{
    for (int i = 0; i < parts.GetSize(); ++i)
        parts.GetAt(i)->partRotation = rotation;
    partsChanged = 1;
}

// Works on copies in the preview drawing and leaves the part untouched. Scale and rotation share
// the origin as their centre, so the final shift to the lower-left corner has to come last.
void CFoamWizard::BuildPartPreview(int index, CCadDrawing& preview) const
{
    CQVKCurves& shown = CurvesOf(preview);
    shown.RemoveAllCurves();
    CCadDrawing* part = parts.GetAt(index);
    // The preview is already emptied at this point, so an invalid index shows nothing instead of
    // the part displayed before.
    if (part == nullptr || part->GetCurves() == nullptr) {
        shown.RecalcExtents(false);
        return;
    }
    shown.AppendCurves(*part->GetCurves(), false, nullptr, false);
    if (Changes(part->partScale, 1.0))
        shown.ScaleAll(CPoint2D(0, 0), part->partScale);
    if (std::fabs(part->partRotation) > geometry_tol::kLength)
        shown.RotateAll(CPoint2D(0, 0), part->partRotation);
    shown.RecalcExtents(false);
    const CRect2D e = shown.GetExtentsRect();
    // Uses the extents measured after scaling and turning: a left of -30 and a bottom of 12 give a
    // shift of +30 and -12. The extents are stale after the move and are calculated once more.
    shown.MoveAll(-e.left, -e.bottom);
    shown.RecalcExtents(false);
}

// Must run again after parts, scales or rotations change, because the size checks on page 2 read
// the stored result. With no parts both minimums stay at -1.
void CFoamWizard::ComputeMinBlockSize()
{
    minBlockWidth = -1.0;
    minBlockHeight = -1.0;
    for (int i = 0; i < parts.GetSize(); ++i) {
        CCadDrawing& part = *parts.GetAt(i);
        const CRect2D e = TurnedExtents(part);
        // Scaling is uniform, so it can be multiplied in after turning. A 100 x 50 part turned by
        // 90 degrees at scale 2 needs 100 x 200.
        const double w = e.Width() * part.partScale;
        const double h = e.Height() * part.partScale;
        // The extra 1 is added on each pass, on top of the running maximum: widths 100 and then 50
        // give 101 and then 102.
        minBlockWidth = std::max(minBlockWidth, w) + 1.0;
        minBlockHeight = std::max(minBlockHeight, h) + 1.0;
    }
}

// Each side is raised independently. With a stored width of 600, a minimum of 620 and a space of
// 5, the width becomes 630 while a sufficient height stays as stored.
void CFoamWizard::InitialBlockSize(double space, double& width, double& height) const
{
    width = nestingSettings.blockWidth;
    height = nestingSettings.blockHeight;
    if (MinWidthWithSpace(space) >= width)
        width = MinWidthWithSpace(space);
    if (MinHeightWithSpace(space) >= height)
        height = MinHeightWithSpace(space);
}

// Asks nothing when no edits are pending, so the question appears just when work would be lost.
bool CFoamWizard::ConfirmDropEditedPaths() const
{
    if (paths.UnexportedEdits().empty())
        return true;
    return GetReporter().AskYesNo(cut_dialog_msg::kCloseEdited, cut_dialog_msg::kCloseEditedText);
}

// Both refusals return before any member or stored setting is touched. After them the order
// matters: settings are saved, the engine is filled and run, and the block drawings are rebuilt
// from its result.
NestingApplyResult CFoamWizard::ApplyNesting(double width, double height, double space, int addLabels,
                                             const IniFilePath& store)
{
    // Only a size that passed the check becomes the block's.
    if (!(width >= MinWidthWithSpace(space)) || !(height >= MinHeightWithSpace(space))) {
        GetReporter().ShowMessage(foam_wizard_msg::kBlockTooSmall, foam_wizard_msg::kBlockTooSmallText,
                                  MessageType::Information);
        return NestingApplyResult::BlockTooSmall;
    }
    if (!ConfirmDropEditedPaths())
        return NestingApplyResult::Declined;
    blockWidth = width;
    blockHeight = height;
    nestingSettings.blockWidth = width;
    nestingSettings.blockHeight = height;
    nestingSettings.minSpace = space;
    nestingSettings.addLabels = addLabels;
    nestingSettings.WriteBlock(store);

    nesting = std::make_unique<CNesting>(space, width, height);
    nesting->precision = nestingSettings.precision;
    // The stored number is forced into 0 to 3 before the cast, so a damaged settings file cannot
    // yield a disposition outside that range.
    nesting->disposition = static_cast<NestingDisposition>(std::clamp(nestingSettings.disposition, 0, 3));
    nesting->rotation90 = nestingSettings.rotation90 != 0;
    nesting->rotation180 = nestingSettings.rotation180 != 0;
    nesting->rotation270 = nestingSettings.rotation270 != 0;
    for (int i = 0; i < parts.GetSize(); ++i) {
        CCadDrawing& part = *parts.GetAt(i);
        // Parts are passed unscaled and unturned, with their rotation and scale alongside, so the
        // nesting receives the original curves.
        nesting->AddPart(CurvesOf(part), part.partRotation, part.partScale, part.partQuantity, part.partName);
    }
    nesting->Run();
    blocks.RemoveAll();
    CTextStyle labelStyle;
    // Label height follows the block: 600 x 300 gives 9.
    labelStyle.height = static_cast<float>((width + height) * 0.01);
    nesting->BuildBlockDrawings(blocks, foam_wizard_msg::kPartsLayerText, foam_wizard_msg::kLabelsLayerText,
                                addLabels != 0, labelStyle);
    partsChanged = 0;
    upToDate = 1;
    nested = 1;
    // The new number makes CreateEngines discard the engines built for the previous blocks, even
    // when the number of blocks is the same.
    ++nestingSerial;

    m_leftOut = nesting->UnplacedCopies();
    if (!m_leftOut.empty()) {
        std::string list;
        for (const std::string& name : m_leftOut)
            list += (list.empty() ? "" : ", ") + name;
        std::string text = foam_wizard_msg::kCopiesLeftOutText;
        // The message text must contain "%s", otherwise replace throws. Inserting the list this
        // way sets no length limit and leaves percent signs in part names alone.
        text.replace(text.find("%s"), 2, list);
        GetReporter().ShowMessage(foam_wizard_msg::kCopiesLeftOut, text, MessageType::Warning);
    }
    return NestingApplyResult::Applied;
}

// --- page 3 -----------------------------------------------------------------------------------

CFoamWizardPaths::CFoamWizardPaths()
{
    // Attaches the curve collection up front, so Preview() has one before the first refresh.
    CurvesOf(m_preview);
}

// The path type is not read here; Select takes it from the mode of the chosen engine.
void CFoamWizardPaths::ReadSettings(const IniFilePath& store)
{
    const char* s = CSimpleCutLogic::kSection;
    SimpleCutValues& v = values;
    v.applyKerf = store.IniReadInt(s, "ApplyKerf", 1);
    v.kerf = store.IniReadDouble(s, "KerfMM", 2.0);
    v.homeX = store.IniReadDouble(s, "XHomeMM", 0.0);
    v.homeY = store.IniReadDouble(s, "YHomeMM", 0.0);
    v.application = store.IniReadInt(CSimpleCutLogic::kControllerSection, CSimpleCutLogic::kControllerKey, 0);
    v.outerClockwise = store.IniReadInt(s, "ESTERNI_ORARI", 0);
    v.islandsClockwise = store.IniReadInt(s, "ISOLE_ORARIE", 1);
    v.optimisedDirection = store.IniReadInt(s, "VERSO_OTTIMIZZATO", 1);
    // Not stored: the offsets start at 10 mm, the scale at 1.
    v.offsetX = 10.0;
    v.offsetY = 10.0;
    v.scale = 1.0;
}

void CFoamWizardPaths::WriteSettings(const IniFilePath& store) const
{
    const char* s = CSimpleCutLogic::kSection;
    const SimpleCutValues& v = values;
    store.IniWriteInt(s, "ApplyKerf", v.applyKerf);
    store.IniWriteDouble(s, "KerfMM", v.kerf);
    store.IniWriteDouble(s, "XHomeMM", v.homeX);
    store.IniWriteDouble(s, "YHomeMM", v.homeY);
    store.IniWriteDouble(s, "Scale", v.scale);
    store.IniWriteInt(s, "IndController", v.application);
    store.IniWriteInt(s, "ESTERNI_ORARI", v.outerClockwise);
    store.IniWriteInt(s, "ISOLE_ORARIE", v.islandsClockwise);
    store.IniWriteInt(s, "VERSO_OTTIMIZZATO", v.optimisedDirection);
}

// Keeps a pointer to the block list, which must outlive this object. Engines are reused when both
// the serial and the number of blocks match, and the current selection is then kept as well. The
// initial serial of -1 matches no nesting number, since those count up from 0.
bool CFoamWizardPaths::CreateEngines(const CCadDrawingList& blocks, int serial, const IniFilePath& store)
{
    m_blocks = &blocks;
    if (serial == m_builtSerial && m_engines.GetSize() == blocks.GetSize())
        return false;
    m_builtSerial = serial;
    m_engines = CCuttingPathArray();
    // Kept the same length as the engine array; the flag functions index it with the current
    // engine's position.
    m_unexported.assign(static_cast<std::size_t>(blocks.GetSize()), 0);
    for (int i = 0; i < blocks.GetSize(); ++i) {
        CCuttingPath* engine = m_engines.AddNew();
        char name[32];
        std::snprintf(name, sizeof name, foam_wizard_msg::kPathNameText, i + 1);
        engine->SetPathName(name);
        engine->ReadSettings(store, kEngineSection);
        // Set after ReadSettings so that the shared record has the last word over what the engine
        // loaded.
        engine->SetAdvancedSettings(advanced);
    }
    Select(m_engines.GetSize() > 0 ? 0 : -1);
    return true;
}

CCadDrawing* CFoamWizardPaths::Block() const
{
    return m_blocks != nullptr ? m_blocks->GetAt(m_current) : nullptr;
}

// An index out of range selects nothing, which makes Engine() and Block() unusable until the next
// valid choice. The page's path type follows the engine, so blocks may use different modes.
void CFoamWizardPaths::Select(int index)
{
    m_current = index >= 0 && index < m_engines.GetSize() ? index : -1;
    if (CCuttingPath* e = Engine())
        values.pathType = e->GetMode();
    RefreshPreview();
}

void CFoamWizardPaths::ApplyAdvancedSettings()
{
    for (int i = 0; i < m_engines.GetSize(); ++i)
        m_engines.GetAt(i)->SetAdvancedSettings(advanced);
}

// Draws the foam, the shifted parts and the axes; the path and the markers are added by
// RefreshPreview. The size text is cleared first, so without a block or engine both drawing and
// text end up empty.
void CFoamWizardPaths::BuildPreview()
{
    CQVKCurves& preview = CurvesOf(m_preview);
    preview.RemoveAllCurves();
    m_blockSizeText.clear();
    CCadDrawing* block = Block();
    CCuttingPath* engine = Engine();
    if (block == nullptr || block->GetCurves() == nullptr || engine == nullptr)
        return;
    CQVKCurves& parts = *block->GetCurves();
    parts.RecalcExtents(false);
    const CRect2D e = parts.GetExtentsRect();
    CCurve* foam = preview.AddNewCurve(nullptr);
    // The curve is added before the engine fills it, so it has to be taken out again when there is
    // no foam outline to show.
    if (!engine->MakeFoamBlockEntity(*foam))
        preview.RemoveCurveAt(preview.GetSize() - 1);
    // Index of the first part curve: 1 with the foam outline, 0 without. Curves before it must not
    // be shifted or restyled.
    const int first = preview.GetSize();
    preview.AppendCurves(parts, false, nullptr, false);
    for (int i = first; i < preview.GetSize(); ++i) {
        CCurve* c = preview.GetAt(i);
        c->MoveCurve(engine->GetPartsOriginX(), engine->GetPartsOriginY());
        StyleCutPreviewPart(*c);
    }
    foam_cut::AddAxes(preview, e);
    // The block's outline is in the drawing too: the size counts the parts (the
    // regions) alone.
    bool any = false;
    CRect2D regions;
    for (int i = 0; i < parts.GetSize(); ++i) {
        CCurve* c = parts.GetAt(i);
        if (c->IsErased() || c->GetKind() != CurveKind::Region)
            continue;
        // The first region sets the rectangle instead of being joined to it, so the default
        // rectangle does not influence the size.
        if (any)
            regions.Union(regions, c->GetExtents());
        else
            regions = c->GetExtents();
        any = true;
    }
    // Without any region the extents of the whole drawing serve instead.
    const CRect2D span = foam_cut::CutSpan(any ? regions : e, *engine, values.applyKerf != 0, values.kerf);
    m_blockSizeText = foam_cut::CutBlockSizeText(span.Width(), span.Height());
}

void CFoamWizardPaths::AddEditMarkers()
{
    if (values.editMode && Engine() != nullptr)
        AddCutPathMarkers(CurvesOf(m_preview), *Engine());
}

// Rebuilds the drawing from scratch, so curves and markers picked from it earlier must be looked
// up again. Markers go in last, after the path copies.
void CFoamWizardPaths::RefreshPreview()
{
    BuildPreview();
    if (CCuttingPath* engine = Engine()) {
        CQVKCurves& preview = CurvesOf(m_preview);
        const CQVKCurves& path = engine->GetPath();
        for (int i = 0; i < path.GetSize(); ++i)
            preview.InsertCurveCopy(path.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    }
    AddEditMarkers();
}

bool CFoamWizardPaths::HasPath() const
{
    const CCuttingPath* e = Engine();
    return e != nullptr && e->GetPath().GetSize() > 0;
}

// Clamps and stores the page's values, sets up the engine, and hands it the foam and the regions.
// Mode and foam block are set before the parts are added and the path is made. Returns false
// without a current block or engine, and otherwise reports whether the engine holds a path.
bool CFoamWizardPaths::CreateCutPath(double blockWidth, double blockHeight, const IniFilePath& store)
{
    CCuttingPath* engine = Engine();
    CCadDrawing* block = Block();
    if (engine == nullptr || block == nullptr || block->GetCurves() == nullptr)
        return false;
    values.scale = CSimpleCutLogic::ClampScale(values.scale);
    WriteSettings(store);
    const SimpleCutValues& v = values;
    CCuttingPath& e = *engine;
    e.SetMode(v.pathType);
    // The rectangle takes left, top, right and bottom: a 600 x 300 block is passed as 0, 300, 600,
    // 0.
    StartSimpleCutEngine(e, v);
    // The nested block itself, without margin; the parts stay where the nesting put them.
    e.SetFoamBlock(CRect2D(0.0, blockHeight, blockWidth, 0.0), 1);
    // The regions are cut; the block's outline and the labels are not parts.
    CQVKCurves parts;
    CQVKCurves& nested = *block->GetCurves();
    for (int i = 0; i < nested.GetSize(); ++i)
        if (const CCurve* c = nested.GetAt(i); !c->IsErased() && c->GetKind() == CurveKind::Region)
            parts.InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
    if (parts.GetSize() > 0) {
        e.AddParts(parts, v.applyKerf, 1);
        e.CreatePath();
    }
    // The engine's mode is read back, so the page shows the one in effect after the path was made.
    values.pathType = e.GetMode();
    e.WriteSettings(store, kEngineSection);
    // A newly made path carries no hand edits. The index needs no check, because an engine exists
    // only for a selection within range.
    m_unexported[static_cast<std::size_t>(m_current)] = 0;
    RefreshPreview();
    return HasPath();
}

void CFoamWizardPaths::MarkEdited()
{
    if (m_current >= 0 && m_current < static_cast<int>(m_unexported.size()))
        m_unexported[static_cast<std::size_t>(m_current)] = 1;
}

void CFoamWizardPaths::MarkExported()
{
    if (m_current >= 0 && m_current < static_cast<int>(m_unexported.size()))
        m_unexported[static_cast<std::size_t>(m_current)] = 0;
}

// A block is listed only if its flag is set and its engine also reports an edited path. Flags 0,
// 1, 1 with both engines edited give 2 and 3.
std::vector<int> CFoamWizardPaths::UnexportedEdits() const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < m_unexported.size(); ++i)
        if (m_unexported[i] && m_engines.GetAt(static_cast<int>(i))->IsEdited())
            out.push_back(static_cast<int>(i) + 1);
    return out;
}

void CFoamWizardPaths::SetPathType(int pathType)
{
    values.pathType = pathType;
    if (CCuttingPath* e = Engine())
        e->SetMode(pathType);
}

bool CFoamWizardPaths::StoreSettingsAndRebuild(const IniFilePath& store)
{
    // The leading :: reaches the free function of the same name; without it the member would hide
    // that function and the call would not compile.
    CCuttingPath* e = Engine();
    if (e == nullptr || !::StoreSettingsAndRebuild(*e, store, kEngineSection))
        return false;
    RefreshPreview();
    return true;
}

// The id is looked up in the preview, so it must come from the drawing as last refreshed. The
// preview is rebuilt even when nothing moved, so the markers again match the engine.
bool CFoamWizardPaths::MoveMarker(int32_t id, const CPoint2D& from, const CPoint2D& to)
{
    CCuttingPath* engine = Engine();
    if (engine == nullptr || CurvesOf(m_preview).FindCurveById(id) == nullptr)
        return false;
    bool homeMoved = false;
    const bool moved = ApplyCutPathMarker(CurvesOf(m_preview), *engine, id, from, to, values.applyTo, homeMoved);
    // Copies the new home point into the page's values; otherwise the next WriteSettings would
    // store the old one.
    if (homeMoved) {
        values.homeX = engine->GetHomePoint().x;
        values.homeY = engine->GetHomePoint().y;
    }
    if (moved)
        MarkEdited();
    RefreshPreview();
    return moved;
}

// Undoing also marks the block as edited: after an export, the path may no longer match the
// written file. The home point is read back because the step may have changed it.
bool CFoamWizardPaths::Undo()
{
    CCuttingPath* e = Engine();
    if (e == nullptr || !e->CanUndo() || !e->Undo())
        return false;
    values.homeX = e->GetHomePoint().x;
    values.homeY = e->GetHomePoint().y;
    MarkEdited();
    RefreshPreview();
    return true;
}

// Mirrors Undo, including the home point and the edit flag.
bool CFoamWizardPaths::Redo()
{
    CCuttingPath* e = Engine();
    if (e == nullptr || !e->CanRedo() || !e->Redo())
        return false;
    values.homeX = e->GetHomePoint().x;
    values.homeY = e->GetHomePoint().y;
    MarkEdited();
    RefreshPreview();
    return true;
}

std::filesystem::path CFoamWizardPaths::ApplicationTempFile() const
{
    return foam_cut::ApplicationTempFile(values.application);
}

// Writes the current block's path alone. The edit flag is cleared only on success, so a failed
// write still leads to the question before the path is dropped.
int CFoamWizardPaths::WriteApplicationFile(const std::filesystem::path& file, const IniFilePath& store)
{
    CCuttingPath* e = Engine();
    if (e == nullptr)
        return 0;
    const int written =
        foam_cut::WriteApplicationFile(*e, values.application, values.offsetX, values.offsetY, file, store);
    if (written)
        MarkExported();
    return written;
}

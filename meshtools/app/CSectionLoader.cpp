/*
 * Gathers the usable profiles of drawing files into one drawing that the caller can list and
 * highlight. LoadCadFile reads a file into a temporary drawing, scales it to millimetres, sets the
 * tolerance and hands each entity to TakeEntity. That method asks the entity's kind how it is to
 * be taken and adds the outcome to m_drawing. Indices, item texts and highlighting all follow the
 * order of m_drawing's curves, so appending a file leaves the earlier items' numbers as they were.
 */
#include "meshtools/app/CSectionLoader.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"

#include <cmath>
#include <cstdio>

namespace {

// A drawing whose unit factor is this close to 1 is already in millimetres.
constexpr double kUnitFactorTolerance = 1e-7;
// Entities are listed in the plain colour with the drawing's own line pattern.
constexpr int kPlainColour = 0;
constexpr int kHighlightColour = 1;
constexpr int16_t kPatternOfDrawing = -3;
// Copies go onto the current layer.

// Puts the program-wide length tolerance back on every way out.
class LengthToleranceKeeper {
public:
    LengthToleranceKeeper() : m_saved(LengthTolerance) {}
    ~LengthToleranceKeeper() { LengthTolerance = m_saved; }
    // Not copyable: a second keeper would write the saved value back at a moment of its own.
    LengthToleranceKeeper(const LengthToleranceKeeper&) = delete;
    LengthToleranceKeeper& operator=(const LengthToleranceKeeper&) = delete;

private:
    double m_saved;
};

}  // namespace

CSectionLoader::CSectionLoader(SectionMode mode) : m_mode(mode), m_drawing(std::make_unique<CCadDrawing>())
{
    m_drawing->Attach("", nullptr);
}

CSectionLoader::~CSectionLoader() = default;

int CSectionLoader::GetCount() const
{
    return m_drawing->GetCurves()->GetSize();
}

CCurve* CSectionLoader::GetAt(int index) const
{
    return m_drawing->GetCurves()->GetAt(index);
}

std::vector<std::string> CSectionLoader::ItemTexts() const
{
    std::vector<std::string> texts;
    for (int i = 0; i < GetCount(); ++i) {
        // The longest text, "Item #2147483647", takes 17 bytes with its terminator.
        char text[32];
        std::snprintf(text, sizeof text, "Item #%i", i + 1);
        texts.emplace_back(text);
    }
    return texts;
}

void CSectionLoader::Highlight(int index)
{
    // An index outside the list, such as -1, matches no item and so clears the highlight.
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->SetColor(i == index ? kHighlightColour : kPlainColour);
}

bool CSectionLoader::LoadCadFile(const std::string& path, double stlTolerance)
{
    // Opening a drawing makes its precision the program-wide tolerance.
    const LengthToleranceKeeper keeper;
    CCadDrawing file;
    if (!file.LoadFile(path) || !file.GetCurves())
        return false;
    CQVKCurves& source = *file.GetCurves();
    // The file's own factor does the conversion: with 25.4, an x of 2 becomes 50.8. Scaling about
    // the origin keeps the positions of several files comparable, and the factor is then set to 1
    // to agree with the new coordinates.
    if (std::fabs(source.unitFactor - 1.0) > kUnitFactorTolerance) {
        source.ScaleAll(CPoint2D(0.0, 0.0), source.unitFactor);
        source.unitFactor = 1.0;
    }
    // Must come after LoadFile, which sets the tolerance itself. An stlTolerance of 0.1 gives 0.05
    // here; the keeper restores the former value on return.
    LengthTolerance = stlTolerance * 0.5;
    for (int i = 0; i < source.GetSize(); ++i)
        TakeEntity(*source.GetAt(i));
    return true;
}

// Colour and line pattern are changed on the entity itself, before copying, so that the copies
// carry them. The entity belongs to LoadCadFile's temporary drawing, so nothing lasting is
// altered.
void CSectionLoader::TakeEntity(CCurve& entity)
{
    entity.SetColor(kPlainColour);
    entity.linePattern = kPatternOfDrawing;
    CQVKCurves& target = *m_drawing->GetCurves();
    const auto copy = [&]() {
        return target.GetAt(target.InsertCurveCopy(&entity, nullptr, CQVKCurves::kCurrentLayer));
    };
    const auto copyExploded = [&]() {
        // The copy is exploded, not the source entity, under the tolerance LoadCadFile has set.
        if (CCurve* made = copy())
            Explode(*made, nullptr, nullptr, 0);
    };
    // What the entity's kind gives of a profile: its open ones, or its closed outlines.
    const CKindOps& ops = GetKindOps(entity.GetKind());
    const ProfileTake take =
        m_mode == SectionMode::OpenProfiles ? ops.OpenProfileTake(entity) : ops.ClosedOutlineTake(entity);
    switch (take) {
    case ProfileTake::None: break;
    case ProfileTake::EndsAsPolyline: {
        CPoint2D start, end;
        // Both ends are needed; an entity that lacks one adds nothing.
        if (entity.GetEndPoint(0, start) && entity.GetEndPoint(1, end))
            target.AddNewCurve(nullptr)->MakeTwoPointPolyline(start, end);
        break;
    }
    case ProfileTake::ArcAsPolyline: {
        CSegment segment;
        // The curve is added only once the segment is known, so a failure leaves no empty item in
        // the list.
        if (entity.GetSegment(segment, 0, true)) {
            CCurve* made = target.AddNewCurve(nullptr);
            made->BeginPolyline(segment.sx, segment.sy);
            made->AddArcFromSegment(segment, false);
        }
        break;
    }
    case ProfileTake::Copy: copy(); break;
    case ProfileTake::CopyExploded: copyExploded(); break;
    case ProfileTake::FirstExplodedPiece: {
        CQVKCurves pieces;
        Explode(entity, &pieces, nullptr, 0);
        // Only the first piece is taken. It is copied because the pieces go away with this local
        // collection.
        if (pieces.GetSize() > 0)
            target.InsertCurveCopy(pieces.GetAt(0), nullptr, CQVKCurves::kCurrentLayer);
        break;
    }
    }
}

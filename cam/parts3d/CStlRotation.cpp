/*
 * Keeps the list of rotation angles, with the height-dependent angles of twisted ones, and moves
 * both to and from the settings file. Picks and settings fill a rotation's twist law; the twist
 * graph is derived from it, emptied when the law changes and rebuilt when GetAngleAt next needs
 * it. The list switches twisting for all its rotations at once through UpdateTwistCurves. Bracket
 * searches rely on angles in ascending order, so Normalize has to run after angles have been
 * edited.
 */
#include "cam/parts3d/CStlRotation.h"

#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr const char* kListSection = "RotazioniStl";
constexpr const char* kTwistLawKey = "AngSuZNorm";

}  // namespace

double AngleDifference(double a, double b)
{
    // For 0.1 and 6.2 the plain difference is -6.1; one whole turn added makes it 0.183, the short
    // way round through 0.
    double d = a - b;
    while (d > std::numbers::pi)
        d -= kTwoPi;
    while (d < -std::numbers::pi)
        d += kTwoPi;
    return std::abs(d);
}

double AngleFromPreviewPick(double theta)
{
    // For theta from 0 to 2 pi the result lies above 0 and up to 2 pi, so one turn off is enough.
    // theta = 0 gives 5 pi/2 and then pi/2; theta = pi gives 3 pi/2.
    double a = kTwoPi - theta + std::numbers::pi / 2.0;
    if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

// --- CStlRotation ------------------------------------------------------------------------------

std::string CStlRotation::GetSectionName(int i)
{
    // Index 2 gives "RotazioniStl#2", beside the list's own section "RotazioniStl".
    return std::string(kListSection) + "#" + std::to_string(i);
}

bool CStlRotation::ReadIni(const std::filesystem::path& ini, int i)
{
    const IniFilePath store(ini);
    const std::string section = GetSectionName(i);
    angle = store.IniReadDouble(section, "Angolo", angle);
    twisted = store.IniReadInt(section, "RotazioneTwisted", twisted);
    if (twisted != 0) {
        if (!twistLaw.LoadFromProfile(store, section, kTwistLawKey))
            return false;
        // The graph still shows the old law; empty, it is rebuilt on the next read of an angle.
        twistGraph.RemoveAll();
        // The next point added is unwrapped against this angle, so it continues from the end of
        // the loaded law.
        if (twistLaw.GetLast() != nullptr)
            lastTwistAngle = twistLaw.GetLast()->x;
    }
    return true;
}

bool CStlRotation::WriteIni(const std::filesystem::path& ini, int i) const
{
    const IniFilePath store(ini);
    const std::string section = GetSectionName(i);
    bool ok = store.IniWriteDouble(section, "Angolo", angle);
    // The write stands before "&& ok", so the remaining keys are still written after one has
    // failed.
    ok = store.IniWriteInt(section, "RotazioneTwisted", twisted) && ok;
    if (twisted != 0)
        ok = twistLaw.SaveToProfile(store, section, kTwistLawKey) && ok;
    return ok;
}

void CStlRotation::SetTwisted(bool flag)
{
    twisted = flag ? 1 : 0;
    // Switching off keeps the law, so switching on again later finds it as it was.
    if (!flag)
        return;
    if (twistLaw.IsEmpty())
        twistLaw.AddPoint(angle, 0.0);
    // An empty law has just got its first point and comes through here too. Angle 1.5 ends up as
    // (1.5, 0) and (1.5, 1000); a single point from elsewhere is first moved down to height 0.
    if (twistLaw.GetSize() == 1) {
        CPoint2D* only = twistLaw.GetAt(0);
        only->y = 0.0;
        twistLaw.AddPoint(only->x, kStlTwistHeightScale);
    }
    RebuildTwistGraph();
}

void CStlRotation::RebuildTwistGraph()
{
    twistGraph.RemoveAll();
    for (const auto& p : twistLaw)
        twistGraph.AddPoint(p->x * kStlTwistGraphAngleScale, p->y);
}

void CStlRotation::AddTwistPoint(double a, double z, double height)
{
    if (!twistLaw.IsEmpty()) {
        // With the last angle at 6.2, a new 0.1 becomes 6.383, a small step on and not almost a
        // turn back. The first point has nothing to follow and is taken as given.
        while (a - lastTwistAngle > std::numbers::pi)
            a -= kTwoPi;
        while (a - lastTwistAngle < -std::numbers::pi)
            a += kTwoPi;
    }
    twisted = 1;
    // height divides and must not be 0. z = 50 in a part of height 200 is stored as 250.
    twistLaw.AddPoint(a, z / height * kStlTwistHeightScale);
    // Points may come in any order of height, but the graph joins neighbours in the law, so it has
    // to be sorted.
    twistLaw.SortByY(true);
    twistGraph.RemoveAll();
    lastTwistAngle = a;
}

double CStlRotation::GetAngleAt(double z, double height)
{
    if (twisted == 0)
        return angle;
    if (twistGraph.GetSize() < 2)
        RebuildTwistGraph();
    // Written as !(height > 0.0) so that a NaN height also falls back to the plain angle.
    if (twistGraph.GetSize() < 2 || !(height > 0.0))
        return angle;
    const double y = z / height * kStlTwistHeightScale;
    // The first crossing, in graph order, of the horizontal line at y.
    for (int k = 0; k + 1 < twistGraph.GetSize(); ++k) {
        const CPoint2D& p = *twistGraph.GetAt(k);
        const CPoint2D& q = *twistGraph.GetAt(k + 1);
        const double lo = std::min(p.y, q.y);
        const double hi = std::max(p.y, q.y);
        if (y < lo || y > hi)
            continue;
        // A level stretch has many angles at one height. Its first point counts, which also avoids
        // dividing by 0 below.
        if (q.y == p.y)
            return p.x / kStlTwistGraphAngleScale;
        // Graph points (100, 0) and (300, 1000) with y = 250 give t = 0.25 and x = 150, an angle
        // of 1.5.
        const double t = (y - p.y) / (q.y - p.y);
        return (p.x + (q.x - p.x) * t) / kStlTwistGraphAngleScale;
    }
    return angle;
}

void CStlRotation::ShiftTwistAngles(double d)
{
    for (const auto& p : twistLaw)
        p->x += d;
    twistGraph.RemoveAll();
}

// --- CStlRotationArray -------------------------------------------------------------------------

CStlRotation* CStlRotationArray::AddNew()
{
    // Each rotation is allocated on its own, so the pointer handed out survives growing and
    // sorting of the list, but not the removal of that rotation.
    m_rotations.push_back(std::make_unique<CStlRotation>());
    return m_rotations.back().get();
}

CStlRotation* CStlRotationArray::InsertNewAt(int i)
{
    // A negative index inserts at the front, one past the end appends.
    i = std::clamp(i, 0, GetSize());
    auto it = m_rotations.insert(m_rotations.begin() + i, std::make_unique<CStlRotation>());
    return it->get();
}

void CStlRotationArray::DeleteAt(int i)
{
    if (i >= 0 && i < GetSize())
        m_rotations.erase(m_rotations.begin() + i);
}

void CStlRotationArray::SetEven(int n)
{
    DeleteAll();
    for (int i = 0; i < n; ++i)
        AddNew()->angle = i * kTwoPi / n;
}

bool CStlRotationArray::ReadIni(const std::filesystem::path& ini)
{
    const IniFilePath store(ini);
    custom = store.IniReadInt(kListSection, "RotazioniCustom", custom);
    twisted = store.IniReadInt(kListSection, "RotazioniTwisted", twisted);
    if (custom == 0)
        return true;
    // Emptied before the count is checked, so a refused count leaves an empty list.
    DeleteAll();
    const int count = store.IniReadInt(kListSection, "Num", 0);
    // A count beyond the keys a settings file can hold is damage, not a list.
    if (count < 0 || count > CPointList::kMaxProfilePoints)
        return false;
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok = AddNew()->ReadIni(ini, i) && ok;
    // The list's switch overrides the flag that each rotation has just read for itself.
    UpdateTwistCurves();
    return ok;
}

bool CStlRotationArray::WriteIni(const std::filesystem::path& ini) const
{
    const IniFilePath store(ini);
    bool ok = store.IniWriteInt(kListSection, "RotazioniCustom", custom);
    ok = store.IniWriteInt(kListSection, "RotazioniTwisted", twisted) && ok;
    ok = store.IniWriteInt(kListSection, "Num", GetSize()) && ok;
    for (int i = 0; i < GetSize(); ++i)
        ok = (*this)[i].WriteIni(ini, i) && ok;
    return ok;
}

void CStlRotationArray::UpdateTwistCurves()
{
    for (auto& r : m_rotations)
        r->SetTwisted(twisted != 0);
}

void CStlRotationArray::Normalize()
{
    // The order matters: wrapping can change which angle is larger, and the removal of duplicates
    // compares neighbours only.
    WrapAngles();
    SortByAngle();
    if (twisted == 0)
        RemoveDuplicates();
}

void CStlRotationArray::WrapAngles()
{
    for (auto& r : m_rotations) {
        if (r->angle > kTwoPi) {
            r->angle -= kTwoPi;
            // The law moves by the same turn as the angle, so the two keep their distance. One
            // turn at most is applied per call, and exactly 2 pi stays.
            r->ShiftTwistAngles(-kTwoPi);
        } else if (r->angle < 0.0) {
            r->angle += kTwoPi;
            r->ShiftTwistAngles(kTwoPi);
        }
    }
}

void CStlRotationArray::SortByAngle()
{
    const int n = GetSize();
    // Exchanges over a shrinking gap; the last round has gap 1 and repeats until no neighbours are
    // out of order. Equal angles are not swapped, or the loop would not end.
    for (int gap = n / 2; gap > 0; gap /= 2) {
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (int i = 0; i + gap < n; ++i) {
                if (m_rotations[static_cast<std::size_t>(i)]->angle >
                    m_rotations[static_cast<std::size_t>(i + gap)]->angle) {
                    std::swap(m_rotations[static_cast<std::size_t>(i)], m_rotations[static_cast<std::size_t>(i + gap)]);
                    swapped = true;
                }
            }
        }
    }
}

void CStlRotationArray::RemoveDuplicates()
{
    // Twisted rotations may share a base angle and still differ in their laws.
    if (twisted != 0)
        return;
    for (int i = 1; i < GetSize();) {
        // After a deletion i stays, so the next rotation is compared with the same kept one.
        if ((*this)[i].angle - (*this)[i - 1].angle < kStlRotationSameAngle)
            DeleteAt(i);
        else
            ++i;
    }
    // First and last can meet across the full turn: 0 and 6.2828 are 0.0004 apart, and the last
    // one goes.
    if (GetSize() >= 2 && std::abs((*this)[0].angle + kTwoPi - (*this)[GetSize() - 1].angle) < kStlRotationSameAngle)
        DeleteAt(GetSize() - 1);
}

int CStlRotationArray::FindNearestAngle(double a) const
{
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < GetSize(); ++i) {
        // Plain distance without wrapping: for 6.2 among 0 and 5 the answer is 5. FindBracket
        // builds on this.
        const double d = std::abs((*this)[i].angle - a);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool CStlRotationArray::FindBracket(double a, int& below, int& above) const
{
    if (IsEmpty())
        return false;
    below = FindNearestAngle(a);
    // With angles 0, 2 and 4, a = 3.5 is nearest to 4, so below steps back to 2 and above is 4.
    // For a = 5 below is 4 and above wraps round to 0.
    if ((*this)[below].angle > a)
        --below;
    if (below < 0)
        below = GetSize() - 1;
    above = (below + 1) % GetSize();
    return true;
}

int CStlRotationArray::FindNearestLastTwistIndex(double a) const
{
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < GetSize(); ++i) {
        // Twist angles are unwrapped and may lie beyond one turn, so they are compared modulo
        // whole turns.
        const double d = AngleDifference((*this)[i].lastTwistAngle, a);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

CStlRotation* CStlRotationArray::FindNearestLastTwist(double a)
{
    const int i = FindNearestLastTwistIndex(a);
    return i < 0 ? nullptr : &(*this)[i];
}

bool CStlRotationArray::HasAngleNear(double a, double tol) const
{
    return std::any_of(m_rotations.begin(), m_rotations.end(),
                       [&](const auto& r) { return std::abs(r->angle - a) < tol; });
}

void CStlRotationArray::CopyFrom(const CStlRotationArray& other)
{
    // Without this test DeleteAll would destroy the source before it is copied.
    if (this == &other)
        return;
    DeleteAll();
    for (const auto& r : other.m_rotations)
        m_rotations.push_back(std::make_unique<CStlRotation>(*r));
}

void CStlRotationArray::CopyDefinitionFrom(const CStlRotationArray& other)
{
    if (this == &other)
        return;
    custom = other.custom;
    twisted = other.twisted;
    DeleteAll();
    for (const auto& r : other.m_rotations) {
        // Starts from a new rotation, so the half profile and the cut path are empty in the copy.
        CStlRotation* copy = AddNew();
        copy->angle = r->angle;
        copy->twisted = r->twisted;
        copy->twistLaw = r->twistLaw;
        copy->twistGraph = r->twistGraph;
        copy->sectionContour = r->sectionContour;
        copy->profileWork = r->profileWork;
    }
}

bool ApplyTwistedPick(CStlRotationArray& rotations, TwistedPickAction action, double a)
{
    if (action != TwistedPickAction::DeletePicked || rotations.IsEmpty())
        return false;
    int nearest = -1;
    double nearestDistance = 0.0;
    for (int i = 0; i < rotations.GetSize(); ++i) {
        // Measured across the full turn, so a pick at 6.25 finds a rotation at 0, only 0.033 away.
        const double d = AngleDifference(rotations[i].angle, a);
        if (nearest < 0 || d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    if (nearestDistance >= kStlRotationPickAngle)
        return false;
    rotations.DeleteAt(nearest);
    return true;
}

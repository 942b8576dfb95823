/*
 * Keeps places on an entity's path in step with that path, orders them along it and stores them in
 * a memory file. Data flows two ways: evaluation derives the position from the stored parameter,
 * projection derives the parameter from the stored position. After a path edit the choice between
 * them therefore decides which of the two survives. Projection can change the order, so
 * ProjectAll() sorts afterwards, whereas EvaluateAll() leaves the parameters and the order alone.
 */
#include "core/geometry/CSynchroPoint.h"

#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

#include <utility>

namespace {
constexpr const char* kSynchroVersion = "v1.00";
}  // namespace

bool CSynchroPoint::EvaluateOn(const ISynchroPointPath& entity)
{
    if (!entity.HasPath())
        return false;
    return entity.EvalPointAtParam(segment, param, point.x, point.y);
}

bool CSynchroPoint::ProjectOnto(const ISynchroPointPath& entity)
{
    // Without a path the old segment and parameter simply stay.
    if (entity.HasPath())
        entity.ProjectPoint(point.x, point.y, segment, param);
    return true;
}

CSynchroPoint* CSynchroPointArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_points[static_cast<std::size_t>(index)].get();
}

CSynchroPoint* CSynchroPointArray::AddNew()
{
    m_points.push_back(std::make_unique<CSynchroPoint>());
    return m_points.back().get();
}

void CSynchroPointArray::CopyFrom(const CSynchroPointArray& other)
{
    // Clearing the array first would destroy the source when both are the same object.
    if (&other == this)
        return;
    m_points.clear();
    for (const auto& p : other.m_points) {
        CSynchroPoint* copy = AddNew();
        copy->point = p->point;
        copy->segment = p->segment;
        copy->param = p->param;
    }
}

bool CSynchroPointArray::EvaluateAll(const ISynchroPointPath& entity)
{
    bool all = true;
    for (auto& p : m_points) {
        if (!p->EvaluateOn(entity))
            all = false;
    }
    return all;
}

bool CSynchroPointArray::ProjectAll(const ISynchroPointPath& entity)
{
    for (auto& p : m_points)
        p->ProjectOnto(entity);
    SortByParameter();
    return true;
}

// Orders by param alone; segment is not compared. Only the owning pointers are exchanged, so a
// pointer from GetAt() stays valid while its index may change.
void CSynchroPointArray::SortByParameter()
{
    // Halving-gap exchange sort: a pass that exchanged anything runs again with
    // the same gap.
    const std::size_t n = m_points.size();
    // Five points use gaps 2 and 1: parameters 4 1 3 2 0 become 0 1 3 2 4 under gap 2, and gap 1
    // then swaps the 3 and the 2. With fewer than two points the gap is 0 and nothing runs.
    std::size_t gap = n / 2;
    while (gap > 0) {
        const std::size_t span = n - gap;
        bool exchanged = false;
        for (std::size_t i = 0; i < span; ++i) {
            if (m_points[i]->param > m_points[gap + i]->param) {
                std::swap(m_points[i], m_points[gap + i]);
                exchanged = true;
            }
        }
        if (exchanged)
            continue;
        if (gap < 2)
            break;
        gap /= 2;
    }
}

bool CSynchroPointArray::Write(CMemFile* file) const
{
    if (file == nullptr)
        return false;
    // The order of the fields must match Read() exactly, and a change of layout also changes
    // kPointRecordSize.
    WriteStringToMemFile(*file, kSynchroVersion);
    file->WriteInt32(static_cast<int32_t>(m_points.size()));
    for (const auto& p : m_points) {
        file->WriteDouble(p->point.x);
        file->WriteDouble(p->point.y);
        file->WriteInt32(p->segment);
        file->WriteDouble(p->param);
    }
    return true;
}

bool CSynchroPointArray::Read(CMemFile* file)
{
    if (file == nullptr)
        return false;
    std::string version;
    if (!ReadRecordVersion(*file, kSynchroVersion, version))
        return false;
    int32_t count = 0;
    // The count is checked before reserve(), where a negative value cast to size_t would become an
    // enormous request.
    if (!file->ReadInt32(count) || !file->CheckCount(count, kPointRecordSize))
        return false;
    // Read into a fresh array first: a damaged record must not cost the points held.
    std::vector<std::unique_ptr<CSynchroPoint>> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<CSynchroPoint>();
        if (!file->ReadDouble(p->point.x) || !file->ReadDouble(p->point.y) || !file->ReadInt32(p->segment) ||
            !file->ReadDouble(p->param))
            return false;
        points.push_back(std::move(p));
    }
    // Replaces the old points as a whole, so pointers obtained earlier from GetAt() or AddNew()
    // end here.
    m_points = std::move(points);
    return true;
}

/*
 * Carries the home positions and the scale and offset of both towers between the fields, a
 * settings section and a fixed-size binary block. A new record gets its built-in values first and
 * the stored defaults over them. Reading a block is all or nothing, while a section is read key by
 * key. The mapping methods and TransformCurves both scale about the origin and then add the
 * offset, so single coordinates and whole drawings follow the same rule.
 */
#include "cam/hotwire/CAdvancedPathSettings.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/HotwireSettings.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cmath>

namespace {

// The per-tower keys, each followed by the tower digit.
const char* const kHomeInXKey = "XHomeIn";
const char* const kHomeInYKey = "YHomeIn";
const char* const kHomeOutXKey = "XHomeOut";
const char* const kHomeOutYKey = "YHomeOut";

std::string TowerKey(const char* base, int tower)
{
    // Gives names such as XHomeIn0 and XHomeIn1; one character holds the number, so the scheme
    // works for towers 0 to 9.
    return std::string(base) + static_cast<char>('0' + tower);
}

// Everything after the version text: two flags and eight doubles per tower.
constexpr std::size_t kBlockBodySize = 2 * 4 + CAdvancedPathSettings::kTowers * 8 * 8;

}  // namespace

CAdvancedPathSettings::CAdvancedPathSettings()
{
    // Has to come first: ReadSettings leaves a field alone when its key is missing, so these
    // values are what remains then.
    Reset();
    LoadDefaults();
}

void CAdvancedPathSettings::Reset()
{
    m_applyHomeIn = 0;
    m_applyHomeOut = 0;
    for (int t = 0; t < kTowers; ++t) {
        m_xHomeIn[t] = m_yHomeIn[t] = 0.0;
        m_xHomeOut[t] = m_yHomeOut[t] = 0.0;
        m_kx[t] = m_ky[t] = 1.0;
        m_ox[t] = m_oy[t] = 0.0;
    }
}

void CAdvancedPathSettings::ReadSettings(const IniFilePath& store, const std::string& section)
{
    const std::string s = section.empty() ? std::string(GetSectionName()) : section;
    ReadSetting(store, s, "APPLY_HOME_IN", m_applyHomeIn);
    ReadSetting(store, s, "APPLY_HOME_OUT", m_applyHomeOut);
    auto readPair = [&](const char* base, double* values) {
        for (int t = 0; t < kTowers; ++t)
            ReadSetting(store, s, TowerKey(base, t), values[t]);
    };
    readPair(kHomeInXKey, m_xHomeIn);
    readPair(kHomeInYKey, m_yHomeIn);
    readPair(kHomeOutXKey, m_xHomeOut);
    readPair(kHomeOutYKey, m_yHomeOut);
    readPair("kx", m_kx);
    readPair("ky", m_ky);
    readPair("ox", m_ox);
    readPair("oy", m_oy);
}

void CAdvancedPathSettings::WriteSettings(const IniFilePath& store, const std::string& section) const
{
    const std::string s = section.empty() ? std::string(GetSectionName()) : section;
    store.IniWriteInt(s, "APPLY_HOME_IN", m_applyHomeIn);
    store.IniWriteInt(s, "APPLY_HOME_OUT", m_applyHomeOut);
    auto writePair = [&](const char* base, const double* values) {
        for (int t = 0; t < kTowers; ++t)
            store.IniWriteDouble(s, TowerKey(base, t), values[t]);
    };
    writePair(kHomeInXKey, m_xHomeIn);
    writePair(kHomeInYKey, m_yHomeIn);
    writePair(kHomeOutXKey, m_xHomeOut);
    writePair(kHomeOutYKey, m_yHomeOut);
    writePair("kx", m_kx);
    writePair("ky", m_ky);
    writePair("ox", m_ox);
    writePair("oy", m_oy);
}

void CAdvancedPathSettings::LoadDefaults()
{
    ReadSettings(IniFilePath(), GetDefaultsSectionName());
}

void CAdvancedPathSettings::SaveDefaults() const
{
    WriteSettings(IniFilePath(), GetDefaultsSectionName());
}

int CAdvancedPathSettings::Save(CMemFile* file) const
{
    if (file == nullptr)
        return 0;
    // The version takes 4 bytes of length and 5 of text, the flags 8 and the sixteen doubles 128:
    // together 145, the value of kBlockSize. Load reads in this same order, so a change here needs
    // the same change there.
    WriteStringToMemFile(*file, GetVersion100());
    file->WriteInt32(m_applyHomeIn);
    file->WriteInt32(m_applyHomeOut);
    // The block groups the values by tower.
    for (int t = 0; t < kTowers; ++t) {
        file->WriteDouble(m_xHomeIn[t]);
        file->WriteDouble(m_yHomeIn[t]);
        file->WriteDouble(m_xHomeOut[t]);
        file->WriteDouble(m_yHomeOut[t]);
        file->WriteDouble(m_kx[t]);
        file->WriteDouble(m_ky[t]);
        file->WriteDouble(m_ox[t]);
        file->WriteDouble(m_oy[t]);
    }
    return 1;
}

int CAdvancedPathSettings::Load(CMemFile* file)
{
    if (file == nullptr)
        return 0;
    const std::string version = GetVersion100();
    auto refuse = [] {
        // A memory file has no path of its own.
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {std::string()}, MessageType::Error);
        return 0;
    };
    // Only a whole "v1.00" block is read: its length word, its text and the
    // body must all be there before anything is taken over.
    if (file->BytesLeft() < 4 + version.size() + kBlockBodySize)
        return refuse();
    int32_t length = 0;
    file->ReadInt32(length);
    // Compared before the text is read, so the buffer gets its size from the known version and not
    // from the file.
    if (length != static_cast<int32_t>(version.size()))
        return refuse();
    std::string text(version.size(), '\0');
    file->ReadExact(text.data(), text.size());
    if (text != version)
        return refuse();

    // Reading goes into a copy, so a failure half way leaves this record whole. The position in
    // the file is not put back after a refusal.
    CAdvancedPathSettings read(*this);
    bool ok = file->ReadInt32(read.m_applyHomeIn) && file->ReadInt32(read.m_applyHomeOut);
    for (int t = 0; t < kTowers && ok; ++t) {
        ok = file->ReadDouble(read.m_xHomeIn[t]) && file->ReadDouble(read.m_yHomeIn[t]) &&
             file->ReadDouble(read.m_xHomeOut[t]) && file->ReadDouble(read.m_yHomeOut[t]) &&
             file->ReadDouble(read.m_kx[t]) && file->ReadDouble(read.m_ky[t]) && file->ReadDouble(read.m_ox[t]) &&
             file->ReadDouble(read.m_oy[t]);
    }
    if (!ok)
        return refuse();
    *this = read;
    return 1;
}

double CAdvancedPathSettings::MapX(double x, int tower) const
{
    // The conversion comes before the factor and the offset, so the offset counts in the user's
    // unit: in inches, 25.4 mm with factor 2 and offset 0.5 gives 1 * 2 + 0.5 = 2.5.
    return GetUnitOfMeasure().FromMM(x) * m_kx[tower] + m_ox[tower];
}

double CAdvancedPathSettings::MapY(double y, int tower) const
{
    return GetUnitOfMeasure().FromMM(y) * m_ky[tower] + m_oy[tower];
}

void CAdvancedPathSettings::TransformCurves(CQVKCurves* source, CQVKCurves* destination, int tower) const
{
    if (source == nullptr || destination == nullptr)
        return;
    if (std::fabs(m_kx[tower] - 1.0) < hotwire_tol::kSamePoint &&
        std::fabs(m_ky[tower] - 1.0) < hotwire_tol::kSamePoint) {
        destination->CopyFrom(*source);
    } else {
        for (int i = 0; i < source->GetSize(); ++i) {
            CCurve* c = source->GetAt(i);
            // The scaling changes the source's own entity and the copy is taken afterwards, so a
            // caller must not expect the source to keep its old coordinates here.
            c->ScaleXY(CPoint2D(0.0, 0.0), m_kx[tower], m_ky[tower], destination, nullptr, 0);
            // An entity that is marked as erased by now gets no copy in the destination; its mark
            // is only cleared.
            if (c->IsErased()) {
                c->eraseMark = 0;
                continue;
            }
            destination->InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
        }
    }
    // The shift comes after the scaling, so the factors do not multiply it. It moves whatever the
    // destination holds by now, so the destination should be empty before the call.
    if (std::fabs(m_ox[tower]) > hotwire_tol::kSamePoint || std::fabs(m_oy[tower]) > hotwire_tol::kSamePoint) {
        for (int i = 0; i < destination->GetSize(); ++i)
            destination->GetAt(i)->MoveCurve(m_ox[tower], m_oy[tower]);
    }
}

bool CAdvancedPathSettings::operator==(const CAdvancedPathSettings& o) const
{
    if (m_applyHomeIn != o.m_applyHomeIn || m_applyHomeOut != o.m_applyHomeOut)
        return false;
    // Values are compared exactly, without a tolerance, so a difference from rounding already
    // makes two records unequal.
    for (int t = 0; t < kTowers; ++t) {
        if (m_xHomeIn[t] != o.m_xHomeIn[t] || m_yHomeIn[t] != o.m_yHomeIn[t] || m_xHomeOut[t] != o.m_xHomeOut[t] ||
            m_yHomeOut[t] != o.m_yHomeOut[t] || m_kx[t] != o.m_kx[t] || m_ky[t] != o.m_ky[t] || m_ox[t] != o.m_ox[t] ||
            m_oy[t] != o.m_oy[t])
            return false;
    }
    return true;
}

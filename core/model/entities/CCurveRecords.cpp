/*
 * Stores the kind records in a CMemFile as a bare sequence of values and reads them back, and it
 * also fills and thins spline point lists. The stream carries no field names, so each Write must
 * put out the same fields, in the same order and widths, as the matching Read takes. A text's
 * content and an attribute's value also pass through an escape step that carries characters the
 * code page lacks. Texts and attributes share the helpers for their placement. A Read that returns
 * false can leave its record partly filled.
 */
#include "core/model/entities/CCurveRecords.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/base/ModelIO.h"
#include "platform/base/Encoding.h"

#include <cctype>
#include <cstdio>

namespace {
// Must not exceed the size of cornerDx and cornerDy, which are indexed up to it without a check.
constexpr int kSmartShapeCorners = 4;

// Texts are stored in the drawing file's code page. Characters it lacks (CJK
// and the like) are kept as "\U+XXXX", UTF-16 units in hexadecimal as DXF
// texts spell them, so that they come back on reading; a backslash that
// would read as such a code is stored as one itself.
constexpr std::string_view kUnicodeCode = "\\U+";
// Three characters of prefix plus four hexadecimal digits.
constexpr std::size_t kUnicodeCodeLength = 7;

// i may equal the text's length, which gives false, but must not exceed it, as substr would throw.
// Lower-case digits are accepted too.
bool IsUnicodeCodeAt(std::string_view text, std::size_t i)
{
    if (text.substr(i, kUnicodeCode.size()) != kUnicodeCode || i + kUnicodeCodeLength > text.size())
        return false;
    for (std::size_t k = i + kUnicodeCode.size(); k < i + kUnicodeCodeLength; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[k])))
            return false;
    return true;
}

// The unit must not exceed 0xFFFF: the reader takes exactly four digits. A backslash, 0x5C,
// becomes \U+005C.
void AppendUnicodeCode(std::string& out, uint32_t unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(unit));
    out += kUnicodeCode;
    out += buffer;
}

// The result is still UTF-8 but holds only characters the code page has. A typed \U+0041 is stored
// as \U+005CU+0041, which reads back as the typed text and not as the letter A.
std::string EscapeForCodePage(std::string_view utf8)
{
    if (IsCp1252Representable(utf8) && utf8.find(kUnicodeCode) == std::string_view::npos)
        return std::string(utf8);
    std::string out;
    std::size_t at = 0;
    // at follows the byte offset of ch in the whole text, because the test for a code must look
    // past the single character.
    for (std::string_view ch : SplitUtf8Characters(utf8)) {
        if (ch == "\\" && IsUnicodeCodeAt(utf8, at)) {
            AppendUnicodeCode(out, '\\');
        } else if (IsCp1252Representable(ch)) {
            out += ch;
        } else {
            const char32_t c = Utf8CodePoints(ch).front();
            // Characters above 0xFFFF need two units. For U+1F600 the offset is 0xF600, whose
            // upper bits give D83D and whose lower ten bits give DE00.
            if (c > 0xFFFF) {
                AppendUnicodeCode(out, 0xD800 + ((c - 0x10000) >> 10));
                AppendUnicodeCode(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                AppendUnicodeCode(out, c);
            }
        }
        at += ch.size();
    }
    return out;
}

// Call it only where IsUnicodeCodeAt holds; stoul throws when it finds no digits.
uint32_t UnicodeCodeAt(std::string_view text, std::size_t i)
{
    return static_cast<uint32_t>(std::stoul(
        std::string(text.substr(i + kUnicodeCode.size(), kUnicodeCodeLength - kUnicodeCode.size())), nullptr, 16));
}

std::string UnescapeFromCodePage(std::string_view text)
{
    if (text.find(kUnicodeCode) == std::string_view::npos)
        return std::string(text);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Bytes outside a code are copied one by one, which keeps multi-byte characters whole,
        // since no byte inside one equals a backslash.
        if (!IsUnicodeCodeAt(text, i)) {
            out += text[i++];
            continue;
        }
        const uint32_t unit = UnicodeCodeAt(text, i);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // The second test stays in range because the first code has already been found to fit, so
        // the new offset is at most the text's length.
        if (high && IsUnicodeCodeAt(text, i + kUnicodeCodeLength)) {
            const uint32_t next = UnicodeCodeAt(text, i + kUnicodeCodeLength);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Reverses the split made on writing: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                // = 0x1F600. Both codes are then skipped together.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2 * kUnicodeCodeLength;
                continue;
            }
        }
        if (high || low || unit == 0) {
            // A lone half of a pair is no character, and a zero would end the
            // text where it is next read: kept as written.
            out += text[i++];
            continue;
        }
        AppendUtf8(out, unit);
        i += kUnicodeCodeLength;
    }
    return out;
}

bool ReadText(CMemFile& file, std::string& text)
{
    if (!ReadStringFromMemFile(file, text))
        return false;
    text = UnescapeFromCodePage(text);
    return true;
}

// The counterpart of ReadText; a field written with one must be read with the other, or its codes
// show up in the text.
void WriteText(CMemFile& file, const std::string& text)
{
    WriteStringToMemFile(file, EscapeForCodePage(text));
}

void WritePoint(CMemFile& file, const CPoint2D& p)
{
    WriteValue(file, p.x);
    WriteValue(file, p.y);
}

CPoint2D ReadPoint(CMemFile& file)
{
    // Read into locals because C++ does not fix the order in which constructor arguments are
    // evaluated; two reads inside the call could swap x and y.
    const double x = ReadValue<double>(file);
    const double y = ReadValue<double>(file);
    return CPoint2D(x, y);
}
}  // namespace

void CSplinePoints::CopyFrom(const CPointList& list)
{
    m_points.clear();
    m_points.reserve(static_cast<std::size_t>(list.GetSize()));
    for (const auto& p : list)
        m_points.push_back(*p);
}

// Thins the array in place; kept counts the points that stay and never passes i, so no unread
// point is overwritten. With a distance of 1 and points at 0, 0.6 and 1.2 on a line, 0.6 goes and
// 1.2 stays, as it is measured from 0. The first point is always kept, the last may go.
void CSplinePoints::RemoveClosePoints(double distance)
{
    if (m_points.size() < 2)
        return;
    std::size_t kept = 1;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        if (PointDistance(m_points[i], m_points[kept - 1]) < distance)
            continue;
        if (kept != i)
            m_points[kept] = m_points[i];
        ++kept;
    }
    m_points.resize(kept);
}

bool CSplinePoints::Load(CMemFile& file)
{
    int32_t count = 0;
    if (!file.ReadInt32(count) || !file.CheckCount(count, 2 * sizeof(double)))
        return false;
    // The old points go only after the count has passed its check against 16 bytes a point, which
    // also bounds the memory reserved. The results of the coordinate reads are not tested here;
    // CSplineData::Read asks file.Failed() after its last value.
    m_points.clear();
    m_points.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        file.ReadDouble(x);
        file.ReadDouble(y);
        m_points.emplace_back(x, y);
    }
    return true;
}

void CSplinePoints::WriteXY(CMemFile& file) const
{
    file.WriteInt32(GetSize());
    for (const CPoint2D& p : m_points) {
        file.WriteDouble(p.x);
        file.WriteDouble(p.y);
    }
}

bool CSplineData::Read(CMemFile& file)
{
    if (!points.Load(file))
        return false;
    hasTangents = ReadValue<int32_t>(file);
    closed = ReadValue<int32_t>(file);
    startTangentX = ReadValue<double>(file);
    startTangentY = ReadValue<double>(file);
    endTangentX = ReadValue<double>(file);
    endTangentY = ReadValue<double>(file);
    return !file.Failed();
}

void CSplineData::Write(CMemFile& file) const
{
    points.WriteXY(file);
    WriteValue(file, hasTangents);
    WriteValue(file, closed);
    WriteValue(file, startTangentX);
    WriteValue(file, startTangentY);
    WriteValue(file, endTangentX);
    WriteValue(file, endTangentY);
}

// value5 and position are not in the stream and keep the values they had.
bool CPointData::Read(CMemFile& file)
{
    displayMode = ReadValue<int32_t>(file);
    displayWord = ReadValue<int32_t>(file);
    size = ReadValue<double>(file);
    value4 = ReadValue<double>(file);
    return ReadStringFromMemFile(file, label) && !file.Failed();
}

void CPointData::Write(CMemFile& file) const
{
    WriteValue(file, displayMode);
    WriteValue(file, displayWord);
    WriteValue(file, size);
    WriteValue(file, value4);
    WriteStringToMemFile(file, label);
}

bool CSmartShapeData::Read(CMemFile& file)
{
    shapeWord = ReadValue<int32_t>(file);
    // Without this, reading into a used record would append four more corners after the old ones.
    corners.RemoveAll();
    for (int k = 0; k < kSmartShapeCorners; ++k) {
        const CPoint2D p = ReadPoint(file);
        corners.AddPoint(p.x, p.y);
        cornerDx[static_cast<std::size_t>(k)] = ReadValue<double>(file);
        cornerDy[static_cast<std::size_t>(k)] = ReadValue<double>(file);
    }
    return !file.Failed();
}

void CSmartShapeData::Write(CMemFile& file) const
{
    WriteValue(file, shapeWord);
    for (int k = 0; k < kSmartShapeCorners; ++k) {
        // Missing corners are written as default points and any past the fourth are left out, so
        // the record always has the four groups its reader expects.
        const CPoint2D* p = k < corners.GetSize() ? corners.GetAt(k) : nullptr;
        WritePoint(file, p ? *p : CPoint2D());
        WriteValue(file, cornerDx[static_cast<std::size_t>(k)]);
        WriteValue(file, cornerDy[static_cast<std::size_t>(k)]);
    }
}

namespace {
// The placement a text and an attribute both end with.
template <class Record>
bool ReadTextPlacement(CMemFile& file, Record& r)
{
    r.insertPoint = ReadPoint(file);
    r.alignPoint = ReadPoint(file);
    r.angle = ReadValue<double>(file);
    r.width = ReadValue<double>(file);
    r.alignment = ReadValue<int32_t>(file);
    // The style is read only if all values before it arrived. The flag true must match the one
    // WriteTextPlacement passes.
    return !file.Failed() && r.style.Read(file, true);
}

// The placement values the reader takes: points, width and height within
// the stored range.
template <class Record>
bool IsStorablePlacement(const Record& r)
{
    using geometry_tol::IsStorableCoordinate;
    // The angle and alignment are not tested. The style's height is, although it lies outside the
    // placement's own fields.
    return IsStorableCoordinate(r.insertPoint.x) && IsStorableCoordinate(r.insertPoint.y) &&
           IsStorableCoordinate(r.alignPoint.x) && IsStorableCoordinate(r.alignPoint.y) &&
           IsStorableCoordinate(r.width) && IsStorableCoordinate(r.style.height);
}

// Works for both records because they use the same member names. Keep the order equal to
// ReadTextPlacement.
template <class Record>
void WriteTextPlacement(CMemFile& file, const Record& r)
{
    WritePoint(file, r.insertPoint);
    WritePoint(file, r.alignPoint);
    WriteValue(file, r.angle);
    WriteValue(file, r.width);
    WriteValue(file, r.alignment);
    r.style.Write(file, true);
}
}  // namespace

bool CTextData::Read(CMemFile& file)
{
    if (!ReadText(file, content))
        return false;
    return ReadTextPlacement(file, *this);
}

bool CTextData::IsStorable() const
{
    return IsStorablePlacement(*this);
}

void CTextData::Write(CMemFile& file) const
{
    WriteText(file, content);
    WriteTextPlacement(file, *this);
}

bool CAttributeData::Read(CMemFile& file)
{
    // Only the value may hold \U+ codes to be undone; tag and prompt are taken as plain strings,
    // just as Write stores them.
    if (!ReadStringFromMemFile(file, tag) || !ReadStringFromMemFile(file, prompt) || !ReadText(file, value))
        return false;
    // The flags take one byte each and the two numbers after them two bytes. Write takes its
    // widths from the member types, so changing a member's type changes the stored layout.
    confirmed = ReadValue<uint8_t>(file);
    invisible = ReadValue<uint8_t>(file);
    constant = ReadValue<uint8_t>(file);
    modeExtra = ReadValue<uint8_t>(file);
    preset = ReadValue<uint8_t>(file);
    format = ReadValue<int16_t>(file);
    maxLength = ReadValue<int16_t>(file);
    return ReadTextPlacement(file, *this);
}

bool CAttributeData::IsStorable() const
{
    return IsStorablePlacement(*this);
}

void CAttributeData::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, tag);
    WriteStringToMemFile(file, prompt);
    WriteText(file, value);
    WriteValue(file, confirmed);
    WriteValue(file, invisible);
    WriteValue(file, constant);
    WriteValue(file, modeExtra);
    WriteValue(file, preset);
    WriteValue(file, format);
    WriteValue(file, maxLength);
    WriteTextPlacement(file, *this);
}

/*
 * Loads, saves, draws and compares symbols, each a curve collection with a name, and keeps them in
 * libraries sorted by name without regard to case. One record format serves single files, blocks
 * inside a larger stream and deep copies, so reading and writing must stay in step. The small
 * centred preview feeds both the list images and the fingerprint by which an export tells whether
 * two symbols of one name look alike. Every insertion goes through the binary search, which
 * depends on the order that insertion keeps.
 */
#include "core/model/collection/CSymbol.h"

#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/StyleFiles.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/FileUtils.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Folders.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/MemoryDevice.h"
#include "core/model/collection/CQVKCurves.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace fs = std::filesystem;

namespace {
constexpr const char* kSymbolVersion = CSymbol::kVersion;
// Layer code that puts a copy on the collection's current layer.
constexpr int16_t kContinuousPattern = -3;
// The insertion mark reaches this many pixels left and up, one more right and down.
constexpr int kMarkArm = 4;
// Extents below this draw nothing.
constexpr double kMinExtent = 1e-7;
// Curves are flattened to a quarter pixel.
constexpr double kPixelFlattening = 0.25;
// The fingerprint's picture and the bytes of it that count.
constexpr int kFingerprintSide = 32;
constexpr int kFingerprintMargin = 4;
constexpr std::size_t kFingerprintBytes = 3267;
// List previews.
constexpr int kListPreviewSide = 32;
constexpr int kListPreviewMargin = 4;
// Every symbol record holds at least its version string.
constexpr std::size_t kMinSymbolRecordBytes = 4;
// Colour pictures of symbols stay at most this many pixels across; the first
// free colours searched on a dark and on a light background.
constexpr int kMaxColourBitmapSize = 500;
constexpr uint32_t kFirstDarkColour = 0x010000;
constexpr uint32_t kFirstLightColour = 0xfeffff;

// When one text begins the other, the shorter sorts first: "Ab" against "abc" finds no difference
// in two letters and gives -1.
int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters: tolower is undefined for negative values, which a plain char above 127
        // can be.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::unique_ptr<CStyleSymbol> MakeEmptySymbol()
{
    return std::make_unique<CSymbol>();
}
}  // namespace

void InstallStyleSymbols()
{
    // Every new collection asks, worker threads' too (the nesting grows its
    // parts' outlines on them): the factory is set once and only read after.
    [[maybe_unused]] static const bool installed = [] {
        SetStyleSymbolFactory(MakeEmptySymbol);
        return true;
    }();
}

void CSymbol::CopyFrom(const CStyleSymbol& other)
{
    // The cast is unchecked, so the caller must pass a CSymbol and no other kind of CStyleSymbol.
    Copy(static_cast<const CSymbol&>(other));
}

void CSymbol::Copy(const CSymbol& other)
{
    if (this == &other)
        return;
    name = other.name;
    // The stored form is the one deep copy that takes the tables along.
    CMioMemFile buffer;
    other.curves.WriteToMemFile(buffer, false, false);
    // Writing leaves the position at the end of the buffer; reading has to start at the first
    // byte.
    buffer.SeekToBegin();
    curves.ReadFromMemFile(buffer, false, true, false, false);
}

// The pattern, transparency and hatch are changed on the passed entity itself, before the kind is
// tested. The caller therefore sees them changed even when the kind is not drawn in symbols and
// nothing is inserted.
void CSymbol::AddCurve(CCurve* entity)
{
    if (!entity)
        return;
    entity->linePattern = kContinuousPattern;
    if (entity->kind == CurveKind::Region) {
        // A symbol's region is its outline only: no fill, no hatch.
        SetFillTransparency(*entity, 0);
        SetHatchStyle(*entity, -1);
    }
    if (GetKindCollectionOps(entity->kind).Facts().drawsInSymbol)
        curves.InsertCurveCopy(entity, nullptr, CQVKCurves::kCurrentLayer);
}

// Takes version, curves and optional name in the order Write puts them. withName must match the
// value used when writing, since the record does not say whether a name follows. If only the name
// fails to read, the curves have already been replaced.
bool CSymbol::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kSymbolVersion, version))
        return false;
    if (!curves.ReadFromMemFile(file, true, true, false, false))
        return false;
    if (withName && !ReadStringFromMemFile(file, name))
        return false;
    return true;
}

bool CSymbol::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kSymbolVersion);
    curves.WriteToMemFile(file, false, false);
    if (withName)
        WriteStringToMemFile(file, name);
    return true;
}

bool CSymbol::LoadFile(const fs::path& path)
{
    CMioMemFile buffer;
    if (!OpenRecordFile(path, kVersion, buffer))
        return false;
    // The collection reader keeps the entities as they were, and reports, when
    // the file does not read.
    if (!Read(buffer, false))
        return false;
    // The file record holds no name, so the file name supplies it: a file with the stem "Oak_1"
    // loads as "Oak_1", whatever the symbol was called when it was saved.
    name = path.stem().string();
    return true;
}

bool CSymbol::SaveFile(const fs::path& path) const
{
    if (path.empty() || !curves.CheckStorable(path.string(), false))
        return false;
    CMioMemFile buffer;
    // Set before Write, so that it is in force while the curves are written.
    buffer.m_nFileForm = 1;
    Write(buffer, false);
    return WriteRecordFile(path, buffer);
}

// Places the symbol's origin at (x, y), turned by angle in radians and enlarged by scale. A given
// colour replaces the colour of every entity.
void CSymbol::DrawToPreview(CPreviewBitmap& bitmap, const CPreviewMapping& mapping, double x, double y, double scale,
                            double angle, std::optional<uint32_t> colour)
{
    if (std::fabs(scale) < kMinExtent)
        return;
    // Turn and scale are combined in one pair of factors: with a quarter turn and scale 2, c is 0
    // and s is 2, so the point (1, 0) lands at (x, y + 2).
    const double c = std::cos(angle) * scale;
    const double s = std::sin(angle) * scale;
    const double pixel = std::max(std::fabs(mapping.scaleX), std::fabs(mapping.scaleY)) * std::fabs(scale);
    // Written as a negated test so that NaN is turned away as well as zero; an infinite value
    // would make the tolerance zero.
    if (!(pixel > 0.0) || !std::isfinite(pixel))
        return;
    // The tolerance is in the symbol's own units because flattening comes before the
    // transformation. With a mapping of 2 and a scale of 5, one unit covers 10 pixels and the
    // tolerance is 0.025.
    const double tol = kPixelFlattening / pixel;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* e = curves.GetAt(i);
        if (!e || e->IsErased())
            continue;
        // The symbol's own coordinates go through the turn and scale first.
        std::vector<CPoint2D> points = FlattenPath(e->GetPath(0), tol);
        for (CPoint2D& p : points) {
            // Both results are worked out before p is changed, as each needs the old x and y.
            const double px = x + c * p.x - s * p.y;
            const double py = y + s * p.x + c * p.y;
            p.x = px;
            p.y = py;
        }
        DrawWorldPolyline(bitmap, mapping, points, colour ? *colour : PreviewColour(e->color));
    }
}

// Returns false only when no memory device can be had, which sends RenderPreview to its own
// drawing. half is the symbol's greatest reach from its origin along either axis.
bool CSymbol::RenderPreviewOnDevice(CPreviewBitmap& bitmap, int width, int height, int margin, double half)
{
    std::unique_ptr<IRenderDevice> device = CreateMemoryDevice(width, height);
    if (!device)
        return false;
    device->FillSolidRect(DeviceRect{0, 0, width + 1, height + 1}, DeviceRgb(255, 255, 255));
    const int cx = width / 2;
    const int cy = height / 2;
    if (half >= kMinExtent && curves.GetSize() > 0) {
        // The scale comes from the width alone, so the height should not be smaller. With width
        // 32, margin 4 and half 12, it is 24 / 24, one pixel per unit.
        const double k = (width - 2.0 * margin) / (2.0 * half);
        CViewMapping mapping;
        mapping.scaleX = k;
        mapping.scaleY = -k;
        // This origin is in drawing units, hence the division by k, whereas the preview mapping in
        // RenderPreview takes pixels.
        mapping.originX = -cx / k;
        mapping.originY = cy / k;
        CDrawContext dc;
        dc.device = device.get();
        dc.mapping = &mapping;
        dc.Begin();
        curves.DrawAll(dc);
        dc.End();
    }
    device->SetPen(Pen{PenStyle::Solid, 0, DeviceRgb(255, 0, 0)});
    device->MoveTo(cx, cy - kMarkArm);
    device->LineTo(cx, cy + kMarkArm + 1);
    device->MoveTo(cx - kMarkArm, cy);
    device->LineTo(cx + kMarkArm + 1, cy);
    // Pixels the device cannot give back become white, like the background.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, device->GetPixel(x, y).value_or(DeviceRgb(255, 255, 255)));
    return true;
}

// An empty symbol still succeeds and shows the insertion mark alone.
bool CSymbol::RenderPreview(CPreviewBitmap& bitmap, int width, int height, int margin)
{
    if (!bitmap.Create(width, height))
        return false;
    bitmap.FillRect(0, 0, width + 1, height + 1, kPreviewWhite);
    curves.RecalcExtents(false);
    const CRect2D e = curves.GetExtents(false);
    // Takes the farthest reach from the origin, not the size, so that the insertion point stays in
    // the middle. Clamping to zero handles symbols lying to one side: left 2, right 10, top 3 and
    // bottom -5 give max(10, 3, 0, 5) = 10.
    const double half =
        std::max({std::max(e.right, 0.0), std::max(e.top, 0.0), -std::min(e.left, 0.0), -std::min(e.bottom, 0.0)});
    const int cx = width / 2;
    const int cy = height / 2;
    if (RenderPreviewOnDevice(bitmap, width, height, margin, half))
        return true;
    // Without the lower limit on half, a symbol that is a single point at its origin would divide
    // by zero.
    if (half >= kMinExtent && curves.GetSize() > 0) {
        const double k = (width - 2.0 * margin) / (2.0 * half);
        CPreviewMapping mapping;
        mapping.scaleX = k;
        mapping.scaleY = -k;
        mapping.originX = cx;
        mapping.originY = cy;
        DrawCurvesToPreview(curves, bitmap, mapping);
    }
    bitmap.DrawLine(cx, cy - kMarkArm, cx, cy + kMarkArm, kPreviewRed);
    bitmap.DrawLine(cx - kMarkArm, cy, cx + kMarkArm, cy, kPreviewRed);
    return true;
}

bool CSymbol::RenderToColourBitmap(const CColorPalette& palette, bool darkBackground, int size, double angle,
                                   CPreviewBitmap& bitmap, ColourBitmap& out)
{
    out.factor = 1;
    // Each halving doubles the factor, so that size times factor stays near the request: 1200
    // becomes 600, then 300, with factor 4. Odd sizes lose the remainder.
    while (size > kMaxColourBitmapSize) {
        out.factor *= 2;
        size /= 2;
    }
    // Twice the size leaves size pixels on each side of the symbol's origin.
    out.width = out.height = 2 * size;
    out.centreX = out.centreY = size;
    if (!bitmap.Create(out.width, out.height))
        return false;
    // A colour no entity can take, so that the hatch drawing can leave it out.
    uint32_t colour = darkBackground ? kFirstDarkColour : kFirstLightColour;
    // Steps away from the starting colour, up on dark and down on light, until the palette does
    // not hold it.
    while (palette.ContainsColor(colour))
        colour = darkBackground ? colour + 1 : colour - 1;
    out.colour = colour;
    bitmap.FillRect(0, 0, out.width, out.height, colour);
    curves.RecalcExtents(false);
    const CRect2D e = curves.GetExtents(false);
    const double extent = std::max(e.Width(), e.Height());
    // Too small to scale: the caller gets a bitmap of plain background, and this counts as
    // success.
    if (size == 0 || extent < kMinExtent)
        return true;
    CPreviewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = -1.0;
    mapping.originX = out.centreX;
    mapping.originY = out.centreY;
    // The mapping is one pixel per unit, so this scale alone sets the size: 300 pixels over an
    // extent of 60 gives 5.
    DrawToPreview(bitmap, mapping, 0.0, 0.0, size / extent, angle);
    return true;
}

// Sums the preview's bytes with weights from 2 to 17, so that the same bytes in another order
// usually give another sum; byte 10 weighs 1 + 2 + 2 = 5. The name plays no part. A failed preview
// gives 0.
int CSymbol::GetFingerprint()
{
    CPreviewBitmap preview;
    if (!RenderPreview(preview, kFingerprintSide, kFingerprintSide, kFingerprintMargin))
        return 0;
    const std::vector<uint8_t>& bits = preview.Bits();
    int sum = 0;
    for (std::size_t i = 0; i < kFingerprintBytes && i < bits.size(); ++i)
        sum += static_cast<int>((i % 9) + (i % 8) + 2) * bits[i];
    return sum;
}

// Tries name_1, name_2 and so on until one is free. An empty path from StyleFilePath is handed on,
// and SaveFile refuses it.
fs::path CSymbol::MakeUniquePath(const fs::path& folder) const
{
    for (int n = 1;; ++n) {
        const fs::path path = StyleFilePath(folder, name + "_" + std::to_string(n), kFileExtension);
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // taken.
        if (path.empty() || !fs::exists(fs::symlink_status(path, ec)))
            return path;
    }
}

// Returns the index of the match or, with found false, the place where the name belongs. Among
// "Ash" and "Oak", "elm" moves lo to 1, then hi to 0, and gives 1.
int CSymbolLibrary::Search(const std::string& name, bool& found) const
{
    int lo = 0;
    int hi = GetSize() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareNoCase(name, m_symbols[static_cast<std::size_t>(mid)]->name);
        if (c == 0) {
            found = true;
            return mid;
        }
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    found = false;
    return lo;
}

CSymbol* CSymbolLibrary::FindByName(const std::string& name) const
{
    bool found = false;
    const int i = Search(name, found);
    return found ? GetAt(i) : nullptr;
}

// Takes ownership in either case: a symbol whose name is already present, in whatever case, is
// destroyed and -1 returned.
int CSymbolLibrary::Add(std::unique_ptr<CSymbol> symbol)
{
    if (!symbol)
        return -1;
    bool found = false;
    const int i = Search(symbol->name, found);
    if (found)
        return -1;
    m_symbols.insert(m_symbols.begin() + i, std::move(symbol));
    return i;
}

int CSymbolLibrary::AddCopy(const CSymbol& symbol)
{
    // Tested here as well as in Add, to spare the deep copy when the name is taken.
    if (FindByName(symbol.name))
        return -1;
    auto copy = std::make_unique<CSymbol>();
    copy->Copy(symbol);
    return Add(std::move(copy));
}

// A path that is not a folder leaves the library as it was. Otherwise the content is replaced, and
// files that do not load are passed over without changing the result.
bool CSymbolLibrary::LoadFolder(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    RemoveAll();
    for (const std::string& file : ListRecordFiles(folder, CSymbol::kFileExtension)) {
        auto symbol = std::make_unique<CSymbol>();
        if (symbol->LoadFile(folder / file))
            Add(std::move(symbol));
    }
    return true;
}

bool CSymbolLibrary::ReadFromMemFile(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kSymbolVersion, version))
        return false;
    int32_t count = 0;
    // The count is checked against the least size of a record before the loop relies on it.
    if (!file.ReadInt32(count) || !file.CheckCount(count, kMinSymbolRecordBytes)) {
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
        return false;
    }
    CSymbolLibrary staged;
    for (int32_t i = 0; i < count; ++i) {
        auto symbol = std::make_unique<CSymbol>();
        // Records have no length: one that does not read leaves the rest of
        // the block unreadable. Its reader has said why.
        if (!symbol->Read(file, true))
            return false;
        // A second symbol of a name is complete but has no place: dropped.
        staged.Add(std::move(symbol));
    }
    // Reached only when every record has read, so a failure keeps the old content. The move
    // destroys the former symbols, and pointers to them taken from FindByName become invalid.
    m_symbols = std::move(staged.m_symbols);
    return true;
}

bool CSymbolLibrary::CheckStorable(const std::string& path) const
{
    for (const auto& s : m_symbols) {
        // An empty path only asks whether a symbol holds something unstorable; with a path, the
        // collection's own check receives it. The first symbol to fail ends the search.
        if (path.empty() ? s->curves.FindUnstorable(false) != nullptr : !s->curves.CheckStorable(path, false))
            return false;
    }
    return true;
}

bool CSymbolLibrary::WriteToMemFile(CMemFile& file) const
{
    WriteStringToMemFile(file, kSymbolVersion);
    file.WriteInt32(GetSize());
    // Names are written here because, unlike in single files, no file name can supply them.
    for (const auto& s : m_symbols)
        s->Write(file, true);
    return true;
}

bool CSymbolLibrary::FillListCtrl(CStyleList& list)
{
    list.Clear();
    list.maskColour = kPreviewBlack;
    for (int i = 0; i < GetSize(); ++i) {
        CPreviewBitmap preview;
        m_symbols[static_cast<std::size_t>(i)]->RenderPreview(preview, kListPreviewSide, kListPreviewSide,
                                                              kListPreviewMargin);
        const int image = list.AddImage(std::move(preview));
        // The item carries the symbol's position, which holds only until the library is changed or
        // reloaded.
        list.items.push_back({m_symbols[static_cast<std::size_t>(i)]->name, std::string(), i, image});
    }
    return true;
}

CSymbolLibrary& GetProgramSymbolLibrary()
{
    static CSymbolLibrary library;
    return library;
}

fs::path GetSymbolFolder()
{
    return GetDocumentsFolder() / "Symbols";
}

// Saves the symbols that the program library lacks, or has under the same name with another
// picture. The user is asked once, at the first such symbol; the result counts the new symbols
// met, including the one at which the answer was No.
int CSymbolLibrary::ExportNewSymbols(CSymbolLibrary& programLibrary, const fs::path& symbolFolder)
{
    int count = 0;
    bool accepted = true;
    for (std::size_t i = 0; i < m_symbols.size() && accepted; ++i) {
        CSymbol& s = *m_symbols[i];
        CSymbol* known = programLibrary.FindByName(s.name);
        if (known && known->GetFingerprint() == s.GetFingerprint())
            continue;
        if (count == 0)
            accepted = GetReporter().AskYesNo(IDS_ADD_NEW_SYMBOLS, kAddNewSymbolsText);
        ++count;
        if (!accepted)
            break;
        // Never over another file: a name that made the same file name as a
        // symbol already there goes to a numbered file too.
        fs::path path = StyleFilePath(symbolFolder, s.name, CSymbol::kFileExtension);
        std::error_code ec;
        // A known name with a different picture always goes to a numbered file, so both versions
        // remain.
        if (known || path.empty() || fs::exists(fs::symlink_status(path, ec)))
            path = s.MakeUniquePath(symbolFolder);
        s.SaveFile(path);
    }
    // Reloaded only after the loop, so each comparison is made against the library as it stood at
    // the start. The saved symbols then enter it under their file names.
    if (count > 0 && accepted)
        programLibrary.LoadFolder(symbolFolder);
    return count;
}

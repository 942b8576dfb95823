#pragma once
// A named drawing of entities in symbol coordinates, (0, 0) being its
// insertion point: drawn by points, line patterns and hatch styles.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityPlacedSymbol.h"
#include "core/model/styles/StylePreview.h"
#include "core/model/styles/StyleSymbol.h"

#include <filesystem>
#include <optional>
#include <string>

class CMemFile;
class CColorPalette;
class IRenderDevice;
struct CDrawContext;

class CSymbol : public CStyleSymbol, public CPlacedSymbol {
public:
    CSymbol() = default;
    ~CSymbol() override = default;
    CSymbol(const CSymbol&) = delete;
    CSymbol& operator=(const CSymbol&) = delete;

    // Deep copy: name, entities and their tables.
    void Copy(const CSymbol& other);
    // Copy for line patterns and hatch styles, whose symbols are all CSymbols.
    void CopyFrom(const CStyleSymbol& other) override;
    const std::string& SymbolName() const override { return name; }
    // Gives the entity a continuous line pattern, then adds a copy of it on
    // the current layer when it is a kind a symbol draws (lines, arcs,
    // circles, polylines, splines, ellipses, smart shapes, regions).
    void AddCurve(CCurve* entity);

    bool Read(CMemFile& file, bool withName) override;
    bool Write(CMemFile& file, bool withName) const override;
    // One ".vks" file: the record without its name, which is the file's base
    // name. A file that does not read leaves the symbol as it was.
    bool LoadFile(const std::filesystem::path& path);
    bool SaveFile(const std::filesystem::path& path) const;

    // White picture with the symbol drawn so that the origin lies at the
    // centre and the symbol's farthest extent reaches the margin; the
    // insertion mark in red on top.
    bool RenderPreview(CPreviewBitmap& bitmap, int width, int height, int margin) override;
    // Draws the entities scaled by scale and turned by angle about the
    // insertion point, which lands on the world point (x, y) of the mapping.
    void DrawToPreview(CPreviewBitmap& bitmap, const CPreviewMapping& mapping, double x, double y, double scale,
                       double angle, std::optional<uint32_t> colour = std::nullopt) override;
    // The symbol drawn size pixels across its larger extent, turned by angle,
    // at the centre of a picture on a colour that the palette does not hold
    // (the transparent colour of hatch symbols). A size above 500 is halved
    // until it is not, doubling factor. False when the picture cannot be made.
    struct ColourBitmap {
        int width = 0;
        int height = 0;
        int centreX = 0;
        int centreY = 0;
        uint32_t colour = 0;
        int factor = 1;
    };
    bool RenderToColourBitmap(const CColorPalette& palette, bool darkBackground, int size, double angle,
                              CPreviewBitmap& bitmap, ColourBitmap& out);
    // Drawn size pixels across its larger extent with its origin at the device
    // point, turned by angle; with cross the red insertion mark on top. Draw
    // makes its own pass on the device; DrawInContext draws inside the
    // context's pass, whose mapping and visible box it lends for the call.
    void Draw(IRenderDevice& device, int x, int y, int size, double angle, bool cross);
    void DrawInContext(CDrawContext& dc, int x, int y, int size, double angle);
    // What point entities ask of a symbol (CPlacedSymbol): DrawInContext, and
    // the entities added to a cached primitive list.
    void DrawPlaced(CDrawContext& dc, int32_t x, int32_t y, int32_t size, double angle) const override;
    void AddPlacedPrimitives(CPrimitiveList& list, double x, double y, double size, double angle) const override;
    // In world units at the position: size across the larger extent, or the
    // scale itself for DrawTransformedRaw.
    void DrawTransformed(CDrawContext& dc, const CPoint2D& position, double size, double angle);
    void DrawTransformedCs(CDrawContext& dc, const CPoint2D& position, double size, double c, double s);
    void DrawTransformedRaw(CDrawContext& dc, const CPoint2D& position, double scale);
    // The larger of the entities' width and height.
    double LargerExtent();

    // Weighted sum of the bytes of a 32 x 32 preview: two symbols with the same
    // name and the same fingerprint are the same symbol.
    int GetFingerprint();
    // The first free folder/<name>_<n>.vks, n counting from 1 (the name made a
    // valid file name).
    std::filesystem::path MakeUniquePath(const std::filesystem::path& folder) const;

    std::string name = "Still unnamed";
    CQVKCurves curves;

private:
    // The preview drawn on a memory device when the program has one (its
    // pixels copied into the bitmap); false leaves the drawing to the
    // bitmap's own line drawing.
    bool RenderPreviewOnDevice(CPreviewBitmap& bitmap, int width, int height, int margin, double half);

public:
    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kFileExtension = ".vks";
};

// Draws the flattened main paths of every live entity of the collection.
// With forcedColour every entity takes that colour, otherwise its own.
void DrawCurvesToPreview(CQVKCurves& curves, CPreviewBitmap& bitmap, const CPreviewMapping& mapping,
                         std::optional<uint32_t> forcedColour = std::nullopt);

// The symbols of the program (one ".vks" file each in the symbol folder) or of
// a drawing, sorted by name without regard to case; names are unique.
class CSymbolLibrary {
public:
    CSymbolLibrary() = default;
    virtual ~CSymbolLibrary() = default;
    CSymbolLibrary(const CSymbolLibrary&) = delete;
    CSymbolLibrary& operator=(const CSymbolLibrary&) = delete;

    int GetSize() const { return static_cast<int>(m_symbols.size()); }
    CSymbol* GetAt(int index) const
    {
        return index >= 0 && index < GetSize() ? m_symbols[static_cast<std::size_t>(index)].get() : nullptr;
    }
    void RemoveAll() { m_symbols.clear(); }

    // Binary search: the index of the name (found set) or where it would go.
    int Search(const std::string& name, bool& found) const;
    CSymbol* FindByName(const std::string& name) const;
    // Inserts at the sorted place; -1 (and the symbol dropped) for a name
    // that exists.
    int Add(std::unique_ptr<CSymbol> symbol);
    int AddCopy(const CSymbol& symbol);

    // Replaces the contents by the ".vks" files of the folder; false, library
    // unchanged, when the folder does not exist.
    bool LoadFolder(const std::filesystem::path& folder);
    // The library block of drawing files: version, count, symbols with names.
    // A symbol that does not read fails the block; the library is then as it was.
    bool ReadFromMemFile(CMemFile& file);
    bool WriteToMemFile(CMemFile& file) const;
    // Whether every symbol's entities may be written into the file at path;
    // false, with the message of CQVKCurves::CheckStorable, when one may not.
    // Without a path nothing is shown.
    bool CheckStorable(const std::string& path) const;

    // 32 x 32 previews (margin 4, black mask), one item per symbol.
    bool FillListCtrl(CStyleList& list);

    // Offers the symbols of this (a drawing's) library that the program's
    // library lacks, or holds under the same name with another picture, for
    // saving into the symbol folder; reloads the program's library when any
    // was saved. Returns how many symbols were new.
    int ExportNewSymbols(CSymbolLibrary& programLibrary, const std::filesystem::path& symbolFolder);

private:
    std::vector<std::unique_ptr<CSymbol>> m_symbols;
};

// Installs the factory of the symbols line patterns and hatch styles hold (done
// when the program starts, see KindRegistration.h; collections call it again where they make their style tables,
// which keeps this code linked into every program that reads them).
void InstallStyleSymbols();

// The program's symbol library (loaded from the symbol folder at start-up)
// and that folder, the documents folder's "Symbols".
CSymbolLibrary& GetProgramSymbolLibrary();
std::filesystem::path GetSymbolFolder();

// The question before new symbols of a drawing are added to the program's library.
inline constexpr int IDS_ADD_NEW_SYMBOLS = 2301;
inline constexpr const char* kAddNewSymbolsText = "This file includes symbols not found in archive, will you add them?";

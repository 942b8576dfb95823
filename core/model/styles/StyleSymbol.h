#pragma once
// A symbol as line patterns and hatch styles hold it: copied, read and written
// with the style's record, drawn in its previews. The symbol itself (a
// collection of entities) sits above the styles; its code implements
// CStyleSymbol and installs the factory through which styles make the symbols
// they read.

#include "core/model/styles/StylePreview.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CMemFile;

class CStyleSymbol {
public:
    virtual ~CStyleSymbol() = default;

    // Deep copy of another symbol of the same implementation.
    virtual void CopyFrom(const CStyleSymbol& other) = 0;
    virtual bool Read(CMemFile& file, bool withName) = 0;
    virtual bool Write(CMemFile& file, bool withName) const = 0;
    // See CSymbol: the preview picture, and the symbol drawn into a preview.
    virtual bool RenderPreview(CPreviewBitmap& bitmap, int width, int height, int margin) = 0;
    virtual void DrawToPreview(CPreviewBitmap& bitmap, const CPreviewMapping& mapping, double x, double y, double scale,
                               double angle, std::optional<uint32_t> colour) = 0;
    virtual const std::string& SymbolName() const = 0;
};

using StyleSymbolFactory = std::unique_ptr<CStyleSymbol> (*)();

// The symbol code installs its factory when the program starts; the last one
// installed is used.
void SetStyleSymbolFactory(StyleSymbolFactory factory);
// A new empty symbol; stops the program when no factory was installed (the
// symbol code was not linked in).
std::unique_ptr<CStyleSymbol> MakeStyleSymbol();

// The owned symbol of a pattern element: made empty with its owner, handed out
// as its own type (Symbol, complete where it is dereferenced) to the code
// above the styles and as a CStyleSymbol to the styles.
template <class Symbol>
class CStyleSymbolSlot {
public:
    CStyleSymbolSlot() : m_symbol(MakeStyleSymbol()) {}
    CStyleSymbolSlot(const CStyleSymbolSlot&) = delete;
    CStyleSymbolSlot& operator=(const CStyleSymbolSlot&) = delete;

    template <class Owned>
    CStyleSymbolSlot& operator=(std::unique_ptr<Owned> symbol)
    {
        m_symbol = std::move(symbol);
        return *this;
    }

    Symbol* operator->() const { return static_cast<Symbol*>(m_symbol.get()); }
    Symbol& operator*() const { return static_cast<Symbol&>(*m_symbol); }
    Symbol* get() const { return static_cast<Symbol*>(m_symbol.get()); }
    explicit operator bool() const { return m_symbol != nullptr; }

    CStyleSymbol& Style() const { return *m_symbol; }
    // Copies the other slot's symbol into this one's.
    void CopyFrom(const CStyleSymbolSlot& other) { m_symbol->CopyFrom(*other.m_symbol); }

private:
    std::unique_ptr<CStyleSymbol> m_symbol;
};

/*
 * Implements lookup, insertion and cursor walks over the in-memory drawing. Additions check their
 * references first, take the next handle from the shared counter, and advance that counter only
 * once the record is stored, so a refusal uses up no handle. Symbol tables are searched linearly,
 * while blocks go through two hash indexes that fall back to a scan when they do not match the
 * table. Finds copy records out, but the ByName and ByHandle functions and DxfWalkEntities return
 * pointers into vectors, which hold only until that vector grows.
 */
#include "exchange/dxf/DxfDatabase.h"

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string>

namespace {

// Scans to the end rather than stopping at a hit. The result points into table, so adding an entry
// can invalidate it.
template <class R>
const R* by_name(const std::vector<R>& table, std::string_view name)
{
    const R* found = nullptr;
    for (const R& r : table)
        if (DxfSameName(r.name, name))
            found = &r;  // the last match wins
    return found;
}

template <class R>
const R* by_handle(const std::vector<R>& table, DxfHandle handle)
{
    // Zero means "none", so it must not match a record whose handle was never set.
    if (handle == 0)
        return nullptr;
    const R* found = nullptr;
    for (const R& r : table)
        if (r.handle == handle)
            found = &r;
    return found;
}

// First, last, next, previous on a cursor; false when the step has nowhere to go.
bool step_cursor(std::size_t count, std::size_t& cursor, uint32_t flags)
{
    // The flags are tested in a fixed order, first, last, previous, next, and only one step is
    // taken when several are set. A failed step leaves the cursor where it was.
    if (flags & DXF_FIND_FIRST) {
        if (count == 0)
            return false;
        cursor = 0;
        return true;
    }
    if (flags & DXF_FIND_LAST) {
        if (count == 0)
            return false;
        cursor = count - 1;
        return true;
    }
    if (flags & DXF_FIND_PREVIOUS) {
        // The second test covers a cursor left beyond the end after the table shrank.
        if (cursor == 0 || cursor >= count)
            return false;
        --cursor;
        return true;
    }
    if (flags & DXF_FIND_NEXT) {
        // The cursor names the entry last visited and starts at 0, so a next without a preceding
        // first goes to entry 1 and passes over entry 0.
        if (count == 0 || cursor + 1 >= count)
            return false;
        ++cursor;
        return true;
    }
    return false;
}

// Serves both uses of a symbol table: a search by key, or a cursor step when neither key flag is
// set. record is input and output, overwritten only on success; a search does not move the cursor.
template <class R>
DxfHandle find_in(std::vector<R>& table, std::size_t& cursor, uint32_t flags, DxfTableRecord& record)
{
    if (flags & (DXF_FIND_BY_NAME | DXF_FIND_BY_HANDLE)) {
        // Null when record holds another table's type; then no entry can match and the search
        // returns 0.
        const R* wanted = std::get_if<R>(&record);
        const R* found = nullptr;
        for (const R& r : table) {
            // With both flags set, name and handle must match the same entry, unlike DxfFindBlock,
            // which accepts either.
            bool match = true;
            if (flags & DXF_FIND_BY_NAME)
                match = match && wanted && DxfSameName(r.name, wanted->name);
            if (flags & DXF_FIND_BY_HANDLE)
                match = match && wanted && r.handle == wanted->handle;
            if (match)
                found = &r;
        }
        if (!found)
            return 0;
        record = *found;
        return found->handle;
    }
    if (!step_cursor(table.size(), cursor, flags))
        return 0;
    record = table[cursor];
    return table[cursor].handle;
}

// Finds by name or handle across tables: the first table given a record of
// its type is searched; with All, the record's own type decides the table.
template <class R>
bool name_free(const std::vector<R>& table, const std::string& name)
{
    return by_name(table, name) == nullptr;
}

// A copy with its name cut to the stored width; the caller's record is left alone.
template <class R>
R clipped(const R& record)
{
    R r = record;
    r.name = DxfCopyText(r.name);
    return r;
}

// The block index: names folded as DxfSameName compares them, the first
// block of a name or handle kept.
std::string folded_name(std::string_view name)
{
    // Must fold exactly as DxfSameName compares, byte by byte with tolower, or the index would
    // miss names the scan finds.
    std::string out(name);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool block_index_in_step(const DxfDatabase& db)
{
    // Compares sizes only, so a block renamed or given another handle in place goes unnoticed
    // here; the lookups recheck the record they hit for that reason.
    return db.block_index_count == db.blocks.size();
}

// Brings the index up to the blocks added since; the whole of it again when
// the table was changed behind DxfAddBlock's back.
void index_blocks(DxfDatabase& db)
{
    // A table smaller than the indexed count means blocks were removed, and stored positions may
    // point past the end, so indexing starts over from nothing.
    if (db.block_index_count > db.blocks.size()) {
        db.block_index_by_name.clear();
        db.block_index_by_handle.clear();
        db.block_index_count = 0;
    }
    for (std::size_t i = db.block_index_count; i < db.blocks.size(); ++i) {
        // emplace leaves an existing key alone, which is what keeps the first block of a repeated
        // name or handle, as the scans do.
        db.block_index_by_name.emplace(folded_name(db.blocks[i].record.name), i);
        db.block_index_by_handle.emplace(db.blocks[i].record.handle, i);
    }
    db.block_index_count = db.blocks.size();
}

// With the index in step, a missing key is a final answer without a scan. A hit whose record no
// longer bears the name falls through to the scan.
std::optional<std::size_t> block_by_name(const DxfDatabase& db, std::string_view name)
{
    if (block_index_in_step(db)) {
        const auto it = db.block_index_by_name.find(folded_name(name));
        if (it == db.block_index_by_name.end())
            return std::nullopt;
        if (DxfSameName(db.blocks[it->second].record.name, name))
            return it->second;
    }
    for (std::size_t i = 0; i < db.blocks.size(); ++i)
        if (DxfSameName(db.blocks[i].record.name, name))
            return i;
    return std::nullopt;
}

// Works as block_by_name does: a miss is final, and a stale hit is settled by walking the table.
std::optional<std::size_t> block_by_handle(const DxfDatabase& db, DxfHandle handle)
{
    if (block_index_in_step(db)) {
        const auto it = db.block_index_by_handle.find(handle);
        if (it == db.block_index_by_handle.end())
            return std::nullopt;
        if (db.blocks[it->second].record.handle == handle)
            return it->second;
    }
    for (std::size_t i = 0; i < db.blocks.size(); ++i)
        if (db.blocks[i].record.handle == handle)
            return i;
    return std::nullopt;
}

}  // namespace

void* DxfMapLarge(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not null. It becomes bad_alloc because
    // DxfListAllocator hands the pointer straight to a vector, which expects an exception.
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint: refused is as good as plain pages
    return p;
}

// bytes must be the size that was mapped; DxfListAllocator works it out again from the same
// element count.
void DxfUnmapLarge(void* p, std::size_t bytes)
{
    munmap(p, bytes);
}

std::string DxfCopyText(std::string_view source, std::size_t capacity)
{
    // Without this, capacity - 1 would wrap round to a huge value and nothing would be cut.
    if (capacity == 0)
        return {};
    std::size_t n = std::min(source.size(), capacity - 1);
    // While the first byte dropped is a continuation byte (10xxxxxx), the cut lies inside a
    // character and moves back. With capacity 4, "abé" has bytes 61 62 C3 A9: n starts at 3, sees
    // A9, drops to 2 at C3, and "ab" is kept.
    if (n < source.size())
        while (n > 0 && (static_cast<unsigned char>(source[n]) & 0xC0) == 0x80)
            --n;
    return std::string(source.substr(0, n));
}

// Folds single bytes through the C library's tolower, so "Walls" matches "WALLS", while case
// beyond ASCII depends on the locale and on the encoding. The casts matter because tolower is
// undefined for negative char values.
bool DxfSameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] &&
            std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The position found is also the slot in DxfDimVariables::reals, so the order of the code array
// must not change on its own. Code 140 gives 9.
int DxfDimRealIndex(int32_t code)
{
    for (std::size_t i = 0; i < DXF_DIM_REAL_CODES.size(); ++i)
        if (DXF_DIM_REAL_CODES[i] == code)
            return static_cast<int>(i);
    return -1;
}

// Gives the slot in DxfDimVariables::ints in the same way; code 170 gives 5.
int DxfDimIntIndex(int32_t code)
{
    for (std::size_t i = 0; i < DXF_DIM_INT_CODES.size(); ++i)
        if (DXF_DIM_INT_CODES[i] == code)
            return static_cast<int>(i);
    return -1;
}

// Gives the slot in DxfDimVariables::strings; code 5 gives 2.
int DxfDimStringIndex(int32_t code)
{
    for (std::size_t i = 0; i < DXF_DIM_STRING_CODES.size(); ++i)
        if (DXF_DIM_STRING_CODES[i] == code)
            return static_cast<int>(i);
    return -1;
}

// DxfAddEntity calls this before anything else, so its later std::get on a dimension cannot throw.
// A new kind needs a case here, or its entities are refused.
bool DxfDataFitsKind(DxfEntityKind kind, const DxfEntityData& data)
{
    switch (kind) {
    case DxfEntityKind::Line: return std::holds_alternative<DxfLineData>(data);
    case DxfEntityKind::Point: return std::holds_alternative<DxfPointData>(data);
    case DxfEntityKind::Circle: return std::holds_alternative<DxfCircleData>(data);
    case DxfEntityKind::Ellipse: return std::holds_alternative<DxfEllipseData>(data);
    case DxfEntityKind::Spline: return std::holds_alternative<DxfBoxed<DxfSplineData>>(data);
    case DxfEntityKind::Text:
    case DxfEntityKind::MText: return std::holds_alternative<DxfBoxed<DxfTextData>>(data);
    case DxfEntityKind::Arc: return std::holds_alternative<DxfArcData>(data);
    case DxfEntityKind::Solid: return std::holds_alternative<DxfSolidData>(data);
    case DxfEntityKind::Insert: return std::holds_alternative<DxfInsertData>(data);
    case DxfEntityKind::Polyline: return std::holds_alternative<DxfPolylineData>(data);
    case DxfEntityKind::Dimension: return std::holds_alternative<DxfBoxed<DxfDimensionData>>(data);
    case DxfEntityKind::Leader: return std::holds_alternative<DxfLeaderData>(data);
    case DxfEntityKind::Hatch: return std::holds_alternative<DxfBoxed<DxfHatchData>>(data);
    }
    // Reached for a kind value outside the enumerators, such as a number cast from elsewhere.
    return false;
}

// This and the seven lookups below return a pointer into the table's vector; do not keep it across
// DxfAddTableEntry.
const DxfLayerRecord* DxfLayerByName(const DxfDatabase& db, std::string_view name)
{
    return by_name(db.layers, name);
}
const DxfLineTypeRecord* DxfLineTypeByName(const DxfDatabase& db, std::string_view name)
{
    return by_name(db.line_types, name);
}
const DxfTextStyleRecord* DxfTextStyleByName(const DxfDatabase& db, std::string_view name)
{
    return by_name(db.text_styles, name);
}
const DxfDimStyleRecord* DxfDimStyleByName(const DxfDatabase& db, std::string_view name)
{
    return by_name(db.dim_styles, name);
}
const DxfLayerRecord* DxfLayerByHandle(const DxfDatabase& db, DxfHandle handle)
{
    return by_handle(db.layers, handle);
}
const DxfLineTypeRecord* DxfLineTypeByHandle(const DxfDatabase& db, DxfHandle handle)
{
    return by_handle(db.line_types, handle);
}
const DxfTextStyleRecord* DxfTextStyleByHandle(const DxfDatabase& db, DxfHandle handle)
{
    return by_handle(db.text_styles, handle);
}
const DxfDimStyleRecord* DxfDimStyleByHandle(const DxfDatabase& db, DxfHandle handle)
{
    return by_handle(db.dim_styles, handle);
}

// A search with All goes to the table matching the type held in record. A cursor walk needs a
// definite kind, since with All no table qualifies and the result is 0.
DxfHandle DxfFindTableEntry(DxfDatabase& db, DxfTableKind kind, uint32_t flags, DxfTableRecord& record)
{
    const bool search = (flags & (DXF_FIND_BY_NAME | DXF_FIND_BY_HANDLE)) != 0;
    // Search order across tables: dimension styles, layers, line types, text styles.
    auto want = [&](DxfTableKind k, std::size_t index) {
        if (kind == k)
            return true;
        return kind == DxfTableKind::All && search && record.index() == index;
    };
    // The second argument is the position of the record type in the DxfTableRecord variant, so
    // reordering that variant means changing these four numbers.
    if (want(DxfTableKind::DimStyle, 3))
        if (DxfHandle h = find_in(db.dim_styles, db.dim_style_cursor, flags, record))
            return h;
    if (want(DxfTableKind::Layer, 0))
        if (DxfHandle h = find_in(db.layers, db.layer_cursor, flags, record))
            return h;
    if (want(DxfTableKind::LineType, 1))
        if (DxfHandle h = find_in(db.line_types, db.line_type_cursor, flags, record))
            return h;
    if (want(DxfTableKind::TextStyle, 2))
        if (DxfHandle h = find_in(db.text_styles, db.text_style_cursor, flags, record))
            return h;
    return 0;
}

DxfHandle DxfAddTableEntry(DxfDatabase& db, const DxfTableRecord& record)
{
    // Only a candidate until the counter is set at the end; the refusals in between leave the
    // counter unchanged.
    const DxfHandle handle = db.NextHandle();
    if (const auto* r = std::get_if<DxfLayerRecord>(&record)) {
        if (!name_free(db.layers, r->name))
            return 0;
        // A layer may go without a line type, but a handle other than 0 must exist already, so
        // line types are added before the layers that use them.
        if (r->line_type != 0 && !DxfLineTypeByHandle(db, r->line_type))
            return 0;
        db.layers.push_back(clipped(*r));
        db.layers.back().handle = handle;
    } else if (const auto* r = std::get_if<DxfLineTypeRecord>(&record)) {
        if (!name_free(db.line_types, r->name))
            return 0;
        DxfLineTypeRecord copy = clipped(*r);
        if (copy.dashes.size() > DXF_MAX_DASHES)
            copy.dashes.resize(DXF_MAX_DASHES);
        copy.handle = handle;
        db.line_types.push_back(std::move(copy));
    } else if (const auto* r = std::get_if<DxfTextStyleRecord>(&record)) {
        if (!name_free(db.text_styles, r->name))
            return 0;
        db.text_styles.push_back(clipped(*r));
        db.text_styles.back().handle = handle;
    } else if (const auto* r = std::get_if<DxfDimStyleRecord>(&record)) {
        if (!name_free(db.dim_styles, r->name))
            return 0;
        // Stricter than the layer check: handle 0 finds nothing, so a dimension style always needs
        // a text style added beforehand.
        if (!DxfTextStyleByHandle(db, r->text_style))
            return 0;
        db.dim_styles.push_back(clipped(*r));
        db.dim_styles.back().handle = handle;
    }
    // Commits the handle now that the record is stored.
    db.handle_counter = handle;
    return handle;
}

// With both key flags the name and the handle are alternatives, and the lower table position wins.
// If the name is at 5 and the handle at 2, block 2 is returned.
DxfHandle DxfFindBlock(DxfDatabase& db, uint32_t flags, DxfBlockRecord& record)
{
    if (flags & (DXF_FIND_BY_NAME | DXF_FIND_BY_HANDLE)) {
        // The first block that matches either way.
        std::optional<std::size_t> at;
        if (flags & DXF_FIND_BY_NAME)
            at = block_by_name(db, record.name);
        if (flags & DXF_FIND_BY_HANDLE)
            if (const std::optional<std::size_t> h = block_by_handle(db, record.handle); h && (!at || *h < *at))
                at = h;
        if (!at)
            return 0;
        // Unlike a search in the symbol tables, a hit here moves the cursor, so a following next
        // or previous continues from the found block.
        db.block_cursor = *at;
        record = db.blocks[*at].record;
        return record.handle;
    }
    if (!step_cursor(db.blocks.size(), db.block_cursor, flags))
        return 0;
    record = db.blocks[db.block_cursor].record;
    return record.handle;
}

// The handle in the caller's record is ignored and a new one is issued; the block starts with an
// empty entity list.
DxfHandle DxfAddBlock(DxfDatabase& db, const DxfBlockRecord& record)
{
    if (DxfBlockByName(db, record.name))
        return 0;
    DxfBlock block;
    block.record = record;
    block.record.name = DxfCopyText(record.name);
    block.record.second_name = DxfCopyText(record.second_name);
    block.record.handle = db.NextHandle();
    // May relocate all blocks, so DxfBlock pointers and references to their entity lists taken
    // earlier become invalid.
    db.blocks.push_back(std::move(block));
    db.handle_counter = db.blocks.back().record.handle;
    // Runs after the push so that the lookups can use the index for the new block at once.
    index_blocks(db);
    return db.handle_counter;
}

// Null when no block has the handle. The pointer must be fetched again after a block is added.
DxfBlock* DxfBlockByHandle(DxfDatabase& db, DxfHandle handle)
{
    const std::optional<std::size_t> at = block_by_handle(db, handle);
    return at ? &db.blocks[*at] : nullptr;
}

const DxfBlock* DxfBlockByHandle(const DxfDatabase& db, DxfHandle handle)
{
    const std::optional<std::size_t> at = block_by_handle(db, handle);
    return at ? &db.blocks[*at] : nullptr;
}

// Also the duplicate test of DxfAddBlock, so a name differing only in case counts as taken.
DxfBlock* DxfBlockByName(DxfDatabase& db, std::string_view name)
{
    const std::optional<std::size_t> at = block_by_name(db, name);
    return at ? &db.blocks[*at] : nullptr;
}

DxfHandle DxfAddEntity(DxfDatabase& db, DxfHandle block, const DxfEntityHeader& header, DxfEntityData data)
{
    if (!DxfDataFitsKind(header.kind, data))
        return 0;
    if (block != 0 && !DxfBlockByHandle(db, block))
        return 0;
    if (header.kind == DxfEntityKind::Dimension) {
        // A reference into data, so the block handle and name set below travel with it when data
        // is moved into the entity.
        auto& dim = *std::get<DxfBoxed<DxfDimensionData>>(data);
        if (dim.block == 0 && DxfDimStyleByHandle(db, dim.style)) {
            DxfBlockRecord anonymous;
            // The counter advances only if the block is really added. The first such block is
            // "*D1".
            anonymous.name = "*D" + std::to_string(db.dim_block_counter + 1);
            anonymous.flags = 1;
            anonymous.layer = header.layer;
            const DxfHandle made = DxfAddBlock(db, anonymous);
            if (made != 0) {
                ++db.dim_block_counter;
                dim.block = made;
                dim.block_name = anonymous.name;
            }
        }
    }
    // Must come after the anonymous block is made: DxfAddBlock can move the blocks, and a list
    // reference taken before it would dangle.
    DxfEntityList& list = block != 0 ? DxfBlockByHandle(db, block)->entities : db.model_space;
    DxfEntity entity{header, std::move(data)};
    // Asked for only now because the anonymous block may have used a handle. With the counter at
    // 20, the block gets 21 and the dimension 22.
    entity.header.handle = db.NextHandle();
    entity.header.skip = 0;
    list.entities.push_back(std::move(entity));
    db.handle_counter = list.entities.back().header.handle;
    return db.handle_counter;
}

// The position belongs to each entity list, so walks over different blocks do not disturb one
// another, while two walks over the same block share one. An unknown block name gives null.
const DxfEntity* DxfWalkEntities(DxfDatabase& db, std::string_view block_name, uint32_t flags, DxfHandle handle)
{
    DxfEntityList* list = &db.model_space;
    if (!block_name.empty()) {
        DxfBlock* b = DxfBlockByName(db, block_name);
        if (!b)
            return nullptr;
        list = &b->entities;
    }
    auto& ents = list->entities;
    if (ents.empty())
        return nullptr;
    std::size_t at = 0;
    // A handle takes precedence over the other flags and also sets the place from which next
    // continues.
    if (flags & DXF_FIND_BY_HANDLE) {
        auto it = std::find_if(ents.begin(), ents.end(), [&](const DxfEntity& e) { return e.header.handle == handle; });
        if (it == ents.end())
            return nullptr;
        at = static_cast<std::size_t>(it - ents.begin());
    } else if (flags & DXF_FIND_FIRST) {
        at = 0;
    } else if (flags & DXF_FIND_LAST) {
        at = ents.size() - 1;
    } else if (flags & DXF_FIND_NEXT) {
        // This cursor names the entity to read next, not the last one read as in the tables, so on
        // a fresh list next starts with the first entity.
        if (list->cursor >= ents.size())
            return nullptr;
        at = list->cursor;
    } else {
        return nullptr;
    }
    // After first on a list of three the cursor is 1; after last it is 3, and next then returns
    // null. The failing paths above leave it unchanged.
    list->cursor = at + 1;
    return &ents[at];
}

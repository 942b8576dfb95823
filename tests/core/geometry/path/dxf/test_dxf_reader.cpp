/*
 * Builds small DXF drawings in memory or loads fixture files, reads them as entity records or as
 * paths, and compares the result with numbers known beforehand. Record tests open the bytes, seek
 * to a section or block and read until a null record; path tests hand the bytes or a file to a
 * reader that does all of this in one call. A null record does not tell an end from a failure, so
 * path_dxf_read_failed is asked after the reading. A spoiled sequence is dropped and counted while
 * the reading goes on; a cut or unreadable stream makes it fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/dxf/PathDxfReader.h"
#include "core/geometry/path/dxf/PathDxfWriter.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/dxf/test_dxf_support.h"
#include "tests/support/TestSupport.h"

using namespace dxftest;
using namespace std::string_literals;

namespace {

constexpr double k_pi = 3.14159265358979323846;

// The size is given because the sentinel ends in a zero byte, which a construction from the
// pointer alone would leave out.
const std::string k_sentinel(PATH_DXF_BINARY_SENTINEL, PATH_DXF_SENTINEL_SIZE);

// Wraps whole groups into a complete drawing. The header names AC1009, so text in the body is
// taken as Windows-1252, and the body has to end at a group boundary or ENDSEC would be read out
// of step.
std::string entities(const std::string& body)
{
    return groups({{0, "SECTION"},
                   {2, "HEADER"},
                   {9, "$ACADVER"},
                   {1, "AC1009"},
                   {0, "ENDSEC"},
                   {0, "SECTION"},
                   {2, "ENTITIES"}}) +
           body + groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// std::to_string writes six decimals, so 1 becomes "1.000000". The tests pass whole numbers, which
// come back exactly and can be compared with EXPECT_EQ.
std::string line_groups(double x1, double y1, double x2, double y2)
{
    return groups({{0, "LINE"},
                   {8, "0"},
                   {10, std::to_string(x1)},
                   {20, std::to_string(y1)},
                   {11, std::to_string(x2)},
                   {21, std::to_string(y2)}});
}

// Vertices of a polyline path over all its blocks, the shared vertex of two
// blocks once.
std::vector<PathVertex> vertices_of(const PathObj* p)
{
    std::vector<PathVertex> out;
    const PathPolyBody* body = path_poly_body_of(p);
    for (int32_t i = 0; i < body->count; ++i)
        out.push_back(body->vertices[i]);
    for (PathNode* n = path_list_first(body->more); n; n = path_node_next(n)) {
        const auto* blk = static_cast<const PathVertexBlock*>(path_node_data(n));
        // A further block opens with the vertex the block before it ended with, so its index 0 is
        // passed over. While nothing has been collected yet there is no such copy, and index 0 is
        // kept.
        for (int32_t i = out.empty() ? 0 : 1; i < blk->count; ++i)
            out.push_back(blk->vertices[i]);
    }
    return out;
}

// Gives the counts as stored, the shared vertices included: 25000 vertices in three blocks add up
// to 25002 here, while vertices_of returns 25000.
std::vector<int32_t> block_counts(const PathObj* p)
{
    std::vector<int32_t> out{path_poly_body_of(p)->count};
    for (PathNode* n = path_list_first(path_poly_body_of(p)->more); n; n = path_node_next(n))
        out.push_back(static_cast<const PathVertexBlock*>(path_node_data(n))->count);
    return out;
}

// Two paths read from the same numbers are the same record for record.
void expect_same_path(const PathObj* a, const PathObj* b, const std::string& what)
{
    // A failed ASSERT leaves this helper and not the test that called it. It stands wherever going
    // on would read the wrong kind of body or run past the shorter of two arrays.
    ASSERT_EQ(a->kind, b->kind) << what;
    EXPECT_EQ(a->start.t, b->start.t) << what;
    EXPECT_EQ(a->end.t, b->end.t) << what;
    EXPECT_EQ(a->end.span, b->end.span) << what;
    switch (a->kind) {
    // The bodies are compared byte by byte, which is stricter than comparing numbers: 0.0 and -0.0
    // would count as different.
    case PATH_LINE: EXPECT_EQ(std::memcmp(a->body, b->body, sizeof(PathLineBody)), 0) << what; break;
    case PATH_ARC:
        EXPECT_EQ(std::memcmp(&path_arc_body_of(a)->seg, &path_arc_body_of(b)->seg, sizeof(PathSegment)), 0) << what;
        break;
    case PATH_POLYLINE: {
        const auto va = vertices_of(a);
        const auto vb = vertices_of(b);
        ASSERT_EQ(va.size(), vb.size()) << what;
        for (std::size_t i = 0; i < va.size(); ++i) {
            EXPECT_EQ(va[i].x, vb[i].x) << what << " vertex " << i;
            EXPECT_EQ(va[i].y, vb[i].y) << what << " vertex " << i;
            // A bulge belongs to the segment that starts at its vertex. No segment starts at the
            // last vertex, so its bulge is left out of the comparison.
            if (i + 1 < va.size()) {
                EXPECT_EQ(va[i].bulge, vb[i].bulge) << what << " vertex " << i;
            }
        }
        // vertices_of joins the blocks, so a different split would go unnoticed without this
        // second comparison.
        EXPECT_EQ(block_counts(a), block_counts(b)) << what;
        break;
    }
    default: {
        // Any kind not named above is taken for a spline, so a new path kind needs its own case
        // before it may come here.
        const PathSplineBody* sa = path_spline_body_of(a);
        const PathSplineBody* sb = path_spline_body_of(b);
        ASSERT_EQ(sa->count, sb->count) << what;
        ASSERT_EQ(sa->order, sb->order) << what;
        // A control point takes three numbers, and there are as many knots as control points and
        // order together: six points of order 4 have 18 control numbers and 10 knots.
        for (int32_t i = 0; i < 3 * sa->count; ++i)
            EXPECT_EQ(sa->control[i], sb->control[i]) << what;
        for (int32_t i = 0; i < sa->count + sa->order; ++i)
            EXPECT_EQ(sa->knots[i], sb->knots[i]) << what;
    }
    }
}

// Every slot of two records of one type holds the same value (strings by text).
bool same_fields(const PathDxfEntity* a, const PathDxfEntity* b)
{
    if (a->type != b->type || a->size != b->size)
        return false;
    // The template lists the group codes of the type in the order of their slots, with negative
    // markers in between. The walk adds up the widths to find each slot, so a width left out would
    // shift all slots after it. Child records, extended data and listed strings are not compared.
    const PathDxfTemplate* tpl = path_dxf_entity_template(a);
    int32_t offset = 0;
    bool list_mode = false;
    for (const int32_t* e = path_dxf_template_body(tpl); *e != PATH_DXF_T_END; ++e) {
        if (*e < 0) {
            // A marker can take room in the record too, so its width is added before the walk goes
            // on.
            offset += path_dxf_marker_width(*e);
            list_mode = *e == PATH_DXF_T_STRLIST;
            continue;
        }
        // Codes after the string list marker have their values in a list and own no slot. They add
        // nothing to the offset, and this lasts until another marker comes.
        if (list_mode)
            continue;
        const int32_t width = path_dxf_code_width(*e);
        const uint8_t* sa = path_dxf_entity_slot(a, offset);
        const uint8_t* sb = path_dxf_entity_slot(b, offset);
        // String slots go through path_dxf_slot_string because equal text need not mean equal slot
        // bytes; the other classes are compared as raw bytes over their width.
        if (path_dxf_code_class(*e) == PATH_DXF_CLASS_STRING) {
            if (std::strcmp(path_dxf_slot_string(sa), path_dxf_slot_string(sb)) != 0)
                return false;
        } else if (std::memcmp(sa, sb, static_cast<std::size_t>(width)) != 0) {
            return false;
        }
        offset += width;
    }
    return true;
}

// Tests that loop over the bytes or search them check first that something was read, since an
// empty string would let a loop over its prefixes prove next to nothing.
std::string fixture(const char* name)
{
    return read_bytes(TestDataFolder() / "dxf" / name);
}

}  // namespace

TEST(DxfReader, BinaryOnlyWithTheWholeSentinel)
{
    const std::string body = groups({{0, "EOF"}});
    {
        // The s suffix keeps the leading zero, the one-byte group code of a binary file. A plain
        // literal would turn into an empty string here.
        const std::string bytes = k_sentinel + "\0EOF"s;
        FilePtr f = open_text(bytes);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->mode, PATH_DXF_MODE_READ | PATH_DXF_MODE_BINARY);
        // The first group starts right behind the 22 bytes of the sentinel.
        EXPECT_EQ(path_dxf_tell(f.get()), 22);
    }
    // Spoils one byte at a time. Flipping a bit guarantees a different byte whatever stood there,
    // so a comparison that left out any position would show up by its index. Once the file counts
    // as text, the position has to be back at 0 for the first line to be read.
    for (std::size_t i = 0; i < k_sentinel.size(); ++i) {
        std::string changed = k_sentinel + body;
        changed[i] = static_cast<char>(changed[i] ^ 0x20);
        FilePtr f = open_text(changed);
        EXPECT_EQ(f->mode, PATH_DXF_MODE_READ | PATH_DXF_MODE_TEXT) << "byte " << i;
        EXPECT_EQ(path_dxf_tell(f.get()), 0) << "byte " << i;
    }
    // One byte short of the sentinel, so the opening must cope with fewer bytes than it compares;
    // the empty input below is the extreme of that.
    const std::string shorter = k_sentinel.substr(0, 21);
    FilePtr f = open_text(shorter);
    EXPECT_EQ(f->mode, PATH_DXF_MODE_READ | PATH_DXF_MODE_TEXT);
    const std::string nothing;
    FilePtr empty = open_text(nothing);
    EXPECT_EQ(empty->mode, PATH_DXF_MODE_READ | PATH_DXF_MODE_TEXT);
}

TEST(DxfReader, FilesThatCannotBeOpened)
{
    // Both calls report failure by a null result, which a caller has to check before using it.
    EXPECT_EQ(path_dxf_open(TestHome() / "none.dxf", PATH_DXF_MODE_READ), nullptr);
    EXPECT_EQ(path_dxf_read_paths(TestHome() / "none.dxf", nullptr, nullptr, nullptr), nullptr);
}

TEST(DxfReader, SectionPositionsAreRemembered)
{
    const std::string bytes = entities(line_groups(0, 0, 1, 1) + line_groups(2, 2, 3, 3));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    const PathDxfPos first = path_dxf_tell(f.get());
    // The position lies just behind the line with the section name, which is nine bytes with its
    // line end, so the next read begins at the first entity.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(first) - 9, 9), "ENTITIES\n");
    // The state holds bits for several sections, and the section's number is the shift that
    // selects its own.
    EXPECT_TRUE(f->state & (PATH_DXF_STATE_BEGUN << PATH_DXF_ENTITIES));
    bool more = false;
    // Reading a record moves the stream away from the start of the section; otherwise the second
    // seek would prove nothing.
    EntityPtr line(path_dxf_read_entity(f.get(), &more));
    ASSERT_TRUE(line);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EXPECT_EQ(path_dxf_tell(f.get()), first);

    // From a position past the section, the search starts again at the beginning.
    FilePtr g = open_text(bytes);
    // Four bytes before the end is the value line "EOF", behind every section.
    ASSERT_TRUE(path_dxf_seek(g.get(), nullptr, PATH_DXF_SEEK_POSITION, static_cast<PathDxfPos>(bytes.size() - 4)));
    ASSERT_TRUE(path_dxf_seek(g.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EXPECT_EQ(path_dxf_tell(g.get()), first);
    // HEADER comes before ENTITIES, so this seek has to go backwards from where the last one
    // ended.
    ASSERT_TRUE(path_dxf_seek(g.get(), nullptr, PATH_DXF_SEEK_HEADER));
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(path_dxf_tell(g.get())) - 7, 7), "HEADER\n");
    // 9 is not a kind of seek the function knows; it is refused with false.
    EXPECT_FALSE(path_dxf_seek(g.get(), nullptr, 9));
}

TEST(DxfReader, MissingSectionLeavesThePositionAlone)
{
    const std::string bytes = entities(line_groups(0, 0, 1, 1));
    FilePtr f = open_text(bytes);
    // Byte 10 is the last letter of the first "SECTION", not the start of a group. No search would
    // end there by itself, so finding it again shows that the old position was put back.
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_POSITION, 10));
    EXPECT_FALSE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_BLOCKS));
    EXPECT_EQ(path_dxf_tell(f.get()), 10);
    // A block is looked up in BLOCKS and a table in TABLES. The drawing has neither section, and
    // the answer is the same as for a missing section.
    EXPECT_FALSE(path_dxf_seek(f.get(), "PART", PATH_DXF_SEEK_ENTITIES));
    EXPECT_EQ(path_dxf_tell(f.get()), 10);
    EXPECT_FALSE(path_dxf_seek(f.get(), "LAYER", PATH_DXF_SEEK_TABLE));
    EXPECT_EQ(path_dxf_tell(f.get()), 10);
    // Something not found is an ordinary answer and must not mark the file as failed, or later
    // reads from it would be distrusted.
    EXPECT_FALSE(path_dxf_read_failed(f.get()));
}

TEST(DxfReader, FindGroupStopsAtEof)
{
    // The code lines are three characters wide, so "SECTION" with its code takes 4 + 8 = 12 bytes.
    // The second group starts at byte 12 and its value at byte 16, the two positions checked
    // below.
    const std::string bytes = groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "EOF"}, {2, "AFTER"}});
    FilePtr f = open_text(bytes);
    // The wanted group does exist, but behind EOF, where the scan may not go. The failed search
    // puts the stream back at 0.
    EXPECT_FALSE(path_dxf_find_group(f.get(), 2, "AFTER", nullptr));
    EXPECT_EQ(path_dxf_tell(f.get()), 0);
    PathDxfPos pos = -1;
    // A null value accepts any group with the code, so the first group 2 is the hit.
    ASSERT_TRUE(path_dxf_find_group(f.get(), 2, nullptr, &pos));
    EXPECT_EQ(pos, 12);  // the code line of the group, the stream before its value
    // A value line where a code is due is no group: the scan fails and stays put.
    EXPECT_FALSE(path_dxf_find_group(f.get(), 0, "EOF", nullptr));
    EXPECT_EQ(path_dxf_tell(f.get()), 16);
    FilePtr g = open_text(bytes);
    EXPECT_TRUE(path_dxf_find_group_pair(g.get(), 0, "SECTION", 2, "ENTITIES", &pos));
    EXPECT_EQ(pos, 0);
    // The first hit left the stream behind its pair, and the search runs forward from there, where
    // no second pair follows.
    EXPECT_FALSE(path_dxf_find_group_pair(g.get(), 0, "SECTION", 2, "ENTITIES", &pos));
}

TEST(DxfReader, EntitiesUntilEndsecAndBlocksUntilEndblk)
{
    const std::string bytes = groups({{0, "SECTION"},
                                      {2, "BLOCKS"},
                                      {0, "BLOCK"},
                                      {8, "0"},
                                      {2, "FIRST"},
                                      {70, "0"},
                                      {10, "0.0"},
                                      {20, "0.0"}}) +
                              line_groups(5, 5, 6, 6) + groups({{0, "ENDBLK"}, {8, "0"}, {0, "BLOCK"}, {2, "SECOND"}}) +
                              line_groups(7, 7, 8, 8) + line_groups(9, 9, 10, 10) +
                              groups({{0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) +
                              line_groups(0, 0, 1, 1) +
                              groups({{0, "POINT"}, {10, "1"}, {20, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    bool more = false;
    // A record and more come together: more stays true while records are returned and turns false
    // with the null at ENDSEC.
    EntityPtr a(path_dxf_read_entity(f.get(), &more));
    EXPECT_TRUE(more);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, PATH_DXF_LINE);
    EntityPtr b(path_dxf_read_entity(f.get(), &more));
    EXPECT_TRUE(more);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->type, PATH_DXF_POINT);
    // A null record, more false and no failure together mean that the section was read to its end.
    EXPECT_EQ(path_dxf_read_entity(f.get(), &more), nullptr);
    EXPECT_FALSE(more);
    EXPECT_FALSE(path_dxf_read_failed(f.get()));

    // The block lies before the ENTITIES section just read. Looking up a name fills the list of
    // blocks, which then holds both and not just the one asked for.
    ASSERT_TRUE(path_dxf_seek(f.get(), "SECOND", PATH_DXF_SEEK_ENTITIES));
    ASSERT_NE(f->blocks, nullptr);
    EXPECT_EQ(f->blocks->count, 2);
    int lines = 0;
    // The caller owns the returned records and frees them. The loop has to stop at the block's
    // ENDBLK, since going on would also count the line in ENTITIES and give three.
    while (PathDxfEntity* rec = path_dxf_read_next(f.get(), nullptr)) {
        EXPECT_EQ(rec->type, PATH_DXF_LINE);
        ++lines;
        path_dxf_entity_free(rec);
    }
    EXPECT_EQ(lines, 2);
    EXPECT_FALSE(path_dxf_read_failed(f.get()));
    EXPECT_FALSE(path_dxf_seek(f.get(), "THIRD", PATH_DXF_SEEK_ENTITIES));
    // Block names are compared with their case, so "second" does not find "SECOND".
    EXPECT_FALSE(path_dxf_seek(f.get(), "second", PATH_DXF_SEEK_ENTITIES));
}

TEST(DxfReader, ColourAndLinetypeFlags)
{
    const std::string bytes = entities(groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}) +
                                       groups({{0, "LINE"}, {8, "A"}, {6, "DASHED"}, {62, "1"}, {10, "0"}, {11, "1"}}));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EntityPtr a(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(a);
    // The two flags tell a value missing from the file from one that was written. The slot for 62
    // still gets 256, which in DXF means "by layer", and the colour query turns that into -1.
    EXPECT_EQ(a->colour_absent, 1);
    EXPECT_EQ(a->linetype_absent, 1);
    EXPECT_EQ(path_dxf_get_int(a.get(), 62), 256);
    EXPECT_EQ(path_dxf_entity_colour(a.get()), -1);
    EntityPtr b(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->colour_absent, 0);
    EXPECT_EQ(b->linetype_absent, 0);
    EXPECT_EQ(path_dxf_entity_colour(b.get()), 1);
    EXPECT_STREQ(path_dxf_get_string(b.get(), 6), "DASHED");
    // The file remembers the layer of the record read last, here "A" after "0" for the first line.
    EXPECT_STREQ(f->last_layer, "A");
}

TEST(DxfReader, TextWithoutStyleGetsStandard)
{
    const std::string bytes =
        entities(groups({{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "hello"}}) +
                 groups({{0, "TEXT"}, {1, "styled"}, {7, "ROMANS"}}));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EntityPtr a(path_dxf_read_next(f.get(), nullptr));
    // The record has no group 7 in the file, so the name can only come from the default. Group 41,
    // the width factor, is filled with 1.0 in the same way.
    EXPECT_STREQ(path_dxf_get_string(a.get(), 7), "STANDARD");
    EXPECT_STREQ(path_dxf_get_string(a.get(), 1), "hello");
    EXPECT_EQ(path_dxf_get_real(a.get(), 41), 1.0);
    EntityPtr b(path_dxf_read_next(f.get(), nullptr));
    EXPECT_STREQ(path_dxf_get_string(b.get(), 7), "ROMANS");
    // A TEXT record is valid but has no geometry to follow, and a null path is the answer, not a
    // read failure.
    EXPECT_EQ(path_dxf_path_of_entity(a.get()), nullptr);
}

TEST(DxfReader, ViewportTakesItsExtendedDataAsFields)
{
    // The extended data must come in exactly the order the record expects, because codes repeat
    // and only their place tells them apart. 1070 occurs ten times: 16 first, then eight values
    // from 100 to 107, then 7.
    std::string body = groups({{0, "VIEWPORT"},
                               {8, "0"},
                               {10, "1"},
                               {20, "2"},
                               {40, "10"},
                               {41, "8"},
                               {68, "1"},
                               {69, "2"},
                               {1001, "ACAD"},
                               {1000, "MVIEW"},
                               {1002, "{"},
                               {1070, "16"}});
    body += groups({{1010, "1"}, {1020, "2"}, {1030, "3"}, {1010, "4"}, {1020, "5"}, {1030, "6"}});
    for (int i = 0; i < 7; ++i)
        body += groups({{1040, std::to_string(10 + i)}});
    for (int i = 0; i < 8; ++i)
        body += groups({{1070, std::to_string(100 + i)}});
    for (int i = 0; i < 7; ++i)
        body += groups({{1040, std::to_string(20 + i)}});
    body += groups({{1070, "7"}, {1002, "{"}, {1003, "FROZEN1"}, {1003, "FROZEN2"}, {1002, "}"}, {1002, "}"}});
    const std::string bytes = entities(body);
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EntityPtr vp(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(vp);
    EXPECT_FALSE(path_dxf_read_failed(f.get()));
    EXPECT_EQ(vp->type, PATH_DXF_VIEWPORT);
    EXPECT_STREQ(path_dxf_get_string(vp.get(), 1001), "ACAD");
    EXPECT_STREQ(path_dxf_get_string(vp.get(), 1000), "MVIEW");
    // The last argument picks the occurrence of a repeated code, counted from 0.
    EXPECT_EQ(path_dxf_get_int(vp.get(), 1070, 0), 16);
    for (int i = 0; i < 2; ++i) {
        // The two points were written as 1, 2, 3 and 4, 5, 6, so the second one (i = 1) has x = 1
        // + 3 = 4.
        EXPECT_EQ(path_dxf_get_real(vp.get(), 1010, i), 1 + 3 * i);
        EXPECT_EQ(path_dxf_get_real(vp.get(), 1020, i), 2 + 3 * i);
        EXPECT_EQ(path_dxf_get_real(vp.get(), 1030, i), 3 + 3 * i);
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(path_dxf_get_real(vp.get(), 1040, i), 10 + i) << i;
        // The second run of seven reals goes on counting where the first stopped: occurrence 7
        // holds 20 and occurrence 13 holds 26.
        EXPECT_EQ(path_dxf_get_real(vp.get(), 1040, 7 + i), 20 + i) << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(path_dxf_get_int(vp.get(), 1070, 1 + i), 100 + i) << i;
    EXPECT_EQ(path_dxf_get_int(vp.get(), 1070, 9), 7);
    // Occurrences follow the file: two braces open, the frozen layers stand between, then both
    // close.
    EXPECT_STREQ(path_dxf_get_string(vp.get(), 1002, 0), "{");
    EXPECT_STREQ(path_dxf_get_string(vp.get(), 1002, 1), "{");
    EXPECT_STREQ(path_dxf_get_string(vp.get(), 1002, 2), "}");
    EXPECT_STREQ(path_dxf_get_string(vp.get(), 1002, 3), "}");
    // The number of frozen layers varies, so their names go into a list beside the slots.
    ASSERT_NE(vp->strings, nullptr);
    ASSERT_EQ(vp->strings->count, 2);
    EXPECT_STREQ(static_cast<const char*>(path_list_first_data(vp->strings)), "FROZEN1");
    // This data became fields of the record, so there is no separate extended data list, unlike
    // for a LINE with data of another application.
    EXPECT_EQ(vp->xdata, nullptr);
}

TEST(DxfReader, ExtendedDataOfOtherApplicationsIsReadPast)
{
    // Two applications follow one another, and their codes 1010, 1020 and 1040 are of the kinds a
    // careless reader could mix up with the line's own. A second LINE comes after them to show
    // where the skipping stops.
    const std::string bytes = entities(groups({{0, "LINE"},
                                               {8, "0"},
                                               {10, "1"},
                                               {20, "2"},
                                               {11, "3"},
                                               {21, "4"},
                                               {1001, "OTHERAPP"},
                                               {1000, "text"},
                                               {1040, "2.5"},
                                               {1070, "3"},
                                               {1010, "1"},
                                               {1020, "2"},
                                               {1030, "3"},
                                               {1001, "SECOND"},
                                               {1071, "123456"}}) +
                                       line_groups(5, 6, 7, 8));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EntityPtr a(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(path_dxf_get_real(a.get(), 21), 4.0);
    // The list exists but stays empty: it records that extended data was met, while the values
    // themselves are not kept.
    ASSERT_NE(a->xdata, nullptr);
    EXPECT_EQ(a->xdata->count, 0);
    EntityPtr b(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(b);
    // The groups up to the next code 0 were passed over, and that code was left for this record.
    EXPECT_EQ(path_dxf_get_real(b.get(), 10), 5.0);
    EXPECT_FALSE(path_dxf_read_failed(f.get()));
}

TEST(DxfReader, PathsOfSimpleEntities)
{
    PathToleranceScope scope(1000.0, 1e-8);
    const std::string bytes = entities(
        line_groups(1, 2, 3, 4) + groups({{0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "2"}}) +
        groups({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "3"}, {50, "350"}, {51, "10"}}) +
        groups({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}}) +
        groups({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "0"}, {23, "1"}}) +
        groups({{0, "TRACE"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {12, "2"}, {22, "1"}, {13, "0"}, {23, "1"}}) +
        groups(
            {{0, "3DFACE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}, {13, "1"}, {23, "1"}}) +
        groups({{0, "3DLINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}) +
        groups({{0, "CIRCLE"}, {10, "9"}, {20, "9"}, {40, "0"}}));
    // The flag starts with the value the test does not want, so a helper that never sets it would
    // be noticed. Other tests here do the same, with false where a failure is expected.
    bool failed = true;
    const auto paths = read_all_paths(bytes, nullptr, &failed);
    EXPECT_FALSE(failed);
    // The 3DLINE passes the default filter but has no path: the next entity follows.
    ASSERT_EQ(paths.size(), 8u);

    PathPoint p{};
    EXPECT_EQ(paths[0]->kind, PATH_LINE);
    path_end_point(paths[0].get(), &p);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, 4.0);

    EXPECT_EQ(paths[1]->kind, PATH_ARC);
    EXPECT_TRUE(path_is_closed(paths[1].get()));
    double r = 0;
    path_arc_radius(paths[1].get(), &r);
    EXPECT_NEAR(r, 2.0, 1e-12);

    double sweep = 0;
    // The arc runs from 350 to 10 degrees through 0, so the end has to be taken as 370: a sweep of
    // 20 degrees and not -340.
    ASSERT_TRUE(path_arc_swept_angle(paths[2].get(), &sweep));
    EXPECT_NEAR(sweep * 180.0 / k_pi, 20.0, 1e-9);
    int32_t dir = 0;
    path_arc_direction(paths[2].get(), &dir);
    // DXF arcs run counter-clockwise, which is direction 1 here.
    EXPECT_EQ(dir, 1);

    // A SOLID stores its corners crosswise: the file has (0,0), (1,0), (0,1), (1,1). The outline
    // visits them as 1, 2, 4, 3 and returns to the first; in file order it would cross itself.
    const std::vector<PathPoint> solid = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    auto v = vertices_of(paths[3].get());
    ASSERT_EQ(v.size(), solid.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].x, solid[i].x) << i;
        EXPECT_EQ(v[i].y, solid[i].y) << i;
    }
    EXPECT_EQ(vertices_of(paths[4].get()).size(), 4u);  // triangle: corners 3 and 4 coincide
    EXPECT_EQ(vertices_of(paths[5].get()).size(), 4u);  // trace: open, four corners
    EXPECT_EQ(vertices_of(paths[6].get()).size(), 3u);  // face: corners 3 and 4 coincide
    EXPECT_EQ(paths[7]->kind, PATH_ARC);
    // A circle of radius 0 is kept as an arc marked degenerate, so the count of paths still
    // matches the drawing.
    EXPECT_EQ(path_arc_body_of(paths[7].get())->degenerate, 1);
}

TEST(DxfReader, ClosedPolylineRepeatsItsFirstVertex)
{
    // Bit 1 of group 70 closes the polyline without a fourth vertex in the file. The second vertex
    // has no group 42, so a bulge left over from the first would be a fault.
    const std::string bytes = entities(groups({{0, "POLYLINE"},
                                               {8, "0"},
                                               {66, "1"},
                                               {70, "1"},
                                               {0, "VERTEX"},
                                               {10, "0"},
                                               {20, "0"},
                                               {42, "0.5"},
                                               {0, "VERTEX"},
                                               {10, "4"},
                                               {20, "0"},
                                               {0, "VERTEX"},
                                               {10, "4"},
                                               {20, "3"},
                                               {42, "-1"},
                                               {0, "SEQEND"},
                                               {8, "0"}}) +
                                       line_groups(0, 0, 1, 1));
    bool failed = true;
    const auto paths = read_all_paths(bytes, nullptr, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(paths.size(), 2u);
    const PathObj* p = paths[0].get();
    ASSERT_EQ(p->kind, PATH_POLYLINE);
    EXPECT_EQ(p->start.t, 0.0);
    // Three vertices and the closing segment give three spans, so the parameter runs from 0 to 3
    // and the last span has index 2.
    EXPECT_EQ(p->end.t, 3.0);
    EXPECT_EQ(p->end.span, 2);
    const auto v = vertices_of(p);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].bulge, 0.5);
    EXPECT_EQ(v[2].bulge, -1.0);  // the closing segment
    EXPECT_EQ(v[3].x, 0.0);
    EXPECT_EQ(v[3].y, 0.0);
    EXPECT_TRUE(path_is_closed(p));
    // SEQEND has a group of its own here (8). It must be read past with the sequence for the LINE
    // to be found.
    EXPECT_EQ(paths[1]->kind, PATH_LINE);
}

TEST(DxfReader, LongPolylineIsSplitIntoBlocks)
{
    std::string body = groups({{0, "POLYLINE"}, {66, "1"}, {70, "0"}});
    for (int i = 0; i < 25000; ++i)
        body += groups({{0, "VERTEX"}, {10, std::to_string(i)}, {20, std::to_string(i % 3)}});
    body += groups({{0, "SEQEND"}});
    bool failed = true;
    const auto paths = read_all_paths(entities(body), nullptr, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(paths.size(), 1u);
    // A block holds at most 10000 vertices here, and each later one repeats the last vertex of the
    // one before. The first gives 10000 vertices, the second 9999 new ones, and the remaining 5001
    // with the shared one make 5002.
    EXPECT_EQ(block_counts(paths[0].get()), (std::vector<int32_t>{10000, 10000, 5002}));
    EXPECT_EQ(paths[0]->end.t, 24999.0);
    EXPECT_EQ(path_vertex_count(paths[0].get()), 25000);
    const auto v = vertices_of(paths[0].get());
    ASSERT_EQ(v.size(), 25000u);
    // The indices stand around the seams: 9999 and 19998 are the shared vertices, where an error
    // of one in the split would double or lose a point.
    for (int i : {0, 9999, 10000, 19998, 19999, 24999})
        EXPECT_EQ(v[static_cast<std::size_t>(i)].x, i) << i;
    // The box has to cover all blocks: x reaches 24999 only in the last one. y is i % 3 and so
    // never passes 2.
    EXPECT_EQ(paths[0]->box.xmax, 24999.0);
    EXPECT_EQ(paths[0]->box.ymax, 2.0);
}

TEST(DxfReader, SplineFitPolylines)
{
    PathToleranceScope scope(1000.0, 1e-8);
    // Writes a polyline with a control frame of five vertices (flag 16) and one point of the
    // smoothed curve (flag 8) among them. The curve point must not become a control point, or the
    // counts below would be six and eight.
    auto spline = [](const char* flags, const char* smooth) {
        std::string s = groups({{0, "POLYLINE"}, {66, "1"}, {70, flags}, {75, smooth}});
        const double frame[5][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {2, -2}};
        s += groups({{0, "VERTEX"}, {10, "0"}, {20, "0"}, {70, "16"}});
        s += groups({{0, "VERTEX"}, {10, "0.5"}, {20, "1"}, {70, "8"}});
        for (int i = 1; i < 5; ++i)
            s += groups(
                {{0, "VERTEX"}, {10, std::to_string(frame[i][0])}, {20, std::to_string(frame[i][1])}, {70, "16"}});
        return s + groups({{0, "SEQEND"}});
    };
    bool failed = true;
    const auto paths =
        read_all_paths(entities(spline("4", "6") + spline("5", "5") + spline("4", "8")), nullptr, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(paths.size(), 2u);  // 75 = 8 has no path

    const PathSplineBody* open = path_spline_body_of(paths[0].get());
    EXPECT_EQ(paths[0]->kind, PATH_SPLINE);
    EXPECT_EQ(open->order, 4);
    EXPECT_EQ(open->count, 5);
    PathPoint a{}, b{};
    ASSERT_TRUE(path_start_point(paths[0].get(), &a));
    ASSERT_TRUE(path_end_point(paths[0].get(), &b));
    // An open spline starts and ends on its frame, here at (0,0) and (2,-2), although it need not
    // touch the vertices between.
    EXPECT_NEAR(a.x, 0.0, 1e-12);
    EXPECT_NEAR(b.x, 2.0, 1e-12);
    EXPECT_NEAR(b.y, -2.0, 1e-12);

    const PathSplineBody* closed = path_spline_body_of(paths[1].get());
    EXPECT_EQ(closed->order, 3);
    // A closed curve of degree 2 has two control points more than its frame of five.
    EXPECT_EQ(closed->count, 5 + 2);
    EXPECT_TRUE(path_is_closed(paths[1].get()));
}

TEST(DxfReader, InsertWithAttributes)
{
    const std::string bytes = entities(groups({{0, "INSERT"},
                                               {8, "0"},
                                               {66, "1"},
                                               {2, "PART"},
                                               {10, "1"},
                                               {20, "2"},
                                               {0, "ATTRIB"},
                                               {1, "v1"},
                                               {2, "T1"},
                                               {0, "ATTRIB"},
                                               {1, "v2"},
                                               {2, "T2"},
                                               {0, "SEQEND"}}) +
                                       groups({{0, "INSERT"}, {2, "PLAIN"}}) + line_groups(0, 0, 1, 1));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EntityPtr a(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(a);
    ASSERT_NE(a->children, nullptr);
    // Group 66 announced the attributes, and the INSERT takes them in up to SEQEND, so they do not
    // come back as records of their own.
    ASSERT_EQ(a->children->count, 2);
    // The pointer is borrowed: the attribute belongs to the INSERT and is freed with it.
    const auto* attrib = static_cast<const PathDxfEntity*>(path_list_first_data(a->children));
    EXPECT_EQ(attrib->type, PATH_DXF_ATTRIB);
    EXPECT_STREQ(path_dxf_get_string(attrib, 1), "v1");
    // The missing style is filled in for attributes just as for a TEXT.
    EXPECT_STREQ(path_dxf_get_string(attrib, 7), "STANDARD");
    EntityPtr b(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(b);
    EXPECT_STREQ(path_dxf_get_string(b.get(), 2), "PLAIN");
    // Without attributes there is no list at all, so callers must test children for null before
    // asking for its count.
    EXPECT_EQ(b->children, nullptr);
    EntityPtr c(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, PATH_DXF_LINE);
    EXPECT_FALSE(path_dxf_read_failed(f.get()));
}

TEST(DxfReader, MalformedSequenceDropsOnlyThatEntity)
{
    // The LINE inside the vertices breaks the POLYLINE: the POLYLINE is left
    // out, the LINE and everything after it are read.
    const std::string bytes = entities(line_groups(0, 0, 1, 1) +
                                       groups({{0, "POLYLINE"},
                                               {70, "0"},
                                               {0, "VERTEX"},
                                               {10, "0"},
                                               {20, "0"},
                                               {0, "LINE"},
                                               {10, "1"},
                                               {0, "VERTEX"},
                                               {0, "SEQEND"}}) +
                                       line_groups(2, 2, 3, 3));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    std::vector<uint32_t> types;
    while (PathDxfEntity* rec = path_dxf_read_next(f.get(), nullptr)) {
        types.push_back(rec->type);
        path_dxf_entity_free(rec);
    }
    // The second LINE is the one from inside the sequence. The VERTEX behind it has lost its
    // POLYLINE and comes as a record by itself, while the stray SEQEND gives no record.
    EXPECT_EQ(types, (std::vector<uint32_t>{PATH_DXF_LINE, PATH_DXF_LINE, PATH_DXF_VERTEX, PATH_DXF_LINE}));
    // Dropped records are counted apart from failure, so a caller can tell that something is
    // missing from a reading that reached its end.
    EXPECT_EQ(path_dxf_read_dropped(f.get()), 1);
    EXPECT_FALSE(path_dxf_read_failed(f.get()));
}

// Files with one fault among their entities (see make_fixtures.py): every
// LINE after the fault is still read, only a spoiled POLYLINE or INSERT is
// left out, and the reading does not pass for clean when it stopped early.
TEST(DxfReader, FaultsInsideEntitiesLoseNothingAfterThem)
{
    // The count is of spoiled POLYLINE or INSERT records. A stray end record spoils none, so its
    // files expect 0.
    struct Case {
        const char* file;
        int32_t dropped;
    };
    const Case cases[] = {
        {"broken_stray_seqend.dxf", 0},
        {"broken_stray_endblk.dxf", 0},
        {"broken_vertex_run.dxf", 1},
        {"broken_attrib_run.dxf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        FilePtr f = open_text(bytes);
        ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
        std::vector<double> line_x;
        // Counts sequences that came through in spite of the fault; a spoiled one must never be
        // handed out in part.
        int32_t others = 0;
        while (PathDxfEntity* rec = path_dxf_read_next(f.get(), nullptr)) {
            if (rec->type == PATH_DXF_LINE)
                line_x.push_back(path_dxf_get_real(rec, 10));
            else if (rec->type == PATH_DXF_POLYLINE || rec->type == PATH_DXF_INSERT)
                ++others;
            path_dxf_entity_free(rec);
        }
        EXPECT_FALSE(path_dxf_read_failed(f.get()));
        EXPECT_EQ(path_dxf_read_dropped(f.get()), c.dropped);
        EXPECT_EQ(others, 0);
        // The injected LINE (x = 9) comes after line 0 in every file.
        std::vector<double> sorted = line_x;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<double>{0, 1, 2, 3, 9}));

        // The whole-file reader gives the same paths and calls it a success.
        const auto file = TestHome() / c.file;
        write_bytes(file, bytes);
        PathListOwner paths(path_dxf_read_paths(file, nullptr, nullptr, nullptr));
        ASSERT_NE(paths.list, nullptr);
        // Five lines and nothing else: four from the drawing and the one put in with the fault.
        EXPECT_EQ(paths.paths().size(), 5u);
        for (PathObj* p : paths.paths())
            EXPECT_EQ(p->kind, PATH_LINE);
    }
}

TEST(DxfReader, EndRecordsOnlyEndTheListTheyBelongTo)
{
    // In a named block ENDBLK ends the list and a stray SEQEND does not;
    // truncation after a stray end record is still a failure.
    const std::string bytes = groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}}) +
                              line_groups(0, 0, 1, 1) + groups({{0, "SEQEND"}}) + line_groups(1, 1, 2, 2) +
                              groups({{0, "ENDBLK"}}) + line_groups(5, 5, 6, 6) +
                              groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDBLK"}, {0, "SEQEND"}}) +
                              line_groups(3, 3, 4, 4) + groups({{0, "ENDSEC"}, {0, "EOF"}});
    bool failed = true;
    // The stray SEQEND stands between the two lines of block B, and both are read. The line after
    // ENDBLK belongs to no block, so a count of three would mean that the end was missed.
    EXPECT_EQ(read_all_paths(bytes, nullptr, &failed, "B").size(), 2u);
    EXPECT_FALSE(failed);
    failed = true;
    // Here the roles change: ENDBLK and SEQEND open the ENTITIES section as strays, and the line
    // behind them must still be found.
    EXPECT_EQ(read_all_paths(bytes, nullptr, &failed).size(), 1u);
    EXPECT_FALSE(failed);

    const std::string cut = groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "SEQEND"}}) + line_groups(0, 0, 1, 1) +
                            groups({{0, "LINE"}, {10, "2"}});
    failed = false;
    // The first line is complete. The second runs into the end of the bytes with no group behind
    // it to close it, so it is not returned; this helper still hands back what came before the
    // failure.
    EXPECT_EQ(read_all_paths(cut, nullptr, &failed).size(), 1u);
    EXPECT_TRUE(failed);
}

TEST(DxfReader, SequenceCutShortBySectionEnd)
{
    // A POLYLINE whose vertices run into ENDSEC keeps them; the section still ends there.
    const std::string bytes = entities(
        groups({{0, "POLYLINE"}, {70, "0"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "0"}}));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    bool more = false;
    EntityPtr pl(path_dxf_read_entity(f.get(), &more));
    ASSERT_TRUE(pl);
    // The missing SEQEND costs nothing, since the next record's code 0 ends the last vertex just
    // as well.
    EXPECT_EQ(pl->children->count, 2);
    // The ENDSEC that ended the vertices has to be left for this call. If the sequence had used it
    // up, the reading would run on to EOF.
    EXPECT_EQ(path_dxf_read_entity(f.get(), &more), nullptr);
    EXPECT_FALSE(more);
    EXPECT_FALSE(path_dxf_read_failed(f.get()));
}

TEST(DxfReader, LongValuesAreCutAndTheGroupsStayInStep)
{
    const std::string long_layer(600, 'L');
    const std::string long_text(10000, 'T');
    const std::string bytes =
        entities(groups({{0, "TEXT"}, {8, long_layer}, {1, long_text}, {7, "S"}, {10, "1"}, {20, "2"}}) +
                 line_groups(0, 0, 1, 1));
    FilePtr f = open_text(bytes);
    ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    EntityPtr text(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(text);
    // The layer keeps 31 characters and the text 511, one less than 32 and 512 for the closing
    // zero. The 569 and 9489 characters beyond are read past, as otherwise they would be taken for
    // the next code line.
    EXPECT_EQ(std::string(path_dxf_entity_layer(text.get())), std::string(31, 'L'));
    EXPECT_EQ(std::string(path_dxf_get_string(text.get(), 1)), std::string(511, 'T'));
    EXPECT_STREQ(path_dxf_get_string(text.get(), 7), "S");
    EXPECT_EQ(path_dxf_get_real(text.get(), 20), 2.0);
    EntityPtr line(path_dxf_read_next(f.get(), nullptr));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->type, PATH_DXF_LINE);
}

TEST(DxfReader, LineEndsAndCodePage)
{
    // CR LF, LF and CR files read alike; text is Windows-1252 in the file.
    std::string lf = entities(groups({{0, "LINE"}, {8, "M\xC4SSE"}, {10, "1.5"}, {11, "2"}}));
    std::string crlf;
    std::string cr;
    // The three variants differ in nothing but the line end, so a difference in the results can
    // only come from there.
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    for (const std::string* bytes : {&lf, &crlf, &cr}) {
        FilePtr f = open_text(*bytes);
        ASSERT_TRUE(path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
        EntityPtr line(path_dxf_read_next(f.get(), nullptr));
        ASSERT_TRUE(line);
        EXPECT_STREQ(path_dxf_entity_layer(line.get()), "M\xC3\x84SSE");
        EXPECT_EQ(path_dxf_get_real(line.get(), 10), 1.5);
        EXPECT_EQ(path_dxf_get_real(line.get(), 11), 2.0);
        EXPECT_FALSE(path_dxf_read_failed(f.get()));
    }
}

TEST(DxfReader, EzdxfFixturesTextAndBinaryAgree)
{
    PathToleranceScope scope(1000.0, 1e-8);
    const std::string text = fixture("shapes.dxf");
    const std::string binary = fixture("shapes_bin.dxf");
    ASSERT_FALSE(text.empty());
    // Makes sure that the second file really takes the binary way; two text files would agree
    // without testing it.
    ASSERT_EQ(binary.compare(0, 22, k_sentinel), 0);
    bool failed_text = true;
    bool failed_binary = true;
    const auto a = read_all_paths(text, nullptr, &failed_text);
    const auto b = read_all_paths(binary, nullptr, &failed_binary);
    EXPECT_FALSE(failed_text);
    EXPECT_FALSE(failed_binary);
    // LINE, CIRCLE, ARC, SOLID, TRACE, 3DFACE, two polylines, the spline; not
    // the POINT, TEXT or INSERT.
    ASSERT_EQ(a.size(), 9u);
    ASSERT_EQ(b.size(), a.size());
    const int32_t kinds[] = {PATH_LINE,     PATH_ARC,      PATH_ARC,      PATH_POLYLINE, PATH_POLYLINE,
                             PATH_POLYLINE, PATH_POLYLINE, PATH_POLYLINE, PATH_SPLINE};
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->kind, kinds[i]) << i;
        expect_same_path(a[i].get(), b[i].get(), "path " + std::to_string(i));
    }
    const auto bulged = vertices_of(a[6].get());
    ASSERT_EQ(bulged.size(), 3u);
    // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle.
    EXPECT_EQ(bulged[0].bulge, 1.0);
    // A closed polyline of four vertices repeats the first, which makes five.
    EXPECT_EQ(vertices_of(a[7].get()).size(), 5u);
    EXPECT_TRUE(path_is_closed(a[7].get()));
    EXPECT_EQ(path_spline_body_of(a[8].get())->count, 4);

    // The layer filter, and the block.
    FilterPtr clamps(path_dxf_filter_new(PATH_DXF_GEOMETRY_MASK, "CLAMPS", 15));
    for (const std::string* bytes : {&text, &binary}) {
        bool failed = true;
        const auto on_layer = read_all_paths(*bytes, clamps.get(), &failed);
        EXPECT_FALSE(failed);
        ASSERT_EQ(on_layer.size(), 2u);
        EXPECT_EQ(on_layer[0]->kind, PATH_ARC);
        EXPECT_EQ(on_layer[1]->kind, PATH_POLYLINE);
        // The block's contents are read through its name and do not appear among the nine paths
        // above, since an INSERT is not expanded into paths.
        const auto block = read_all_paths(*bytes, nullptr, &failed, "PART");
        EXPECT_FALSE(failed);
        ASSERT_EQ(block.size(), 2u);
        EXPECT_EQ(block[0]->kind, PATH_LINE);
        EXPECT_EQ(block[1]->kind, PATH_ARC);
    }

    // Every record reads alike too, the INSERT with its ATTRIB included.
    FilePtr ft = open_text(text);
    FilePtr fb = open_text(binary);
    ASSERT_TRUE(path_dxf_seek(ft.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    ASSERT_TRUE(path_dxf_seek(fb.get(), nullptr, PATH_DXF_SEEK_ENTITIES));
    int records = 0;
    for (;;) {
        EntityPtr rt(path_dxf_read_next(ft.get(), nullptr));
        EntityPtr rb(path_dxf_read_next(fb.get(), nullptr));
        // Both have to end at the same turn; without this check the shorter one would be used as a
        // null record below.
        ASSERT_EQ(rt == nullptr, rb == nullptr);
        if (!rt)
            break;
        ++records;
        ASSERT_EQ(rt->type, rb->type);
        EXPECT_TRUE(same_fields(rt.get(), rb.get())) << path_dxf_name_of_type(rt->type);
        // -1 stands for no list, so a record without children does not pass as equal to one with
        // an empty list.
        EXPECT_EQ(rt->children ? rt->children->count : -1, rb->children ? rb->children->count : -1);
        if (rt->type == PATH_DXF_INSERT) {
            ASSERT_NE(rt->children, nullptr);
            EXPECT_STREQ(path_dxf_get_string(static_cast<PathDxfEntity*>(path_list_first_data(rt->children)), 1),
                         "first");
        }
    }
    // The nine entities with a path and the POINT, TEXT and INSERT make twelve.
    EXPECT_EQ(records, 12);
    EXPECT_FALSE(path_dxf_read_failed(ft.get()));
    EXPECT_FALSE(path_dxf_read_failed(fb.get()));

    // The tables are found as well.
    ASSERT_TRUE(path_dxf_seek(fb.get(), "LAYER", PATH_DXF_SEEK_TABLE));
    // The search starts at the table the seek found, and a name that is not in the file ends with
    // false and not with a wrong hit.
    EXPECT_TRUE(path_dxf_find_group(fb.get(), 2, "CLAMPS", nullptr));
    EXPECT_FALSE(path_dxf_find_group(fb.get(), 2, "NO SUCH LAYER", nullptr));
}

TEST(DxfReader, EzdxfBigPolylineTextAndBinary)
{
    // The drawing is made by a script at run time, so a machine without the Python package skips
    // this test and does not fail it.
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    std::string out;
    const auto script = TestDataFolder() / "dxf" / "make_fixtures.py";
    ASSERT_TRUE(run_python(quote(script) + " --big " + quote(TestHome()), &out)) << out;
    PathListOwner text(path_dxf_read_paths(TestHome() / "big_polyline.dxf", nullptr, nullptr, nullptr));
    PathListOwner binary(path_dxf_read_paths(TestHome() / "big_polyline_bin.dxf", nullptr, nullptr, nullptr));
    ASSERT_NE(text.list, nullptr);
    ASSERT_NE(binary.list, nullptr);
    ASSERT_EQ(text.list->count, 1);
    ASSERT_EQ(binary.list->count, 1);
    const PathObj* a = text.paths()[0];
    // The same split as for the long polyline built above, this time from files that another DXF
    // library wrote.
    EXPECT_EQ(block_counts(a), (std::vector<int32_t>{10000, 10000, 5002}));
    EXPECT_EQ(a->end.t, 24999.0);
    const auto v = vertices_of(a);
    ASSERT_EQ(v.size(), 25000u);
    // Halves have an exact binary form, so 12499.5 is the same number from decimal text and from
    // eight raw bytes, and the test may ask for equality.
    EXPECT_EQ(v[24999].x, 24999 * 0.5);
    EXPECT_EQ(v[100].bulge, 0.25);
    EXPECT_EQ(v[101].bulge, 0.0);
    expect_same_path(a, binary.paths()[0], "big polyline");
}

TEST(DxfReader, ReadPathsAppendsAndLeavesTheListOnFailure)
{
    const auto good = TestHome() / "good.dxf";
    write_bytes(good, entities(line_groups(0, 0, 1, 1) + line_groups(1, 1, 2, 2)));
    PathListOwner list(path_list_new());
    // The list starts with one path, so both the appending and the leaving alone can be seen in
    // its count.
    path_list_append(list.list, path_line_new({9, 9}, {8, 8}));
    // On success the list passed in is returned itself, now with 1 + 2 = 3 paths.
    ASSERT_EQ(path_dxf_read_paths(good, nullptr, nullptr, list.list), list.list);
    EXPECT_EQ(list.list->count, 3);

    const std::string full = entities(line_groups(0, 0, 1, 1) + line_groups(1, 1, 2, 2));
    const auto cut = TestHome() / "cut.dxf";
    // The last two groups take 11 + 8 = 19 bytes, so 30 bytes less also cut into the last
    // coordinate. ENDSEC is gone and the second line incomplete.
    write_bytes(cut, full.substr(0, full.size() - 30));
    // The first line could be read, yet it is not appended: the list gets all paths of a file or
    // none.
    EXPECT_EQ(path_dxf_read_paths(cut, nullptr, nullptr, list.list), nullptr);
    EXPECT_EQ(list.list->count, 3);
    EXPECT_EQ(path_dxf_read_paths(cut, nullptr, nullptr, nullptr), nullptr);
    // A block that does not exist is a failure as well, not an empty result.
    EXPECT_EQ(path_dxf_read_paths(good, "NOBLOCK", nullptr, list.list), nullptr);
    EXPECT_EQ(list.list->count, 3);
}

TEST(DxfReader, TruncatedFixturesFailCleanly)
{
    for (const char* name : {"shapes.dxf", "shapes_bin.dxf"}) {
        const std::string bytes = fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        const bool binary = bytes.compare(0, 22, k_sentinel) == 0;
        // The reading is complete once the ENDSEC of ENTITIES is read whole.
        const std::size_t endsec = bytes.rfind("ENDSEC");
        ASSERT_NE(endsec, std::string::npos);
        // In text, the six letters are enough even without their line end. In binary a string
        // counts only with its closing zero, hence one byte more.
        const std::size_t complete = endsec + 6 + (binary ? 1 : 0);
        // Every length up to 20 is tried, most of a sentinel, then every seventh to keep the run
        // short. A step of 7 still cuts codes, values and numbers at varying places.
        for (std::size_t n = 0; n <= bytes.size(); n += (n < 20 ? 1 : 7)) {
            bool failed = false;
            const std::string prefix = bytes.substr(0, n);
            const auto paths = read_all_paths(prefix, nullptr, &failed);
            // Asks for both directions: shorter prefixes must fail, and longer ones must succeed
            // although the rest of the file is missing.
            EXPECT_EQ(failed, n < complete) << name << " cut at " << n;
        }
    }
}

TEST(DxfReader, GarbageFailsWithoutCrashOrHang)
{
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 gen(1234);
    std::string random_bytes(5000, '\0');
    for (char& c : random_bytes)
        c = static_cast<char>(gen() & 0xff);
    const std::string head = groups({{0, "SECTION"}, {2, "ENTITIES"}});
    std::string nested_polylines = head;
    // Each POLYLINE stands where a vertex of the one before is due. A reader that went one call
    // deeper for each would be 20000 calls deep and could run out of stack.
    for (int i = 0; i < 20000; ++i)
        nested_polylines += "0\nPOLYLINE\n";
    std::string nested_inserts = head;
    for (int i = 0; i < 20000; ++i)
        nested_inserts += "0\nINSERT\n0\nATTRIB\n";
    // The length is given because of the zeros inside: 10 bytes up to the code 2 and 9 for the
    // name. The literal is split because a hex escape would otherwise swallow the E of ENTITIES as
    // another digit.
    const std::string bin_head = k_sentinel + std::string("\0SECTION\0\x02"
                                                          "ENTITIES\0",
                                                          19);

    // The text cases spoil a code, a number or the end of the file. In the binary ones the lengths
    // count the zeros too: 0x0a is group code 10, whose real needs eight bytes and gets three in
    // "binary real cut", while 0xff announces a two-byte code of which one byte is there.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"words", "hello world\n"},
        {"random bytes", random_bytes},
        {"random after sentinel", k_sentinel + random_bytes},
        {"code not a number", head + "abc\nLINE\n"},
        {"negative code", head + "-5\nX\n0\nENDSEC\n"},
        {"huge code", head + "99999999999999999999\nX\n"},
        {"endless line", head + std::string(200000, 'x')},
        {"not a number", head + groups({{0, "LINE"}, {10, "1.2.3"}})},
        {"nan", head + groups({{0, "LINE"}, {10, "nan"}, {0, "ENDSEC"}})},
        {"infinite", head + groups({{0, "LINE"}, {10, "1e999"}, {0, "ENDSEC"}})},
        {"integer too big", head + groups({{0, "LINE"}, {62, "99999999999"}, {0, "ENDSEC"}})},
        {"group 9 in entities", head + groups({{0, "LINE"}, {9, "$X"}, {0, "ENDSEC"}})},
        {"nested polylines", nested_polylines},
        {"nested inserts", nested_inserts},
        {"vertices to the end", head + groups({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}})},
        {"binary code without class", bin_head + std::string("\0LINE\0\xc8\x01\x02", 9)},
        {"binary escape cut", bin_head + std::string("\0LINE\0\xff\x01", 8)},
        {"binary real cut", bin_head + std::string("\0LINE\0\x0a\x01\x02\x03", 10)},
        {"binary string without end", bin_head + std::string("\0LINE\0\x08", 7) + std::string(3000, 'A')},
        {"binary nan", bin_head + std::string("\0LINE\0\x0a\x00\x00\x00\x00\x00\x00\xf8\x7f\0ENDSEC\0", 23)},
    };
    for (const Case& c : cases) {
        bool failed = false;
        const auto paths = read_all_paths(c.bytes, nullptr, &failed);
        EXPECT_TRUE(failed) << c.name;
        // No input has a complete entity before its fault, so nothing may come out, not even a
        // path with default values.
        EXPECT_TRUE(paths.empty()) << c.name;
        const auto file = TestHome() / "garbage.dxf";
        write_bytes(file, c.bytes);
        EXPECT_EQ(path_dxf_read_paths(file, nullptr, nullptr, nullptr), nullptr) << c.name;
        // Records too, with every type let through.
        FilePtr f = open_text(c.bytes);
        // Inputs without an ENTITIES section end here, as there is nothing to read. For the others
        // the loop has to come to an end by itself, and its null must be marked as a failure and
        // not as the end of the section.
        if (path_dxf_seek(f.get(), nullptr, PATH_DXF_SEEK_ENTITIES)) {
            while (PathDxfEntity* rec = path_dxf_read_next(f.get(), nullptr))
                path_dxf_entity_free(rec);
            EXPECT_TRUE(path_dxf_read_failed(f.get())) << c.name;
        }
    }
}

TEST(DxfReader, WriterOutputReadsBackAsTheSameRecords)
{
    PathToleranceScope scope(10.0, 1e-12);
    // A spline written as a spline-fit polyline comes back with its frame.
    PathListOwner paths(path_list_new());
    // Six control points of order 4. The path is made first and filled afterwards.
    PathObj* s = path_spline_new(6, 4, 2);
    const double cp[6][2] = {{0, 0}, {1, 2}, {3, 3}, {5, 2}, {6, 0}, {8, 1}};
    // The third number of each control point is 1.0, so the points carry equal weights and the
    // spline can be stated by x and y alone.
    for (int i = 0; i < 6; ++i) {
        path_spline_body_of(s)->control[3 * i] = cp[i][0];
        path_spline_body_of(s)->control[3 * i + 1] = cp[i][1];
        path_spline_body_of(s)->control[3 * i + 2] = 1.0;
    }
    // The control points were written straight into the body, so the box has to be worked out
    // before the path is used.
    path_update_box(s);
    path_list_append(paths.list, s);
    const auto file = TestHome() / "spline.dxf";
    ASSERT_TRUE(path_dxf_write_paths(file, PATH_DXF_MODE_TEXT, paths.list, nullptr));
    PathListOwner back(path_dxf_read_paths(file, nullptr, nullptr, nullptr));
    ASSERT_NE(back.list, nullptr);
    ASSERT_EQ(back.list->count, 1);
    const PathObj* r = back.paths()[0];
    ASSERT_EQ(r->kind, PATH_SPLINE);
    const PathSplineBody* body = path_spline_body_of(r);
    // Six and not more: points of the smoothed curve written along with the frame were told apart
    // from it on reading.
    ASSERT_EQ(body->count, 6);
    EXPECT_EQ(body->order, 4);
    for (int i = 0; i < 6; ++i) {
        // The coordinates are small whole numbers, which decimal text holds exactly, so the way
        // through the file may not change them at all.
        EXPECT_EQ(body->control[3 * i], cp[i][0]) << i;
        EXPECT_EQ(body->control[3 * i + 1], cp[i][1]) << i;
    }
}

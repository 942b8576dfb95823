/*
 * Exercises the DXF record layer from the outside: type lookup, templates, access to fields in a
 * record's data block, string handles, record creation, filters and release. A type bit selects a
 * template, the template places each group code in the block, and the getters and setters go
 * through that placement. Records come from three sources: path_dxf_entity_new, the reader's
 * constructor over a shared default block, and a scratch record that is later turned into a
 * compact one. Ownership matters throughout, so most records sit in EntityPtr or FilterPtr, while
 * cases about release work on raw pointers. The string and free cases rely on the address
 * sanitizer to notice lost or twice-freed memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/Sanitizers.h"
#ifdef OMBRIX_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include "core/geometry/path/dxf/PathDxfRecords.h"
#include "core/geometry/path/base/PathObj.h"
#include "tests/core/geometry/path/dxf/test_dxf_support.h"

using dxftest::EntityPtr;
using dxftest::FilterPtr;

namespace {

struct TypeName {
    uint32_t type;
    const char* name;
};

// Row order matters: the first test expects row n to carry bit n, counted from 0, so POINT is 1,
// LINE is 4 and VIEWPORT, the last row, is 1 << 16. A type added in the middle or out of order
// fails that test.
const TypeName k_types[] = {
    {PATH_DXF_POINT, "POINT"},         {PATH_DXF_VERTEX, "VERTEX"},     {PATH_DXF_LINE, "LINE"},
    {PATH_DXF_CIRCLE, "CIRCLE"},       {PATH_DXF_ARC, "ARC"},           {PATH_DXF_TRACE, "TRACE"},
    {PATH_DXF_SOLID, "SOLID"},         {PATH_DXF_POLYLINE, "POLYLINE"}, {PATH_DXF_3DLINE, "3DLINE"},
    {PATH_DXF_3DFACE, "3DFACE"},       {PATH_DXF_TEXT, "TEXT"},         {PATH_DXF_SHAPE, "SHAPE"},
    {PATH_DXF_INSERT, "INSERT"},       {PATH_DXF_ATTDEF, "ATTDEF"},     {PATH_DXF_ATTRIB, "ATTRIB"},
    {PATH_DXF_DIMENSION, "DIMENSION"}, {PATH_DXF_VIEWPORT, "VIEWPORT"},
};

// Copies the bytes out because a slot is plain uint8_t storage; reading it through a double
// pointer would depend on alignment and break the aliasing rules.
double slot_real(const uint8_t* slot)
{
    double v;
    std::memcpy(&v, slot, sizeof v);
    return v;
}

}  // namespace

TEST(DxfRecords, NamesAndTypesMapBothWays)
{
    // Doubles with each row, which ties the constants to consecutive single bits as well as to
    // their names. The types can therefore be joined with | into a filter mask.
    uint32_t bit = 1;
    for (const TypeName& t : k_types) {
        EXPECT_EQ(t.type, bit) << t.name;
        EXPECT_EQ(path_dxf_type_of_name(t.name), t.type) << t.name;
        EXPECT_STREQ(path_dxf_name_of_type(t.type), t.name);
        // An assertion, since the block-size test dereferences these templates without a check of
        // its own.
        ASSERT_NE(path_dxf_template(t.type, 11), nullptr) << t.name;
        bit <<= 1;
    }
}

TEST(DxfRecords, OtherNamesHaveNoType)
{
    // The match is exact: lower or mixed case, a trailing blank and the empty string all give 0,
    // and so do DXF words such as SEQEND and ENDSEC that are no record type here.
    for (const char* name : {"SEQEND", "BLOCK", "ENDSEC", "ENDBLK", "line", "Line", "", "LINE ", "EOF"})
        EXPECT_EQ(path_dxf_type_of_name(name), 0u) << "'" << name << "'";
    EXPECT_EQ(path_dxf_type_of_name(nullptr), 0u);
    // A type must be exactly one known bit. 0 has none, 3 and 6 have two, 1 << 17 is the first bit
    // above VIEWPORT, and the last value has all of them. The lookups and the constructor answer
    // null for each.
    for (uint32_t type : {0u, 3u, 6u, 1u << 17, 0xffffffffu}) {
        EXPECT_EQ(path_dxf_name_of_type(type), nullptr) << type;
        EXPECT_EQ(path_dxf_template(type, 11), nullptr) << type;
        EXPECT_EQ(path_dxf_entity_new(type, nullptr), nullptr) << type;
    }
}

TEST(DxfRecords, ValueClassesAndSlotWidths)
{
    // Strings take an 8-byte handle in the block; their limit is 512 or 32.
    struct Case {
        // The codes sit on both sides of the range borders: 59 is a real and 60 an integer, 79 is
        // an integer and 80 has no class, 239 is a real and 240 has none, 1009 is a string and
        // 1010 a real.
        int32_t code;
        PathDxfClass cls;
        // Bytes the value takes in the data block, 0 for a code without a class.
        int32_t width;
        // Capacity of a string including its terminator, so 32 keeps 31 characters; 0 for anything
        // that is not a string.
        int32_t limit;
    } cases[] = {
        {0, PATH_DXF_CLASS_STRING, 8, 32},    {1, PATH_DXF_CLASS_STRING, 8, 512},
        {2, PATH_DXF_CLASS_STRING, 8, 32},    {5, PATH_DXF_CLASS_STRING, 8, 32},
        {9, PATH_DXF_CLASS_STRING, 8, 32},    {10, PATH_DXF_CLASS_REAL, 8, 0},
        {59, PATH_DXF_CLASS_REAL, 8, 0},      {60, PATH_DXF_CLASS_INT, 4, 0},
        {79, PATH_DXF_CLASS_INT, 4, 0},       {80, PATH_DXF_CLASS_NONE, 0, 0},
        {140, PATH_DXF_CLASS_NONE, 0, 0},     {209, PATH_DXF_CLASS_NONE, 0, 0},
        {210, PATH_DXF_CLASS_REAL, 8, 0},     {239, PATH_DXF_CLASS_REAL, 8, 0},
        {240, PATH_DXF_CLASS_NONE, 0, 0},     {999, PATH_DXF_CLASS_STRING, 8, 32},
        {1000, PATH_DXF_CLASS_STRING, 8, 32}, {1004, PATH_DXF_CLASS_STRING, 8, 512},
        {1005, PATH_DXF_CLASS_STRING, 8, 32}, {1009, PATH_DXF_CLASS_STRING, 8, 32},
        {1010, PATH_DXF_CLASS_REAL, 8, 0},    {1059, PATH_DXF_CLASS_REAL, 8, 0},
        {1060, PATH_DXF_CLASS_INT, 4, 0},     {1071, PATH_DXF_CLASS_INT, 4, 0},
        {1079, PATH_DXF_CLASS_INT, 4, 0},     {1080, PATH_DXF_CLASS_NONE, 0, 0},
        {-1, PATH_DXF_CLASS_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_dxf_code_class(c.code), c.cls) << c.code;
        EXPECT_EQ(path_dxf_code_width(c.code), c.width) << c.code;
        EXPECT_EQ(path_dxf_code_limit(c.code), c.limit) << c.code;
    }
}

// A size is the common 64-byte prefix plus the widths of the type's own fields and any padding.
// For ATTRIB the fields up to 7 take 88 bytes, the integers 71, 72 and 74 bring that to 100, 4
// bytes of padding make 104 so that the reals 11-31 start on a multiple of 8, and those 24 bytes
// give 128.
TEST(DxfRecords, BlockSizesFollowTheTemplates)
{
    EXPECT_EQ(path_dxf_template(PATH_DXF_VIEWPORT, 11)->size, PATH_DXF_MAX_DATA);
    // Prefix: 8, 5, 6 (8-byte string handles), 39 (8), 62, 67 (4 each), 210-230 (24) = 64.
    EXPECT_EQ(path_dxf_template(PATH_DXF_LINE, 11)->size, 64 + 48);
    // Three reals for 10-30 and one for 40: 24 + 8 = 32.
    EXPECT_EQ(path_dxf_template(PATH_DXF_CIRCLE, 11)->size, 64 + 32);
    // ATTRIB: 10-30, 40, 1, 2, 70, 73, 50, 41, 51, 7, 71, 72, 74, pad, 11-31.
    EXPECT_EQ(path_dxf_template(PATH_DXF_ATTRIB, 11)->size, 64 + 128);
    // Holds the limit for all types, because a scratch record works in a caller's buffer of
    // PATH_DXF_MAX_DATA bytes whatever its type.
    for (const TypeName& t : k_types)
        EXPECT_LE(path_dxf_template(t.type, 11)->size, PATH_DXF_MAX_DATA) << t.name;
}

TEST(DxfRecords, NewLineHasEmptyDefaults)
{
    EntityPtr line(path_dxf_entity_new(PATH_DXF_LINE, nullptr));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->type, PATH_DXF_LINE);
    EXPECT_STREQ(path_dxf_entity_layer(line.get()), "");
    EXPECT_STREQ(path_dxf_get_string(line.get(), 6), "");
    EXPECT_EQ(line->linetype_absent, 1);
    EXPECT_EQ(line->colour_absent, 1);
    // The slot holds 15 although no colour was given; the flag colour_absent decides, and the
    // accessor then reports -1 instead of the slot's value.
    EXPECT_EQ(path_dxf_get_int(line.get(), 62), 15);
    EXPECT_EQ(path_dxf_entity_colour(line.get()), -1);
    EXPECT_EQ(line->xdata, nullptr);
    EXPECT_EQ(line->children, nullptr);
    // The last argument, 99.0, equals none of the expected defaults, so a lookup that handed it
    // back instead of the slot's value would be noticed.
    for (int32_t code : {39, 210, 220, 230, 10, 20, 30, 11, 21, 31})
        EXPECT_EQ(path_dxf_get_real(line.get(), code, 0, 99.0), 0.0) << code;
}

TEST(DxfRecords, NewRecordsTakeTheirTemplateDefaults)
{
    EntityPtr pl(path_dxf_entity_new(PATH_DXF_POLYLINE, nullptr));
    ASSERT_TRUE(pl);
    // The template sets 66 to 1 even though no vertex list exists yet, as the null children below
    // show. Code that walks the children has to test the pointer, not this field.
    EXPECT_EQ(path_dxf_get_int(pl.get(), 66), 1);
    // The widths start at -1.0, which can be told apart from a width of 0.0; VERTEX does the same
    // below.
    EXPECT_EQ(path_dxf_get_real(pl.get(), 40), -1.0);
    EXPECT_EQ(path_dxf_get_real(pl.get(), 41), -1.0);
    EXPECT_EQ(path_dxf_get_int(pl.get(), 70), 0);
    EXPECT_EQ(path_dxf_get_int(pl.get(), 75), 0);
    EXPECT_EQ(pl->children, nullptr);

    EntityPtr v(path_dxf_entity_new(PATH_DXF_VERTEX, nullptr));
    EXPECT_EQ(path_dxf_get_real(v.get(), 40), -1.0);
    EXPECT_EQ(path_dxf_get_real(v.get(), 41), -1.0);
    EXPECT_EQ(path_dxf_get_real(v.get(), 42), 0.0);

    // Scale factors and the column and row counts start at 1, so a new INSERT stands for one copy
    // at its natural size; zeros would collapse it.
    EntityPtr ins(path_dxf_entity_new(PATH_DXF_INSERT, nullptr));
    for (int32_t code : {41, 42, 43})
        EXPECT_EQ(path_dxf_get_real(ins.get(), code), 1.0) << code;
    EXPECT_EQ(path_dxf_get_int(ins.get(), 70), 1);
    EXPECT_EQ(path_dxf_get_int(ins.get(), 71), 1);
    EXPECT_EQ(path_dxf_get_int(ins.get(), 66), 0);
    EXPECT_EQ(path_dxf_get_real(ins.get(), 44), 0.0);

    EntityPtr text(path_dxf_entity_new(PATH_DXF_TEXT, nullptr));
    EXPECT_EQ(path_dxf_get_real(text.get(), 41), 1.0);
    EXPECT_EQ(path_dxf_get_real(text.get(), 51), 0.0);
    // Empty here, whereas a record from path_dxf_entity_new_read starts with "STANDARD". The two
    // constructors do not share one set of defaults.
    EXPECT_STREQ(path_dxf_get_string(text.get(), 7), "");
}

TEST(DxfRecords, ReservedSlotsHaveEveryBitSet)
{
    EntityPtr ins(path_dxf_entity_new(PATH_DXF_INSERT, nullptr));
    // INSERT: prefix 64, 66 (4), 2 (8), pad, 10-30, 41-43, 50, 70, 71, 44, 45 -> reserved at 160.
    for (int i = 160; i < 168; ++i)
        EXPECT_EQ(ins->data[i], 0xff) << i;
}

TEST(DxfRecords, FieldSlotsByOccurrence)
{
    // A group code may occur several times in one template, and the last argument picks the
    // occurrence, counted from 0. VIEWPORT has fourteen slots for 1040 and four for 1002, so 13
    // and 3 are the last valid indexes and the next one gives null.
    EntityPtr vp(path_dxf_entity_new(PATH_DXF_VIEWPORT, nullptr));
    const PathDxfTemplate* tpl = path_dxf_template(PATH_DXF_VIEWPORT, 11);
    const uint8_t* first = path_dxf_field_slot(vp->data, tpl, 1040, 0);
    const uint8_t* second = path_dxf_field_slot(vp->data, tpl, 1040, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second - first, 8);
    EXPECT_NE(path_dxf_field_slot(vp->data, tpl, 1040, 13), nullptr);
    EXPECT_EQ(path_dxf_field_slot(vp->data, tpl, 1040, 14), nullptr);
    // The frozen-layer names go to the string list: no slot.
    EXPECT_EQ(path_dxf_field_slot(vp->data, tpl, 1003, 0), nullptr);
    EXPECT_NE(path_dxf_field_slot(vp->data, tpl, 1002, 3), nullptr);
    EXPECT_EQ(path_dxf_field_slot(vp->data, tpl, 1002, 4), nullptr);

    EntityPtr line(path_dxf_entity_new(PATH_DXF_LINE, nullptr));
    const PathDxfTemplate* lt = path_dxf_template(PATH_DXF_LINE, 11);
    EXPECT_EQ(path_dxf_field_slot(line->data, lt, 40, 0), nullptr);
    EXPECT_EQ(path_dxf_field_slot(line->data, lt, 10, 1), nullptr);
    // LINE's own fields begin right after the 64-byte prefix.
    EXPECT_EQ(path_dxf_field_slot(line->data, lt, 10, 0) - line->data, 64);
}

// The value arrives as an untyped pointer and the class of the code decides how it is read: a
// double for 10, an int32_t for 62, the characters themselves for 8. A pointer of the wrong type
// would compile and be misread. The function gets only a block and a template, so it cannot give a
// record with shared data a block of its own as path_dxf_set_real does.
TEST(DxfRecords, FieldSetCopiesByClass)
{
    EntityPtr line(path_dxf_entity_new(PATH_DXF_LINE, nullptr));
    const PathDxfTemplate* tpl = path_dxf_template(PATH_DXF_LINE, 11);
    const double x = 2.5;
    const int32_t colour = 3;
    EXPECT_TRUE(path_dxf_field_set(line->data, tpl, 10, 0, &x));
    EXPECT_TRUE(path_dxf_field_set(line->data, tpl, 62, 0, &colour));
    EXPECT_TRUE(path_dxf_field_set(line->data, tpl, 8, 0, "WALLS"));
    EXPECT_EQ(slot_real(path_dxf_field_slot(line->data, tpl, 10, 0)), 2.5);
    EXPECT_EQ(path_dxf_get_int(line.get(), 62), 3);
    EXPECT_STREQ(path_dxf_entity_layer(line.get()), "WALLS");
    // A code without a class is ignored and reported as done; a missing one fails.
    EXPECT_TRUE(path_dxf_field_set(line->data, tpl, 140, 0, &x));
    // 40 is a real by class but LINE has no slot for it, and 10 occurs only once. Both return
    // false, unlike 140 above, which has no class at all.
    EXPECT_FALSE(path_dxf_field_set(line->data, tpl, 40, 0, &x));
    EXPECT_FALSE(path_dxf_field_set(line->data, tpl, 10, 1, &x));
}

TEST(DxfRecords, LongStringsAreCutToTheirSlot)
{
    // 600 characters exceed both limits: layer 8 keeps 32 - 1 = 31 and text 1 keeps 512 - 1 = 511.
    const std::string long_name(600, 'L');
    EntityPtr text(path_dxf_entity_new(PATH_DXF_TEXT, nullptr));
    ASSERT_TRUE(path_dxf_set_string(text.get(), 8, long_name.c_str()));
    ASSERT_TRUE(path_dxf_set_string(text.get(), 1, long_name.c_str()));
    EXPECT_EQ(std::string(path_dxf_entity_layer(text.get())), std::string(31, 'L'));
    EXPECT_EQ(std::string(path_dxf_get_string(text.get(), 1)), std::string(511, 'L'));
    // The neighbour of the cut layer keeps its value.
    EXPECT_STREQ(path_dxf_get_string(text.get(), 5), "");

    // A filter cuts its layer name at a length of its own, 35 characters, rather than at the 31 of
    // a record's layer.
    PathDxfFilter* filter = path_dxf_filter_new(4, long_name.c_str(), 15);
    EXPECT_EQ(std::strlen(filter->layer), 35u);
    path_dxf_filter_free(filter);
}

TEST(DxfRecords, StringHandlesKeepShortTextInPlaceAndLongTextOnTheHeap)
{
    // Under the address sanitizer a lost or twice-freed copy fails the run.
    struct Case {
        std::string text;
        int32_t limit;
        // The text expected back. "ABCDEFG" with its terminator fills the 8 bytes of a handle
        // exactly, while "STANDARD" needs 9 and cannot lie in place; the last two rows also pass
        // their limit.
        std::string kept;
    } cases[] = {
        {"", 32, ""},
        {"0", 32, "0"},
        {"ABCDEF", 32, "ABCDEF"},
        {"ABCDEFG", 32, "ABCDEFG"},
        {"STANDARD", 32, "STANDARD"},
        {std::string(40, 'x'), 32, std::string(31, 'x')},
        {std::string(600, 'y'), 512, std::string(511, 'y')},
    };
    // Has to start as zeros, which read as the empty string. Setting a slot replaces what it held,
    // so stray bytes could be taken for a heap pointer. The same slot serves all cases, so short
    // and long texts replace one another.
    uint8_t slot[PATH_DXF_STRING_SLOT] = {};
    EXPECT_STREQ(path_dxf_slot_string(slot), "");
    for (const Case& c : cases) {
        ASSERT_TRUE(path_dxf_slot_set_string(slot, c.text.c_str(), c.limit));
        EXPECT_EQ(std::string(path_dxf_slot_string(slot)), c.kept);
    }
    path_dxf_slot_clear_string(slot);
    EXPECT_STREQ(path_dxf_slot_string(slot), "");
    // Null text is accepted and counts as empty; the slot also stays usable after it was cleared.
    EXPECT_TRUE(path_dxf_slot_set_string(slot, nullptr, 32));
    EXPECT_STREQ(path_dxf_slot_string(slot), "");

    // Every string field of a record, set twice, then freed with the record.
    EntityPtr text(path_dxf_entity_new(PATH_DXF_TEXT, nullptr));
    // The second value moves code 1 from one heap text to another, and the other codes from heap
    // text to one that fits in the handle. Both ways must let the first copy go.
    for (int32_t code : {8, 5, 6, 1, 7}) {
        EXPECT_TRUE(path_dxf_set_string(text.get(), code, "first long value"));
        EXPECT_TRUE(path_dxf_set_string(text.get(), code, code == 1 ? "a second, longer value" : "v"));
    }
    EXPECT_STREQ(path_dxf_get_string(text.get(), 1), "a second, longer value");
    EXPECT_STREQ(path_dxf_get_string(text.get(), 7), "v");
    // A field set from its own text keeps it.
    EXPECT_TRUE(path_dxf_set_string(text.get(), 1, path_dxf_get_string(text.get(), 1)));
    // The argument was the pointer the getter gave for this very field, so a setter that released
    // the old text before using the new one would read freed memory.
    EXPECT_STREQ(path_dxf_get_string(text.get(), 1), "a second, longer value");
}

TEST(DxfRecords, RecordsOfTheReaderShareTheirDefaultsUntilChanged)
{
    EntityPtr a(path_dxf_entity_new_read(PATH_DXF_ATTRIB));
    EntityPtr b(path_dxf_entity_new_read(PATH_DXF_ATTRIB));
    ASSERT_TRUE(a && b);
    // Two fresh records of a type point at one block of defaults. It must not be written through
    // either of them; the setters switch the record to a private block first.
    EXPECT_EQ(a->data, b->data);
    EXPECT_EQ(a->shared, PATH_DXF_DATA_SHARED);
    EXPECT_EQ(path_dxf_get_int(a.get(), 62), PATH_DXF_COLOUR_BYLAYER);
    EXPECT_STREQ(path_dxf_get_string(a.get(), 7), "STANDARD");
    EXPECT_EQ(path_dxf_get_real(a.get(), 41), 1.0);

    ASSERT_TRUE(path_dxf_set_string(a.get(), 1, "a value longer than a handle"));
    ASSERT_TRUE(path_dxf_set_real(a.get(), 10, 4.5));
    EXPECT_EQ(a->shared, PATH_DXF_DATA_OWN);
    EXPECT_NE(a->data, b->data);
    // The private block starts as a copy of the defaults, so fields that were never set still read
    // the same.
    EXPECT_STREQ(path_dxf_get_string(a.get(), 7), "STANDARD");
    EXPECT_STREQ(path_dxf_get_string(b.get(), 1), "");
    EXPECT_EQ(path_dxf_get_real(b.get(), 10), 0.0);
    // A record made after the change still gets the shared block, which shows that the writes to
    // the first one never reached it.
    EntityPtr c(path_dxf_entity_new_read(PATH_DXF_ATTRIB));
    EXPECT_EQ(c->data, b->data);

    EntityPtr pl(path_dxf_entity_new_read(PATH_DXF_POLYLINE));
    EXPECT_EQ(path_dxf_get_int(pl.get(), 66), 1);
    EXPECT_EQ(path_dxf_get_real(pl.get(), 40), -1.0);
    EXPECT_EQ(path_dxf_entity_new_read(0), nullptr);
    EXPECT_EQ(path_dxf_entity_new_read(PATH_DXF_LINE | PATH_DXF_ARC), nullptr);
}

// A scratch record is filled in caller storage and then turned into a heap record that holds as
// little as it can. It is started afresh before each use. After path_dxf_entity_from_scratch
// nothing is released by hand; only a scratch that is abandoned goes to
// path_dxf_entity_release_scratch.
TEST(DxfRecords, ScratchRecordsKeepOnlyTheFieldsThatDiffer)
{
    // Large enough for any type, and aligned to 8 because the block holds doubles and string
    // handles.
    alignas(8) uint8_t block[PATH_DXF_MAX_DATA];
    PathDxfEntity scratch;
    EXPECT_FALSE(path_dxf_entity_scratch(&scratch, block, 0));

    // Nothing changed: the record is its header alone over the shared defaults.
    ASSERT_TRUE(path_dxf_entity_scratch(&scratch, block, PATH_DXF_ATTRIB));
    EntityPtr bare(path_dxf_entity_from_scratch(&scratch));
    ASSERT_TRUE(bare);
    EntityPtr shared(path_dxf_entity_new_read(PATH_DXF_ATTRIB));
    EXPECT_EQ(bare->data, shared->data);
    EXPECT_EQ(bare->patches, 0);

    // A few fields: kept as patches, the rest read from the defaults; a
    // string set back to its default is no patch.
    ASSERT_TRUE(path_dxf_entity_scratch(&scratch, block, PATH_DXF_ATTRIB));
    ASSERT_TRUE(path_dxf_set_string(&scratch, 1, "a value longer than a handle"));
    ASSERT_TRUE(path_dxf_set_real(&scratch, 10, 2.5));
    ASSERT_TRUE(path_dxf_set_int(&scratch, 70, 2));
    ASSERT_TRUE(path_dxf_set_string(&scratch, 8, "L"));
    ASSERT_TRUE(path_dxf_set_string(&scratch, 2, "a tag to drop again"));
    ASSERT_TRUE(path_dxf_set_string(&scratch, 2, ""));
    // A flag in the record header, not a field of the block: it is carried over but adds no patch.
    scratch.colour_absent = 0;
    EntityPtr few(path_dxf_entity_from_scratch(&scratch));
    ASSERT_TRUE(few);
    EXPECT_EQ(few->shared, PATH_DXF_DATA_SHARED);
    // The patches are codes 1, 10, 70 and 8. Code 2 was set and then returned to its empty
    // default, so it does not count.
    EXPECT_EQ(few->patches, 4);
    EXPECT_EQ(few->colour_absent, 0);
    EXPECT_STREQ(path_dxf_get_string(few.get(), 1), "a value longer than a handle");
    EXPECT_STREQ(path_dxf_get_string(few.get(), 8), "L");
    EXPECT_STREQ(path_dxf_get_string(few.get(), 2), "");
    EXPECT_STREQ(path_dxf_get_string(few.get(), 7), "STANDARD");
    EXPECT_EQ(path_dxf_get_real(few.get(), 10), 2.5);
    EXPECT_EQ(path_dxf_get_real(few.get(), 41), 1.0);
    EXPECT_EQ(path_dxf_get_int(few.get(), 70), 2);
    EXPECT_EQ(path_dxf_get_int(few.get(), 62), PATH_DXF_COLOUR_BYLAYER);
    // Changing it later gives it a block of its own with the same values.
    ASSERT_TRUE(path_dxf_set_real(few.get(), 20, -1.5));
    EXPECT_EQ(few->shared, PATH_DXF_DATA_OWN);
    // The patches were folded into the new block, so none may remain to be applied over it.
    EXPECT_EQ(few->patches, 0);
    EXPECT_STREQ(path_dxf_get_string(few.get(), 1), "a value longer than a handle");
    EXPECT_EQ(path_dxf_get_real(few.get(), 10), 2.5);
    EXPECT_EQ(path_dxf_get_real(few.get(), 20), -1.5);
    EXPECT_EQ(path_dxf_get_int(few.get(), 70), 2);

    // Many fields: a block of its own at once.
    ASSERT_TRUE(path_dxf_entity_scratch(&scratch, block, PATH_DXF_VERTEX));
    // Eleven fields, each given a value that differs from its default, are too many to keep as
    // patches, where four were not. The values come from the index: 50 is at index 10 and gets
    // 10.5, 74 is at index 9 and gets 9.
    const int32_t codes[] = {10, 20, 30, 40, 41, 42, 71, 72, 73, 74, 50};
    for (int32_t i = 0; i < 11; ++i) {
        if (path_dxf_code_class(codes[i]) == PATH_DXF_CLASS_REAL)
            ASSERT_TRUE(path_dxf_set_real(&scratch, codes[i], i + 0.5));
        else
            ASSERT_TRUE(path_dxf_set_int(&scratch, codes[i], i));
    }
    EntityPtr many(path_dxf_entity_from_scratch(&scratch));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->shared, PATH_DXF_DATA_OWN);
    EXPECT_EQ(path_dxf_get_real(many.get(), 50), 10.5);
    EXPECT_EQ(path_dxf_get_int(many.get(), 74), 9);

    // A scratch given up releases what it holds (the sanitizer checks).
    ASSERT_TRUE(path_dxf_entity_scratch(&scratch, block, PATH_DXF_TEXT));
    ASSERT_TRUE(path_dxf_set_string(&scratch, 1, "text that went to the heap"));
    // The list hangs on the header rather than in the block, so the release has to deal with both.
    // The pointer is reset as well, since the scratch itself lives on after the call.
    scratch.xdata = path_list_new();
    path_dxf_entity_release_scratch(&scratch);
    EXPECT_EQ(scratch.xdata, nullptr);
}

TEST(DxfRecords, GeometryMaskPassesItsTypesOnly)
{
    // The mask 1020 is 4 + 8 + 16 + 32 + 64 + 128 + 256 + 512, LINE up to 3DFACE. The empty layer
    // and colour 15 set no condition: the records below have layer "ANY" and colour 5 and still
    // pass, so the type alone decides.
    FilterPtr filter(path_dxf_filter_new(1020, "", 15));
    const uint32_t geometric = PATH_DXF_LINE | PATH_DXF_CIRCLE | PATH_DXF_ARC | PATH_DXF_TRACE | PATH_DXF_SOLID |
                               PATH_DXF_POLYLINE | PATH_DXF_3DLINE | PATH_DXF_3DFACE;
    EXPECT_EQ(geometric, 1020u);
    for (const TypeName& t : k_types) {
        EntityPtr rec(path_dxf_entity_new(t.type, nullptr));
        path_dxf_set_string(rec.get(), 8, "ANY");
        path_dxf_set_int(rec.get(), 62, 5);
        EXPECT_EQ(path_dxf_filter_match(rec.get(), filter.get()), (t.type & geometric) != 0) << t.name;
    }
    // Without a filter even a POINT passes, which the mask above refuses.
    EntityPtr point(path_dxf_entity_new(PATH_DXF_POINT, nullptr));
    EXPECT_TRUE(path_dxf_filter_match(point.get(), nullptr));
}

// Changes one condition at a time from a record that passes, so each refusal has a single cause:
// first the colour, then the case of the layer name.
TEST(DxfRecords, FilterByLayerAndColour)
{
    FilterPtr filter(path_dxf_filter_new(PATH_DXF_LINE, "CLAMPS", 1));
    EntityPtr line(path_dxf_entity_new(PATH_DXF_LINE, nullptr));
    path_dxf_set_string(line.get(), 8, "CLAMPS");
    path_dxf_set_int(line.get(), 62, 1);
    // The colour is compared with the slot of code 62. The record's colour_absent flag is still 1,
    // so path_dxf_entity_colour would give -1 here, yet the match succeeds.
    EXPECT_TRUE(path_dxf_filter_match(line.get(), filter.get()));
    path_dxf_set_int(line.get(), 62, 2);
    EXPECT_FALSE(path_dxf_filter_match(line.get(), filter.get()));
    path_dxf_set_int(line.get(), 62, 1);
    path_dxf_set_string(line.get(), 8, "clamps");
    EXPECT_FALSE(path_dxf_filter_match(line.get(), filter.get()));
    path_dxf_filter_set_layer(filter.get(), "clamps");
    EXPECT_TRUE(path_dxf_filter_match(line.get(), filter.get()));
    // An empty name lifts the layer condition, so the unrelated layer "OTHER" passes.
    path_dxf_filter_set_layer(filter.get(), "");
    path_dxf_set_string(line.get(), 8, "OTHER");
    EXPECT_TRUE(path_dxf_filter_match(line.get(), filter.get()));
}

namespace {

// Builds one item of extended data the way a record owns it: the item, its list, the string in the
// list and the data buffer are separate allocations. They come from the library's own allocators
// because the record's free hands them back.
PathDxfXData* make_xdata(const char* app)
{
    auto* item = static_cast<PathDxfXData*>(path_mem_alloc(sizeof(PathDxfXData)));
    path_dxf_copy_string(item->application, sizeof item->application, app);
    item->strings = path_list_new();
    path_list_append(item->strings, path_dxf_strdup("value", 32));
    item->data = static_cast<uint8_t*>(path_mem_alloc(16));
    return item;
}

// The caller owns the returned record; the tests wrap it in an EntityPtr at once, which frees both
// items with it.
PathDxfEntity* line_with_xdata()
{
    PathDxfEntity* line = path_dxf_entity_new(PATH_DXF_LINE, nullptr);
    line->xdata = path_list_new();
    path_list_append(line->xdata, make_xdata("KEEP"));
    path_list_append(line->xdata, make_xdata("DROP"));
    return line;
}

}  // namespace

TEST(DxfRecords, FilterDropsExtendedDataOfOtherApplications)
{
    // Dropping happens whether or not the record passes.
    FilterPtr keep_one(path_dxf_filter_new(PATH_DXF_ARC, "", 15));
    ASSERT_TRUE(path_dxf_filter_keep_application(keep_one.get(), "KEEP"));
    EntityPtr a(line_with_xdata());
    // The filter wants ARC and the record is a LINE, so it is refused, yet the "DROP" item is gone
    // afterwards. A match therefore alters the record and is not a mere query.
    EXPECT_FALSE(path_dxf_filter_match(a.get(), keep_one.get()));
    ASSERT_EQ(a->xdata->count, 1);
    EXPECT_STREQ(static_cast<PathDxfXData*>(path_list_first_data(a->xdata))->application, "KEEP");

    FilterPtr keep_none(path_dxf_filter_new(PATH_DXF_LINE, "", 15));
    EntityPtr b(line_with_xdata());
    EXPECT_TRUE(path_dxf_filter_match(b.get(), keep_none.get()));
    // With no application named and keep_all unset, everything is dropped. The list itself stays,
    // empty, so its count can still be read.
    EXPECT_EQ(b->xdata->count, 0);

    FilterPtr keep_all(path_dxf_filter_new(PATH_DXF_LINE, "", 15));
    // Overrides the list of names: both items stay although no application was named.
    keep_all->keep_all = 1;
    EntityPtr c(line_with_xdata());
    EXPECT_TRUE(path_dxf_filter_match(c.get(), keep_all.get()));
    EXPECT_EQ(c->xdata->count, 2);

    EntityPtr d(line_with_xdata());
    // A null filter passes the record and leaves its extended data alone.
    EXPECT_TRUE(path_dxf_filter_match(d.get(), nullptr));
    EXPECT_EQ(d->xdata->count, 2);
}

TEST(DxfRecords, FreeReleasesChildrenAndStrings)
{
    // The address sanitizer's double-free check and its leak check (each
    // case runs in a process of its own) see what the free leaves behind.
    PathDxfEntity* pl = path_dxf_entity_new(PATH_DXF_POLYLINE, nullptr);
    pl->children = path_list_new();
    for (int i = 0; i < 5; ++i)
        path_list_append(pl->children, path_dxf_entity_new(PATH_DXF_VERTEX, nullptr));
    pl->xdata = path_list_new();
    path_list_append(pl->xdata, make_xdata("APP"));
    ASSERT_EQ(pl->children->count, 5);
    ASSERT_EQ(pl->xdata->count, 1);
    path_dxf_entity_free(pl);

    PathDxfEntity* vp = path_dxf_entity_new(PATH_DXF_VIEWPORT, nullptr);
    // The string list is a separate member from the block, so it needs its own release.
    vp->strings = path_list_new();
    path_list_append(vp->strings, path_dxf_strdup("FROZEN", 32));
    ASSERT_EQ(vp->strings->count, 1);
    path_dxf_entity_free(vp);
    path_dxf_entity_free(nullptr);
#ifdef OMBRIX_ASAN
    // Returns nonzero when leaks are found and lets the process go on, so the result is reported
    // as an ordinary test failure.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the free left blocks behind";
#else
    // Without the sanitizer only the counts above were checked, so the case is shown as skipped
    // rather than as passed.
    GTEST_SKIP() << "the leak check needs the address sanitizer";
#endif
}

TEST(DxfRecords, ColourAccessor)
{
    EntityPtr line(path_dxf_entity_new(PATH_DXF_LINE, nullptr));
    // Setting 62 does not clear colour_absent. Code that gives a record a colour must reset the
    // flag too, or the accessor keeps returning -1 while the slot holds 7.
    path_dxf_set_int(line.get(), 62, 7);
    EXPECT_EQ(path_dxf_entity_colour(line.get()), -1);
    line->colour_absent = 0;
    EXPECT_EQ(path_dxf_entity_colour(line.get()), 7);
}

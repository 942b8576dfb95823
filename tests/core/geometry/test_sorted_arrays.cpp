/*
 * Exercises containers that keep their entries sorted and unique, together with the bisection that
 * finds a key or the place to insert it. In most of them an add returns the new index, or -1 when
 * an equal entry is already there, and a find returns a position plus a found flag. What counts as
 * equal differs: exact integer pairs, full pointer-sized values, reals within a tolerance, or
 * strings with or without case. The string array also derives unused names from a given text, and
 * the count table tallies repeats.
 */
#include "core/geometry/SortedArrays.h"
#include "core/geometry/SortedStringArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

// ---- the bisection ---------------------------------------------------------------------------

TEST(SortedArraySearch, FindsOrGivesTheInsertionPosition)
{
    // Every key below, on and above a sorted array of every size up to 9.
    for (int n = 0; n <= 9; ++n) {
        // Holds 0, 10, 20 and so on, so the multiples of 5 tried as keys fall alternately on an
        // element and between two.
        std::vector<int> values;
        for (int i = 0; i < n; ++i)
            values.push_back(i * 10);
        for (int key = -5; key <= n * 10 + 5; key += 5) {
            // Starts true so that a miss has to clear it, also for n = 0 where there is nothing to
            // compare.
            bool found = true;
            // The callback gives the sign of the key against element i, so the search needs no
            // knowledge of the element type.
            const int at = SortedArraySearch(
                n, [&](int i) { return key < values[i] ? -1 : (key > values[i] ? 1 : 0); }, found);
            // Values are distinct, so the lower bound is both the index of a match and the only
            // insertion place that keeps the order.
            const int expected = static_cast<int>(std::lower_bound(values.begin(), values.end(), key) - values.begin());
            EXPECT_EQ(at, expected) << n << " " << key;
            EXPECT_EQ(found, key % 10 == 0 && key >= 0 && key < n * 10) << n << " " << key;
        }
    }
}

// ---- grips ------------------------------------------------------------------------------------

TEST(SelectedGrips, AddFindAndRefuseDuplicates)
{
    CSelectedGripArray grips;
    EXPECT_EQ(grips.Add(7, 2, CPoint2D(1, 1)), 0);
    EXPECT_EQ(grips.Add(7, 2, CPoint2D(5, 5)), -1);
    EXPECT_EQ(grips.Add(7, 5, CPoint2D(2, 2)), 1);
    bool found = true;
    // (7, 3) belongs between (7, 2) and (7, 5), so the insertion position is 1.
    EXPECT_EQ(grips.Find(7, 3, found), 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(grips.Find(7, 5, found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(grips.GetAt(0)->point.x, 1) << "the first add stays";

    EXPECT_EQ(grips.Add(3, 9, CPoint2D()), 0) << "entity id first";
    // The order is now (3, 9), (7, 2), (7, 5), (8, 0): the grip index matters only between equal
    // ids.
    EXPECT_EQ(grips.Add(8, 0, CPoint2D()), 3);
    EXPECT_EQ(grips.Add(-1, 0, CPoint2D()), 0);
    ASSERT_EQ(grips.GetSize(), 5);
    for (int i = 1; i < grips.GetSize(); ++i) {
        const auto* a = grips.GetAt(i - 1);
        const auto* b = grips.GetAt(i);
        EXPECT_TRUE(a->entityId < b->entityId || (a->entityId == b->entityId && a->gripIndex < b->gripIndex));
    }
    EXPECT_EQ(grips.GetAt(5), nullptr);
}

TEST(SelectedGrips, ExtremeIdsKeepTheirOrder)
{
    // Differences of ids this far apart overflow 32 bits; the order must not.
    CSelectedGripArray grips;
    grips.Add(INT32_MAX, 0, CPoint2D());
    grips.Add(INT32_MIN, 0, CPoint2D());
    grips.Add(0, INT32_MIN, CPoint2D());
    grips.Add(0, INT32_MAX, CPoint2D());
    EXPECT_EQ(grips.GetAt(0)->entityId, INT32_MIN);
    // The two entries of entity 0 sit between the extreme ids and are ordered by grip index, which
    // needs the same care as the ids.
    EXPECT_EQ(grips.GetAt(1)->gripIndex, INT32_MIN);
    EXPECT_EQ(grips.GetAt(2)->gripIndex, INT32_MAX);
    EXPECT_EQ(grips.GetAt(3)->entityId, INT32_MAX);
    bool found = false;
    EXPECT_EQ(grips.Find(INT32_MAX, 0, found), 3);
    EXPECT_TRUE(found);
}

TEST(SelectedGrips, RemoveEntityAndRemoveAt)
{
    CSelectedGripArray grips;
    for (int e : {1, 2, 3})
        for (int g : {0, 1, 2})
            grips.Add(e, g, CPoint2D());
    grips.RemoveEntity(2);
    // Three entities with three grips each make nine entries; all three of entity 2 go at once.
    EXPECT_EQ(grips.GetSize(), 6);
    bool found = true;
    grips.Find(2, 1, found);
    EXPECT_FALSE(found);
    grips.RemoveAt(9);
    EXPECT_EQ(grips.GetSize(), 6);
    grips.RemoveAt(0);
    EXPECT_EQ(grips.GetAt(0)->gripIndex, 1);
    grips.RemoveAll();
    EXPECT_EQ(grips.GetSize(), 0);
}

// ---- pointer values ---------------------------------------------------------------------------

TEST(SortedPointerSet, PointerSizedValuesKeepTheirOrder)
{
    // Addresses that differ only above bit 31, and ones whose 32-bit difference
    // would overflow, must stay distinct and ordered.
    const std::vector<CSortedDWordArray::Value> values = {
        0x1'0000'0010u, 0x0'0000'0010u, 0x7FFF'FFFFu, 0x8000'0000u, 0xFFFF'FFFF'0000'0000u, 0x2'8000'0000u, 1u};
    CSortedDWordArray set;
    for (auto v : values)
        EXPECT_GE(set.AddUnique(v), 0) << std::hex << v;
    // The second pass shows that each value is found again at full width; compared by the low 32
    // bits, 0x1'0000'0010 and 0x10 would be one.
    for (auto v : values)
        EXPECT_EQ(set.AddUnique(v), -1) << std::hex << v;
    ASSERT_EQ(set.GetSize(), static_cast<int>(values.size()));
    EXPECT_TRUE(std::is_sorted(set.Values().begin(), set.Values().end()));
    for (auto v : values)
        EXPECT_TRUE(set.Contains(v));
    // Shares its low 32 bits with two stored values, yet must not be found.
    EXPECT_FALSE(set.Contains(0x3'0000'0010u));
}

TEST(SortedPointerSet, RealPointersAgreeWithAStandardSet)
{
    std::vector<std::unique_ptr<int>> owned;
    for (int i = 0; i < 200; ++i)
        owned.push_back(std::make_unique<int>(i));
    // The fixed seed keeps the shuffle repeatable, and shuffling makes the addresses arrive out of
    // order.
    std::mt19937 rng(7);
    std::shuffle(owned.begin(), owned.end(), rng);

    CSortedDWordArray set;
    std::set<const void*> reference;
    for (std::size_t i = 0; i < owned.size(); ++i) {
        // Indices 150 to 199 repeat the first 50 pointers, so 150 distinct ones are added and the
        // last 50 of owned serve as misses below.
        const void* p = owned[i % 150].get();  // some repeat
        const bool isNew = reference.insert(p).second;
        EXPECT_EQ(set.AddUnique(p) >= 0, isNew);
    }
    EXPECT_EQ(set.GetSize(), static_cast<int>(reference.size()));
    for (const auto& p : owned)
        EXPECT_EQ(set.Contains(p.get()), reference.count(p.get()) == 1);
    EXPECT_TRUE(set.Remove(owned[0].get()));
    EXPECT_FALSE(set.Remove(owned[0].get()));
}

// ---- real keys ---------------------------------------------------------------------------------

TEST(SortedKeyArray, KeysCloserThanTheToleranceAreOne)
{
    CSortedKeyArray keys;
    EXPECT_EQ(keys.AddUnique(1, 0.5, 10), 0);
    // 5e-8 away from 0.5 counts as the same key and is refused, while 0.5000002, 2e-7 away, gets
    // its own entry.
    EXPECT_EQ(keys.AddUnique(2, 0.50000005, 20), -1);
    EXPECT_EQ(keys.AddUnique(3, 0.25, 30), 0);
    EXPECT_EQ(keys.AddUnique(4, 0.5000002, 40), 2);
    // NaN has no place in a sorted order, and storing it would break later searches.
    EXPECT_EQ(keys.AddUnique(5, std::nan(""), 50), -1);
    bool found = false;
    // Matches the stored 0.5, which is 4e-8 away, and leads to the tags of the first add; those of
    // the refused one were dropped.
    EXPECT_EQ(keys.Find(0.49999996, found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(keys.GetAt(1)->tag, 1);
    EXPECT_EQ(keys.GetAt(1)->tag2, 10);
    EXPECT_EQ(keys.Find(0.3, found), 1);
    EXPECT_FALSE(found);
    keys.RemoveAt(0);
    keys.RemoveAt(5);
    EXPECT_EQ(keys.GetSize(), 2);
    keys.FreeAll();
    EXPECT_EQ(keys.GetSize(), 0);
}

// ---- strings -------------------------------------------------------------------------------------

TEST(SortedStrings, CaseSwitch)
{
    // The constructor argument selects the comparison: 1 ignores case, 0 compares exactly.
    CSortedStringArray insensitive(1);
    EXPECT_EQ(insensitive.AddUnique("ABC"), 0);
    EXPECT_EQ(insensitive.AddUnique("abc"), -1);
    EXPECT_TRUE(insensitive.Contains("aBc"));

    CSortedStringArray sensitive(0);
    EXPECT_EQ(sensitive.AddUnique("abc"), 0);
    // Upper case letters have smaller byte values, so "ABC" goes in front of "abc".
    EXPECT_EQ(sensitive.AddUnique("ABC"), 0);
    EXPECT_EQ(sensitive.Strings(), (std::vector<std::string>{"ABC", "abc"}));
    EXPECT_FALSE(sensitive.Contains("Abc"));
}

TEST(SortedStrings, CaseInsensitiveOrderFoldsToLowerCase)
{
    // '_' lies between the upper and the lower case letters.
    EXPECT_LT(CompareNames("A_", "AB", true), 0);
    // Folded, '_' (0x5F) comes before 'b' (0x62); unfolded, it comes after 'B' (0x42). Folding to
    // upper case would change the order of stored arrays and make bisection miss entries.
    EXPECT_GT(CompareNames("A_", "AB", false), 0);
    EXPECT_EQ(CompareNames("Layer", "LAYER", true), 0);
    EXPECT_LT(CompareNames("ab", "abc", true), 0);
    // 0xC3 is 195 as an unsigned byte and sorts after 'z' (122); as a signed char it would be
    // negative and sort first.
    EXPECT_GT(CompareNames("\xC3\xA9", "z", false), 0) << "bytes compare unsigned";

    CSortedStringArray names(1);
    for (const char* s : {"b", "A_", "AB", "a", "Zeta", "_x"})
        names.AddUnique(s);
    // "a" precedes "A_" because a prefix sorts first; the original spelling is kept although the
    // order ignores case.
    EXPECT_EQ(names.Strings(), (std::vector<std::string>{"_x", "a", "A_", "AB", "b", "Zeta"}));
}

TEST(SortedStrings, RemoveAndFind)
{
    CSortedStringArray names(1);
    names.AddUnique("one");
    names.AddUnique("two");
    bool found = false;
    // "three" falls between "one" and "two", so a miss still reports the insertion position.
    EXPECT_EQ(names.Find("three", found), 1);
    EXPECT_FALSE(found);
    EXPECT_TRUE(names.Remove("TWO"));
    EXPECT_FALSE(names.Remove("two"));
    EXPECT_EQ(names.GetSize(), 1);
}

TEST(UniqueNames, SuffixesAreAddedAndRaised)
{
    // A present name is changed until it is free. A number of one or two digits after the
    // underscore is raised, other text there is replaced by 1, and a name without a suffix gets
    // _1. A three-digit number is not raised but extended: with N_99 and N_100 present, N_99
    // becomes N_100, which is taken too, and then N_100_1.
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::string text;
        std::string unique;
    } cases[] = {
        {"absent name unchanged", {"Other"}, "N", "N"},
        {"plain name", {"N"}, "N", "N_1"},
        {"next free number", {"N", "N_1", "N_2"}, "N", "N_3"},
        {"suffix that is no number", {"N_x"}, "N_x", "N_1"},
        {"suffix raised", {"N_5"}, "N_5", "N_6"},
        {"two digits to three", {"N_99"}, "N_99", "N_100"},
        {"three digits get a new suffix", {"N_99", "N_100"}, "N_99", "N_100_1"},
        {"N_100 itself", {"N_100"}, "N_100", "N_100_1"},
        {"suffix zero", {"N_0"}, "N_0", "N_1"},
        {"trailing underscore", {"N_"}, "N_", "N_1"},
        {"only an underscore and digit", {"_5"}, "_5", "_6"},
        {"case-insensitive presence", {"LAYER", "layer_1"}, "Layer", "Layer_2"},
    };
    for (const auto& c : cases) {
        CSortedStringArray names(1);
        for (const auto& s : c.present)
            names.AddUnique(s);
        EXPECT_EQ(names.MakeUniqueName(c.text), c.unique) << c.name;
        // Making a name does not add it, so a second call gives the same answer. The result must
        // be absent under the array's own case rule.
        EXPECT_FALSE(names.Contains(names.MakeUniqueName(c.text))) << c.name;
    }
}

TEST(UniqueNames, LongRunsStayUnique)
{
    CSortedStringArray names(0);
    for (int i = 0; i < 250; ++i) {
        // Each round starts again from "Block" and walks past all names in use. The first round
        // returns "Block" itself, the next hundred reach Block_100, and the one after gives
        // Block_100_1.
        const std::string name = names.MakeUniqueName("Block");
        ASSERT_GE(names.AddUnique(name), 0) << name;
    }
    EXPECT_TRUE(names.Contains("Block_99"));
    EXPECT_TRUE(names.Contains("Block_100"));
    EXPECT_TRUE(names.Contains("Block_100_1"));
}

TEST(StringCounts, CountsEachDistinctString)
{
    CStringCountTable table(1);
    EXPECT_EQ(table.Add("pen"), 0);
    // -1 means that no new entry was made, but the repeat is still counted.
    EXPECT_EQ(table.Add("PEN"), -1);
    EXPECT_EQ(table.Add("pen"), -1);
    EXPECT_EQ(table.Add("ink"), 0);
    bool found = false;
    uint32_t count = 0;
    // "ink" was inserted in front, so "pen" moved to index 1; its count of 3 includes the spelling
    // "PEN".
    EXPECT_EQ(table.Find("Pen", found, count), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(table.GetAt(0, count), "ink");
    EXPECT_EQ(count, 1u);
    // An index equal to the size gives an empty text and sets the count to 0, so no stale value is
    // left from the previous call.
    EXPECT_EQ(table.GetAt(2, count), "");
    EXPECT_EQ(count, 0u);
    table.RemoveAll();
    EXPECT_EQ(table.GetSize(), 0);

    CStringCountTable sensitive(0);
    sensitive.Add("pen");
    // With case respected this is a separate entry, sorted before "pen".
    EXPECT_EQ(sensitive.Add("PEN"), 0);
}

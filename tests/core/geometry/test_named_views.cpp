/*
 * Checks when two view rectangles count as the same view, and how a map of named views is edited,
 * written and read. Small helpers append integers, strings and rectangles to a byte vector, which
 * serves both as the expected output of Write and as hand-made, partly damaged input for Read.
 * Reading merges into a map that may already hold views, so the tests fill it beforehand and check
 * what was replaced, what was kept and that a failed read changes nothing.
 */
#include "core/geometry/CNamedObjectMap.h"
#include "core/geometry/CViewRect.h"
#include "platform/base/CMioMemFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A view w wide and h high with its lower-left corner at (x, y).
CRect2D View(double x, double y, double w = 100, double h = 50)
{
    // CRect2D takes left, top, right, bottom, and y grows upwards, so the top is y + h.
    return CRect2D(x, y + h, x + w, y);
}

// Appends the value as it lies in memory, so the type of v sets the number of bytes: the counts
// have to be int32_t to take four.
template <class T>
void Put(std::vector<uint8_t>& bytes, T v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
}

void PutString(std::vector<uint8_t>& bytes, const std::string& s)
{
    Put(bytes, static_cast<int32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

// The order in the block is left, right, bottom, top, which differs from the order of the CRect2D
// constructor.
void PutRect(std::vector<uint8_t>& bytes, const CRect2D& r)
{
    for (double v : {r.left, r.right, r.bottom, r.top})
        Put(bytes, v);
}

}  // namespace

TEST(ViewRect, SameViewWithinFivePercent)
{
    // The shifts of all four edges are added up and compared with the view's size: 3 sideways and
    // 2 up give 3 + 3 + 2 + 2 = 10 of 100, too much. The sum must stay below 5 percent, so exactly
    // 5 of 100 is already another view.
    struct Case {
        const char* name;
        CRect2D a, b;
        bool same;
    } cases[] = {
        {"identical", View(0, 0), View(0, 0), true},
        {"2 sideways, a = 4", View(0, 0), View(2, 0), true},
        {"3 sideways and 2 up, a = 10", View(0, 0), View(3, 2), false},
        {"4.9 of 100", View(0, 0), View(2.45, 0), true},
        {"5 of 100", View(0, 0), View(2.5, 0), false},
        {"both points", CRect2D(1, 1, 1, 1), CRect2D(1, 1, 1, 1.00000001), true},
        {"tiny views far apart", CRect2D(0, 0, 0, 0), CRect2D(5, 5, 5, 5), true},
        {"larger of the two decides", View(0, 0, 10, 10), View(0, 0, 10.25, 10.25), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CViewRect(c.a).IsSameView(CViewRect(c.b)), c.same) << c.name;
        // The order must not matter. In the last case the edges differ by 0.5 in sum, which is 5
        // percent of 10 but only 4.9 percent of 10.25, so measuring by the first view alone would
        // give two answers.
        EXPECT_EQ(CViewRect(c.b).IsSameView(CViewRect(c.a)), c.same) << c.name << " reversed";
    }
}

TEST(NamedViews, AddLookupRemove)
{
    CNamedObjectMap map;
    map.Add("Top", View(0, 0));
    // Adding under an existing name replaces the view, so the count stays at 1 and left becomes 7.
    map.Add("Top", View(7, 0));
    EXPECT_EQ(map.GetCount(), 1u);
    ASSERT_NE(map.Lookup("Top"), nullptr);
    EXPECT_EQ(map.Lookup("Top")->m_rect.left, 7);
    EXPECT_EQ(map.Lookup("top"), nullptr) << "names compare exactly";
    map.Remove("absent");
    map.Remove("Top");
    EXPECT_EQ(map.Lookup("Top"), nullptr);
    map.Add("a", View(1, 1));
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(NamedViews, BlockLayoutAndRoundTrip)
{
    CNamedObjectMap map;
    // The names are added in alphabetical order, so the expected bytes do not tell sorted output
    // from order of insertion.
    map.Add("Dettaglio", View(1, 2, 3, 4));
    map.Add("Intero", View(-5, -6, 70, 80));
    CMioMemFile f;
    EXPECT_TRUE(map.Write(f));

    std::vector<uint8_t> expected;
    PutString(expected, "v1.00");
    Put<int32_t>(expected, 2);
    PutString(expected, "Dettaglio");
    PutRect(expected, View(1, 2, 3, 4));
    PutString(expected, "Intero");
    PutRect(expected, View(-5, -6, 70, 80));
    EXPECT_EQ(std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength()), expected);

    f.SeekToBegin();
    CNamedObjectMap back;
    ASSERT_TRUE(back.Read(f));
    ASSERT_EQ(back.GetCount(), 2u);
    const CRect2D r = back.Lookup("Intero")->m_rect;
    EXPECT_TRUE(r.left == -5 && r.bottom == -6 && r.right == 65 && r.top == 74);
}

TEST(NamedViews, ReadAddsToTheMapAndTheLastViewOfANameWins)
{
    std::vector<uint8_t> bytes;
    PutString(bytes, "v1.00");
    Put<int32_t>(bytes, 2);
    PutString(bytes, "A");
    PutRect(bytes, View(1, 0));
    PutString(bytes, "A");
    PutRect(bytes, View(2, 0));
    CMioMemFile f(bytes, 0);

    CNamedObjectMap map;
    // "A" goes from left 0 to 1 and then to 2 as the block is read; "Kept" is not in the block and
    // survives.
    map.Add("A", View(0, 0));
    map.Add("Kept", View(9, 0));
    ASSERT_TRUE(map.Read(f));
    EXPECT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map.Lookup("A")->m_rect.left, 2);
    EXPECT_NE(map.Lookup("Kept"), nullptr);
}

TEST(NamedViews, NewerVersionIsRefusedWithMessage64033)
{
    std::vector<uint8_t> bytes;
    PutString(bytes, "v1.01");
    Put<int32_t>(bytes, 0);
    CMioMemFile f(bytes, 0);
    CNamedObjectMap map;
    EXPECT_FALSE(map.Read(f));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64033);
    EXPECT_EQ(TestReporter().messages[0].text,
              "The file '' has an invalid format version, you need to get a newer version of ombrix to open it.");
}

TEST(NamedViews, DamagedBlocksFailAndTheMapStays)
{
    // count is the number written into the block, viewsThere the number of views that really
    // follow it.
    struct Case {
        const char* name;
        int32_t count;
        int viewsThere;
        bool cutLast;
    } cases[] = {
        {"count beyond the bytes left", 3, 2, false},
        {"huge count", 0x7FFFFFFF, 1, false},
        {"negative count", -2, 1, false},
        {"last view cut short", 2, 2, true},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        PutString(bytes, "v1.00");
        Put(bytes, c.count);
        for (int i = 0; i < c.viewsThere; ++i) {
            PutString(bytes, std::string("V").append(std::to_string(i)));
            PutRect(bytes, View(i, 0));
        }
        // Leaves 5 of the 8 bytes of the last view's top edge.
        if (c.cutLast)
            bytes.erase(bytes.end() - 3, bytes.end());
        CMioMemFile f(bytes, 0);
        CNamedObjectMap map;
        // Shares its name with the first view in the block, so a view stored before the damage was
        // found would replace the 500.
        map.Add("V0", View(500, 0));
        EXPECT_FALSE(map.Read(f)) << c.name;
        EXPECT_TRUE(f.Failed()) << c.name;
        EXPECT_EQ(map.GetCount(), 1u) << c.name;
        EXPECT_EQ(map.Lookup("V0")->m_rect.left, 500) << c.name;
    }
    EXPECT_TRUE(TestReporter().messages.empty());
}

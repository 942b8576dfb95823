/*
 * Runs the file helpers of the settings layer against real files: wildcard matching, deleting,
 * finding valid and unused names, listing, path conversion, file facts and the extension of a save
 * path. Most disk tests build a small tree below TestHome(), call a function, and then compare its
 * return value and what is left on disk. Several of them use the same folder name and compare the
 * complete content, so each test needs a home folder without leftovers from another. Table-driven
 * tests walk an array of cases and print the case on failure, so a new rule is usually one more
 * row.
 */
#include "core/settings/FileUtils.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates the missing parent folders first, so a test can name a deep path without preparing it.
// An existing file is overwritten, and binary mode keeps the size equal to the length of the
// content.
void Touch(const fs::path& p, const std::string& content = "x")
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// Takes away the write bits of the file alone; its folder stays writable. On POSIX systems
// deleting a file needs rights on the folder, not on the file, so the refusals expected below can
// only come from the helpers looking at the file's own permissions.
void MakeReadOnly(const fs::path& p)
{
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Lists folders, links and hidden entries as well as files. Sorting is needed because
// directory_iterator gives no fixed order; it goes by byte value, so capitals come before small
// letters in the expected lists.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Strings = std::vector<std::string>;

}  // namespace

// --- wildcards -----------------------------------------------------------------------

TEST(MatchFileNamePattern, Cases)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // The pattern must cover the whole name, so "*.vk1" does not take "Part.vk10". A "?" stands
    // for one character, not one byte: the two bytes C3 A9 match a single "?". Case is ignored for
    // accented letters too. A trailing ".*" also accepts a name without any dot, which is why
    // "README" matches "*.*" and "a" matches "a.*", while "ab" does not match "a.*".
    const Case cases[] = {
        {"Part.vk1", "*.vk1", true},
        {"PART.VK1", "*.vk1", true},
        {"Part.vk10", "*.vk1", false},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"\xC3\xA9", "?", true},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},
        {"xaxb", "*a*b", true},
        {"xaxbc", "*a*b", false},
        {"a", "a.*", true},
        {"a.txt", "a.*", true},
        {"ab", "a.*", false},
        {"", "*", true},
        {"a", "", false},
        {"Exch_a.bin", "Exch?a.bin", true},
        {"log.txt", "LOG.TXT", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFileNamePattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// A matcher that tries every split for every star would practically never finish on 5000 equal
// letters with no "b" at the end. No time is measured, so such a matcher shows up as a test that
// hangs. The second call makes sure that a quick answer is still the right one.
TEST(MatchFileNamePattern, ManyStarsOnALongNameEndQuickly)
{
    const std::string name(5000, 'a');
    EXPECT_FALSE(MatchFileNamePattern(name, "*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchFileNamePattern(name + "b", "*a*a*a*a*a*a*a*a*b"));
}

// --- deleting ------------------------------------------------------------------------

TEST(DeleteFilesByPattern, DeletesMatchingFilesOnly)
{
    const fs::path d = TestHome() / "work";
    Touch(d / "a.tmp");
    Touch(d / "B.TMP");
    Touch(d / "keep.txt");
    // The folder's name matches the pattern too, so this entry shows that matching alone is not
    // enough to be deleted.
    fs::create_directories(d / "folder.tmp");
    EXPECT_TRUE(DeleteFilesByPattern(d, "*.tmp"));
    EXPECT_EQ(Names(d), (Strings{"folder.tmp", "keep.txt"}));
}

TEST(DeleteFilesByPattern, ReadOnlyFileStopsTheDeletingAndFails)
{
    const fs::path d = TestHome() / "work";
    for (const char* n : {"a.tmp", "b.tmp", "c.tmp", "d.tmp"})
        Touch(d / n);
    MakeReadOnly(d / "b.tmp");
    // A false result does not mean that nothing changed: files handled before the failure are
    // already gone.
    EXPECT_FALSE(DeleteFilesByPattern(d, "*.tmp"));
    // Entries go in name order: a before the read-only b is gone, everything after stays.
    EXPECT_EQ(Names(d), (Strings{"b.tmp", "c.tmp", "d.tmp"}));
}

TEST(DeleteFilesByPattern, EmptyAndMissingFolders)
{
    // An empty path joined with a name gives a relative name, which would reach into the current
    // folder, so it is refused. A missing folder has nothing to delete and counts as success.
    EXPECT_FALSE(DeleteFilesByPattern(fs::path(), "*.*"));
    EXPECT_TRUE(DeleteFilesByPattern(TestHome() / "missing", "*.*"));
}

// The link matches "*", but it leads to a folder and so is neither deleted nor followed.
// DeleteFolderContents treats such a link differently and removes it.
TEST(DeleteFilesByPattern, LinkToAFolderIsNotAFile)
{
    const fs::path d = TestHome() / "work";
    const fs::path outside = TestHome() / "outside";
    Touch(outside / "precious.txt");
    fs::create_directories(d);
    fs::create_directory_symlink(outside, d / "link");
    EXPECT_TRUE(DeleteFilesByPattern(d, "*"));
    EXPECT_TRUE(fs::is_symlink(d / "link"));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

// With true, only the files directly in the folder go. Subfolders keep their files at every depth,
// here "sub/inner.txt" and "sub/deeper/x.dat".
TEST(DeleteFolderContents, KeepSubfoldersLeavesThemWhole)
{
    const fs::path d = TestHome() / "work";
    Touch(d / "top.txt");
    Touch(d / "sub" / "inner.txt");
    Touch(d / "sub" / "deeper" / "x.dat");
    EXPECT_TRUE(DeleteFolderContents(d, true));
    EXPECT_EQ(Names(d), (Strings{"sub"}));
    EXPECT_TRUE(fs::exists(d / "sub" / "inner.txt"));
    EXPECT_TRUE(fs::exists(d / "sub" / "deeper" / "x.dat"));
}

// With false, hidden files and nested folders go too, but the folder itself stays as an empty one.
// RemoveFolder is the call that takes the folder as well.
TEST(DeleteFolderContents, WithoutKeepingEmptiesTheWholeTree)
{
    const fs::path d = TestHome() / "work";
    Touch(d / "top.txt");
    Touch(d / ".hidden");
    Touch(d / "sub" / "deeper" / "x.dat");
    EXPECT_TRUE(DeleteFolderContents(d, false));
    EXPECT_TRUE(fs::is_directory(d));
    EXPECT_TRUE(Names(d).empty());
}

// The link is deleted as an entry of its own. Descending through it would empty a folder outside
// the tree, which the file "precious.txt" would reveal.
TEST(DeleteFolderContents, RemovesLinksWithoutFollowingThem)
{
    const fs::path d = TestHome() / "work";
    const fs::path outside = TestHome() / "outside";
    Touch(outside / "precious.txt");
    fs::create_directories(d);
    fs::create_directory_symlink(outside, d / "link");
    EXPECT_TRUE(DeleteFolderContents(d, false));
    EXPECT_TRUE(Names(d).empty());
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST(DeleteFolderContents, EmptyFolderTextFails)
{
    EXPECT_FALSE(DeleteFolderContents(fs::path(), false));
}

TEST(RemoveFolder, RemovesTheFolderWithEverythingInIt)
{
    const fs::path d = TestHome() / "work";
    Touch(d / "a.txt");
    Touch(d / "sub" / "b.txt");
    EXPECT_TRUE(RemoveFolder(d));
    EXPECT_FALSE(fs::exists(d));
    // As with deleting by pattern, a folder that is not there is a success and an empty path is a
    // failure.
    EXPECT_TRUE(RemoveFolder(TestHome() / "never-there"));
    EXPECT_FALSE(RemoveFolder(fs::path()));
}

// The locked file lies one level down, so the failure has to travel up from the subfolder to the
// result. Only the survival of that file is checked, not what happens to other content.
TEST(RemoveFolder, ReadOnlyFileInsideFailsAndTheFolderStays)
{
    const fs::path d = TestHome() / "work";
    Touch(d / "sub" / "locked.txt");
    MakeReadOnly(d / "sub" / "locked.txt");
    EXPECT_FALSE(RemoveFolder(d));
    EXPECT_TRUE(fs::exists(d / "sub" / "locked.txt"));
}

// --- names ---------------------------------------------------------------------------

TEST(MakeValidFileName, Cases)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The string is changed in place, one "-" for each refused character, so the eleven characters
    // of the third case give eleven dashes. The dot is refused as well: pass a name without its
    // extension, or "c.d" becomes "c-d". Bytes of accented letters stay as they are, and an empty
    // name becomes "Unnamed".
    const Case cases[] = {
        {"a b:c.d", "a-b-c-d"},
        {"", "Unnamed"},
        {"*:\\|.\"<>/? ", "-----------"},
        {"Part_1-\xC3\xA9", "Part_1-\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        MakeValidFileName(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(MakeUniqueFileName, NumberingSequence)
{
    const fs::path d = TestHome();
    struct Case {
        const char* name;
        // Entries to create before the call; a trailing slash asks for a folder instead of a file.
        Strings existing;
        const char* expected;
    };
    // A free name comes back unchanged. Otherwise a number after the last underscore is continued:
    // Part_99 leads to Part_100. Part_100 itself is not continued but gets a new suffix,
    // Part_100_1, and so does a zero, Name_0_1. Text after the digits is dropped, so Name_5x gives
    // Name_6. Numbers already taken are skipped, and the extension stays at the end.
    const Case cases[] = {
        {"Part.vk1", {}, "Part.vk1"},
        {"Part.vk1", {"Part.vk1"}, "Part_1.vk1"},
        {"Part.vk1", {"Part.vk1", "Part_1.vk1", "Part_2.vk1"}, "Part_3.vk1"},
        {"Part_99.vk1", {"Part_99.vk1"}, "Part_100.vk1"},
        {"Part_100.vk1", {"Part_100.vk1"}, "Part_100_1.vk1"},
        {"Name_.vk1", {"Name_.vk1"}, "Name__1.vk1"},
        {"Name_5x.vk1", {"Name_5x.vk1"}, "Name_6.vk1"},
        {"Name_0.vk1", {"Name_0.vk1"}, "Name_0_1.vk1"},
        {"Debug.vk1", {"Debug.vk1", "Debug_1.vk1"}, "Debug_2.vk1"},
        {"noext", {"noext"}, "noext_1"},
        {"Sub", {"Sub/"}, "Sub_1"},  // a folder of that name counts too
    };
    for (const Case& c : cases) {
        // Each case gets a folder of its own, so files of one case cannot take names in the next.
        // The index comes from the distance between the element and the start of the array, which
        // works only while c is a reference into it.
        const fs::path folder = d / ("case" + std::to_string(&c - cases));
        fs::create_directories(folder);
        for (const std::string& e : c.existing) {
            if (!e.empty() && e.back() == '/')
                fs::create_directories(folder / e.substr(0, e.size() - 1));
            else
                Touch(folder / e);
        }
        EXPECT_EQ(MakeUniqueFileName(folder / c.name), folder / c.expected) << c.name;
    }
}

TEST(MakeUniqueFileName, DanglingLinkCountsAsTaken)
{
    const fs::path d = TestHome();
    // The link points to nothing, so a check that follows links would call the name free. Writing
    // to it would then create the file "nowhere" through the link.
    fs::create_symlink(d / "nowhere", d / "out.nc");
    EXPECT_EQ(MakeUniqueFileName(d / "out.nc"), d / "out_1.nc");
}

// The number is joined straight to the prefix, without an underscore, and counting starts at 1
// even when the plain prefix is free. Strings are compared because the closing slash is part of
// the promised result.
TEST(MakeUniqueFolderName, SmallestFreeNumberWithTrailingSeparator)
{
    const fs::path prefix = TestHome() / "PartStl";
    EXPECT_EQ(MakeUniqueFolderName(prefix).string(), prefix.string() + "1/");
    fs::create_directories(TestHome() / "PartStl1");
    fs::create_directories(TestHome() / "PartStl2");
    EXPECT_EQ(MakeUniqueFolderName(prefix).string(), prefix.string() + "3/");
    // Prefix ending in a separator: folders named by the number alone.
    fs::create_directories(TestHome() / "Temp" / "1");
    // Appending an empty path adds the closing separator, so the prefix is "Temp/". Folder "1"
    // exists there and "2" is the first free one.
    EXPECT_EQ(MakeUniqueFolderName(TestHome() / "Temp" / "").string(), (TestHome() / "Temp").string() + "/2/");
}

// --- listing -------------------------------------------------------------------------

TEST(ListFiles, NamesWithAndWithoutExtension)
{
    const fs::path d = TestHome() / "lib";
    Touch(d / "Part.vk1");
    Touch(d / "other.VK1");
    Touch(d / "note.txt");
    Touch(d / "archive.tar.vk1");
    fs::create_directories(d / "folder.vk1");

    // The entry put in beforehand shows that ListFiles appends to the list and does not clear it,
    // so callers that want a fresh list must empty it themselves.
    Strings names{"already"};
    ListFiles(names, d / "*.vk1", false);
    // The order ignores case, as byte order would put "Part" first. Only the last extension is
    // cut, which leaves "archive.tar", and the folder "folder.vk1" is not listed.
    EXPECT_EQ(names, (Strings{"already", "archive.tar", "other", "Part"}));

    names.clear();
    ListFiles(names, d / "*.vk1", true);
    EXPECT_EQ(names, (Strings{"archive.tar.vk1", "other.VK1", "Part.vk1"}));

    names.clear();
    ListFiles(names, d / "*.*", true);
    EXPECT_EQ(names.size(), 4u);

    names.clear();
    // A missing folder adds nothing and is no error. A path ending in a separator has an empty
    // pattern, which matches no name.
    ListFiles(names, TestHome() / "missing" / "*.*", true);
    ListFiles(names, d / "", true);
    EXPECT_TRUE(names.empty());
}

TEST(ListSubfolders, FoldersOnlyWithoutDotEntries)
{
    const fs::path d = TestHome() / "lib";
    fs::create_directories(d / "Alpha");
    fs::create_directories(d / "beta");
    Touch(d / "file.txt");
    Strings names;
    // The last part of the path is the pattern and the rest is the folder to search, as in
    // ListFiles.
    ListSubfolders(names, d / "*");
    EXPECT_EQ(names, (Strings{"Alpha", "beta"}));
    names.clear();
    ListSubfolders(names, d / "b*");
    EXPECT_EQ(names, (Strings{"beta"}));
}

// --- relative and absolute paths ------------------------------------------------------

TEST(MakeRelativePath, Cases)
{
    struct Case {
        const char* name;
        const char* target;
        const char* base;
        const char* expected;
        bool made;
    };
    // The base is a file, so its last part is dropped and the way starts in its folder: from /a/b,
    // the target /x/y/img.png needs two steps up, "../../x/y/img.png". Targets below the base
    // folder start with "./". The last part of the target always counts as a file name, hence
    // "../b" for the base folder itself. No path is made when only one side is absolute, or when
    // the way back would need the unknown name of the current folder; the target then comes back
    // unchanged.
    const Case cases[] = {
        {"same folder", "/a/b/img.png", "/a/b/draw.vk1", "./img.png", true},
        {"subfolder", "/a/b/sub/img.png", "/a/b/draw.vk1", "./sub/img.png", true},
        {"sibling folder", "/a/c/img.png", "/a/b/draw.vk1", "../c/img.png", true},
        {"far apart", "/x/y/img.png", "/a/b/draw.vk1", "../../x/y/img.png", true},
        {"base at root", "/a/img.png", "/draw.vk1", "./a/img.png", true},
        {"target is the base folder", "/a/b", "/a/b/draw.vk1", "../b", true},
        {"unnormalised input", "/a/./c/../c/img.png", "/a//b/draw.vk1", "../c/img.png", true},
        {"both relative", "a/c/img.png", "a/b/draw.vk1", "../c/img.png", true},
        {"absolute and relative", "/a/img.png", "b/draw.vk1", "/a/img.png", false},
        {"relative and absolute", "a/img.png", "/b/draw.vk1", "a/img.png", false},
        {"base climbs out of a relative start", "y/img.png", "../x/draw.vk1", "y/img.png", false},
        {"empty target", "", "/a/draw.vk1", "", false},
        {"empty base", "/a/img.png", "", "/a/img.png", false},
    };
    for (const Case& c : cases) {
        // The old content shows that the result is overwritten in the failing cases too, even with
        // an empty path.
        fs::path result = "garbage";
        EXPECT_EQ(MakeRelativePath(c.target, result, c.base), c.made) << c.name;
        EXPECT_EQ(result.string(), c.expected) << c.name;
    }
}

TEST(MakeAbsolutePath, Cases)
{
    struct Case {
        const char* name;
        const char* relative;
        const char* base;
        const char* expected;
    };
    // The base again names a file, and its folder is the starting point. Backslashes in the stored
    // text count as separators, although they are ordinary characters in a POSIX path. Steps above
    // the root are dropped, and an absolute input ignores the base.
    const Case cases[] = {
        {"current folder", "./img.png", "/a/b/draw.vk1", "/a/b/img.png"},
        {"parent folder", "../c/img.png", "/a/b/draw.vk1", "/a/c/img.png"},
        {"plain name", "img.png", "/a/b/draw.vk1", "/a/b/img.png"},
        {"stored with backslashes", "..\\c\\img.png", "/a/b/draw.vk1", "/a/c/img.png"},
        {"above the root stays at root", "../../../img.png", "/a/draw.vk1", "/img.png"},
        {"already absolute", "/x/img.png", "/a/b/draw.vk1", "/x/img.png"},
    };
    for (const Case& c : cases) {
        fs::path result;
        EXPECT_TRUE(MakeAbsolutePath(c.relative, result, c.base)) << c.name;
        EXPECT_EQ(result.string(), c.expected) << c.name;
    }
    // An empty input fails and also clears the result, so no old path is left in it.
    fs::path result = "garbage";
    EXPECT_FALSE(MakeAbsolutePath(fs::path(), result, "/a/draw.vk1"));
    EXPECT_TRUE(result.empty());
    // A relative base is taken from the current folder.
    EXPECT_TRUE(MakeAbsolutePath("img.png", result, "sub/draw.vk1"));
    EXPECT_EQ(result, (fs::current_path() / "sub" / "img.png").lexically_normal());
}

TEST(RelativeAndAbsolutePaths, RoundTripGivesTheTargetBack)
{
    // The targets are absolute and already normalised, so the strings can be compared directly.
    // /a/bb against the base folder /a/b checks that whole folder names are compared, not just
    // their common first letters.
    const char* targets[] = {"/a/b/img.png", "/a/b/c/d/img.png", "/img.png", "/x/y/z.dxf", "/a/bb/img.png"};
    const char* bases[] = {"/a/b/draw.vk1", "/a/draw.vk1", "/q/r/s/t.vk1", "/draw.vk1"};
    for (const char* t : targets) {
        for (const char* b : bases) {
            fs::path rel, back;
            ASSERT_TRUE(MakeRelativePath(t, rel, b)) << t << " from " << b;
            ASSERT_TRUE(MakeAbsolutePath(rel, back, b)) << rel;
            EXPECT_EQ(back.string(), t) << "via " << rel << " from " << b;
        }
    }
}

// --- file facts ----------------------------------------------------------------------

TEST(GetFileLength, SizeOrZero)
{
    Touch(TestHome() / "five.bin", "12345");
    Touch(TestHome() / "empty.bin", "");
    EXPECT_EQ(GetFileLength(TestHome() / "five.bin"), 5u);
    EXPECT_EQ(GetFileLength(TestHome() / "empty.bin"), 0u);
    EXPECT_EQ(GetFileLength(TestHome() / "missing.bin"), 0u);
    EXPECT_EQ(GetFileLength(TestHome()), 0u);
}

TEST(GetFileModifiedTime, SecondsSince1970)
{
    const fs::path p = TestHome() / "t.txt";
    Touch(p);
    // The file clock may count from another start than 1970, so the time is converted with
    // from_sys before it is set on the file.
    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1700000000));
    fs::last_write_time(p, std::chrono::file_clock::from_sys(when));
    int64_t t = 0;
    ASSERT_TRUE(GetFileModifiedTime(p, t));
    EXPECT_EQ(t, 1700000000);
    // Beyond 2038 the time is not cut to 32 bits.
    fs::last_write_time(p,
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(4102444800))));
    ASSERT_TRUE(GetFileModifiedTime(p, t));
    EXPECT_EQ(t, 4102444800);
    EXPECT_FALSE(GetFileModifiedTime(TestHome() / "missing", t));
    // A folder has a modification time, so this succeeds where GetFileLength gives 0.
    EXPECT_TRUE(GetFileModifiedTime(TestHome(), t));
}

TEST(GetSavePathWithFilterExt, Cases)
{
    struct Case {
        const char* name;
        const char* chosen;
        const char* filter;
        const char* expected;
    };
    // The extension comes from the first pattern in the filter: "*.jpg;*.jpeg" gives .jpg, and in
    // "PNG image (*.png)" the closing bracket is left out. It replaces only the last extension of
    // the path, or is added if there is none. A wildcard in the extension, a filter without one,
    // or a path without a file name leaves the path as chosen.
    const Case cases[] = {
        {"typed extension replaced", "/d/picture.jpg", "*.png", "/d/picture.png"},
        {"wildcard extension keeps the path", "/d/picture.jpg", "*.*", "/d/picture.jpg"},
        {"no extension in filter", "/d/picture.jpg", "*", "/d/picture.jpg"},
        {"question mark in extension", "/d/picture.jpg", "*.ds?", "/d/picture.jpg"},
        {"no typed extension", "/d/picture", "*.png", "/d/picture.png"},
        {"first of several patterns", "/d/picture", "*.jpg;*.jpeg", "/d/picture.jpg"},
        {"whole filter text", "/d/picture.x", "PNG image (*.png)", "/d/picture.png"},
        {"only the last extension goes", "/d/archive.tar.gz", "*.zip", "/d/archive.tar.zip"},
        {"no file name", "/d/", "*.png", "/d/"},
        {"empty filter", "/d/picture.jpg", "", "/d/picture.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSavePathWithFilterExt(c.chosen, c.filter).string(), c.expected) << c.name;
}

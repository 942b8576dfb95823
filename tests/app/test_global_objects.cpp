/*
 * Checks that GetGlobalObjects gives null outside the life of a CGlobalObjects and that object's
 * address within it. A newly made object is also checked for empty paths and texts and for program
 * fonts that are not installed.
 */
#include "app/CGlobalObjects.h"

#include <gtest/gtest.h>

TEST(GlobalObjects, EmptyAtConstructionAndReachableWhileTheyLive)
{
    EXPECT_EQ(GetGlobalObjects(), nullptr);
    {
        CGlobalObjects globals;
        EXPECT_EQ(GetGlobalObjects(), &globals);
        EXPECT_TRUE(globals.m_folders.documents.empty());
        EXPECT_TRUE(globals.m_folders.parts3D.empty());
        EXPECT_TRUE(globals.m_helpContextFile.empty());
        EXPECT_TRUE(globals.m_helpFile.empty());
        EXPECT_TRUE(globals.m_dateFormat.empty());
        EXPECT_TRUE(globals.m_programTitle.empty());
        ASSERT_EQ(globals.m_styleCaptions.size(), 6u);
        for (const std::string& caption : globals.m_styleCaptions)
            EXPECT_TRUE(caption.empty());
        EXPECT_TRUE(globals.m_errorLog.empty());
        EXPECT_FALSE(globals.m_programFonts.IsInstalled());
    }
    // The inner block has ended the object's life, so the pointer must be null again.
    EXPECT_EQ(GetGlobalObjects(), nullptr);
}

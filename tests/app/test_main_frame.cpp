/*
 * Checks that a shown main frame carries its title and has an MDI area without windows at its
 * centre.
 */
#include "app/CMainFrame.h"

#include <QMdiArea>
#include <gtest/gtest.h>

TEST(MainFrame, HasItsTitleAndAnEmptyMdiArea)
{
    CMainFrame frame("Ombrix");
    frame.show();
    EXPECT_EQ(frame.windowTitle(), "Ombrix");
    ASSERT_NE(frame.MdiArea(), nullptr);
    EXPECT_EQ(frame.centralWidget(), frame.MdiArea());
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
}

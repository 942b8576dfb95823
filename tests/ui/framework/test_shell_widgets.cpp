/*
 * Checks small widget helpers: refilling a percent combo must keep its choice, fitting a window
 * must cope with null pointers, and turning off word wrap must spare taller labels.
 */
#include "ui/framework/ShellWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <gtest/gtest.h>

// --- shell widgets ---------------------------------------------------------------------

TEST(ShellWidgets, PercentComboKeepsItsSelection)
{
    QComboBox combo;
    FillPercentCombo(&combo);
    EXPECT_EQ(combo.count(), 29);
    // A first fill selects nothing; only an earlier choice is restored by the second one.
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setCurrentText("45%");
    combo.setCurrentIndex(combo.findText("45%"));
    FillPercentCombo(&combo);
    EXPECT_EQ(combo.currentText().toStdString(), "45%");
    EXPECT_EQ(combo.itemText(28).toStdString(), "100%");
}

TEST(ShellWidgets, FitWindowAndNoWrap)
{
    // Must simply return when given no window and no frame.
    FitWindowToMainFrame(nullptr, 0.5, nullptr);
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    QWidget child;
    FitWindowToMainFrame(&child, 0.5, &main);
    EXPECT_GT(child.width(), 0);
    EXPECT_GT(child.height(), 0);

    QWidget dialog;
    auto* shortLabel = new QLabel("one line", &dialog);
    shortLabel->setWordWrap(true);
    shortLabel->setGeometry(0, 0, 100, 15);
    auto* tallLabel = new QLabel("tall", &dialog);
    tallLabel->setWordWrap(true);
    tallLabel->setGeometry(0, 20, 100, 40);
    // Height decides: the label of 15 loses its wrapping, the one of 40 keeps it.
    SetStaticNoWrap(&dialog);
    EXPECT_FALSE(shortLabel->wordWrap());
    EXPECT_TRUE(tallLabel->wordWrap());

    EXPECT_EQ(GetVScrollBarWidth(), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1);
    EXPECT_EQ(GetHScrollBarHeight(), GetVScrollBarWidth());
}

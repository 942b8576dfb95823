#pragma once
// The fixture font for pictures drawn by the painter device: the text layout
// measures and outlines texts with it, and the device draws them in its face.

#include "tests/support/FixtureTextFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <filesystem>
#include <string>

// While alive, the text layout reads the fixture font (when `servicesReady`);
// `face` is the family the painter knows it by, empty when Qt could not load it.
class FixtureFontScope {
public:
    FixtureFontScope() : servicesReady(m_fonts.ready)
    {
        const QStringList families = QFontDatabase::applicationFontFamilies(
            QFontDatabase::addApplicationFont(QString::fromStdString(FixtureFontFile().string())));
        if (!families.isEmpty())
            face = families.front().toStdString();
    }
    FixtureFontScope(const FixtureFontScope&) = delete;
    FixtureFontScope& operator=(const FixtureFontScope&) = delete;

private:
    FixtureTextFonts m_fonts;

public:
    bool servicesReady = false;
    std::string face;
};

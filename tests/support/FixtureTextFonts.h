#pragma once
// The fixture font (tests/data/fonts/DejaVuSans.ttf) as the only font of the
// text layout: while a scope is alive, texts are measured and outlined with it.

#include "core/model/entities/TextLayout.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

inline std::filesystem::path FixtureFontFile()
{
    return TestDataFolder() / "fonts" / "DejaVuSans.ttf";
}

class FixtureTextFonts {
public:
    FixtureTextFonts()
    {
        static CFreeTypeFontService fonts(false);
        static CFreeTypeOutlineService outlines(false);
        static const bool added = fonts.AddFontFile(FixtureFontFile()) && outlines.AddFontFile(FixtureFontFile());
        ready = added;
        if (ready) {
            SetTextFontService(&fonts);
            SetTextOutlineService(&outlines);
        }
    }
    ~FixtureTextFonts()
    {
        SetTextFontService(nullptr);
        SetTextOutlineService(nullptr);
    }
    FixtureTextFonts(const FixtureTextFonts&) = delete;
    FixtureTextFonts& operator=(const FixtureTextFonts&) = delete;

    bool ready = false;
};

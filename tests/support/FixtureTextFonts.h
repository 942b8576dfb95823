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
        static const bool added = Fonts().AddFontFile(FixtureFontFile()) && Outlines().AddFontFile(FixtureFontFile());
        ready = added;
        if (ready) {
            SetTextFontService(&Fonts());
            SetTextOutlineService(&Outlines());
        }
    }
    ~FixtureTextFonts()
    {
        SetTextFontService(nullptr);
        SetTextOutlineService(nullptr);
    }
    FixtureTextFonts(const FixtureTextFonts&) = delete;
    FixtureTextFonts& operator=(const FixtureTextFonts&) = delete;

    // The services the scope installs: the fixture is the only font of both,
    // every face finds it. Tests measure with them as the layout does.
    static CFreeTypeFontService& Fonts()
    {
        static CFreeTypeFontService service(false);
        return service;
    }
    static CFreeTypeOutlineService& Outlines()
    {
        static CFreeTypeOutlineService service(false);
        return service;
    }

    bool ready = false;
};

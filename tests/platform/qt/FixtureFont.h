#pragma once
// The fixture font for pictures drawn by the painter device: the text layout
// measures and outlines texts with it, and the device draws them in its face.

#include "core/model/entities/TextLayout.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "tests/support/TestSupport.h"

#include <QFontDatabase>
#include <QStringList>

#include <filesystem>
#include <string>

// While alive, the text layout reads the fixture font (when `servicesReady`);
// `face` is the family the painter knows it by, empty when Qt could not load it.
class FixtureFontScope {
public:
    FixtureFontScope()
    {
        const std::filesystem::path file = TestDataFolder() / "fonts" / "DejaVuSans.ttf";
        static CFreeTypeFontService fonts(false);
        static CFreeTypeOutlineService outlines(false);
        static const bool added = fonts.AddFontFile(file) && outlines.AddFontFile(file);
        servicesReady = added;
        if (servicesReady) {
            SetTextFontService(&fonts);
            SetTextOutlineService(&outlines);
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(
            QFontDatabase::addApplicationFont(QString::fromStdString(file.string())));
        if (!families.isEmpty())
            face = families.front().toStdString();
    }
    ~FixtureFontScope()
    {
        SetTextFontService(nullptr);
        SetTextOutlineService(nullptr);
    }
    FixtureFontScope(const FixtureFontScope&) = delete;
    FixtureFontScope& operator=(const FixtureFontScope&) = delete;

    bool servicesReady = false;
    std::string face;
};

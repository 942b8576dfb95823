#include "ui/views/ViewBitmap.h"

std::optional<StaticBitmapChoice> CreateStaticBitmap(int clientWidth, int clientHeight, double factor,
                                                     const ViewBitmapMaker& make)
{
    for (int attempt = 0; attempt < kStaticBitmapAttempts && factor >= 1.0; ++attempt) {
        const int w = static_cast<int>(clientWidth * factor), h = static_cast<int>(clientHeight * factor);
        if (std::unique_ptr<CViewBitmap> bitmap = make(w, h))
            return StaticBitmapChoice{std::move(bitmap), factor};
        factor *= kStaticBitmapShrink;
    }
    return std::nullopt;
}

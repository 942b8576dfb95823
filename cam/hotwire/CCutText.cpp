/*
 * Makes one text entity for each non-empty line and then breaks the texts up, so that the drawing
 * handed out holds letters and no text entity. The settings go to and from a settings file, where
 * a marker stands in for each line break. Numbers are taken from the file as they are; the limits
 * on width and slant apply when the drawing is built.
 */
#include "cam/hotwire/CCutText.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Read and Write share these spellings; changing one would leave the values already stored under
// it unread.
constexpr const char* kFontSection = "Font";
constexpr const char* kTextSection = "Testo";
constexpr const char* kOptionsSection = "Ozioni";
constexpr double kMinWidthFactor = 0.1;
constexpr double kMaxWidthFactor = 20.0;
constexpr double kMaxSlant = std::numbers::pi / 3;
// Lines are this many text heights apart (times the Y spacing).
constexpr double kLinePitch = 1.5;
constexpr int32_t kLeftAlignment = 2;
// The preview grid shows at most this many steps over its height.
constexpr double kMaxGridSteps = 50.0;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or it would be found
    // without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void CutTextSettings::Read(const IniFilePath& store)
{
    backwards = store.IniReadInt(kFontSection, "InvertitoX", 0) != 0;
    upsideDown = store.IniReadInt(kFontSection, "InvertitoY", 0) != 0;
    fontName = store.IniReadString(kFontSection, "FontName", "Arial");
    const std::string style = store.IniReadString(kFontSection, "FontStyle", kCutTextStyleNames[0]);
    fontStyle = 0;
    for (int i = 0; i < 4; ++i)
        if (style == kCutTextStyleNames[i])
            fontStyle = i;
    height = store.IniReadDouble(kFontSection, "Altezza", 50.0);
    widthFactor = store.IniReadDouble(kFontSection, "WidthFactor", 1.0);
    obliqueAngle = store.IniReadDouble(kFontSection, "AngoloInclinazione", 0.0);
    spacingX = store.IniReadDouble(kFontSection, "DXPerc", 1.0);
    spacingY = store.IniReadDouble(kFontSection, "DYPerc", 1.0);
    text = RestoreCutText(store.IniReadString(kTextSection, "Testo", "Demo text"));
    showGrid = store.IniReadInt(kOptionsSection, "Grid", 0) != 0;
}

bool CutTextSettings::Write(const IniFilePath& store) const
{
    bool ok = store.IniWriteInt(kFontSection, "InvertitoX", backwards ? 1 : 0);
    // The write stands before "&& ok" so that it is still tried after an earlier one has failed.
    ok = store.IniWriteInt(kFontSection, "InvertitoY", upsideDown ? 1 : 0) && ok;
    ok = store.IniWriteString(kFontSection, "FontName", fontName) && ok;
    ok = store.IniWriteString(kFontSection, "FontStyle", kCutTextStyleNames[std::clamp(fontStyle, 0, 3)]) && ok;
    ok = store.IniWriteDouble(kFontSection, "Altezza", height) && ok;
    ok = store.IniWriteDouble(kFontSection, "WidthFactor", widthFactor) && ok;
    ok = store.IniWriteDouble(kFontSection, "AngoloInclinazione", obliqueAngle) && ok;
    ok = store.IniWriteDouble(kFontSection, "DXPerc", spacingX) && ok;
    ok = store.IniWriteDouble(kFontSection, "DYPerc", spacingY) && ok;
    ok = store.IniWriteString(kTextSection, "Testo", StoreCutText(text)) && ok;
    ok = store.IniWriteInt(kOptionsSection, "Grid", showGrid ? 1 : 0) && ok;
    return ok;
}

double ClampCutTextWidthFactor(double factor)
{
    // Written as a negation so that NaN also ends up at the lower limit.
    if (!(factor > kMinWidthFactor))
        return kMinWidthFactor;
    return factor < kMaxWidthFactor ? factor : kMaxWidthFactor;
}

double ClampCutTextSlant(double radians)
{
    // Infinities and NaN give an upright text; clamping alone would turn an infinity into 60
    // degrees and let NaN through.
    if (!std::isfinite(radians))
        return 0.0;
    return std::clamp(radians, -kMaxSlant, kMaxSlant);
}

std::vector<std::string> SplitCutTextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        std::size_t end = lf;
        // Without the first test an empty line would look at the character before its own start.
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    // A closing LF adds no empty line: "A\r\n\nB\n" gives A, an empty line and B.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string StoreCutText(const std::string& text)
{
    // CR LF pairs go first; the other way round a CR would stay in front of each marker.
    return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\n", kStoredLineBreak);
}

std::string RestoreCutText(const std::string& stored)
{
    return ReplaceAll(stored, kStoredLineBreak, "\n");
}

std::unique_ptr<CCadDrawing> BuildCutTextDrawing(const CutTextSettings& settings)
{
    auto drawing = std::make_unique<CCadDrawing>();
    drawing->Attach(std::string(), std::make_unique<CQVKCurves>());
    CQVKCurves& curves = *drawing->GetCurves();
    CTextStyle style;
    style.fontFace = settings.fontName;
    style.fontStyle = static_cast<uint8_t>(std::clamp(settings.fontStyle, 0, 3));
    style.height = static_cast<float>(settings.height);
    style.backwards = settings.backwards ? 1 : 0;
    style.upsideDown = settings.upsideDown ? 1 : 0;
    style.widthFactor = static_cast<float>(ClampCutTextWidthFactor(settings.widthFactor));
    style.obliqueAngle = static_cast<float>(ClampCutTextSlant(settings.obliqueAngle));
    double y = 0.0;
    for (const std::string& line : SplitCutTextLines(settings.text)) {
        if (!line.empty()) {
            CCurve* text = curves.AddNewCurve(nullptr);
            text->CutAttributes().letterSpacing = settings.spacingX;
            TextParams params;
            params.content = line;
            params.insertPoint = CPoint2D(0.0, y);
            params.angle = 0.0;
            params.height = settings.height;
            params.alignment = kLeftAlignment;
            params.style = &style;
            MakeText(*text, params);
        }
        // Empty lines step down too: height 50 with spacing 1 puts the lines at 0, -75, -150 and
        // so on.
        y -= settings.height * settings.spacingY * kLinePitch;
    }
    // Each text gives way to its letters.
    for (int i = 0; i < curves.GetSize();) {
        CCurve* c = curves.GetAt(i);
        // The index moves on only past entities that are no text, which includes the letters added
        // to this same collection. After a removal the next entity has slid into place i, so i
        // stays.
        if (c->kind != CurveKind::Text) {
            ++i;
            continue;
        }
        // The letters must be made before their text is removed, and the removal counts on the
        // text still standing at index i.
        Explode(*c, &curves, nullptr, 0);
        curves.RemoveCurveAt(i);
    }
    curves.RecalcExtents(false);
    return drawing;
}

double CutTextGridStep(double visibleHeight)
{
    double step = 1.0;
    // A height of 50 keeps step 1, 51 gives 10 and 600 gives 100. The finite test keeps an
    // infinite height from driving the step to infinity.
    while (std::isfinite(visibleHeight) && visibleHeight / step > kMaxGridSteps)
        step *= 10.0;
    return step;
}

bool CutTextHasGroupedLetters(const CQVKCurves& letters)
{
    // Only neighbours are compared, so the pieces of a group must stand next to each other to be
    // found; fewer than two entities give false.
    for (int i = 1; i < letters.GetSize(); ++i)
        if (letters.GetAt(i)->GetCutAttributes().partTag == letters.GetAt(i - 1)->GetCutAttributes().partTag)
            return true;
    return false;
}

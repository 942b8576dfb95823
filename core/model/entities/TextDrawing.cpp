// Drawing single-line texts, attributes and texts along paths on a drawing
// context: too small ones as their box or path, the others in the style's
// font, with underlined runs, spread characters and the checkerboard fill of
// selected texts.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/Encoding.h"

#include <cmath>

namespace {

// Texts along paths are drawn as their path below this many pixels of height,
// whatever the context's minimum.
constexpr int32_t kMinCurvedTextPixels = 8;
constexpr double kTextTolerance = 1e-7;
constexpr std::string_view kUnderlineCode = "%%u";

// The content and style pointers borrow from the entity's own record, so a view must not outlive
// that record or a change that replaces it; the other fields are copies.
struct TextFieldsView {
    const std::string* content = nullptr;
    CPoint2D anchor;
    double angle = 0.0;
    double width = 0.0;
    int32_t alignment = 0;
    const CTextStyle* style = nullptr;
};

// The anchor comes from alignPoint, not from the insertion point, because the layout stores there
// the point at which output starts. A kind or record that does not fit yields no view, and
// DrawText then draws nothing.
std::optional<TextFieldsView> FieldsOf(const CCurve& c)
{
    if (c.kind == CurveKind::Text) {
        if (const CTextData* d = c.GetTextData())
            return TextFieldsView{&d->content, d->alignPoint, d->angle, d->width, d->alignment, &d->style};
    } else if (c.kind == CurveKind::Attribute) {
        if (const CAttributeData* a = c.GetAttributeData())
            return TextFieldsView{&a->value, a->alignPoint, a->angle, a->width, a->alignment, &a->style};
    }
    return std::nullopt;
}

// The device alignment of a single-line text. Underlined texts are output run
// by run from their left end, which the layout has moved the anchor to.
TextAlign SetTextAlignFlags(int32_t code, bool underline)
{
    TextAlign a;
    a.vertical = TextVAlign::Baseline;
    a.horizontal = TextHAlign::Left;
    // Codes 4, 10, 11 and 12 need no vertical flag of their own: the layout has already shifted
    // the anchor below the insertion point by part of the ascent, so they are output on the
    // baseline like the default codes.
    switch (code) {
    case 3:
    case 4:
    case 11: a.horizontal = TextHAlign::Center; break;
    case 5:
    case 12: a.horizontal = TextHAlign::Right; break;
    case 7: a.vertical = TextVAlign::Top; break;
    case 8:
        a.vertical = TextVAlign::Top;
        a.horizontal = TextHAlign::Center;
        break;
    case 9:
        a.vertical = TextVAlign::Top;
        a.horizontal = TextHAlign::Right;
        break;
    case 13: a.vertical = TextVAlign::Bottom; break;
    case 14:
        a.vertical = TextVAlign::Bottom;
        a.horizontal = TextHAlign::Center;
        break;
    case 15:
        a.vertical = TextVAlign::Bottom;
        a.horizontal = TextHAlign::Right;
        break;
    default: break;
    }
    if (underline)
        a.horizontal = TextHAlign::Left;
    return a;
}

// Each character of a curved text is placed by the middle of its width on the path, so the
// horizontal alignment is centred for every code. Only codes 7 to 9 hang from the top; other
// vertical shifts are already in the glyph positions.
TextAlign SetCurvedTextAlignFlags(int32_t code)
{
    TextAlign a;
    a.horizontal = TextHAlign::Center;
    a.vertical = (code >= 7 && code <= 9) ? TextVAlign::Top : TextVAlign::Baseline;
    return a;
}

// One output, or with "%%u" codes the runs between them, underline switched
// on and off at each code.
void OutputTextRuns(CDrawContext& dc, int32_t x, int32_t y, std::string_view content)
{
    IRenderDevice& dev = *dc.device;
    if (content.find(kUnderlineCode) == std::string_view::npos) {
        dev.TextOut(x, y, content);
        return;
    }
    // With the current position updated by each output, a run starts where the one before it
    // ended, so no run has to be measured. The alignment found here is put back at the end.
    const TextAlign previous = dev.GetTextAlign();
    TextAlign running = previous;
    running.updateCurrentPosition = true;
    dev.SetTextAlign(running);
    dev.MoveTo(x, y);
    bool underline = false;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t code = content.find(kUnderlineCode, start);
        // For "ab%%ucd%%uef" the parts are "ab", "cd" and "ef", and only "cd" is underlined. A
        // code at the very start gives an empty first part, which is not output, and the switch
        // then takes effect for the text after it.
        const std::string_view part =
            content.substr(start, code == std::string_view::npos ? content.npos : code - start);
        if (!first) {
            underline = !underline;
            dc.SetFontUnderline(underline);
        }
        if (!part.empty())
            dev.TextOut(x, y, part);
        first = false;
        if (code == std::string_view::npos)
            break;
        start = code + kUnderlineCode.size();
    }
    // An odd number of codes leaves the underline on after the last run, so it is switched off
    // here in either case.
    dc.SetFontUnderline(false);
    dev.SetTextAlign(previous);
}

// Closes the path of the glyphs drawn since SaveDC, clips to it and fills the
// entity's extents grown by the text height with the checkerboard.
void FillSelectedTextPattern(CCurve& c, CDrawContext& dc, int saved, double grow)
{
    IRenderDevice& dev = *dc.device;
    dev.EndPath();
    // Without a clip path nothing is filled, since the pattern would cover the whole box instead
    // of the glyphs. The saved state is restored on both ways out, which also drops the clip and
    // the brush.
    if (dev.SelectClipPath()) {
        CRect2D box = c.GetExtents();
        box.Inflate(grow, grow);
        const CDeviceRect r = dc.mapping->WorldToDevice(box);
        dev.SetBrush(Brush::Hatch(kCheckerPattern));
        dev.PatBlt(DeviceRect{r.left, r.top, r.right, r.bottom}, PatternOp::PatCopy);
    }
    dev.RestoreDC(saved);
}

}  // namespace

void DrawText(CCurve& c, CDrawContext& dc)
{
    const auto f = FieldsOf(c);
    if (!f || !dc.device || !dc.mapping)
        return;
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    const CTextStyle& style = *f->style;
    // Path 1 is the box that LayoutText built, so a text too small to read, or a context without
    // glyphs, still shows its place and size.
    if (m.LengthToDevice(style.height) < dc.minimumTextHeight || !dc.glyphs) {
        c.DrawPathCached(dc, c.GetPath(1));
        return;
    }
    const std::string& content = *f->content;
    if (!dc.SelectFont(style, content))
        return;  // too tall for a font: not drawn at all
    dev.SetTextColor(dc.GetEntityColor(c));
    dev.SetTextAlign(SetTextAlignFlags(f->alignment, HasUnderlineCodes(content)));
    const bool selected = c.IsSelected() && dc.selectionPattern;
    int saved = 0;
    if (selected) {
        saved = dev.SaveDC();
        dev.BeginPath();
    }
    bool spaced = false;
    int32_t previousExtra = 0;
    const std::size_t count = CountUtf8Characters(RemoveUnderlineCode(content));
    if (f->alignment == static_cast<int32_t>(TextAlignment::Expand) && count >= 2) {
        // The extra spacing is set to 0 first so that the extent is the natural one; the returned
        // value is restored after the output. With 8 characters, an extent of 79 and a target of
        // 100 pixels, each gap grows by 21 / 7 = 3. At least two characters are required because
        // the division is by count - 1.
        previousExtra = dev.SetTextCharacterExtra(0);
        const int32_t extent = dev.GetTextExtent(RemoveUnderlineCode(content)).cx;
        const int32_t target = m.LengthToDevice(f->width);
        dev.SetTextCharacterExtra(
            static_cast<int32_t>(std::trunc(static_cast<double>(target - extent) / static_cast<double>(count - 1))));
        spaced = true;
    }
    const bool plain = std::abs(style.obliqueAngle) <= kTextTolerance && std::abs(f->angle) <= kTextTolerance &&
                       std::abs(style.widthFactor - 1.0) <= kTextTolerance && !style.backwards && !style.upsideDown;
    if (plain) {
        OutputTextRuns(dc, m.ToDeviceX(f->anchor.x), m.ToDeviceY(f->anchor.y), content);
    } else {
        // The style is lent to the context just for building the transform and is cleared at once,
        // so the context keeps no pointer into the entity. The transform carries the anchor, hence
        // the output at 0, 0.
        dc.currentTextStyle = &style;
        dc.SetTextTransform(f->anchor.x, f->anchor.y, f->angle);
        dc.currentTextStyle = nullptr;
        OutputTextRuns(dc, 0, 0, content);
        dc.ResetTransform();
    }
    if (spaced)
        dev.SetTextCharacterExtra(previousExtra);
    if (selected)
        FillSelectedTextPattern(c, dc, saved, style.height);
}

// Answers whether the entity is a curved text with a record, not whether something was drawn. A
// null context is allowed and only lays the characters.
bool DrawCurvedText(CCurve& c, CDrawContext* dc)
{
    const CTextData* d = c.kind == CurveKind::MultilineText ? c.GetTextData() : nullptr;
    if (!d)
        return false;
    if (dc) {
        if (!dc->device || !dc->mapping)
            return true;
        if (dc->mapping->LengthToDevice(d->style.height) < kMinCurvedTextPixels || !dc->glyphs) {
            c.DrawPathCached(*dc, c.GetPath(1));
            return true;
        }
    }
    BuildCurvedTextGlyphs(c);
    if (!dc || !c.primitives)
        return true;
    IRenderDevice& dev = *dc->device;
    if (!dc->SelectFont(d->style, d->content))
        return true;
    dev.SetTextColor(dc->GetEntityColor(c));
    dev.SetTextAlign(SetCurvedTextAlignFlags(d->alignment));
    const bool selected = c.IsSelected();
    int saved = 0;
    if (selected) {
        // The path is drawn before BeginPath; drawn later it would become part of the clip path
        // that the checkerboard fills.
        CCurve::DrawPath(dev, *dc->mapping, c.GetPath(1));
        saved = dev.SaveDC();
        dev.BeginPath();
    }
    dc->currentTextStyle = &d->style;
    c.primitives->Draw(*dc, &c);
    dc->currentTextStyle = nullptr;
    dc->ResetTransform();
    if (selected)
        FillSelectedTextPattern(c, *dc, saved, d->style.height);
    return true;
}

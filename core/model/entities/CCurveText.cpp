// The CCurve members that lay text out: apart from CCurve.cpp, which the text
// layout builds on.
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/COpzioni.h"

void CCurve::MakeAttribute(const std::string& tag, const std::string& prompt, const std::string& value,
                           uint8_t invisible, uint8_t constant, uint8_t preset, int16_t format, int16_t maxLength,
                           const CPoint2D& insertPoint, double angle, double width, int32_t alignment,
                           const CTextStyle& style, double textHeight)
{
    FreePaths();
    if (!GetAttributeData() || kind != CurveKind::Attribute)
        record = std::make_unique<CAttributeData>();
    auto* data = static_cast<CAttributeData*>(record.get());
    data->tag = tag;
    data->prompt = prompt;
    data->value = value;
    data->invisible = invisible;
    data->constant = constant;
    data->preset = preset;
    data->format = format;
    data->maxLength = maxLength;
    data->insertPoint = insertPoint;
    data->angle = angle;
    data->width = width;
    data->alignment = alignment;
    data->style = style;
    data->style.height =
        static_cast<float>(textHeight < kModelGeomTolerance ? GetOptions().AltezzaTestoDefault : textHeight);
    kind = CurveKind::Attribute;
    // The box path and the output point come from the text layout.
    UpdateTextGeometry(*this);
    SetGeometryChanged(true);
    InvalidateCache();
}

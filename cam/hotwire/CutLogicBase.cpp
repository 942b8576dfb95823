/*
 * Gives a preview drawing its curve collection when it has none; the base constructor does this up
 * front.
 */
#include "cam/hotwire/CutLogicBase.h"

#include "core/model/collection/CQVKCurves.h"

#include <memory>

CQVKCurves& PreviewCurves(CCadDrawing& drawing)
{
    if (drawing.GetCurves() == nullptr)
        drawing.Attach("", std::make_unique<CQVKCurves>());
    return *drawing.GetCurves();
}

CCutLogicBase::CCutLogicBase()
{
    ::PreviewCurves(m_preview);
}

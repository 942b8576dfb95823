// The drawing window's tracing of its background image: the AutoTrace dialog
// (a port) traces, and the elements it hands back join the drawing on the
// current layer, in the view's colour and styles, as one undo step.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandStrings.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"

#include <cstdio>
#include <string>

namespace {
constexpr const char* kNoBackground = "The drawing has no background image to trace";
constexpr const char* kAdded = "Added %i traced elements";
constexpr const char* kAdding = "Adding %i traced elements";
// The layer code that puts a copy on the current layer.

std::string WithCount(const char* format, int n)
{
    char text[128];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
}  // namespace

int CViewCad::AutoTraceBackground()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!curves)
        return 0;
    CadViewDialogs& dialogs = GetCadViewDialogs();
    if (!dialogs.autoTrace) {
        m_core->Print(kCannotApplyCommand);
        return 0;
    }
    if (!drawing->rasterImage) {
        m_core->Print(kNoBackground);
        return 0;
    }
    CQVKCurves traced;
    if (!dialogs.autoTrace(*this, *drawing, traced) || traced.GetSize() == 0) {
        RefreshView(true);
        return 0;
    }
    curves->SetAllGeometryChanged(false);
    const int n = traced.GetSize();
    drawing->BeginRead();
    for (int i = 0; i < n; ++i) {
        const int at = curves->InsertCurveCopy(traced.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
        if (at < 0)
            continue;
        CCurve* c = curves->GetAt(at);
        c->SetColor(m_dc.currentColor);
        c->linePattern = m_dc.currentLinePattern;
        c->lineweight = m_dc.currentLineweight;
        c->SetSelected(false, 0);
    }
    drawing->EndRead();
    m_core->SaveUndoText(WithCount(kAdded, n), WithCount(kAdding, n), 1);
    RefreshView(true);
    return n;
}

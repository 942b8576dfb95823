// The drawing layer of the model linked alone, without the kinds' answers
// above it: a drawing writes its file header and reads its own stream back.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DrawingLayer, AnEmptyDrawingStartsWithItsHeader)
{
    CMioMemFile head;
    head.m_nFileForm = 1;
    CCadDrawing::WriteHeader(head);
    const char expected[] = "vk1V0.03";
    ASSERT_GE(head.GetLength(), sizeof expected);
    EXPECT_EQ(std::memcmp(head.Data(), expected, sizeof expected), 0);
}

TEST(DrawingLayer, AStreamWithALineReadsBack)
{
    CCadDrawing d;
    d.Attach("", nullptr);
    d.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(5, 0), CurveKind::Line);
    CMioMemFile f;
    f.m_nFileForm = 1;
    ASSERT_TRUE(d.WriteToMemFile(f, false));
    f.SeekToBegin();
    CCadDrawing r;
    r.Attach("", nullptr);
    ASSERT_TRUE(r.ReadFromMemFile(f, false));
    ASSERT_EQ(r.GetCurves()->GetSize(), 1);
    EXPECT_EQ(r.GetCurves()->GetAt(0)->GetKind(), CurveKind::Line);
}

/*
 * Turns drawing calls into strings a test can compare with expected text. Lines are kept in call
 * order, so a COLOR or WIDTH line stands before the primitives that follow it. The sink never
 * clears out; a test that reuses one sees earlier lines too.
 */
#pragma once
// A DXF sink for tests: every call as one line of text, numbers to 4 places.

#include "core/model/entities/CPrimitiveList.h"

#include <cstdio>
#include <string>
#include <vector>

struct RecordingSink : IDxfPrimitiveSink {
    std::vector<std::string> out;
    void AddSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override
    {
        char b[200];
        std::snprintf(b, sizeof b, "SOLID %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f", x1, y1, x2, y2, x3, y3, x4, y4);
        out.emplace_back(b);
    }
    void SetColor(int index) override { out.push_back("COLOR " + std::to_string(index)); }
    void SetWidth(int width) override { out.push_back("WIDTH " + std::to_string(width)); }
    void AddLine(double x1, double y1, double x2, double y2) override
    {
        char b[128];
        std::snprintf(b, sizeof b, "LINE %.4f %.4f %.4f %.4f", x1, y1, x2, y2);
        out.emplace_back(b);
    }
    void AddArc(double cx, double cy, double r, double s, double e) override
    {
        char b[128];
        std::snprintf(b, sizeof b, "ARC %.4f %.4f %.4f %.4f %.4f", cx, cy, r, s, e);
        out.emplace_back(b);
    }
    void AddCircle(double cx, double cy, double r) override
    {
        char b[128];
        std::snprintf(b, sizeof b, "CIRCLE %.4f %.4f %.4f", cx, cy, r);
        out.emplace_back(b);
    }
    void AddText(const std::string& t, double x, double y, double h, double rot, double wf) override
    {
        char b[128];
        // The text comes before its numbers and the line holds at most 127 characters, so test
        // texts need to be short.
        std::snprintf(b, sizeof b, "TEXT %s %.4f %.4f %.4f %.4f %.4f", t.c_str(), x, y, h, rot, wf);
        out.emplace_back(b);
    }
};

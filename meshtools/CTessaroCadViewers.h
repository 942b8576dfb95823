#pragma once
// TessaroTools' embedded CAD viewers. They draw, zoom, measure and save as
// Ombrix's do; they differ in the mouse: a click counts when the button goes
// down, and dragging with the left button does not pan. The second viewer
// also picks and places its selected points on the press.
// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"

class CTessaroCadViewer : public CChildCadViewer {
public:
    explicit CTessaroCadViewer(QWidget* parent = nullptr) : CChildCadViewer(parent, "ChildCadViewer") {}

protected:
    bool Pans() const override { return false; }
    bool ClassLeftDown(const CPoint2D& world) override;
    bool ClassLeftUp(const CPoint2D& /*world*/, bool /*shift*/) override { return true; }
};

class CTessaroCadViewer2 : public CChildCadViewer2 {
public:
    explicit CTessaroCadViewer2(QWidget* parent = nullptr) : CChildCadViewer2(parent) {}

protected:
    bool Pans() const override { return false; }
    bool ClassLeftDown(const CPoint2D& world) override;
    bool ClassLeftUp(const CPoint2D& /*world*/, bool /*shift*/) override { return true; }
};

#pragma once
// The operations object of each entity kind. Only declarations live here: a
// kind's answer to one operation is defined beside that operation's other
// answers (CCurveTransform.cpp holds how each kind mirrors), and the kinds whose
// records live with their own code define the rest beside their records.

#include "core/model/KindOps.h"

class CLineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CConstructionLineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CRayKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CArcKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CCircleKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CPolylineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CSplineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CEllipseKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CEllipticalArcKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CPointKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CSmartShapeKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CRegionKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CTextKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CMultilineTextKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CTextPictureKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CRasterImageKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CLinearDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CArcLengthDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class COrdinateDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CAngularDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CRadialDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CToleranceKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CLeaderKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CInsertKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CAttributeKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CXrefKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

class CPrintSheetKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions

    // --- geometry queries and edits
};

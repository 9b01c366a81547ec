// The small value objects of the display-list engine: the affine transform,
// the raster-operation rule and the colour description.
#pragma once

#include "xpsripfilter/pdl/pdl_alloc.h"

// A 3 x 3 matrix in row-vector form: m11 m12 0 / m21 m22 0 / dx dy 1.
class Transform : public PDLClonableData {
public:
    Transform() { SetAffine(1, 0, 0, 1, 0, 0); }

    void SetAffine(double m11, double m12, double m21, double m22, double dx, double dy);
    void GetAffine(double out[6]) const;
    // T becomes T.M: T is applied first, then M.
    void Append(const double m[6]);
    // Unless this is the identity, other becomes other.this.
    void AppendTo(Transform& other) const;
    void TransformPoints(double* xy, int count) const;
    void GetScaleFactors(double* sx, double* sy) const;
    bool IsIdentity() const { return identity_ != 0; }
    Transform* Clone() const override;
    bool CopyInto(Transform** out) const;

private:
    double m_[9] = {};
    BYTE identity_ = 1;
};

// A ternary raster-operation code and the two mode bits kept beside it.
class RenderingRule : public PDLClonableData {
public:
    RenderingRule(BYTE code, BYTE flagA, BYTE flagB) : code_(code), flagA_(flagA), flagB_(flagB) {}
    RenderingRule* Clone() const override;
    BYTE Code() const { return code_; }
    BYTE FlagA() const { return flagA_; }
    BYTE FlagB() const { return flagB_; }

private:
    BYTE code_;
    BYTE flagA_;
    BYTE flagB_;
};

// A colour description: kind, count and either a byte or a double array.
class ColorInfo : public PDLClonableData {
public:
    ColorInfo() = default;
    ~ColorInfo() override;
    // Copies `count` bytes or doubles (one of the two arrays); false when the
    // array cannot be allocated.
    bool Set(INT kind, const BYTE* bytes, const double* doubles, INT count, INT trailing);
    ColorInfo* Clone() const override;

    INT kind = 0;
    INT count = 0;
    BYTE* bytes = nullptr;
    double* doubles = nullptr;
    INT trailing = 0;
};

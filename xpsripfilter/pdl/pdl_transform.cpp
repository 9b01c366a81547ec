/*
 * Implements affine transforms for row-vector points, plus cloning for transforms, rendering rules
 * and colour data. SetAffine fills the matrix and an identity flag together, and Append, AppendTo,
 * TransformPoints and GetScaleFactors rely on that flag to skip work. Clones are allocated with
 * PdlNew, and a failed allocation yields null instead of an object.
 */
#include "xpsripfilter/pdl/pdl_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void Transform::SetAffine(double m11, double m12, double m21, double m22, double dx, double dy)
{
    // Row-major with the translation in the last row, so elements 2, 5 and 8 stay 0, 0, 1 and
    // GetAffine can skip them.
    const double m[9] = {m11, m12, 0, m21, m22, 0, dx, dy, 1};
    std::memcpy(m_, m, sizeof m_);
    // The comparison is exact: a matrix that differs from identity only by rounding takes the full
    // arithmetic path.
    identity_ = (m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0) ? 1 : 0;
}

void Transform::GetAffine(double out[6]) const
{
    out[0] = m_[0];
    out[1] = m_[1];
    out[2] = m_[3];
    out[3] = m_[4];
    out[4] = m_[6];
    out[5] = m_[7];
}

void Transform::Append(const double m[6])
{
    if (IsIdentity()) {
        SetAffine(m[0], m[1], m[2], m[3], m[4], m[5]);
        return;
    }
    // The product is this matrix times m, so points pass through this transform first. Scale 2
    // with a translation of 10 appended maps x = 3 to 16, not 26.
    const double a11 = m_[0], a12 = m_[1], a21 = m_[3], a22 = m_[4], ax = m_[6], ay = m_[7];
    SetAffine(a11 * m[0] + a12 * m[2], a11 * m[1] + a12 * m[3], a21 * m[0] + a22 * m[2],
              a21 * m[1] + a22 * m[3], ax * m[0] + ay * m[2] + m[4], ax * m[1] + ay * m[3] + m[5]);
}

void Transform::AppendTo(Transform& other) const
{
    if (IsIdentity()) return;
    double m[6];
    GetAffine(m);
    other.Append(m);
}

void Transform::TransformPoints(double* xy, int count) const
{
    if (IsIdentity()) return;
    for (int i = 0; i < count; ++i) {
        // Both coordinates are read before either is overwritten, since each result needs the two
        // old values.
        const double x = xy[2 * i], y = xy[2 * i + 1];
        xy[2 * i] = m_[0] * x + m_[3] * y + m_[6];
        xy[2 * i + 1] = m_[1] * x + m_[4] * y + m_[7];
    }
}

void Transform::GetScaleFactors(double* sx, double* sy) const
{
    const double m11 = m_[0], m12 = m_[1], m21 = m_[3], m22 = m_[4];
    *sx = 1;
    *sy = 1;
    if (IsIdentity()) return;
    if (m12 == 0 && m21 == 0) {
        *sx = std::fabs(m11);
        *sy = std::fabs(m22);
        return;
    }
    // A pure shear with a unit diagonal keeps factors of 1, however large its off-diagonal terms.
    if (m11 == 1 && m22 == 1) return;
    // With rotation or skew, both axes share the largest coefficient, and never less than 1. A
    // quarter turn scaled by 3 gives 3 and 3; one scaled by 0.5 gives 1 and 1.
    const double m = std::max({std::fabs(m11), std::fabs(m12), std::fabs(m21), std::fabs(m22)});
    if (m > 1) {
        *sx = m;
        *sy = m;
    }
}

Transform* Transform::Clone() const
{
    Transform* copy = PdlNew<Transform>();
    if (copy == nullptr) return nullptr;
    std::memcpy(copy->m_, m_, sizeof m_);
    copy->identity_ = identity_;
    return copy;
}

bool Transform::CopyInto(Transform** out) const
{
    *out = Clone();
    return *out != nullptr;
}

RenderingRule* RenderingRule::Clone() const { return PdlNew<RenderingRule>(code_, flagA_, flagB_); }

ColorInfo::~ColorInfo()
{
    if (bytes != nullptr) PdlFree(bytes);
    if (doubles != nullptr) PdlFree(doubles);
    bytes = nullptr;
    doubles = nullptr;
    count = 0;
}

// Copies one array at most: bytes win when both sources are given. A count of zero or less is
// stored as is and succeeds without arrays. A failed allocation leaves count at -1.
bool ColorInfo::Set(INT newKind, const BYTE* srcBytes, const double* srcDoubles, INT newCount, INT newTrailing)
{
    kind = newKind;
    trailing = newTrailing;
    count = newCount;
    if (newCount <= 0) return true;
    if (srcBytes != nullptr) {
        bytes = static_cast<BYTE*>(PdlAlloc(static_cast<UINT>(newCount), kPdlObjectFlags));
        if (bytes == nullptr) {
            ReportMemPoolGetError();
            count = -1;
            return false;
        }
        std::memcpy(bytes, srcBytes, static_cast<size_t>(newCount));
    } else if (srcDoubles != nullptr) {
        doubles = static_cast<double*>(PdlAlloc(static_cast<UINT>(newCount) * 8, kPdlObjectFlags));
        if (doubles == nullptr) {
            ReportMemPoolGetError();
            count = -1;
            return false;
        }
        std::memcpy(doubles, srcDoubles, static_cast<size_t>(newCount) * 8);
    }
    return true;
}

ColorInfo* ColorInfo::Clone() const
{
    ColorInfo* copy = PdlNew<ColorInfo>();
    if (copy == nullptr) return nullptr;
    // The result of Set is not read here; the comparison below detects a failed allocation by the
    // missing array and the count of -1.
    copy->Set(kind, bytes, bytes == nullptr ? doubles : nullptr, count, trailing);
    // The copy survives only with the same array kind and count as its source.
    const bool sameArrays = (copy->bytes != nullptr) == (bytes != nullptr) &&
                            (copy->doubles != nullptr) == (doubles != nullptr) && copy->count == count;
    if (!sameArrays) {
        PdlDelete(copy);
        return nullptr;
    }
    return copy;
}

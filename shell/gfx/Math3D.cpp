/*
 * Vector, matrix and quaternion arithmetic on Direct3D's own structures, plus a default light.
 * Points are row vectors multiplied from the left, so translation sits in _41 to _43 and axes that
 * a view projects onto stand in columns. Most matrix builders start from the identity and
 * overwrite the cells they need. Functions that return an HRESULT check their input before
 * writing, so on E_INVALIDARG the output is unchanged. Nothing here keeps state between calls.
 */
#include "shell/gfx/Math3D.h"

#include <bit>
#include <cmath>
#include <cstring>

// The largest float below 2^64, about 1.8e19; its square still fits in a float.
const float D3DLIGHT_RANGE_MAX = std::bit_cast<float>(uint32_t(0x5F7FFFFF));

namespace {

// Threshold of the point transforms: the 32-bit 0.00001 compared in double precision.
constexpr double kMinW = double(0.00001f);
// MatrixLookAt treats a vector shorter than this as having no direction.
constexpr float kMinLength = 1e-6f;

void SetIdentity(D3DMATRIX* m)
{
    std::memset(m, 0, sizeof(*m));
    m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

// v - (v . n) n: the part of v perpendicular to the unit vector n.
D3DVECTOR Perpendicular(const D3DVECTOR& v, const D3DVECTOR& n)
{
    // Correct only for an n of length 1; MatrixLookAt divides its view vector by its length first.
    float d = Vec3Dot(&v, &n);
    return {v.x - d * n.x, v.y - d * n.y, v.z - d * n.z};
}

}  // namespace

void Vec3Set(D3DVECTOR* v, float x, float y, float z)
{
    v->x = x;
    v->y = y;
    v->z = z;
}

void Vec3AddInPlace(D3DVECTOR* v, const D3DVECTOR* w)
{
    v->x += w->x;
    v->y += w->y;
    v->z += w->z;
}

void Vec3SubInPlace(D3DVECTOR* v, const D3DVECTOR* w)
{
    v->x -= w->x;
    v->y -= w->y;
    v->z -= w->z;
}

void Vec3Add(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b)
{
    // The sums are worked out before Vec3Set writes, so out may be a or b.
    Vec3Set(out, a->x + b->x, a->y + b->y, a->z + b->z);
}

void Vec3Subtract(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b)
{
    Vec3Set(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

void Vec3Scale(D3DVECTOR* out, const D3DVECTOR* v, float s)
{
    Vec3Set(out, v->x * s, v->y * s, v->z * s);
}

// Multiplies by the reciprocal and does not test s; the caller must rule out zero, as
// Vec3Normalize and MatrixLookAt do.
void Vec3Divide(D3DVECTOR* out, const D3DVECTOR* v, float s)
{
    Vec3Scale(out, v, 1.0f / s);
}

float Vec3Dot(const D3DVECTOR* a, const D3DVECTOR* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

float Vec3LengthSq(const D3DVECTOR* v)
{
    return Vec3Dot(v, v);
}

float Vec3Length(const D3DVECTOR* v)
{
    return std::sqrt(Vec3LengthSq(v));
}

void Vec3Normalize(D3DVECTOR* out, const D3DVECTOR* v)
{
    float len = Vec3Length(v);
    // A zero vector gives zero instead of a division that would fill it with NaN.
    if (len == 0.0f) {
        Vec3Set(out, 0.0f, 0.0f, 0.0f);
        return;
    }
    Vec3Divide(out, v, len);
}

void Vec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b)
{
    // All three components are computed before the write, so out may be an operand. The x axis
    // crossed with the y axis gives +z.
    Vec3Set(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

HRESULT Vec3TransformPoint(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m)
{
    // w is checked before the divide: a point whose w is almost 0 has no finite image and is
    // refused.
    float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    if (std::fabs(double(w)) < kMinW) return E_INVALIDARG;
    float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    // Written last, so out and v may be the same vector.
    Vec3Set(out, x / w, y / w, z / w);
    return S_OK;
}

void MatrixIdentity(D3DMATRIX* m)
{
    SetIdentity(m);
}

void MatrixTranslation(D3DMATRIX* m, float x, float y, float z)
{
    SetIdentity(m);
    m->_41 = x;
    m->_42 = y;
    m->_43 = z;
}

// With row vectors the product applies a first and then b.
void MatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b)
{
    // Built in a local so that out may be a or b.
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
}

// A quarter turn takes +y to +z.
void MatrixRotationX(D3DMATRIX* m, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    SetIdentity(m);
    m->_22 = c;
    m->_23 = s;
    m->_32 = -s;
    m->_33 = c;
}

// A quarter turn takes +z to +x.
void MatrixRotationY(D3DMATRIX* m, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    SetIdentity(m);
    m->_11 = c;
    m->_13 = -s;
    m->_31 = s;
    m->_33 = c;
}

// A quarter turn takes +x to +y.
void MatrixRotationZ(D3DMATRIX* m, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    SetIdentity(m);
    m->_11 = c;
    m->_12 = s;
    m->_21 = -s;
    m->_22 = c;
}

// The sine terms carry the opposite sign of MatrixRotationX/Y/Z's convention (this turns the
// other way for the same angle). Models and effect data were authored against it: keep it.
void MatrixRotationAxis(D3DMATRIX* m, const D3DVECTOR* axis, float angle)
{
    D3DVECTOR n;
    // The axis need not be of unit length, but it must not be zero: the rotation terms would
    // vanish and leave cos(angle) on the diagonal. For +z and a quarter turn, _12 is -1, so +x
    // goes to -y.
    Vec3Normalize(&n, axis);
    float k = std::cos(angle), q = std::sin(angle), t = 1.0f - k;
    SetIdentity(m);
    m->_11 = k + t * n.x * n.x;
    m->_12 = t * n.x * n.y - q * n.z;
    m->_13 = t * n.x * n.z + q * n.y;
    m->_21 = t * n.x * n.y + q * n.z;
    m->_22 = k + t * n.y * n.y;
    m->_23 = t * n.y * n.z - q * n.x;
    m->_31 = t * n.x * n.z - q * n.y;
    m->_32 = t * n.y * n.z + q * n.x;
    m->_33 = k + t * n.z * n.z;
}

// Builds a view matrix that puts the eye at the origin looking along +z, from three perpendicular
// unit axes.
HRESULT MatrixLookAt(D3DMATRIX* m, const D3DVECTOR* eye, const D3DVECTOR* target, const D3DVECTOR* up)
{
    D3DVECTOR view;
    Vec3Subtract(&view, target, eye);
    float len = Vec3Length(&view);
    if (len < kMinLength) return E_INVALIDARG;
    Vec3Divide(&view, &view, len);

    // Up made perpendicular to the view; when up lies along the view, +y and then +z stand in.
    const D3DVECTOR substitutes[] = {*up, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    D3DVECTOR u{};
    float ulen = 0.0f;
    // Looking straight down with up = +y, the first two candidates leave nothing perpendicular and
    // +z is taken.
    for (const D3DVECTOR& s : substitutes) {
        u = Perpendicular(s, view);
        ulen = Vec3Length(&u);
        if (ulen >= kMinLength) break;
    }
    if (ulen < kMinLength) return E_INVALIDARG;
    Vec3Divide(&u, &u, ulen);

    D3DVECTOR right;
    // u and view are perpendicular unit vectors, so right needs no normalizing. Up +y and view +z
    // give right +x; swapping the operands would mirror the picture.
    Vec3Cross(&right, &u, &view);

    SetIdentity(m);
    m->_11 = right.x;
    m->_21 = right.y;
    m->_31 = right.z;
    m->_12 = u.x;
    m->_22 = u.y;
    m->_32 = u.z;
    m->_13 = view.x;
    m->_23 = view.y;
    m->_33 = view.z;
    // Minus the eye's position measured along each axis, so that the eye itself maps to 0, 0, 0.
    m->_41 = -Vec3Dot(eye, &right);
    m->_42 = -Vec3Dot(eye, &u);
    m->_43 = -Vec3Dot(eye, &view);
    return S_OK;
}

HRESULT MatrixPerspective(D3DMATRIX* m, float fov, float aspect, float zNear, float zFar)
{
    float s = std::sin(fov / 2.0f);
    // Refuses near and far planes that almost coincide and a field of view whose half angle has a
    // sine near 0, since both are divided by below.
    if (std::fabs(zFar - zNear) < 0.01f || std::fabs(s) < 0.01f) return E_INVALIDARG;
    float c = std::cos(fov / 2.0f);
    // Depth runs from 0 at zNear to 1 at zFar after the divide by w. For 1 and 101, q is 1.01, and
    // z = 101 gives (102.01 - 1.01) / 101 = 1.
    float q = zFar / (zFar - zNear);
    std::memset(m, 0, sizeof(*m));
    // aspect multiplies the horizontal scale, so it is height over width: 0.75 for a 4:3 view.
    m->_11 = aspect * c / s;
    m->_22 = c / s;
    m->_33 = q;
    // Copies z into w, which makes the later divide shrink distant points.
    m->_34 = 1.0f;
    m->_43 = -q * zNear;
    return S_OK;
}

HRESULT MatrixInverseAffine(D3DMATRIX* out, const D3DMATRIX* m)
{
    // The method below assumes a last column of 0, 0, 0, 1, so a projection matrix is turned away.
    if (std::fabs(m->_44 - 1.0f) > 0.001f || std::fabs(m->_14) > 0.001f || std::fabs(m->_24) > 0.001f ||
        std::fabs(m->_34) > 0.001f)
        return E_INVALIDARG;

    // Cofactors of the 3x3 block (the adjugate is their transpose).
    float c11 = m->_22 * m->_33 - m->_23 * m->_32;
    float c12 = m->_23 * m->_31 - m->_21 * m->_33;
    float c13 = m->_21 * m->_32 - m->_22 * m->_31;
    // Expansion along the first row, reusing the cofactors that also fill the first column of the
    // inverse.
    float det = m->_11 * c11 + m->_12 * c12 + m->_13 * c13;
    // A singular block has no inverse; answering infinities would poison the caller's matrix.
    if (det == 0.0f || !std::isfinite(1.0f / det)) return E_INVALIDARG;
    float inv = 1.0f / det;

    // A local result, so out may be m itself.
    D3DMATRIX r;
    std::memset(&r, 0, sizeof(r));
    r._11 = c11 * inv;
    r._21 = c12 * inv;
    r._31 = c13 * inv;
    r._12 = (m->_13 * m->_32 - m->_12 * m->_33) * inv;
    r._22 = (m->_11 * m->_33 - m->_13 * m->_31) * inv;
    r._32 = (m->_12 * m->_31 - m->_11 * m->_32) * inv;
    r._13 = (m->_12 * m->_23 - m->_13 * m->_22) * inv;
    r._23 = (m->_13 * m->_21 - m->_11 * m->_23) * inv;
    r._33 = (m->_11 * m->_22 - m->_12 * m->_21) * inv;
    r._44 = 1.0f;
    // Translation row: -(t) x inverse block.
    float tx = -m->_41, ty = -m->_42, tz = -m->_43;
    // Undoes the translation in the inverse's own axes; for a pure move by 5 along x, _41 becomes
    // -5.
    r._41 = tx * r._11 + ty * r._21 + tz * r._31;
    r._42 = tx * r._12 + ty * r._22 + tz * r._32;
    r._43 = tx * r._13 + ty * r._23 + tz * r._33;
    *out = r;
    return S_OK;
}

// This layout is the transpose of the usual row-vector rotation of q; the keyframes of the scene
// models were exported against it, so it stays as it is.
void MatrixFromQuaternion(D3DMATRIX* m, const QUATERNION* q)
{
    // q is taken to be of unit length and is not normalized here. For w = z = 0.7071, _12 is -1
    // and _21 is 1, the same direction of turn as MatrixRotationAxis.
    float w = q->w, x = q->x, y = q->y, z = q->z;
    SetIdentity(m);
    m->_11 = 1.0f - 2.0f * (y * y + z * z);
    m->_12 = 2.0f * (x * y - z * w);
    m->_13 = 2.0f * (x * z + y * w);
    m->_21 = 2.0f * (x * y + z * w);
    m->_22 = 1.0f - 2.0f * (x * x + z * z);
    m->_23 = 2.0f * (y * z - x * w);
    m->_31 = 2.0f * (x * z - y * w);
    m->_32 = 2.0f * (y * z + x * w);
    m->_33 = 1.0f - 2.0f * (x * x + y * y);
}

// Takes the scale out of the upper 3x3 block. Translation and the last column are untouched, and
// rows that are not perpendicular stay so.
void MatrixNormalizeRows(D3DMATRIX* m)
{
    for (int i = 0; i < 3; ++i) {
        D3DVECTOR row{m->m[i][0], m->m[i][1], m->m[i][2]};
        float len = Vec3Length(&row);
        if (len == 0.0f) continue;  // a collapsed row stays zero rather than NaN
        m->m[i][0] = row.x / len;
        m->m[i][1] = row.y / len;
        m->m[i][2] = row.z / len;
    }
}

// Blends from a at t = 0 to b at t = 1 along the shorter arc. b is not const: it may be negated in
// the caller's storage.
void QuaternionSlerp(QUATERNION* out, const QUATERNION* a, QUATERNION* b, float t)
{
    float d = a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
    // q and -q are the same rotation; turning b to a's side avoids going the long way round.
    if (d < 0.0f) {
        b->w = -b->w;
        b->x = -b->x;
        b->y = -b->y;
        b->z = -b->z;
        d = -d;
    }
    float s0 = 1.0f - t, s1 = t;
    // For nearly equal rotations sin(theta) approaches 0, so plain linear weights are used. This
    // also keeps a d rounded slightly above 1 away from acos.
    if (1.0f - d > 0.001f) {
        float theta = std::acos(d);
        float st = std::sin(theta);
        // At a theta of 90 degrees and t = 0.5 both weights are 0.7071.
        s0 = std::sin((1.0f - t) * theta) / st;
        s1 = std::sin(t * theta) / st;
    }
    // Kept in a local so that out may be a or b.
    QUATERNION r{s0 * a->w + s1 * b->w, s0 * a->x + s1 * b->x, s0 * a->y + s1 * b->y, s0 * a->z + s1 * b->z};
    *out = r;
}

void InitLight(D3DLIGHT7* light, D3DLIGHTTYPE type, float x, float y, float z)
{
    // Fields not set below, such as the ambient colour and the other attenuation terms, stay 0.
    std::memset(light, 0, sizeof(*light));
    light->dltType = type;
    light->dcvDiffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light->dcvSpecular = {1.0f, 1.0f, 1.0f, 0.0f};
    light->dvPosition = {x, y, z};
    // The same triple goes into position and direction, as the light's type decides which one
    // Direct3D reads.
    light->dvDirection = {x, y, z};
    light->dvRange = D3DLIGHT_RANGE_MAX;
    // With just the constant term set, brightness does not fall off with distance.
    light->dvAttenuation0 = 1.0f;
}

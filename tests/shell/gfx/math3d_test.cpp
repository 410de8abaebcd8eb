/*
 * Checks the Math3D matrix, vector, quaternion and light helpers against hand-computed numbers or
 * against each other. The expected values fix the row-vector convention: a point is multiplied
 * from the left, the camera axes stand in the columns and the translation in the fourth row. Where
 * a call is expected to return E_INVALIDARG, the output is filled beforehand and checked
 * afterwards, because callers may rely on a refused call leaving it alone. Tolerances grow with
 * the size of the values compared, since a float near 2700 is only exact to about 0.0002.
 */
#include "shell/gfx/Math3D.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

// The element name in the failure message is one-based like the D3DMATRIX members, so i = 0, j = 3
// is reported as _14.
void ExpectMatrixNear(const D3DMATRIX& a, const D3DMATRIX& b, float eps = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "element _" << i + 1 << j + 1;
}

void ExpectVecNear(const D3DVECTOR& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Fills the sixteen elements with 7 to 22. None of them is 0 or 1, so a function that had begun to
// write an identity or a cleared matrix before refusing would show.
D3DMATRIX Marker()
{
    D3DMATRIX m;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = 7.0f + float(i);
    return m;
}

// Compares bits, not values within a tolerance, so even a tiny rewrite of a refused output counts
// as a change. D3DMATRIX is sixteen floats without padding, which makes memcmp valid here.
bool SameBytes(const D3DMATRIX& a, const D3DMATRIX& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

}  // namespace

// One camera and the matrix it must give: right, u and view are the first three columns,
// translation is the fourth row. Each translation component is minus the dot product of eye with
// that axis.
struct LookAtCase {
    const char* name;
    D3DVECTOR eye, target, up;
    D3DVECTOR right, u, view, translation;
};

TEST(Math3D, LookAtTable)
{
    // The start-up row worked out: target - eye is (0, -1460, 1390) with length about 2015.86,
    // giving view (0, -0.72426, 0.68953). Its z translation is 1460 * 0.72426 + 2390 * 0.68953,
    // about 2705.39. In the tilted row, up (0, 1, 1) loses its part along view (0, 0, 1) and
    // leaves (0, 1, 0).
    const LookAtCase cases[] = {
        {"straight ahead", {0, 0, -1000}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1000}},
        // Eye straight above: up collapses, +y collapses too, (0,0,1) - view.z view stands in.
        {"from above", {0, 1000, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 1000}},
        // The start-up camera: eye (970, 1460, -2390) looking at (970, 0, -1000).
        {"start-up camera", {970, 1460, -2390}, {970, 0, -1000}, {0, 1, 0}, {1, 0, 0},
         {0, 0.6895313f, 0.7242559f}, {0, -0.7242559f, 0.6895313f}, {-970.0f, 724.25589f, 2705.39339f}},
        // An up that is not perpendicular is made so.
        {"tilted up", {0, 0, -10}, {0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 10}},
    };
    for (const LookAtCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3DMATRIX m;
        ASSERT_EQ(MatrixLookAt(&m, &c.eye, &c.target, &c.up), S_OK);
        // The elements are gathered down a column, because with row vectors the dot product with
        // an axis takes its factors from one column.
        ExpectVecNear({m._11, m._21, m._31}, c.right.x, c.right.y, c.right.z);
        ExpectVecNear({m._12, m._22, m._32}, c.u.x, c.u.y, c.u.z);
        ExpectVecNear({m._13, m._23, m._33}, c.view.x, c.view.y, c.view.z);
        ExpectVecNear({m._41, m._42, m._43}, c.translation.x, c.translation.y, c.translation.z, 2e-3f);
        // The fourth column must be exactly (0, 0, 0, 1), hence no tolerance: it keeps w at 1 when
        // a point is transformed.
        EXPECT_EQ(m._14, 0.0f);
        EXPECT_EQ(m._24, 0.0f);
        EXPECT_EQ(m._34, 0.0f);
        EXPECT_EQ(m._44, 1.0f);
        // The target lands on the view axis in front of the eye.
        D3DVECTOR t;
        ASSERT_EQ(Vec3TransformPoint(&t, &c.target, &m), S_OK);
        EXPECT_NEAR(t.x, 0.0f, 1e-2f);
        EXPECT_NEAR(t.y, 0.0f, 1e-2f);
        EXPECT_GT(t.z, 0.0f);
    }
}

TEST(Math3D, LookAtRejectsEyeOnTargetAndKeepsOutput)
{
    D3DMATRIX m = Marker(), before = m;
    D3DVECTOR p{5, 5, 5}, near{5, 5, 5.0000001f}, up{0, 1, 0};
    EXPECT_EQ(MatrixLookAt(&m, &p, &p, &up), E_INVALIDARG);
    EXPECT_EQ(MatrixLookAt(&m, &p, &near, &up), E_INVALIDARG);
    EXPECT_TRUE(SameBytes(m, before));
}

// Expected elements for an accepted projection. On rows that expect E_INVALIDARG the four m fields
// are not read.
struct PerspectiveCase {
    float fov, aspect, zn, zf;
    HRESULT result;
    float m11, m22, m33, m43;
};

TEST(Math3D, PerspectiveTable)
{
    // m22 is cot(fov / 2) and m11 is aspect * m22, so aspect is height over width: 0.75 * 2.41421
    // = 1.81066. m33 is zf / (zf - zn) and m43 is -zn * m33; near 1 and far 101 give 1.01 and
    // -1.01. A near plane of 0 is accepted and simply gives m43 = 0.
    const PerspectiveCase cases[] = {
        {45.0f * kPi / 180.0f, 0.75f, 10.0f, 3000.0f, S_OK, 1.81066f, 2.41421f, 1.00334f, -10.0334f},
        {kPi / 2.0f, 1.0f, 1.0f, 101.0f, S_OK, 1.0f, 1.0f, 1.01f, -1.01f},
        {kPi / 2.0f, 2.0f, 0.0f, 100.0f, S_OK, 2.0f, 1.0f, 1.0f, 0.0f},
        {kPi / 2.0f, 1.0f, 10.0f, 10.005f, E_INVALIDARG, 0, 0, 0, 0},  // near and far too close
        {0.0f, 1.0f, 10.0f, 3000.0f, E_INVALIDARG, 0, 0, 0, 0},        // no field of view
        {2.0f * kPi, 1.0f, 10.0f, 3000.0f, E_INVALIDARG, 0, 0, 0, 0},  // sin(fov / 2) ~ 0
    };
    for (const PerspectiveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "fov " << c.fov << " near " << c.zn << " far " << c.zf);
        D3DMATRIX m = Marker(), before = m;
        ASSERT_EQ(MatrixPerspective(&m, c.fov, c.aspect, c.zn, c.zf), c.result);
        if (c.result != S_OK) {
            EXPECT_TRUE(SameBytes(m, before));
            continue;
        }
        D3DMATRIX expected;
        // Clearing first means the eleven elements not set below are checked to be zero as well.
        std::memset(&expected, 0, sizeof(expected));
        expected._11 = c.m11;
        expected._22 = c.m22;
        expected._33 = c.m33;
        // This element copies view-space z into w, which is what makes the later division a
        // perspective one.
        expected._34 = 1.0f;
        expected._43 = c.m43;
        ExpectMatrixNear(m, expected, 1e-4f);
    }
}

TEST(Math3D, TransformPointNearZeroW)
{
    D3DMATRIX proj;
    ASSERT_EQ(MatrixPerspective(&proj, kPi / 2.0f, 1.0f, 1.0f, 101.0f), S_OK);
    struct Case {
        D3DVECTOR v;
        HRESULT result;
        D3DVECTOR out;
    };
    // w = v.z for this projection.
    const Case cases[] = {
        {{3, 4, 0}, E_INVALIDARG, {}},          // in the camera's plane
        {{3, 4, 0.000009f}, E_INVALIDARG, {}},  // just under the threshold
        {{3, 4, -0.000009f}, E_INVALIDARG, {}},
        {{3, 4, 0.00002f}, S_OK, {150000.0f, 200000.0f, 1.01f - 1.01f / 0.00002f}},
        {{2, -4, 2}, S_OK, {1.0f, -2.0f, 1.01f - 1.01f / 2.0f}},
        {{2, -4, -2}, S_OK, {-1.0f, 2.0f, 1.01f + 1.01f / 2.0f}},  // behind the eye: w < 0 still divides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.v.z);
        D3DVECTOR out{-1, -1, -1};
        ASSERT_EQ(Vec3TransformPoint(&out, &c.v, &proj), c.result);
        if (c.result == S_OK) {
            // The ratio is compared because the results run from about 1 to 200000, where one
            // absolute tolerance could not fit. This needs each expected component to be non-zero.
            EXPECT_NEAR(out.x / c.out.x, 1.0f, 1e-4f);
            EXPECT_NEAR(out.y / c.out.y, 1.0f, 1e-4f);
            EXPECT_NEAR(out.z / c.out.z, 1.0f, 1e-4f);
        } else {
            // A tolerance of 0 demands that the -1 values put in before the call are still there
            // exactly.
            ExpectVecNear(out, -1, -1, -1, 0);
        }
    }
    // In place, and the effects' alias leaves out alone when the fourth column is zero.
    D3DMATRIX t;
    MatrixTranslation(&t, 1, 2, 3);
    D3DVECTOR v{1, 1, 1};
    ASSERT_EQ(Vec3TransformPoint(&v, &v, &t), S_OK);
    ExpectVecNear(v, 2, 3, 4, 0);
    // With the rest of the fourth column already 0, this makes w = 0 for whatever point is given,
    // so the next call has nothing to divide by and v must keep (2, 3, 4).
    t._44 = 0.0f;
    Vec3TransformCoord(&v, &v, &t);
    ExpectVecNear(v, 2, 3, 4, 0);
}

// bAfter is there because QuaternionSlerp takes b by a non-const pointer and may negate it in
// place; callers see that change. The initialisers list w first, then x, y, z.
struct SlerpCase {
    const char* name;
    QUATERNION a, b;
    float t;
    QUATERNION out, bAfter;
};

TEST(Math3D, SlerpTable)
{
    const float c45 = std::cos(kPi / 4), s45 = std::sin(kPi / 4);
    const float c225 = 0.92387953f, s225 = 0.38268343f;
    const QUATERNION q{0.5f, 0.5f, -0.5f, 0.5f};
    // A quarter turn has a half angle of 45 degrees, so halfway is cos and sin of 22.5 degrees. In
    // the nearly equal row d = 0.9995, and the blend gives w = 0.99975; renormalising would give
    // about 0.999875, which the 1e-5 tolerance tells apart. In the obtuse row d is about -0.7071,
    // so b is negated before blending.
    const SlerpCase cases[] = {
        {"equal at 0", q, q, 0.0f, q, q},
        {"equal at 0.37", q, q, 0.37f, q, q},
        {"equal at 1", q, q, 1.0f, q, q},
        // b = -a is negated first, so the path stays at a.
        {"opposite", q, {-0.5f, -0.5f, 0.5f, -0.5f}, 0.6f, q, q},
        {"quarter turn halfway", {1, 0, 0, 0}, {c45, 0, 0, s45}, 0.5f, {c225, 0, 0, s225}, {c45, 0, 0, s45}},
        {"quarter turn at 1", {1, 0, 0, 0}, {c45, 0, 0, s45}, 1.0f, {c45, 0, 0, s45}, {c45, 0, 0, s45}},
        // Nearly equal (1 - d <= 0.001): plain linear blend, not renormalised.
        {"nearly equal", {1, 0, 0, 0}, {0.9995f, 0.0316f, 0, 0}, 0.5f, {0.99975f, 0.0158f, 0, 0},
         {0.9995f, 0.0316f, 0, 0}},
        // d < 0 and not opposite: b flips and the short way is taken.
        {"obtuse", {1, 0, 0, 0}, {-c45, 0, -s45, 0}, 0.5f, {c225, 0, s225, 0}, {c45, 0, s45, 0}},
    };
    for (const SlerpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a copy of b, since the call may flip its sign and the table is const.
        QUATERNION b = c.b, out{};
        QuaternionSlerp(&out, &c.a, &b, c.t);
        EXPECT_NEAR(out.w, c.out.w, 1e-5f);
        EXPECT_NEAR(out.x, c.out.x, 1e-5f);
        EXPECT_NEAR(out.y, c.out.y, 1e-5f);
        EXPECT_NEAR(out.z, c.out.z, 1e-5f);
        EXPECT_NEAR(b.w, c.bAfter.w, 1e-6f);
        EXPECT_NEAR(b.x, c.bAfter.x, 1e-6f);
        EXPECT_NEAR(b.y, c.bAfter.y, 1e-6f);
        EXPECT_NEAR(b.z, c.bAfter.z, 1e-6f);
    }
}

// Builds a matrix with uneven scale, rotations and a large translation, then checks that its
// inverse cancels it from both sides and that inverting twice returns to the start.
TEST(Math3D, InverseAffineRoundTrip)
{
    D3DMATRIX rx, ry, rz, s, t, m;
    MatrixRotationX(&rx, 0.3f);
    MatrixRotationY(&ry, -1.2f);
    MatrixRotationZ(&rz, 2.5f);
    MatrixIdentity(&s);
    s._11 = 2.0f;
    s._22 = 0.5f;
    s._33 = 3.0f;
    MatrixTranslation(&t, 970.0f, -1460.0f, 2390.0f);
    const D3DMATRIX* chain[] = {&rx, &ry, &rz, &t};
    // The scale goes in first and the translation last, so with row vectors a point is scaled,
    // then turned, then moved.
    MatrixMultiply(&m, &s, &rx);
    for (const D3DMATRIX* f : chain) MatrixMultiply(&m, &m, f);  // out aliasing a

    D3DMATRIX inv, id, back, identity;
    MatrixIdentity(&identity);
    ASSERT_EQ(MatrixInverseAffine(&inv, &m), S_OK);
    MatrixMultiply(&id, &m, &inv);
    ExpectMatrixNear(id, identity, 2e-4f);
    MatrixMultiply(&id, &inv, &m);
    ExpectMatrixNear(id, identity, 2e-4f);
    ASSERT_EQ(MatrixInverseAffine(&back, &inv), S_OK);
    ExpectMatrixNear(back, m, 2e-3f);

    // Hand-computed: a scaled translation.
    D3DMATRIX st;
    // A point p maps to p * scale + move, so the inverse has 1 / scale on the diagonal and -move /
    // scale in the fourth row: for x, 1 / 2 = 0.5 and -2 / 2 = -1; for z, 1 / 0.5 = 2 and 1 / 0.5
    // = 2.
    MatrixIdentity(&st);
    st._11 = 2.0f;
    st._22 = 4.0f;
    st._33 = 0.5f;
    st._41 = 2.0f;
    st._42 = 8.0f;
    st._43 = -1.0f;
    ASSERT_EQ(MatrixInverseAffine(&inv, &st), S_OK);
    D3DMATRIX expected;
    MatrixIdentity(&expected);
    expected._11 = 0.5f;
    expected._22 = 0.25f;
    expected._33 = 2.0f;
    expected._41 = -1.0f;
    expected._42 = -2.0f;
    expected._43 = 2.0f;
    ExpectMatrixNear(inv, expected, 1e-6f);
}

// Each case spoils one element of a valid translation, by zero-based row and column. The first
// four push the fourth column 0.002 or more away from (0, 0, 0, 1); the last clears _22, which
// empties the second row and makes the determinant 0.
TEST(Math3D, InverseAffineRefusals)
{
    D3DMATRIX base;
    MatrixTranslation(&base, 1, 2, 3);
    struct Case {
        const char* name;
        int row, col;
        float value;
    };
    const Case cases[] = {
        {"_14", 0, 3, 0.002f}, {"_24", 1, 3, -0.002f}, {"_34", 2, 3, 0.5f},
        {"_44", 3, 3, 1.002f}, {"singular", 1, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DMATRIX m = base;
        m.m[c.row][c.col] = c.value;
        D3DMATRIX out = Marker(), before = out;
        EXPECT_EQ(MatrixInverseAffine(&out, &m), E_INVALIDARG);
        EXPECT_TRUE(SameBytes(out, before));
    }
    D3DMATRIX m = base, out;
    m._14 = 0.0009f;  // within the tolerance
    EXPECT_EQ(MatrixInverseAffine(&out, &m), S_OK);
}

// Models and scene files depend on these two turning the opposite way of the plain rotations.
TEST(Math3D, AxisRotationAndQuaternionLayout)
{
    const float angles[] = {0.4f, -1.3f, 2.9f};
    const D3DVECTOR z{0, 0, 2};  // normalised inside
    const D3DVECTOR x{3, 0, 0};
    for (float a : angles) {
        SCOPED_TRACE(a);
        D3DMATRIX axis, plain;
        MatrixRotationAxis(&axis, &z, a);
        // The negated angle is the point of the test: a turn by a about an axis must equal the
        // plain rotation by -a.
        MatrixRotationZ(&plain, -a);
        ExpectMatrixNear(axis, plain);
        MatrixRotationAxis(&axis, &x, a);
        MatrixRotationX(&plain, -a);
        ExpectMatrixNear(axis, plain);

        // A quaternion holds the half angle, w = cos(a / 2) and the axis times sin(a / 2).
        QUATERNION q{std::cos(a / 2), 0, std::sin(a / 2), 0};  // a about y
        D3DMATRIX fromQ;
        MatrixFromQuaternion(&fromQ, &q);
        MatrixRotationY(&plain, -a);
        ExpectMatrixNear(fromQ, plain);
    }
    // A hand-computed element: axis (1, 1, 0) / sqrt 2 by 90 degrees.
    D3DMATRIX m;
    D3DVECTOR d{1, 1, 0};
    // At 90 degrees the cosine is 0, so _11 and _12 are products of axis components, 0.7071 *
    // 0.7071 = 0.5. _13 and _31 come from the sine term, and their signs show which way the turn
    // goes.
    MatrixRotationAxis(&m, &d, kPi / 2);
    EXPECT_NEAR(m._11, 0.5f, 1e-6f);
    EXPECT_NEAR(m._12, 0.5f, 1e-6f);
    EXPECT_NEAR(m._13, 0.70710678f, 1e-6f);
    EXPECT_NEAR(m._31, -0.70710678f, 1e-6f);
    EXPECT_EQ(m._44, 1.0f);
}

TEST(Math3D, NormalizeRowsAndLight)
{
    D3DMATRIX m;
    MatrixIdentity(&m);
    m._11 = 3;
    m._12 = 4;
    // Dividing this row by its length of 0 would give NaN, so the function has to leave it alone.
    m._22 = 0;  // a zero row stays zero
    m._33 = -2;
    m._41 = 50;
    MatrixNormalizeRows(&m);
    ExpectVecNear({m._11, m._12, m._13}, 0.6f, 0.8f, 0);
    ExpectVecNear({m._21, m._22, m._23}, 0, 0, 0, 0);
    ExpectVecNear({m._31, m._32, m._33}, 0, 0, -1);
    EXPECT_EQ(m._41, 50.0f);

    D3DLIGHT7 l;
    // The fill makes a field that InitLight forgets show up as garbage instead of passing as zero.
    std::memset(&l, 0xCD, sizeof(l));
    InitLight(&l, D3DLIGHT_POINT, 1137, 100, -1170);
    EXPECT_EQ(l.dltType, D3DLIGHT_POINT);
    // Comparing the bits holds the range to one exact float; a neighbouring value would fail.
    EXPECT_EQ(std::bit_cast<uint32_t>(l.dvRange), 0x5F7FFFFFu);
    EXPECT_EQ(l.dvAttenuation0, 1.0f);
    EXPECT_EQ(l.dvAttenuation1, 0.0f);
    EXPECT_EQ(l.dcvDiffuse.r, 1.0f);
    EXPECT_EQ(l.dcvDiffuse.a, 0.0f);
    EXPECT_EQ(l.dcvSpecular.g, 1.0f);
    EXPECT_EQ(l.dcvAmbient.b, 0.0f);
    ExpectVecNear(l.dvPosition, 1137, 100, -1170, 0);
    // The direction receives the same three numbers as the position.
    ExpectVecNear(l.dvDirection, 1137, 100, -1170, 0);
    EXPECT_EQ(l.dvTheta, 0.0f);
}

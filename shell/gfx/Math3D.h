#pragma once
// The 3-D math every subsystem works in: row-major 4x4 matrices of 32-bit floats with row vectors
// multiplied from the left (p' = p x M, translation in _41.._43), 3-vectors, quaternions stored
// w, x, y, z, and the light and material records of the device. No allocation anywhere.

#include "platform/d3dtypes.h"

#include <cstdint>

// sqrt(FLT_MAX): the largest light range the device accepts.
extern const float D3DLIGHT_RANGE_MAX;

void Vec3Set(D3DVECTOR* v, float x, float y, float z);
void Vec3AddInPlace(D3DVECTOR* v, const D3DVECTOR* w);
void Vec3SubInPlace(D3DVECTOR* v, const D3DVECTOR* w);
void Vec3Add(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
void Vec3Subtract(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
void Vec3Scale(D3DVECTOR* out, const D3DVECTOR* v, float s);
void Vec3Divide(D3DVECTOR* out, const D3DVECTOR* v, float s);
float Vec3Dot(const D3DVECTOR* a, const D3DVECTOR* b);
float Vec3LengthSq(const D3DVECTOR* v);
float Vec3Length(const D3DVECTOR* v);
// A zero vector normalises to the zero vector.
void Vec3Normalize(D3DVECTOR* out, const D3DVECTOR* v);
void Vec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
// (v, 1) x M divided by w; E_INVALIDARG (out untouched) when |w| < 0.00001. out may be v.
HRESULT Vec3TransformPoint(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m);
// The effects' name for the same transform; the result is not looked at.
inline void Vec3TransformCoord(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m)
{
    Vec3TransformPoint(out, v, m);
}

void MatrixIdentity(D3DMATRIX* m);
void MatrixTranslation(D3DMATRIX* m, float x, float y, float z);
// out = a x b; out may be a or b.
void MatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
void MatrixRotationX(D3DMATRIX* m, float angle);
void MatrixRotationY(D3DMATRIX* m, float angle);
void MatrixRotationZ(D3DMATRIX* m, float angle);
void MatrixRotationAxis(D3DMATRIX* m, const D3DVECTOR* axis, float angle);
HRESULT MatrixLookAt(D3DMATRIX* m, const D3DVECTOR* eye, const D3DVECTOR* target, const D3DVECTOR* up);
HRESULT MatrixPerspective(D3DMATRIX* m, float fov, float aspect, float zNear, float zFar);
HRESULT MatrixInverseAffine(D3DMATRIX* out, const D3DMATRIX* m);
void MatrixFromQuaternion(D3DMATRIX* m, const QUATERNION* q);
void MatrixNormalizeRows(D3DMATRIX* m);
// Negates b in place when a . b < 0; the result is not renormalised.
void QuaternionSlerp(QUATERNION* out, const QUATERNION* a, QUATERNION* b, float t);
void InitLight(D3DLIGHT7* light, D3DLIGHTTYPE type, float x, float y, float z);

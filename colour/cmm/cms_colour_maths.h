#pragma once
// Colour formulas of the colour module: CIELAB/XYZ, xyY, white scaling, hue
// and chroma, the IPT working space, RGB matrices from primaries and the
// matrix products in the float/double mixes the colour model uses. Single
// precision unless a routine says otherwise; powers and roots are taken in
// double precision and rounded to float.

#include <cstdint>

int CMS_LabToXYZ(const float lab[3], float xyz[3], const float white[3]);
void CMS_XYZToLab(const float xyz[3], float lab[3], const float white[3]);
// Four floats per sample; the fourth is not read.
void CMS_LabToXYZArray(float* samples, int count, const float white[3]);
void CMS_XYZToLabArray(float* samples, int count, const float white[3]);
int CMS_ConvertXYZLab(float* samples, int count, uint32_t from, uint32_t to, const float white[3]);
int CMS_xyYToXYZ(float Y, float x, float y, float xyz[3]);
int CMS_ScaleByWhite(float v[3], const float srcWhite[3], const float dstWhite[3]);
int CMS_ScaleByWhite(double v[3], const float srcWhite[3], const float dstWhite[3]);
// Hue in half turns (0 <= h < 2), -1 when undefined.
float CMS_HueAngle(float a, float b);
int CMS_HueChromaToAB(float hue, float chroma, float* a, float* b);
float CMS_Chroma(const float ab[2]);
float CMS_PowScaled(float a, float b, float c);
int CMS_XYZToIPT(const float xyz[3], float ipt[3]);
int CMS_IPTToXYZ(const float ipt[3], float xyz[3]);
int CMS_PrimariesToXYZMatrix(float xr, float yr, float xg, float yg, float xb, float yb, float xw, float yw,
                             float m[9]);
int CMS_PrimariesToRGBMatrix(float xr, float yr, float xg, float yg, float xb, float yb, float xw, float yw,
                             float m[9]);
void CMS_MulMatF(const float m[9], const float v[3], float out[3]);
void CMS_MulMatD(const double m[9], const double v[3], double out[3]);
void CMS_MulMatFD(const float m[9], const double v[3], float out[3]);
void CMS_MulMatFToD(const float m[9], const float v[3], double out[3]);

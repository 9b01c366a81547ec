// Segment flattening: lines and elliptical arcs become polylines before scan
// conversion. Short-lived calculators do the work for one segment each.
#pragma once

#include "xpsripfilter/pdl/pdl_alloc.h"

class Calculator : public PDLUnClonableData {};

class SegmentCalculator : public Calculator {
public:
    virtual void SetStart(INT x, INT y) { SetStart(static_cast<double>(x), static_cast<double>(y)); }
    virtual void SetStart(double x, double y)
    {
        startX = x;
        startY = y;
    }
    virtual void SetEnd(INT x, INT y) { SetEnd(static_cast<double>(x), static_cast<double>(y)); }
    virtual void SetEnd(double x, double y)
    {
        endX = x;
        endY = y;
    }
    virtual void GetStart(INT* x, INT* y) const;
    virtual void GetStart(double* x, double* y) const
    {
        *x = startX;
        *y = startY;
    }
    virtual void GetEnd(INT* x, INT* y) const;
    virtual void GetEnd(double* x, double* y) const
    {
        *x = endX;
        *y = endY;
    }
    virtual INT StepCount() = 0;
    // Allocates *out (PdlAlloc flags 2) and returns the doubles written; 0
    // when the array cannot be had.
    virtual UINT EmitPoints(double** out) = 0;

    double startX = 0, startY = 0;
    double endX = 0, endY = 0;
    double scaleX = 1.0, scaleY = 1.0;
};

class LineCalculator : public SegmentCalculator {
public:
    INT StepCount() override { return 1; }
    UINT EmitPoints(double** out) override;
};

class ArcCalculator : public SegmentCalculator {
public:
    INT StepCount() override;
    UINT EmitPoints(double** out) override;

    double radiusX = 0, radiusY = 0;
    double rotation = 0;  // degrees
    BYTE largeArc = 1;
    UINT sweep = 2;  // 1 counter-clockwise, 2 clockwise

    // Results of the centre conversion.
    double centreX = 0, centreY = 0;
    double theta1 = 0, extent = 0;  // radians
    INT step = 0;                   // whole degrees

private:
    // Endpoint to centre form; false when a radius is 0 (the arc is a line).
    bool ToCentre();
    void TangentPoint(double theta, double neighbour, double* x, double* y) const;
    void EllipsePoint(double theta, double* x, double* y) const;
};

// Coordinate clipping of the figure engine: outline coordinates are kept
// inside the 32-bit range on their way to the scan converter. The clip of a
// path (its clip rectangle and masks) is set up with the figure division.
#pragma once

#include "xpsripfilter/pdl/pdl_objects.h"
#include "xpsripfilter/pdl/pdl_scan_convert.h"

// A chunked array of 32-bit values with a capacity fixed at creation.
class DynamicLongBuffer : public PDLUnClonableData {
public:
    DynamicLongBuffer(UINT chunkSize, UINT capacity);
    ~DynamicLongBuffer() override { Destroy(); }
    // 0 stored; 1 an allocation failed; 2 the index is out of range.
    INT Set(INT index, INT value);
    // 0 and the value; 2 when there is nothing at the index.
    INT Get(INT index, INT* value) const;
    // 0 when the used entries fit into the destination; else 2.
    INT CopyOut(INT* destination, UINT capacity) const;
    void Destroy();

    UINT used = 0;  // kept by the owner

private:
    UINT chunkSize_;
    UINT capacity_;
    INT** chunks_ = nullptr;
};

// Wireframe value stream (doubles) to the integer figure stream.
class SegmentClipper : public PDLUnClonableData {
public:
    explicit SegmentClipper(UINT wireframeValues);
    ~SegmentClipper() override;
    // 1; -1 when the buffer cannot be had; 0 when it refuses a value or the
    // stream is malformed or holds a value that is not a number.
    INT Convert(const double* wireframe, UINT count);
    DynamicLongBuffer* Buffer() const { return buffer_; }

private:
    bool Put(INT value);
    bool PutPoint(double x, double y);
    DynamicLongBuffer* buffer_ = nullptr;
    // Write state of the current run.
    UINT runPoints_ = 0;
    INT lastX_[2] = {}, lastY_[2] = {};
    bool failed_ = false;
};

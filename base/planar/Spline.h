// Sampled cardinal spline through 2D points, looked up by fraction of its length.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/planar/Vector2.h"

namespace planar
{

class Spline
{
public:
    Spline();

    // Rebuilds the whole spline and returns its total length. A non-zero start or end tangent becomes the
    // curve's derivative at that end of an open spline; tangents are ignored for a closed one.
    double setControlPoints(const harray<Vector2>& points, bool closed, double tension, const Vector2& startTangent,
                            const Vector2& endTangent);

    // t is the fraction of the total length: 0 at the start, 1 at the end; above 1 it wraps.
    Vector2 calcPosition(double t);
    // Unit direction of travel at t.
    Vector2 calcTangent(double t);
    // The tangent turned by a quarter: (-ty, tx).
    Vector2 calcNormal(double t);

    double getTotalLength() const;
    // The number of points given to setControlPoints.
    int getNumPoints() const;

private:
    bool closed;
    double totalLength;
    double tension;
    int samplesPerSegment;
    int pointCount;
    // The caller's points with one extra in front and one (open) or two (closed) behind.
    harray<Vector2> controlPoints;
    harray<double> segmentLengths;
    // Table entry last passed by a position lookup.
    int lookupSegmentIndex;
    double lookupStartFraction;
    Vector2 lastTangent;
    // Cumulative length fraction at the end of a segment -> that segment's index.
    stratum::Map<double, int> lengthTable;

    Vector2 curvePoint(int segment, double u) const;
    double segmentLength(int segment) const;
};

} // namespace planar

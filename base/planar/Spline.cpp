// Sampled cardinal spline: construction, length table and lookups by length fraction.
#include "base/planar/Spline.h"

#include <algorithm>
#include <cmath>

namespace planar
{

namespace
{

const Vector2 kZero(0.0f, 0.0f);

// Open splines read the tangent ends from p1 and p(n-2); a single point has no such neighbour, and any
// point gives the same result there because a one-point spline has no segments.
const Vector2& pointAt(const harray<Vector2>& points, int index)
{
    const int count = static_cast<int>(points.size());
    return points[std::clamp(index, 0, count - 1)];
}

} // namespace

Spline::Spline()
    : closed(false), totalLength(0.0), tension(0.5), samplesPerSegment(16), pointCount(0), lookupSegmentIndex(-1),
      lookupStartFraction(0.0), lastTangent(0.0f, 0.0f)
{
}

double Spline::setControlPoints(const harray<Vector2>& points, bool closed, double tension, const Vector2& startTangent,
                                const Vector2& endTangent)
{
    controlPoints.clear();
    segmentLengths.clear();
    lengthTable.clear();
    this->closed = closed;
    this->tension = tension;
    samplesPerSegment = 16;
    totalLength = 0.0;
    lookupSegmentIndex = -1;
    lookupStartFraction = 0.0;
    lastTangent = kZero;

    const int count = static_cast<int>(points.size());
    pointCount = count;
    if (count == 0)
    {
        return totalLength;
    }

    if (closed)
    {
        controlPoints.push_back(points[count - 1]);
    }
    else if (startTangent != kZero)
    {
        controlPoints.push_back(pointAt(points, 1) - startTangent * 2.0f);
    }
    else
    {
        controlPoints.push_back(points[0]);
    }
    for (int i = 0; i < count; ++i)
    {
        controlPoints.push_back(points[i]);
    }
    if (closed)
    {
        controlPoints.push_back(points[0]);
        controlPoints.push_back(pointAt(points, 1));
    }
    else if (endTangent != kZero)
    {
        controlPoints.push_back(pointAt(points, count - 2) + endTangent * 2.0f);
    }
    else
    {
        controlPoints.push_back(points[count - 1]);
    }

    const int segments = static_cast<int>(controlPoints.size()) - 3;
    for (int k = 0; k < segments; ++k)
    {
        const double length = segmentLength(k);
        segmentLengths.push_back(length);
        totalLength += length;
    }

    if (totalLength > 0.0)
    {
        double running = 0.0;
        for (int k = 0; k < segments; ++k)
        {
            // A segment without length (a point given twice) covers no stretch of the path; entered under
            // the key of the segment before it, it would take that segment's stretch over and hold the
            // position still at the repeated point.
            if (segmentLengths[k] <= 0.0)
            {
                continue;
            }
            const double key = running + segmentLengths[k] / totalLength;
            lengthTable[key] = k;
            running = key;
        }
    }

    lastTangent = (calcPosition(0.01) - calcPosition(0.0)).normalized();
    return totalLength;
}

Vector2 Spline::calcPosition(double t)
{
    if (controlPoints.empty())
    {
        return kZero;
    }
    if (t > 1.0)
    {
        t -= std::trunc(t);
    }

    lookupStartFraction = 0.0;
    for (const auto& [key, segment] : lengthTable)
    {
        if (key > t && t >= lookupStartFraction)
        {
            return curvePoint(segment, (t - lookupStartFraction) / (key - lookupStartFraction));
        }
        lookupSegmentIndex = segment;
        lookupStartFraction = key;
    }

    // At or beyond the last key the lookup has reached the end of the path: for an open spline that is the
    // last caller point, not the first (a closed one ends where it began).
    if (!lengthTable.empty() && t >= lookupStartFraction)
    {
        return controlPoints[lookupSegmentIndex + 2];
    }
    return curvePoint(0, 0.0);
}

Vector2 Spline::calcTangent(double t)
{
    if (controlPoints.empty())
    {
        return kZero;
    }
    // Near the end of an open path there is nothing ahead to look at, so the last direction is kept.
    if (closed || t <= 0.989)
    {
        lastTangent = (calcPosition(t + 0.01) - calcPosition(t)).normalized();
    }
    return lastTangent;
}

Vector2 Spline::calcNormal(double t)
{
    const Vector2 tangent = calcTangent(t);
    return Vector2(-tangent.y, tangent.x);
}

double Spline::getTotalLength() const
{
    return totalLength;
}

int Spline::getNumPoints() const
{
    return pointCount;
}

Vector2 Spline::curvePoint(int segment, double u) const
{
    const double s = tension;
    const double u2 = u * u;
    const double u3 = u2 * u;
    const float w0 = static_cast<float>(2.0 * s * u2 - s * u - s * u3);
    const float w1 = static_cast<float>((s - 3.0) * u2 + 1.0 + (2.0 - s) * u3);
    const float w2 = static_cast<float>((3.0 - 2.0 * s) * u2 + s * u + (s - 2.0) * u3);
    const float w3 = static_cast<float>(s * u3 - s * u2);
    const int b = segment + 1;
    const int last = static_cast<int>(controlPoints.size()) - 1;
    return controlPoints[std::max(b - 1, 0)] * w0 + controlPoints[b] * w1 + controlPoints[b + 1] * w2 +
           controlPoints[std::min(b + 2, last)] * w3;
}

double Spline::segmentLength(int segment) const
{
    double length = 0.0;
    for (int i = 1; i <= samplesPerSegment; ++i)
    {
        const Vector2 from = curvePoint(segment, static_cast<double>(i - 1) / samplesPerSegment);
        const Vector2 to = curvePoint(segment, static_cast<double>(i) / samplesPerSegment);
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

} // namespace planar

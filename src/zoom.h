// The page zoom: an integer level in tenths above normal size, never below normal.
#pragma once

#include <QtGlobal>
#include <limits>

inline qreal zoomFactor(int level)
{
    return 1.0 + level / 10.0;
}

// Levels have no upper limit, but must not wrap around into negative numbers.
inline int addZoom(int level, int step)
{
    const qint64 sum = qint64(level) + step;
    return int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max()));
}

// One level per 120 units of wheel turn, truncated toward zero.
inline int wheelZoomSteps(int delta)
{
    return delta / 120;
}

// Where a scroll position goes when the page's size changes: the same share of the page.
inline int keptScroll(int position, int before, int after)
{
    return before > 0 ? int(qRound64(double(position) * after / before)) : position;
}

#include "exercise/Layouts.h"

#include <algorithm>
#include <cmath>

namespace qd {

double LayoutScaleFor(QSize area, QSize frameExcess)
{
    const QSize large = kLargeLayoutOuter + frameExcess.expandedTo({0, 0});
    return area.width() >= large.width() && area.height() >= large.height() ? 1.28 : 1.0;
}

double ShrinkFactorFor(QSize area)
{
    const double fit = std::min(double(area.width()) / kSmallLayoutOuter.width(),
                                double(area.height()) / kSmallLayoutOuter.height());
    if (!(fit < 1.0))
        return 1.0;
    return std::max(0.01, std::floor(fit * 100) / 100);
}

} // namespace qd

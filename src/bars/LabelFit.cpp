#include "bars/LabelFit.h"

#include "platform/fw/values/Text.h"

namespace LabelFit {

std::string EndEllipsis(const fw::Graphics& g, const std::string& label, int32_t maxWidth)
{
    if (g.StringWidth(label) <= maxWidth) return label;
    // Widths grow with the length, so the longest start that fits is found by halving.
    int64_t lo = 0, hi = fw::Len(label) - 1;
    if (g.StringWidth("...") > maxWidth) return "";
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (g.StringWidth(fw::Left(label, mid) + "...") <= maxWidth) lo = mid;
        else hi = mid - 1;
    }
    return fw::Left(label, lo) + "...";
}

}   // namespace LabelFit

#pragma once

#include <cstdint>

#include "platform/fw/values/Array.h"

// The column layout of a file view's details list: where each column ends and how narrow
// the user may drag it. The view builds one when it sets up its columns and shares it by
// reference with its items, which draw their rows against it, and with the rename field.
class cColumnWidths {
public:
    virtual ~cColumnWidths() = default;

    // Right edge of each column in pixels from the row's left end (cumulative, never
    // decreasing); the last element is the width of a whole row.
    fw::Array<int32_t> ColumnWidths;
    // Least width of each column while its right edge is dragged; for column 0, which
    // starts at 0, the least right edge.
    fw::Array<int32_t> MinColumnWidths;
};

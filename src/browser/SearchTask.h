#pragma once

// What the browser window's search field needs of a search by name: the engine (a thread that
// fills the filter column's list) comes with the browser tools.

#include <cstdint>
#include <string>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"

class SearchTask {
public:
    virtual ~SearchTask() = default;
    virtual void Stop() = 0;
};

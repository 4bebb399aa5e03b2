#pragma once

#include "platform/fw/values/Exceptions.h"

// Raised by the sorter's design-by-contract checks (Check, Require, Ensure); they carry
// no message.
FW_DECLARE_EXCEPTION(AssertionException, fw::RuntimeException)
FW_DECLARE_EXCEPTION(PreconditionException, AssertionException)
FW_DECLARE_EXCEPTION(PostconditionException, AssertionException)

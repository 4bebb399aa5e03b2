#pragma once

#include <cstdint>

#include "platform/fw/values/Exceptions.h"

// The exception of the File Manager object layer; carries the status, no message.
class FSRefException : public fw::RuntimeException {
public:
    explicit FSRefException(int32_t error) : pError(error) { ErrorNumber = error; }
    virtual int32_t Error() const { return pError; }

private:
    int32_t pError = 0;
};

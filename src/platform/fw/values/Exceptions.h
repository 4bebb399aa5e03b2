#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace fw {

// The framework's exception family. The trail that error reports show lives in the
// exception object itself, so a catch site appends to it and rethrows with `throw;`.
class RuntimeException : public std::exception {
public:
    RuntimeException() = default;
    explicit RuntimeException(std::string message, int32_t errorNumber = 0)
        : Message(std::move(message)), ErrorNumber(errorNumber) {}
    ~RuntimeException() override = default;

    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
    int32_t ErrorNumber = 0;
    std::string Trail;   // locations added by catch sites, earliest first, each preceded by CR
};

#define FW_DECLARE_EXCEPTION(Name, Base)                                          \
    class Name : public Base {                                                     \
    public:                                                                        \
        Name() = default;                                                          \
        explicit Name(std::string message, int32_t errorNumber = 0)                \
            : Base(std::move(message), errorNumber) {}                             \
    };

FW_DECLARE_EXCEPTION(NilObjectException, RuntimeException)
FW_DECLARE_EXCEPTION(OutOfBoundsException, RuntimeException)
FW_DECLARE_EXCEPTION(KeyNotFoundException, RuntimeException)
FW_DECLARE_EXCEPTION(IllegalCastException, RuntimeException)
FW_DECLARE_EXCEPTION(OutOfMemoryException, RuntimeException)
FW_DECLARE_EXCEPTION(StackOverflowException, RuntimeException)
FW_DECLARE_EXCEPTION(TypeMismatchException, RuntimeException)
FW_DECLARE_EXCEPTION(UnsupportedFormatException, RuntimeException)
FW_DECLARE_EXCEPTION(NoOpenTransportException, RuntimeException)
FW_DECLARE_EXCEPTION(InvalidParentException, RuntimeException)
FW_DECLARE_EXCEPTION(EndException, RuntimeException)
FW_DECLARE_EXCEPTION(ThreadEndException, RuntimeException)
FW_DECLARE_EXCEPTION(IOException, RuntimeException)
FW_DECLARE_EXCEPTION(UnsupportedOperationException, RuntimeException)
FW_DECLARE_EXCEPTION(InvalidArgumentException, RuntimeException)
FW_DECLARE_EXCEPTION(XmlException, RuntimeException)

}  // namespace fw

#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace fw {

// The framework's exception family. The trail that error reports show lives in the
// exception object itself, so a catch site appends to it and rethrows with `throw;`.
//
// Each exception also keeps the return addresses of the call stack it was made on (at most
// kMaxStackFrames); they are turned into texts only when Stack() is read, so making an
// exception stays cheap.
class RuntimeException : public std::exception {
public:
    static constexpr int kMaxStackFrames = 48;

    RuntimeException() { TakeStack(); }
    explicit RuntimeException(std::string message, int32_t errorNumber = 0)
        : Message(std::move(message)), ErrorNumber(errorNumber)
    {
        TakeStack();
    }
    ~RuntimeException() override = default;

    const char* what() const noexcept override { return Message.c_str(); }

    // The call stack where the exception was made, innermost caller first: one text per
    // frame (the function's name where the binary tells it, else the module and offset).
    // Empty when no stack was taken.
    std::vector<std::string> Stack() const;
    // Forgets the stack, for an exception that stands in for one made elsewhere.
    void ForgetStack() { frames_.clear(); }

    std::string Message;
    int32_t ErrorNumber = 0;
    std::string Trail;   // locations added by catch sites, earliest first, each preceded by CR

private:
    void TakeStack() noexcept;
    std::vector<void*> frames_;
};

#define FW_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base { \
    public: \
        Name() = default; \
        explicit Name(std::string message, int32_t errorNumber = 0) : Base(std::move(message), errorNumber) {} \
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

}   // namespace fw

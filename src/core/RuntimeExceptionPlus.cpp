#include "core/RuntimeExceptionPlus.h"

#include <exception>

namespace RuntimeExceptionPlus {

void Cascade(fw::RuntimeException& exc, const std::string& location)
{
    StackTrace(exc, StackTrace(exc) + "\r" + location);
    // Rethrowing the handled exception keeps its dynamic type and identity; a copy
    // would be sliced to RuntimeException.
    if (std::current_exception()) throw;
    // Misuse outside a catch block: there is nothing to rethrow, so report it as a
    // failure instead of terminating the program.
    throw fw::NilObjectException("RuntimeExceptionPlus.Cascade called outside a catch block");
}

std::string StackTrace(const fw::RuntimeException& exc) { return exc.Trail; }

void StackTrace(fw::RuntimeException& exc, const std::string& text) { exc.Trail = text; }

namespace {
template <class T>
bool Is(const fw::RuntimeException& exc)
{
    return dynamic_cast<const T*>(&exc) != nullptr;
}
}   // namespace

std::string Type(const fw::RuntimeException& exc)
{
    // Order matters: the first listed class the object is an instance of wins.
    if (Is<fw::IllegalCastException>(exc)) return "IllegalCastException";
    if (Is<fw::KeyNotFoundException>(exc)) return "KeyNotFoundException";
    if (Is<fw::OutOfBoundsException>(exc)) return "OutOfBoundsException";
    if (Is<fw::OutOfMemoryException>(exc)) return "OutOfMemoryException";
    if (Is<fw::StackOverflowException>(exc)) return "StackOverflowException";
    if (Is<fw::TypeMismatchException>(exc)) return "TypeMismatchException";
    if (Is<fw::UnsupportedFormatException>(exc)) return "UnsupportedFormatException";
    if (Is<fw::NoOpenTransportException>(exc)) return "NoOpenTransportException";
    if (Is<fw::InvalidParentException>(exc)) return "InvalidParentException";
    if (Is<fw::EndException>(exc)) return "EndException";
    if (Is<fw::NilObjectException>(exc)) return "NilObjectException";
    return "Unknown exception type (possibly from a plugin)";
}

}   // namespace RuntimeExceptionPlus

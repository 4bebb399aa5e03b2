/*
 * Tests the location trace that catch sites add to framework exceptions, and the class names
 * reported for them. Site wraps a body in the program's usual pattern: catch by reference, then
 * call Cascade, which records the location and throws the same object on. Nested sites therefore
 * build a trace from the inside out, and the outermost catch reads it with StackTrace. Type gets a
 * reference to the base class, so it has to find the real class at run time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "core/ContractExceptions.h"
#include "core/RuntimeExceptionPlus.h"

namespace {

// A catch site as the program writes them.
void Site(const std::string& location, const std::function<void()>& body)
{
    try {
        body();
    } catch (fw::RuntimeException& e) {
        // Cascade rethrows, so control does not come back here. It has to be called while the
        // handler is active, because that is what keeps the exception alive.
        RuntimeExceptionPlus::Cascade(e, location);
    }
}

// A program class outside the framework's family of listed classes.
class CFException : public fw::RuntimeException {};
// Its name resembles a listed class, but it derives only from RuntimeException, so Type must not
// take it for a NilObjectException.
class CFNilObjectException : public CFException {};

}   // namespace

TEST(RuntimeExceptionPlus, CascadeAppendsLocationsInnermostFirstAndKeepsTheObject)
{
    try {
        // The inner site adds "\rInner.Load" first, then the outer one adds "\rOuter.Run" to the
        // same trace.
        Site("Outer.Run", [] { Site("Inner.Load", [] { throw fw::OutOfBoundsException("index 7"); }); });
        FAIL();
    } catch (fw::OutOfBoundsException& e) {
        EXPECT_EQ(RuntimeExceptionPlus::StackTrace(e), "\rInner.Load\rOuter.Run");
        EXPECT_EQ(e.Message, "index 7");
    }

    // Identity: the object leaving Cascade is the one that entered it.
    const fw::RuntimeException* entered = nullptr;
    // The inner handler notes the address and the outer one compares it. Throwing a copy of e
    // would also cut it down to a plain RuntimeException, which the outer handler would not catch.
    try {
        try {
            throw fw::NilObjectException();
        } catch (fw::RuntimeException& e) {
            entered = &e;
            RuntimeExceptionPlus::Cascade(e, "List1.Change");
        }
    } catch (fw::NilObjectException& e) {
        EXPECT_EQ(&e, entered);
        EXPECT_EQ(RuntimeExceptionPlus::StackTrace(e), "\rList1.Change");
    }
}

TEST(RuntimeExceptionPlus, StackTraceReadAndWrite)
{
    fw::RuntimeException fresh;
    EXPECT_EQ(RuntimeExceptionPlus::StackTrace(fresh), "");
    RuntimeExceptionPlus::StackTrace(fresh, "\rA.B");
    EXPECT_EQ(RuntimeExceptionPlus::StackTrace(fresh), "\rA.B");
    // Writing replaces the whole trace; adding to it is left to Cascade.
    RuntimeExceptionPlus::StackTrace(fresh, "\rC.D");
    EXPECT_EQ(RuntimeExceptionPlus::StackTrace(fresh), "\rC.D");
}

TEST(RuntimeExceptionPlus, OtherExceptionsPassCatchSitesUntouched)
{
    // The site catches framework exceptions only, so bad_alloc leaves it without a location.
    EXPECT_THROW(Site("A.B", [] { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST(RuntimeExceptionPlus, CascadeOutsideACatchBlockRaisesInsteadOfTerminating)
{
    // With no exception being handled, a bare rethrow would end the program. Cascade must notice
    // this and raise a nil object exception.
    fw::RuntimeException e;
    EXPECT_THROW(RuntimeExceptionPlus::Cascade(e, "Nowhere"), fw::NilObjectException);
}

TEST(RuntimeExceptionPlus, TypeNames)
{
    struct Case {
        std::function<void()> raise;
        const char* expected;
    };
    // A class deriving from two listed ones is named after the first in the list.
    class OutOfBoundsAndNil : public fw::OutOfBoundsException {};
    // Each case throws from its own function, as exceptions of different classes cannot share one
    // table by value. A class derived from a listed one gets the listed name, while the base class
    // itself and classes outside the list get the unknown text.
    const Case cases[] = {
        {[] { throw fw::IllegalCastException(); }, "IllegalCastException"},
        {[] { throw fw::KeyNotFoundException(); }, "KeyNotFoundException"},
        {[] { throw fw::OutOfBoundsException(); }, "OutOfBoundsException"},
        {[] { throw fw::OutOfMemoryException(); }, "OutOfMemoryException"},
        {[] { throw fw::StackOverflowException(); }, "StackOverflowException"},
        {[] { throw fw::TypeMismatchException(); }, "TypeMismatchException"},
        {[] { throw fw::UnsupportedFormatException(); }, "UnsupportedFormatException"},
        {[] { throw fw::NoOpenTransportException(); }, "NoOpenTransportException"},
        {[] { throw fw::InvalidParentException(); }, "InvalidParentException"},
        {[] { throw fw::EndException(); }, "EndException"},
        {[] { throw fw::NilObjectException(); }, "NilObjectException"},
        {[] { throw OutOfBoundsAndNil(); }, "OutOfBoundsException"},
        {[] { throw fw::RuntimeException(); }, "Unknown exception type (possibly from a plugin)"},
        {[] { throw fw::IOException(); }, "Unknown exception type (possibly from a plugin)"},
        {[] { throw CFNilObjectException(); }, "Unknown exception type (possibly from a plugin)"},
        {[] { throw PostconditionException(); }, "Unknown exception type (possibly from a plugin)"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Reached only if nothing was thrown; it also ends the test, so later cases do not
            // run.
            FAIL();
        } catch (fw::RuntimeException& e) {
            EXPECT_EQ(RuntimeExceptionPlus::Type(e), c.expected);
        }
    }
}

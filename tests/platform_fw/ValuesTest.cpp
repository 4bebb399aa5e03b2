/*
 * Checks the framework's value types, Variant, Dictionary, Color and Random, and the clock
 * functions Ticks and Microseconds. The Variant and Dictionary tests belong together: what makes
 * two Variants equal, with equal hashes, is also what makes two dictionary keys the same, as with
 * text in another case, a number in another type or an object seen through another base. Most
 * tests give inputs beside their expected results, with limits and odd input next to the plain
 * cases. The random tests use fixed seeds where they check statistics, so those results repeat
 * from run to run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include <QColor>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Dictionary.h"
#include "platform/fw/values/Random.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Variant.h"

using namespace fw;

namespace {

struct Base {
    virtual ~Base() = default;
    int value = 0;
};
struct Other {
    virtual ~Other() = default;
    int other = 0;
};
// Two bases: a Derived seen as Other has a different address than seen as Base.
struct Derived : Base, Other {};

}   // namespace

// ---- Variant ---------------------------------------------------------------------

TEST(Variant, EqualityByValueCaseInsensitiveTextAndObjectIdentity)
{
    auto d = std::make_shared<Derived>();
    // Same contents as d but a separate object, to tell identity from equality of contents.
    auto twin = std::make_shared<Derived>();
    // The large Int64 is 2^53 + 1, which a double can't hold: converted, it would round to 2^53
    // and seem equal. The comparison must therefore not simply turn both sides into doubles.
    struct Case {
        Variant a, b;
        bool equal;
        const char* what;
    } cases[] = {
        {"abc", "ABC", true, "ASCII case"},
        {"\xC3\x84rger", "\xC3\xA4RGER", true, "non-ASCII case"},
        {"abc", "abd", false, "different text"},
        {"abc", "abc ", false, "trailing blank"},
        {int32_t(5), int64_t(5), true, "Int32/Int64"},
        {int32_t(5), 5.0, true, "Int32/Double"},
        {int32_t(5), 5.5, false, "fraction"},
        {int64_t(9007199254740993LL), 9007199254740992.0, false, "Int64 beyond Double precision"},
        {int32_t(5), "5", false, "number vs text"},
        {true, int32_t(1), false, "Boolean vs number"},
        {true, true, true, "Boolean"},
        {Variant(), Variant(), true, "nil"},
        {Variant(), int32_t(0), false, "nil vs 0"},
        {Color(1, 2, 3), Color(1, 2, 3), true, "Color"},
        {Color(1, 2, 3), Color(1, 2, 4), false, "Color differs"},
        {Date(100.0), Date(100.0), true, "Date"},
        {Ref<Base>(d), Ref<Derived>(d), true, "same object through another type"},
        {Ref<Other>(d), Ref<Base>(d), true, "same object through the second base"},
        {Ref<Base>(d), Ref<Base>(twin), false, "equal contents, different objects"},
        {Ref<Base>(d), Variant(), false, "object vs nil"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // The two sides often hold different types, so each order is checked for itself.
        EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (reversed)";
        // Equal values need equal hashes, or a hash lookup for 5.0 would miss an entry stored
        // under 5. Unequal values may share a hash, so that is not checked.
        if (c.equal) {
            EXPECT_EQ(c.a.Hash(), c.b.Hash()) << c.what;
        }
    }
    EXPECT_EQ(Variant(Ref<Base>()).Type(), Variant::TypeNil);   // a nil reference is nil
}

TEST(Variant, TypeCodesAndConversions)
{
    EXPECT_EQ(Variant().Type(), Variant::TypeNil);
    EXPECT_EQ(Variant(int32_t(1)).Type(), Variant::TypeInteger);
    EXPECT_EQ(Variant(int16_t(1)).Type(), Variant::TypeInteger);
    // The upper half of the uint32_t range does not fit a signed 32-bit integer, so the type
    // becomes Long even for a small value such as 1.
    EXPECT_EQ(Variant(uint32_t(1)).Type(), Variant::TypeLong);
    EXPECT_EQ(Variant(int64_t(1)).Type(), Variant::TypeLong);
    EXPECT_EQ(Variant(1.5).Type(), Variant::TypeDouble);
    EXPECT_EQ(Variant("x").Type(), Variant::TypeString);
    EXPECT_EQ(Variant(true).Type(), Variant::TypeBoolean);
    EXPECT_EQ(Variant(Color()).Type(), Variant::TypeColor);
    EXPECT_EQ(Variant(Date(0.0)).Type(), Variant::TypeDate);
    EXPECT_EQ(Variant(std::make_shared<Base>()).Type(), Variant::TypeObject);

    // Fractions are cut off towards zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(Variant(2.9).IntegerValue(), 2);
    EXPECT_EQ(Variant(-2.9).IntegerValue(), -2);
    // Too large a number stops at the limit; a plain C++ cast would be undefined here.
    EXPECT_EQ(Variant(1e300).IntegerValue(), INT32_MAX);
    // Text is read as far as it forms a number, so "42abc" gives 42. Text with no number at its
    // start gives 0 and does not throw.
    EXPECT_EQ(Variant("42abc").IntegerValue(), 42);
    EXPECT_EQ(Variant(" -7.5").DoubleValue(), -7.5);
    EXPECT_EQ(Variant("abc").IntegerValue(), 0);
    EXPECT_EQ(Variant(true).IntegerValue(), 1);
    EXPECT_EQ(Variant().IntegerValue(), 0);
    EXPECT_EQ(Variant(int64_t(1) << 40).Int64Value(), int64_t(1) << 40);
    // The components are packed as 0xRRGGBB, one byte each.
    EXPECT_EQ(Variant(Color(0x12, 0x34, 0x56)).IntegerValue(), 0x123456);
    EXPECT_EQ(Variant(Date(86400.5)).DoubleValue(), 86400.5);

    EXPECT_EQ(Variant(1.5).StringValue(), "1.5");
    EXPECT_EQ(Variant(int32_t(-3)).StringValue(), "-3");
    EXPECT_EQ(Variant(true).StringValue(), "True");
    EXPECT_EQ(Variant().StringValue(), "");
    // Two upper-case hex digits per component: 255 is FF, 0 is 00 and 16 is 10.
    EXPECT_EQ(Variant(Color(255, 0, 16)).StringValue(), "&cFF0010");

    EXPECT_TRUE(Variant("TRUE").BooleanValue());
    // Text holding a number other than zero counts as true; "no" is false and no error.
    EXPECT_TRUE(Variant("2").BooleanValue());
    EXPECT_FALSE(Variant("no").BooleanValue());
    EXPECT_FALSE(Variant(0.0).BooleanValue());
    EXPECT_TRUE(Variant(int64_t(-1)).BooleanValue());
    EXPECT_FALSE(Variant().BooleanValue());

    // An object has no number or text form and throws, while nil above gives 0 and an empty text.
    const Variant obj(std::make_shared<Base>());
    EXPECT_THROW(obj.IntegerValue(), TypeMismatchException);
    EXPECT_THROW(obj.StringValue(), TypeMismatchException);
    // Dates are stricter than numbers: unsuitable text throws and does not fall back to a default.
    EXPECT_THROW(Variant("x").DateValue(), TypeMismatchException);
}

TEST(Variant, ObjectValueByExactTypeOrBase)
{
    auto d = std::make_shared<Derived>();
    d->value = 7;
    const Variant v{Ref<Derived>(d)};
    EXPECT_EQ(v.ObjectValue<Derived>().get(), d.get());
    ASSERT_TRUE(v.ObjectValue<Base>());
    EXPECT_EQ(v.ObjectValue<Base>()->value, 7);
    // The Other part lies at a different address within the object, so the stored pointer has to
    // be adjusted; handing it out as it is would point at the wrong part.
    EXPECT_EQ(v.ObjectValue<Other>().get(), static_cast<Other*>(d.get()));
    // A type that doesn't fit gives an empty reference, as does a Variant that holds no object;
    // neither throws.
    EXPECT_FALSE(v.ObjectValue<std::string>());
    EXPECT_FALSE(Variant(int32_t(3)).ObjectValue<Base>());
    // The Variant keeps the object alive.
    std::weak_ptr<Derived> weak = d;
    Variant keep{Ref<Derived>(d)};
    // From here the Variants v and keep are the only owners, since a weak_ptr owns nothing.
    d.reset();
    EXPECT_FALSE(weak.expired());
}

// ---- Dictionary ------------------------------------------------------------------

TEST(Dictionary, TextKeysIgnoreCaseAndKeepFirstSpellingAndOrder)
{
    auto dict = New<Dictionary>();
    dict->SetValue("Name", 1);
    dict->SetValue("size", 2);
    dict->SetValue("NAME", 3);   // the same key
    dict->SetValue("\xC3\x84nderung", 4);
    // Four calls but three keys: "NAME" replaced the value under "Name" and left its spelling and
    // place alone.
    EXPECT_EQ(dict->Count(), 3);
    EXPECT_EQ(dict->Key(0).StringValue(), "Name");
    EXPECT_EQ(dict->Value("name").IntegerValue(), 3);
    EXPECT_TRUE(dict->HasKey("SIZE"));
    EXPECT_TRUE(dict->HasKey("\xC3\xA4NDERUNG"));
    // Case is ignored but blanks are not: a trailing one makes another key.
    EXPECT_FALSE(dict->HasKey("Name "));
    const auto keys = dict->Keys();
    ASSERT_EQ(keys.Count(), 3);
    EXPECT_EQ(keys[1].StringValue(), "size");
    // Values come in the same order as Keys, so index 2 belongs to the third key added.
    EXPECT_EQ(dict->Values()[2].IntegerValue(), 4);
}

TEST(Dictionary, NumberKeysByValueObjectKeysByIdentity)
{
    Dictionary dict;
    dict.SetValue(int32_t(5), "five");
    dict.SetValue(5.0, "five again");
    dict.SetValue(int64_t(5), "and again");
    dict.SetValue("5", "text five");
    dict.SetValue(5.5, "five and a half");
    // The Int32, Double and Int64 fives share one key, which holds the last value set. The text
    // "5" and 5.5 are the other two.
    EXPECT_EQ(dict.Count(), 3);
    EXPECT_EQ(dict.Value(int32_t(5)).StringValue(), "and again");
    EXPECT_EQ(dict.Value("5").StringValue(), "text five");

    auto a = std::make_shared<Derived>();
    auto b = std::make_shared<Derived>();   // equal contents, another object
    Dictionary ids;
    ids.SetValue(Ref<Base>(a), 1);
    ids.SetValue(Ref<Base>(b), 2);
    ids.SetValue(Ref<Derived>(a), 3);   // a again, through another type
    EXPECT_EQ(ids.Count(), 2);
    // The key is found through a base it was never stored as, and gives the 3 that replaced the 1.
    EXPECT_EQ(ids.Value(Ref<Other>(a)).IntegerValue(), 3);
    EXPECT_EQ(ids.Value(Ref<Base>(b)).IntegerValue(), 2);
    EXPECT_FALSE(ids.HasKey(Ref<Base>(std::make_shared<Derived>())));
}

TEST(Dictionary, MissingKeysRemovalAndIndexes)
{
    Dictionary dict;
    for (int i = 0; i < 6; ++i) dict.SetValue("k" + std::to_string(i), i);
    // Value and Remove throw for a missing key, while Lookup returns the default it is given.
    EXPECT_THROW(dict.Value("nope"), KeyNotFoundException);
    EXPECT_THROW(dict.Remove("nope"), KeyNotFoundException);
    EXPECT_EQ(dict.Lookup("nope", -1).IntegerValue(), -1);
    EXPECT_EQ(dict.Lookup("K3", -1).IntegerValue(), 3);

    // Removed from the middle, so later entries move down: k5 goes from index 5 to index 3.
    dict.Remove("K1");
    dict.Remove("k4");
    ASSERT_EQ(dict.Count(), 4);
    const char* order[] = {"k0", "k2", "k3", "k5"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dict.Key(i).StringValue(), order[i]);
        // The index still finds every remaining key after removals.
        EXPECT_EQ(dict.Value(order[i]).IntegerValue(), dict.ValueAt(i).IntegerValue());
    }
    // With four entries the valid indexes are 0 to 3; one past the end and a negative one both
    // throw.
    EXPECT_THROW(dict.Key(4), OutOfBoundsException);
    EXPECT_THROW(dict.Key(-1), OutOfBoundsException);
    // A removed key that is set again goes to the end and does not return to its old place.
    dict.SetValue("k1", 11);
    EXPECT_EQ(dict.Key(4).StringValue(), "k1");

    // The source dictionary is destroyed when the lambda returns, so the clone must have its own
    // entries to be used and extended afterwards.
    auto copy = [&] {
        Dictionary d2;
        d2.SetValue("x", 1);
        return d2.Clone();
    }();
    copy->SetValue("y", 2);
    EXPECT_EQ(copy->Count(), 2);
    dict.Clear();
    EXPECT_EQ(dict.Count(), 0);
    // Clearing has to empty the key lookup as well as the ordered entries.
    EXPECT_FALSE(dict.HasKey("k0"));
}

// ---- Color -----------------------------------------------------------------------

TEST(Color, ComponentModelsAndValue)
{
    // Hue is a fraction of the full circle, so yellow at 60 degrees is 1/6. For (255, 0, 128) it
    // lies just before red: 1 - (128 / 255) / 6 is about 0.9163. Grey and black have no hue and
    // report 0, and black also reports saturation 0, where dividing by its largest component would
    // fail.
    struct Case {
        Color c;
        double hue, sat, val;
    } cases[] = {
        {Color(255, 0, 0), 0.0, 1.0, 1.0},
        {Color(0, 255, 0), 1.0 / 3, 1.0, 1.0},
        {Color(0, 0, 255), 2.0 / 3, 1.0, 1.0},
        {Color(255, 255, 0), 1.0 / 6, 1.0, 1.0},
        {Color(128, 128, 128), 0.0, 0.0, 128 / 255.0},
        {Color(0, 0, 0), 0.0, 0.0, 0.0},
        {Color(255, 0, 128), 0.9163, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        // Looser than the other two because 0.9163 in the table is itself rounded.
        EXPECT_NEAR(c.c.Hue(), c.hue, 1e-3) << c.c.Value();
        EXPECT_NEAR(c.c.Saturation(), c.sat, 1e-9) << c.c.Value();
        EXPECT_NEAR(c.c.Brightness(), c.val, 1e-9) << c.c.Value();
        // HSV of the components gives the colour back.
        EXPECT_EQ(HSV(c.c.Hue(), c.c.Saturation(), c.c.Brightness()), c.c) << c.c.Value();
        // The round trips compare exactly, so converting back has to round to the nearest
        // component; cutting off could lose a step.
        EXPECT_EQ(CMY(c.c.Cyan(), c.c.Magenta(), c.c.Yellow()), c.c) << c.c.Value();
        EXPECT_EQ(Color::FromQColor(c.c.ToQColor()), c.c);
        EXPECT_EQ(Color::FromValue(c.c.Value()), c.c);
    }
    EXPECT_EQ(Color(0xFF, 0x80, 0x01).Value(), 0xFF8001u);
    // The top byte, 0xAB, is dropped, and the low three bytes are the colour.
    EXPECT_EQ(Color::FromValue(0xAB123456u), Color(0x12, 0x34, 0x56));
    // Components out of range are clamped: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(RGB(300, -5, 128), Color(255, 0, 128));
    // Hue 1.0 is a full turn and comes back to red, as hue 0 does.
    EXPECT_EQ(HSV(1.0, 1.0, 1.0), Color(255, 0, 0));
    EXPECT_EQ(CMY(0, 1, 1), Color(255, 0, 0));
    EXPECT_EQ(Color(10, 20, 30).ToQColor(), QColor(10, 20, 30));
}

// ---- Random and time ------------------------------------------------------------

TEST(Random, SeededSequencesRepeatAndStayInRange)
{
    Random a(12345), b(12345), c(54321);
    // One different number among the twenty is enough, as single values may happen to agree.
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        const double x = a.Number();
        EXPECT_EQ(x, b.Number());
        differs |= x != c.Number();
    }
    EXPECT_TRUE(differs);

    Random r(7);
    // In 2000 draws from six values, missing one would be next to impossible with an even spread,
    // and the fixed seed makes the result repeatable.
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int64_t v = r.InRange(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
        const double n = r.Number();
        ASSERT_GE(n, 0.0);
        ASSERT_LT(n, 1.0);
        const double g = Rnd();
        ASSERT_GE(g, 0.0);
        ASSERT_LT(g, 1.0);
    }
    EXPECT_EQ(seen.size(), 6u);   // both ends are reachable
    EXPECT_EQ(r.InRange(9, 9), 9);
    // Bounds given the wrong way round still span the same range, 1 to 10.
    const int64_t swapped = r.InRange(10, 1);
    EXPECT_TRUE(swapped >= 1 && swapped <= 10);
    // An empty range gives 0 and no error.
    EXPECT_EQ(r.LessThan(0), 0);

    double sum = 0, sumSq = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double g = r.Gaussian();
        sum += g;
        sumSq += g * g;
    }
    // The mean of 20000 samples strays by about 1 / sqrt(20000), or 0.007, so 0.05 leaves ample
    // room.
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    // The root mean square stands in for the standard deviation, which works because the mean is
    // close to 0.
    EXPECT_NEAR(std::sqrt(sumSq / n), 1.0, 0.05);

    // Two unseeded generators made at once still differ.
    Random u1, u2;
    EXPECT_NE(u1.Seed(), u2.Seed());
}

TEST(Time, TicksAndMicrosecondsAdvanceTogether)
{
    const double us0 = Microseconds();
    const int32_t t0 = Ticks();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    double last = us0;
    while (std::chrono::steady_clock::now() < until) {
        const double now = Microseconds();
        // Two quick reads may give the same value, so equal is allowed and just a step back fails.
        ASSERT_GE(now, last);
        last = now;
    }
    const double elapsedUs = Microseconds() - us0;
    const int32_t elapsedTicks = Ticks() - t0;
    // The 60 ms deadline was set after the first reading, so at least that much has passed. The
    // upper limit would catch a wrong unit: in nanoseconds the figure would be 6e7.
    EXPECT_GE(elapsedUs, 60000.0);
    EXPECT_LT(elapsedUs, 5e6);
    // 60 ms are 3.6 ticks; allow for rounding at both ends and a slow machine.
    EXPECT_GE(elapsedTicks, 3);
    // At 60 ticks a second, 60000 microseconds make 3.6 ticks. Both readings are whole numbers, so
    // their difference may be off by up to one, and 3 or 4 both pass.
    EXPECT_NEAR(elapsedTicks, elapsedUs * 60 / 1e6, 1.01);
}

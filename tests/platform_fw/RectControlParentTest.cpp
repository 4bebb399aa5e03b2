#include "support/GuiFixture.h"

#include <QWidget>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/GroupBox.h"
#include "platform/fw/controls/PagePanel.h"

using namespace fw;

namespace {

class RectControlParentTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        window = fw::New<EmptyWindow>(400, 300);
        box = Put<GroupBox>(*window, 20, 30, 200, 150);
        panel = Put<PagePanel>(*window, 230, 30, 150, 150);
        panel->Append();
    }

    // Where the control's widget really is, in window content coordinates.
    QPoint OnWindow(const RectControl& c) const { return c.widget()->mapTo(window->content(), QPoint(0, 0)); }

    static bool Holds(const RectControl* container, const RectControl* c)
    {
        if (!container) return false;
        for (const RectControl* k : container->Children())
            if (k == c) return true;
        return false;
    }

    fw::Ref<EmptyWindow> window;
    fw::Ref<GroupBox> box;
    fw::Ref<PagePanel> panel;
};

}   // namespace

TEST_F(RectControlParentTest, MovingBetweenContainersKeepsThePlace)
{
    enum Where { kWindow, kBox, kPanel };
    struct Case {
        Where from, to;
        int32_t left, top;
    } cases[] = {
        {kBox, kWindow, 40, 50},    {kWindow, kBox, 40, 50}, {kPanel, kWindow, 240, 60},
        {kWindow, kPanel, 240, 60}, {kBox, kPanel, 250, 70}, {kPanel, kBox, 30, 40},
    };
    auto container = [&](Where w) -> RectControl* {
        return w == kBox ? static_cast<RectControl*>(box.get()) : w == kPanel ? panel.get() : nullptr;
    };
    for (const Case& c : cases) {
        auto control = Put<Canvas>(*window, c.left, c.top, 30, 20, container(c.from));
        control->Parent(container(c.to));
        EXPECT_EQ(control->Parent(), container(c.to)) << c.from << "->" << c.to;
        EXPECT_EQ(Holds(container(c.from), control.get()), false) << c.from << "->" << c.to;
        if (c.to != kWindow) {
            EXPECT_TRUE(Holds(container(c.to), control.get())) << c.from << "->" << c.to;
        }
        EXPECT_EQ(control->Left(), c.left);
        EXPECT_EQ(control->Top(), c.top);
        EXPECT_EQ(OnWindow(*control), QPoint(c.left, c.top)) << c.from << "->" << c.to;
        window->RemoveControl(control);
    }
}

TEST_F(RectControlParentTest, OnlyTheNewContainerCarriesTheControlAlong)
{
    auto control = Put<Canvas>(*window, 40, 50, 30, 20, box.get());
    control->Parent(nullptr);
    box->Left = 60;
    EXPECT_EQ(control->Left(), 40);
    EXPECT_EQ(OnWindow(*control), QPoint(40, 50));

    control->Parent(box.get());
    box->Top = 40;
    EXPECT_EQ(control->Top(), 60);
    EXPECT_EQ(OnWindow(*control), QPoint(40, 60));

    // Removing the container takes what it holds now.
    window->RemoveControl(box);
    EXPECT_EQ(control->Window(), nullptr);
}

TEST_F(RectControlParentTest, ImpossibleContainersChangeNothing)
{
    auto outer = Put<Canvas>(*window, 40, 50, 100, 80, box.get());
    auto inner = Put<Canvas>(*window, 50, 60, 30, 20, outer.get());
    auto other = fw::New<EmptyWindow>(200, 100);
    auto foreign = Put<GroupBox>(*other, 10, 10, 100, 60);
    auto loose = fw::New<Canvas>();

    struct Case {
        const char* what;
        RectControl* container;
    } cases[] = {{"itself", outer.get()},
                 {"its own content", inner.get()},
                 {"another window's", foreign.get()},
                 {"one in no window", loose.get()}};
    for (const Case& c : cases) {
        outer->Parent(c.container);
        EXPECT_EQ(outer->Parent(), box.get()) << c.what;
        EXPECT_TRUE(Holds(box.get(), outer.get())) << c.what;
        EXPECT_EQ(OnWindow(*outer), QPoint(40, 50)) << c.what;
    }
    // A control in no window has no place to keep.
    loose->Parent(box.get());
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_FALSE(Holds(box.get(), loose.get()));
}

// Places and sizes from any source (a saved window, a computed layout, a script) may be far out
// of range; each step that sets or carries them along keeps them within what Qt lays out, and
// a container's content keeps its side of the container's edges.
TEST_F(RectControlParentTest, OutOfRangePlacesAndSizesStayInRange)
{
    constexpr int64_t kMax = 16777215;                                // what Qt lays out (QWIDGETSIZE_MAX)
    auto inner = Put<GroupBox>(*window, 30, 40, 50, 20, box.get());   // 10, 10 inside the box
    inner->LockRight = true;
    inner->LockBottom = true;
    box->LockRight = true;
    box->LockBottom = true;

    enum Which { kLeft, kTop, kWidth, kHeight };
    const int32_t values[] = {INT32_MAX, INT32_MIN, INT32_MAX - 3, INT32_MIN + 3, 1 << 30, -(1 << 30), -1, 0};
    for (Which which : {kLeft, kTop, kWidth, kHeight}) {
        for (int32_t v : values) {
            SCOPED_TRACE(testing::Message() << "property " << which << " = " << v);
            Property<int32_t>* boxProps[] = {&box->Left, &box->Top, &box->Width, &box->Height};
            Property<int32_t>* winProps[] = {&window->Left, &window->Top, &window->Width, &window->Height};
            // The box jumps there from the far other side, then the window takes the value and
            // grows by 100 (the anchored box and its content follow).
            *boxProps[which] = v >= 0 ? INT32_MIN : INT32_MAX;
            *boxProps[which] = v;
            *winProps[which] = v;
            window->Width = window->Width() + 100;
            window->Height = window->Height() + 100;

            for (const RectControl* c :
                 {static_cast<const RectControl*>(box.get()), static_cast<const RectControl*>(inner.get())})
                for (int64_t n : {c->Left(), c->Top(), c->Width(), c->Height()}) {
                    EXPECT_LE(n, kMax);
                    EXPECT_GE(n, -kMax);
                }
            for (int64_t n : {window->Width(), window->Height()}) {
                EXPECT_LE(n, kMax);
                EXPECT_GE(n, 0);
            }
            for (int64_t n : {window->Left(), window->Top()}) {
                EXPECT_LE(n, kMax);
                EXPECT_GE(n, -kMax);
            }
            // The content never crosses to the other side of its box's top-left corner.
            EXPECT_GE(inner->Left(), box->Left());
            EXPECT_GE(inner->Top(), box->Top());
            // Each widget is where its control says, relative to its container.
            const QRect g = inner->widget()->geometry();
            EXPECT_EQ(g.x(), inner->Left() - box->Left());
            EXPECT_EQ(g.y(), inner->Top() - box->Top());

            // Back to an ordinary place and size: everything is usable again.
            window->Width = 400;
            window->Height = 300;
            box->Left = 20;
            box->Top = 30;
            box->Width = 200;
            box->Height = 150;
            EXPECT_EQ(OnWindow(*box), QPoint(20, 30));
            EXPECT_EQ(box->widget()->size(), QSize(200, 150));
            inner->Left = 30;
            inner->Top = 40;
            inner->Width = 50;
            inner->Height = 20;
            EXPECT_EQ(OnWindow(*inner), QPoint(30, 40));
            EXPECT_EQ(inner->widget()->size(), QSize(50, 20));
        }
    }
}

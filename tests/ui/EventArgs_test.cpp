// lumenui::EventArgs: the typed views of each receiver kind and what each constructor form fills in.
#include <gtest/gtest.h>

#include "StandIn.h"
#include "ui/Dataset.h"
#include "ui/EventArgs.h"

using namespace lumenui;
using tarn::test::ValueAnimator;

namespace
{
TEST(EventArgs, TypedViewsFollowTheReceiversClass)
{
    Object object("o");
    ValueAnimator animator("a");
    Dataset dataset("menu.dts", "menu");
    BaseObject node("n");
    EventReceiver receiver;
    // The expected view for each receiver, null where its class does not fit. An animator is a
    // base object but not an Object, and a dataset is neither.
    struct Case
    {
        EventReceiver* receiver;
        BaseObject* baseObject;
        Object* object;
        Animator* animator;
        Dataset* dataset;
    } cases[] = {
        {&object, &object, &object, nullptr, nullptr},
        {&animator, &animator, nullptr, &animator, nullptr},
        {&dataset, nullptr, nullptr, nullptr, &dataset},
        {&node, &node, nullptr, nullptr, nullptr},
        {&receiver, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& test : cases)
    {
        // The argument is a plain EventReceiver pointer for each row, so the views can only come
        // from the object's runtime class.
        const EventArgs args(test.receiver, nullptr);
        EXPECT_EQ(args.receiver, test.receiver);
        EXPECT_EQ(args.baseObject, test.baseObject);
        EXPECT_EQ(args.object, test.object);
        EXPECT_EQ(args.animator, test.animator);
        EXPECT_EQ(args.dataset, test.dataset);
    }
}

TEST(EventArgs, EachFormFillsOnlyWhatItTakes)
{
    Object object("o");
    int data = 0;
    const stratum::String text = "t";
    // With a position, the number is taken as the key code and the button code stays 0.
    const EventArgs full(&object, 7, text, &data, planar::Vector2(3.0f, 4.0f));
    EXPECT_EQ(full.keyCode, 7);
    EXPECT_EQ(full.buttonCode, 0);
    EXPECT_EQ(full.string, "t");
    EXPECT_EQ(full.userData, &data);
    EXPECT_EQ(full.position, planar::Vector2(3.0f, 4.0f));

    // The same arguments without the position select the button form, and now the number lands in
    // buttonCode.
    const EventArgs button(&object, 9, text, &data);
    EXPECT_EQ(button.buttonCode, 9);
    EXPECT_EQ(button.keyCode, 0);
    EXPECT_EQ(button.string, "t");
    EXPECT_EQ(button.position, planar::Vector2());

    const EventArgs withText(static_cast<EventReceiver*>(&object), text, &data);
    // The cast selects the receiver form, as Object has a constructor form of its own that takes a
    // text.
    EXPECT_EQ(withText.string, "t");
    EXPECT_EQ(withText.userData, &data);
    EXPECT_EQ(withText.keyCode, 0);
    EXPECT_EQ(withText.buttonCode, 0);

    const EventArgs bare(static_cast<EventReceiver*>(&object), nullptr);
    EXPECT_EQ(bare.string, "");
    EXPECT_EQ(bare.userData, nullptr);
    EXPECT_EQ(bare.position, planar::Vector2());
    // The view is found even though the pointer was passed as a plain receiver.
    EXPECT_EQ(bare.object, &object);
}

TEST(EventArgs, ObjectAndDatasetFormsSetTheirViewsDirectly)
{
    Object object("o");
    // An Object pointer fills the receiver and both object views at once, and the animator stays
    // null.
    const EventArgs named(&object, stratum::String("hello"));
    EXPECT_EQ(named.receiver, &object);
    EXPECT_EQ(named.baseObject, &object);
    EXPECT_EQ(named.object, &object);
    EXPECT_EQ(named.animator, nullptr);
    EXPECT_EQ(named.string, "hello");
    EXPECT_EQ(EventArgs(&object).string, "");

    Dataset dataset("d.dts", "d");
    // The dataset form sets the receiver and the dataset view and leaves the object views null,
    // matching what the receiver form finds for a dataset.
    const EventArgs loaded(&dataset);
    EXPECT_EQ(loaded.receiver, &dataset);
    EXPECT_EQ(loaded.dataset, &dataset);
    EXPECT_EQ(loaded.baseObject, nullptr);
    EXPECT_EQ(loaded.object, nullptr);
}
} // namespace

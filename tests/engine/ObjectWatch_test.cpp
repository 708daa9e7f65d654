// ObjectWatch: an owner hears once of each watched object that goes, and of nothing else.
#include <memory>

#include <gtest/gtest.h>

#include "engine/objects/ObjectWatch.h"
#include "ui/objects/Object.h"

namespace
{

TEST(ObjectWatch, EachObjectThatGoesIsToldOnceAndCopiesAreNotWatched)
{
    ObjectWatch watch;
    int goneA = 0;
    int goneB = 0;
    auto* a = new lumenui::Object("a");
    auto* b = new lumenui::Object("b");
    watch.watch(a, [&goneA] { ++goneA; });
    watch.watch(b, [&goneB] { ++goneB; });
    // Watching again replaces the call.
    watch.watch(b, [&goneB] { goneB += 10; });
    EXPECT_EQ(watch.size(), 2);
    std::unique_ptr<lumenui::Object> copy(a->clone());
    copy.reset();
    EXPECT_EQ(goneA, 0);
    delete a;
    EXPECT_EQ(goneA, 1);
    EXPECT_EQ(watch.size(), 1);
    delete b;
    EXPECT_EQ(goneB, 10);
    EXPECT_EQ(watch.size(), 0);
}

// An owner keeping one object in two fields watches it under each field: both fields are cleared when it goes,
// and keeping it again in one field replaces only that field's call.
TEST(ObjectWatch, OneObjectKeptInTwoFieldsClearsBoth)
{
    ObjectWatch watch;
    auto* shared = new lumenui::Object("shared");
    lumenui::Object* first = shared;
    lumenui::Object* second = shared;
    int firstCalls = 0;
    int staleCalls = 0;
    int secondCalls = 0;
    const auto keep = [&watch](lumenui::Object*& field, lumenui::Object* object, int& calls)
    {
        watch.watch(
            object,
            [&field, &calls]
            {
                field = nullptr;
                ++calls;
            },
            &field);
    };
    keep(first, shared, firstCalls);
    keep(second, shared, staleCalls);
    keep(second, shared, secondCalls);
    EXPECT_EQ(watch.size(), 1);
    EXPECT_EQ(shared->getEvents().size(), 1u);
    delete shared;
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(staleCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(watch.size(), 0);
}

TEST(ObjectWatch, ClearingOrEndingTheWatchTellsNothingAndLeavesNoHandler)
{
    auto a = std::make_unique<lumenui::Object>("a");
    auto b = std::make_unique<lumenui::Object>("b");
    const size_t handlers = a->getEvents().size();
    int gone = 0;
    {
        ObjectWatch watch;
        watch.watch(a.get(), [&gone] { ++gone; });
        watch.watch(b.get(), [&gone] { ++gone; });
        EXPECT_EQ(a->getEvents().size(), handlers + 1);
        watch.clear();
        EXPECT_EQ(a->getEvents().size(), handlers);
        watch.watch(a.get(), [&gone] { ++gone; });
    }
    EXPECT_EQ(a->getEvents().size(), handlers);
    a.reset();
    b.reset();
    EXPECT_EQ(gone, 0);
}

TEST(ObjectWatch, ACallMayStopTheWatch)
{
    ObjectWatch watch;
    auto* a = new lumenui::Object("a");
    auto b = std::make_unique<lumenui::Object>("b");
    int gone = 0;
    watch.watch(a, [&] { ++gone; watch.clear(); });
    watch.watch(b.get(), [&gone] { ++gone; });
    delete a;
    EXPECT_EQ(watch.size(), 0);
    b.reset();
    EXPECT_EQ(gone, 1);
}

} // namespace

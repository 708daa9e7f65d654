// ObjectWatch: an owner hears once of each watched object that goes, and of nothing else.
#include <cstdint>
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

// A field that is a watch reads null once its object goes, follows the object it is given next, and lets go of
// the one before: that one's going tells it nothing.
TEST(ObjectWatch, AWatchedFieldClearsItselfAndFollowsItsLatestObject)
{
    auto* first = new lumenui::Object("first");
    auto* second = new lumenui::Object("second");
    const size_t handlers = first->getEvents().size();
    Watched<lumenui::Object> field;
    EXPECT_EQ(field, nullptr);
    field = first;
    EXPECT_EQ(field.get(), first);
    field = second;
    EXPECT_EQ(first->getEvents().size(), handlers);
    delete first;
    EXPECT_EQ(field.get(), second);
    delete second;
    EXPECT_EQ(field, nullptr);
    auto kept = std::make_unique<lumenui::Object>("kept");
    {
        Watched<lumenui::Object> shortLived;
        shortLived = kept.get();
        EXPECT_EQ(kept->getEvents().size(), handlers + 1);
    }
    EXPECT_EQ(kept->getEvents().size(), handlers);
}

// Two watches on one object never share a handler name, however many watches were made before.
TEST(ObjectWatch, WatchesOnOneObjectAreIndependent)
{
    auto object = std::make_unique<lumenui::Object>("o");
    int goneA = 0;
    int goneB = 0;
    auto a = std::make_unique<ObjectWatch>();
    ObjectWatch b;
    a->watch(object.get(), [&goneA] { ++goneA; });
    b.watch(object.get(), [&goneB] { ++goneB; });
    a.reset();
    object.reset();
    EXPECT_EQ(goneA, 0);
    EXPECT_EQ(goneB, 1);
    EXPECT_NE(ObjectWatch::eventNameOf(1), ObjectWatch::eventNameOf((std::uint64_t(1) << 32) + 1));
}

} // namespace

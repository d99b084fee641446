// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using ProbeHandle = VELMHandle<CountedProbe>;

// A handle that holds nothing is a legal value: it converts to a null pointer, copies without
// needing an object, and equals another empty handle.
TEST(Handles, EmptyHandle) {
    VELMVisualizationColorHandle empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(static_cast<VELMVisualizationColor*>(empty), nullptr);
    VELMVisualizationColorHandle copy(empty);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_TRUE(copy == empty);
}

TEST(Handles, CountFollowsHandlesAndDestructionComesAtZero) {
    int destroyed = 0;
    CountedProbe* probe = new CountedProbe(&destroyed);
    // Creation does not count as holding, so a new object starts at 0 and the first handle brings
    // it to 1.
    EXPECT_EQ(probe->GetReferenceCount(), 0u);
    {
        ProbeHandle first(probe);
        EXPECT_EQ(probe->GetReferenceCount(), 1u);
        {
            // The inner braces end the lives of second and third, taking the count from 3 back to
            // 1. The probe pointer itself holds nothing, so it may be read only while some handle
            // still does.
            ProbeHandle second(first);
            ProbeHandle third;
            third = second;
            EXPECT_EQ(probe->GetReferenceCount(), 3u);
            EXPECT_TRUE(third == first);
        }
        EXPECT_EQ(probe->GetReferenceCount(), 1u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(Handles, SelfAssignmentKeepsTheObject) {
    int destroyed = 0;
    ProbeHandle handle(new CountedProbe(&destroyed));
    const ProbeHandle& alias = handle;
    // Releasing the old object before raising the new one would take the count from 1 to 0 and
    // delete the very object that is to be kept.
    handle = alias;
    EXPECT_EQ(destroyed, 0);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle->GetReferenceCount(), 1u);
}

TEST(Handles, ReplacingReleasesThePreviousObject) {
    int destroyed = 0;
    ProbeHandle handle(new CountedProbe(&destroyed));
    // The temporary handle dies at the end of this statement, so the new probe survives only
    // because handle has its own share. The old probe loses its sole holder, which makes the
    // shared counter 1 and not 2.
    handle = ProbeHandle(new CountedProbe(&destroyed));
    EXPECT_EQ(destroyed, 1);
    handle = ProbeHandle();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(handle.IsValid());
}

TEST(Handles, OneObjectInTwoContainers) {
    int destroyed = 0;
    CountedProbe* probe = new CountedProbe(&destroyed);
    // This list lives on the heap so that it can be destroyed while the second list still holds
    // the probe.
    velm_detail::CountedList<CountedProbe>* first = new velm_detail::CountedList<CountedProbe>;
    velm_detail::CountedList<CountedProbe> second;
    first->Add(probe);
    second.Add(probe);
    EXPECT_EQ(probe->GetReferenceCount(), 2u);
    // Destroying a list gives up its reference instead of deleting the member outright: the count
    // drops from 2 to 1.
    delete first;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->GetReferenceCount(), 1u);
    EXPECT_EQ(second.Get(0), probe);
    // The last reference goes here, so probe dangles from now on and only the counter may be
    // checked.
    second.Clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(second.Count(), 0);
}

TEST(Handles, ComparisonsFollowTheHeldPointers) {
    VELMDefaultVisualizationHiddenHandle a(new VELMDefaultVisualizationHidden);
    VELMDefaultVisualizationHiddenHandle b(new VELMDefaultVisualizationHidden);
    EXPECT_FALSE(a == b);
    // Two distinct pointers must order one way or the other, but which way depends on the
    // addresses the allocator returned. The test therefore asks only that the two answers differ.
    EXPECT_NE(a < b, b < a);
    EXPECT_FALSE(a < a);
}

TEST(Handles, InterfaceHandleFromConvertedPointer) {
    VELMDefaultVisualizationColorHandle concrete(new VELMDefaultVisualizationColor);
    // The count lives in the object, not in the handle. A second handle built from the raw pointer
    // therefore joins the existing count, giving 2, instead of starting its own and deleting the
    // object twice.
    VELMVisualizationColorHandle general(static_cast<VELMDefaultVisualizationColor*>(concrete));
    EXPECT_EQ(concrete->GetReferenceCount(), 2u);
    EXPECT_EQ(static_cast<VELMVisualizationColor*>(general),
              static_cast<VELMDefaultVisualizationColor*>(concrete));
}

TEST(ReferenceCount, EveryObjectKeepsTheDefaultName) {
    int destroyed = 0;
    CountedProbe probe(&destroyed);
    const char* baseName = probe.GetName();
    // EXPECT_STREQ accepts two null pointers as equal, so without this check the loop could pass
    // with no name at all.
    ASSERT_NE(baseName, nullptr);
    VELMDefaultVisualizationColor color;
    VELMDefaultVisualizationHidden hidden;
    VELMDefaultVisualizationEntityID id;
    // The casts give the braced list one element type; three different pointer types would not
    // deduce.
    for (const VELMReferenceCount* object : {static_cast<const VELMReferenceCount*>(&color),
                                             static_cast<const VELMReferenceCount*>(&hidden),
                                             static_cast<const VELMReferenceCount*>(&id)}) {
        EXPECT_STREQ(object->GetName(), baseName);
    }
}

TEST(ReferenceCount, CopiesStartAtZeroAndLoweringStopsAtZero) {
    VELMDefaultVisualizationColor color;
    color.RaiseReference();
    color.RaiseReference();
    // The source stands at 2 here, yet the copy starts at 0, because a count tells who holds that
    // very object and nobody holds the copy yet.
    VELMDefaultVisualizationColor copy(color);
    EXPECT_EQ(copy.GetReferenceCount(), 0u);
    copy.RaiseReference();
    copy = color;
    EXPECT_EQ(copy.GetReferenceCount(), 1u) << "assignment leaves the count alone";
    copy.LowerReference();
    // This call finds the count already at 0 and must leave it there; going below would wrap to a
    // huge value. Lowering alone deletes nothing, which is why it can be used on stack objects.
    copy.LowerReference();
    EXPECT_EQ(copy.GetReferenceCount(), 0u);
    color.LowerReference();
    color.LowerReference();
}

TEST(CountedList, ReleasesFirstToLastAndRefusesNull) {
    // Each member appends its letter when destroyed, so the log shows the order of release. The
    // string is declared outside the block because it must outlive the list.
    struct Ordered : VELMReferenceCount {
        Ordered(std::string* log, char name) : VELMReferenceCount(0), log(log), name(name) {}
        ~Ordered() override { log->push_back(name); }
        std::string* log;
        char name;
    };
    std::string log;
    {
        velm_detail::CountedList<Ordered> list;
        EXPECT_EQ(list.Add(nullptr), VELM_RESULT_INVALID_ARGUMENT);
        for (char name : {'a', 'b', 'c'}) {
            list.Add(new Ordered(&log, name));
        }
        EXPECT_EQ(list.Count(), 3);
        // With three members the valid indices are 0 to 2; an index equal to the count, or a
        // negative one, yields null.
        EXPECT_EQ(list.Get(3), nullptr);
        EXPECT_EQ(list.Get(-1), nullptr);
    }
    EXPECT_EQ(log, "abc");
}

TEST(CountedList, ReplaceRaisesTheNewMemberBeforeReleasingTheOld) {
    int destroyed = 0;
    auto* first = new CountedProbe(&destroyed);
    auto* second = new CountedProbe(&destroyed);
    {
        velm_detail::CountedList<CountedProbe> list;
        list.Add(first);
        // Raising first takes the count through 1, 2, 1. The other order would reach 0 and delete
        // the member being stored.
        EXPECT_EQ(list.Replace(0, first), VELM_RESULT_SUCCESS) << "the held member again";
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        for (const int index : {-1, 1}) {
            EXPECT_EQ(list.Replace(index, second), VELM_RESULT_INVALID_ARGUMENT) << index;
        }
        EXPECT_EQ(list.Replace(0, nullptr), VELM_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(second->GetReferenceCount(), 0u) << "refused calls raise nothing";
        EXPECT_EQ(list.Get(0), first);
        EXPECT_EQ(list.Replace(0, second), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 1) << "the replaced member is released";
        EXPECT_EQ(list.Get(0), second);
        EXPECT_EQ(list.Count(), 1);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(CountedList, HandOverPassesTheReferencesOnUnreleased) {
    int destroyed = 0;
    CountedProbe* first = new CountedProbe(&destroyed);
    CountedProbe* second = new CountedProbe(&destroyed);
    VELMDynamicArray<CountedProbe*> taken;
    {
        velm_detail::CountedList<CountedProbe> list;
        list.Add(first);
        list.Add(second);
        // A plain pointer array raises nothing, so first stays at 1, and taken ends with two
        // entries, not three.
        taken.Add(first); // whatever out held before is dropped, not released
        list.HandOver(taken);
        EXPECT_EQ(list.Count(), 0);
        // At this point first has two references, one now owed by taken and one by the list; the
        // closing brace gives back the second.
        EXPECT_EQ(list.Add(first), VELM_RESULT_SUCCESS) << "the emptied list is usable";
    }
    EXPECT_EQ(destroyed, 0) << "the list released only its new member";
    ASSERT_EQ(taken.Count(), 2);
    EXPECT_EQ(taken[0], first);
    EXPECT_EQ(taken[1], second);
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    for (int i = 0; i < taken.Count(); ++i) {
        VELMRelease(taken[i]);
    }
    EXPECT_EQ(destroyed, 2);
}

// A member that, while destroyed, reads the counted pointer that held it.
class ReadsItsHolder : public VELMReferenceCount {
public:
    ReadsItsHolder(velm_detail::CountedPtr<ReadsItsHolder>& holder, const ReadsItsHolder*& seen)
        : m_holder(holder), m_seen(seen) {}
    // Records what the holder contains at the moment of destruction, so both references must still
    // be valid then.
    ~ReadsItsHolder() override { m_seen = m_holder; }

private:
    velm_detail::CountedPtr<ReadsItsHolder>& m_holder;
    const ReadsItsHolder*& m_seen;
};

TEST(CountedPtr, ResetRaisesTheNewObjectBeforeReleasingTheOld) {
    static_assert(sizeof(velm_detail::CountedPtr<CountedProbe>) == sizeof(CountedProbe*),
                  "a counted member keeps the layout of a plain pointer");
    int destroyed = 0;
    auto* first = new CountedProbe(&destroyed);
    {
        velm_detail::CountedPtr<CountedProbe> member;
        EXPECT_EQ(static_cast<CountedProbe*>(member), nullptr);
        member.Reset(first);
        member.Reset(first);
        EXPECT_EQ(first->GetReferenceCount(), 1u) << "the held object again: held once";
        member.Reset(new CountedProbe(&destroyed));
        EXPECT_EQ(destroyed, 1) << "the object held before is released";
    }
    EXPECT_EQ(destroyed, 2) << "destruction releases";

    velm_detail::CountedPtr<ReadsItsHolder> holder;
    const ReadsItsHolder* seen = nullptr;
    holder.Reset(new ReadsItsHolder(holder, seen));
    // Starting from a non-null value means the null seen later can only come from the destructor,
    // which shows that Reset empties the holder before it releases.
    seen = holder;
    holder.Reset();
    EXPECT_EQ(seen, nullptr) << "the old object's destruction finds its holder empty";
}

TEST(ReleaseIdiom, LowersDeletesAtZeroAndNulls) {
    int destroyed = 0;
    CountedProbe* probe = new CountedProbe(&destroyed);
    probe->RaiseReference();
    probe->RaiseReference();
    CountedProbe* pointer = probe;
    VELMRelease(pointer);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(destroyed, 0);
    // The first release nulled pointer, so it must be loaded again to give back the second
    // reference.
    pointer = probe;
    VELMRelease(pointer);
    EXPECT_EQ(destroyed, 1);
    VELMRelease(pointer); // null is left alone
}

TEST(AttributeTypeNames, ExactTexts) {
    EXPECT_EQ(VELMVisualizationAttribute::VELM_VIS_ATTR_BOUNDINGVOLUME.toUTF8(),
              "VELMVisualizationBoundingVolume");
    EXPECT_EQ(VELMVisualizationAttribute::VELM_VIS_ATTR_COLOR.toUTF8(), "VELMVisualizationColor");
    EXPECT_EQ(VELMVisualizationAttribute::VELM_VIS_ATTR_FONT.toUTF8(), "VELMVisualizationFont");
    EXPECT_EQ(VELMVisualizationAttribute::VELM_VIS_ATTR_HIDDEN.toUTF8(), "VELMVisualizationHidden");
    EXPECT_EQ(VELMVisualizationAttribute::VELM_VIS_ATTR_TRANSFORM.toUTF8(),
              "VELMVisualizationTransform");
}
} // namespace

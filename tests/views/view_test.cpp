// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
// The nine floats lie in a row so that v, v + 3 and v + 6 can be handed to the view as its three
// separate arrays.
struct Axis {
    float v[9]; // origin, first direction, second direction
    // Compares exactly, with no tolerance. A NaN equals nothing, so an axis that holds one differs
    // even from itself.
    bool operator==(const Axis& other) const {
        for (int i = 0; i < 9; ++i) {
            if (!(v[i] == other.v[i])) {
                return false;
            }
        }
        return true;
    }
};

// googletest finds this overload through the namespace of Axis and uses it to print the floats
// when a comparison fails, so it has to stay in the same namespace as the struct.
void PrintTo(const Axis& axis, std::ostream* os) {
    for (float f : axis.v) {
        *os << f << " ";
    }
}

// Element i of the three vectors goes to v[i], v[3 + i] and v[6 + i], so second[1] lands in v[7].
// Sizes aren't checked: a vector with fewer than three elements would be read past its end.
Axis MakeAxis(std::vector<float> origin, std::vector<float> first, std::vector<float> second) {
    Axis axis{};
    for (int i = 0; i < 3; ++i) {
        axis.v[i] = origin[i];
        axis.v[3 + i] = first[i];
        axis.v[6 + i] = second[i];
    }
    return axis;
}

// What GetViewAxis writes when no axis is held: FLT_MAX in all nine places.
const Axis kNoAxis =
    MakeAxis({FLT_MAX, FLT_MAX, FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX});

// Hands back the result unchecked, because some callers expect a failure and then look at what was
// written to axis.
VELMResult ReadAxis(const VELMVisualizationView& view, Axis& axis) {
    return view.GetViewAxis(axis.v, axis.v + 3, axis.v + 6);
}

VELMResult SetAxis(VELMDefaultVisualizationView& view, const Axis& axis) {
    return view.SetViewAxis(axis.v, axis.v + 3, axis.v + 6);
}

// Every output starts with a stale value, so the test sees that a failing getter still overwrites
// it with the default: an empty string, false, FLT_MAX or null.
TEST(View, NewViewWritesTheDefaultsAndFails) {
    VELMDefaultVisualizationView view;
    VELMString name("stale");
    EXPECT_EQ(view.GetDisplayName(name), VELM_RESULT_FAILURE);
    EXPECT_EQ(name.length(), 0);
    bool hidden = true;
    EXPECT_EQ(view.GetIsHidden(hidden), VELM_RESULT_FAILURE);
    EXPECT_FALSE(hidden);
    Axis axis = MakeAxis({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    EXPECT_EQ(ReadAxis(view, axis), VELM_RESULT_FAILURE);
    EXPECT_EQ(axis, kNoAxis);
    VELMDefaultVisualizationPIDArray stale;
    VELMVisualizationPIDArray* pids = &stale;
    EXPECT_EQ(view.GetAnnotationPIDs(pids), VELM_RESULT_FAILURE);
    EXPECT_EQ(pids, nullptr);
    VELMDefaultVisualizationEntityID staleID;
    VELMVisualizationEntityID* id = &staleID;
    EXPECT_EQ(view.GetEntityID(id), VELM_RESULT_FAILURE);
    EXPECT_EQ(id, nullptr);
    VELMString pid("stale");
    EXPECT_EQ(view.GetPID(pid), VELM_RESULT_FAILURE);
    EXPECT_EQ(pid.length(), 0);
}

// Runs the same calls on a view and on a separate hidden flag and requires equal answers. The
// expected values are therefore not spelled out here: a change in how the flag behaves must be
// made in the view too. The empty sequence covers the state before the first set.
TEST(View, HiddenStateBehavesLikeTheHiddenFlag) {
    const std::vector<std::vector<bool>> sequences = {
        {}, {false}, {true}, {true, false}, {false, true}, {true, true}};
    for (const std::vector<bool>& sequence : sequences) {
        VELMDefaultVisualizationView view;
        VELMDefaultVisualizationHidden flag;
        for (bool value : sequence) {
            EXPECT_EQ(view.SetIsHidden(value), flag.SetHidden(value));
        }
        // The two outputs start out opposite, for example fromView false and fromFlag true. If
        // neither getter wrote its output they would still differ, so equality can't come from
        // leftovers.
        for (bool stale : {false, true}) {
            bool fromView = stale;
            bool fromFlag = !stale;
            VELMResult viewResult = view.GetIsHidden(fromView);
            EXPECT_EQ(viewResult, flag.GetHidden(fromFlag)) << sequence.size();
            EXPECT_EQ(fromView, fromFlag) << sequence.size();
        }
    }
}

// An empty name counts as a name. Reading it gives SUCCESS and length 0, while a view whose name
// was never set gives FAILURE and length 0, so only the result tells the two apart.
TEST(View, DisplayNameTakesAnyNameTheEmptyOneIncluded) {
    VELMDefaultVisualizationView view;
    VELMString name("stale");
    EXPECT_EQ(view.SetDisplayName(VELMString()), VELM_RESULT_SUCCESS);
    EXPECT_EQ(view.GetDisplayName(name), VELM_RESULT_SUCCESS);
    EXPECT_EQ(name.length(), 0);
    VELMString front("Front");
    EXPECT_EQ(view.SetDisplayName(front), VELM_RESULT_SUCCESS);
    front = VELMString("changed by the caller");
    EXPECT_EQ(view.GetDisplayName(name), VELM_RESULT_SUCCESS);
    EXPECT_EQ(name.toUTF8(), "Front") << "the name is copied, not referred to";
    EXPECT_EQ(view.SetDisplayName(VELMString()), VELM_RESULT_SUCCESS);
    EXPECT_EQ(view.GetDisplayName(name), VELM_RESULT_SUCCESS);
    EXPECT_EQ(name.length(), 0);
}

// Unlike the display name, a PID can't be empty. The refusal changes nothing: a view without a PID
// still has none, and one holding VIEW-7 keeps it until a valid PID replaces it.
TEST(View, EmptyPIDIsRefusedAndKeepsWhatWasThere) {
    VELMDefaultVisualizationView view;
    VELMString pid("stale");
    EXPECT_EQ(view.SetPID(VELMString()), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(view.GetPID(pid), VELM_RESULT_FAILURE);
    EXPECT_EQ(pid.length(), 0);
    EXPECT_EQ(view.SetPID("VIEW-7"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(view.SetPID(VELMString()), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(view.GetPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(pid.toUTF8(), "VIEW-7");
    EXPECT_EQ(view.SetPID("VIEW-8"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(view.GetPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(pid.toUTF8(), "VIEW-8");
}

TEST(View, ViewAxisAcceptsDirectionsAtAnAngleAboveZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For the tiny angle, 1 + 1e-20 squared rounds to 1 in floating point, so a cosine from
    // normalised directions would come out as exactly 1 and look parallel. The cross product still
    // has a component of 1e-20, which isn't 0.
    struct Case {
        const char* what;
        Axis axis;
        bool accepted;
    } cases[] = {
        {"same way", MakeAxis({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), false},
        {"identical", MakeAxis({0, 0, 0}, {0, 0, 1}, {0, 0, 1}), false},
        {"zero first", MakeAxis({0, 0, 0}, {0, 0, 0}, {0, 1, 0}), false},
        {"zero second", MakeAxis({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), false},
        {"both zero", MakeAxis({0, 0, 0}, {0, 0, 0}, {0, 0, 0}), false},
        {"perpendicular", MakeAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), true},
        {"opposite", MakeAxis({0, 0, 0}, {1, 0, 0}, {-1, 0, 0}), true},
        // Exact comparison: an angle of about 1e-20 radians is above 0.
        {"tiny angle", MakeAxis({0, 0, 0}, {1, 0, 0}, {1, 1e-20f, 0}), true},
        {"unnormalised", MakeAxis({5, -6, 7}, {3, 4, 0}, {0, 0, 0.25f}), true},
        {"FLT_MAX origin", MakeAxis({FLT_MAX, FLT_MAX, FLT_MAX}, {1, 0, 0}, {0, 1, 0}), true},
        {"NaN direction", MakeAxis({0, 0, 0}, {nan, 0, 0}, {0, 1, 0}), false},
        {"NaN origin", MakeAxis({0, nan, 0}, {1, 0, 0}, {0, 1, 0}), false},
        {"infinite origin", MakeAxis({inf, 0, 0}, {1, 0, 0}, {0, 1, 0}), false},
        // An angle exists here (about pi/4), but the direction cannot be drawn.
        {"infinite direction", MakeAxis({0, 0, 0}, {inf, 1, 1}, {1, 2, 3}), false},
    };
    // A valid axis that differs from those in the table, so that a refused call which still stored
    // something would be noticed.
    const Axis previous = MakeAxis({9, 9, 9}, {0, 1, 0}, {0, 0, 1});
    for (const Case& c : cases) {
        // Each case runs on a view without an axis and on one that already holds previous. After a
        // refusal the first must still have none and the second must still return previous.
        VELMDefaultVisualizationView fresh;
        VELMDefaultVisualizationView used;
        ASSERT_EQ(SetAxis(used, previous), VELM_RESULT_SUCCESS);
        const std::int32_t expected =
            c.accepted ? VELM_RESULT_SUCCESS : VELM_RESULT_INVALID_ARGUMENT;
        EXPECT_EQ(static_cast<std::int32_t>(SetAxis(fresh, c.axis)), expected) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(SetAxis(used, c.axis)), expected) << c.what;
        Axis read{};
        EXPECT_EQ(ReadAxis(fresh, read), c.accepted ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE)
            << c.what;
        // The cases with NaN are refused, so the value expected here is kNoAxis, which has no NaN.
        // Accepting one would break this comparison even if the axis were stored faithfully, since
        // NaN never equals itself.
        EXPECT_EQ(read, c.accepted ? c.axis : kNoAxis) << c.what;
        // Reading this view succeeds in both outcomes, because it holds either the new axis or the
        // previous one.
        EXPECT_EQ(ReadAxis(used, read), VELM_RESULT_SUCCESS) << c.what;
        EXPECT_EQ(read, c.accepted ? c.axis : previous) << c.what;
    }
}

TEST(View, ViewAxisRefusesNullArraysAndWritesNothingThroughThem) {
    VELMDefaultVisualizationView view;
    const Axis axis = MakeAxis({1, 2, 3}, {1, 0, 0}, {0, 1, 0});
    ASSERT_EQ(SetAxis(view, axis), VELM_RESULT_SUCCESS);
    // Differs from the stored origin and directions. A setter that stored its valid arguments
    // before finding the null one would change the axis read at the end of the test.
    const float other[3] = {0, 0, 1};
    EXPECT_EQ(view.SetViewAxis(nullptr, other, axis.v), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(view.SetViewAxis(other, nullptr, axis.v), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(view.SetViewAxis(other, axis.v, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    // -1 occurs neither in the stored axis nor in the defaults, so a getter that filled the valid
    // arrays before refusing the null one would leave a visible trace.
    Axis read = MakeAxis({-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1});
    const Axis untouched = read;
    EXPECT_EQ(view.GetViewAxis(read.v, nullptr, read.v + 6), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(view.GetViewAxis(nullptr, read.v + 3, read.v + 6), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(view.GetViewAxis(read.v, read.v + 3, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(read, untouched);
    EXPECT_EQ(ReadAxis(view, read), VELM_RESULT_SUCCESS);
    EXPECT_EQ(read, axis);
}

// The direction (3, 4, 0) has length 5, the root of 9 + 16, and the other has length 2. Had the
// view normalised them, both lengths would read 1.
TEST(View, ViewAxisKeepsTheLengthsItWasGiven) {
    VELMDefaultVisualizationView view;
    ASSERT_EQ(SetAxis(view, MakeAxis({0, 0, 0}, {3, 4, 0}, {0, 0, 2})), VELM_RESULT_SUCCESS);
    Axis read{};
    ASSERT_EQ(ReadAxis(view, read), VELM_RESULT_SUCCESS);
    EXPECT_EQ(VELMVectorf(read.v[3], read.v[4], read.v[5]).Length(), 5.0);
    EXPECT_EQ(VELMVectorf(read.v[6], read.v[7], read.v[8]).Length(), 2.0);
}

// The members a view shares, each a type of its own so that the tests are named after it.
template <class Default, class Shared, auto Setter, auto Getter> struct SharedMember {
    using Probe = DestructionCounter<Default>;
    using Interface = Shared;
    // The setter is a template argument, so the call is bound at compile time. The parentheses
    // around view.*Setter are needed because a call binds tighter than .* does.
    static VELMResult Set(VELMDefaultVisualizationView& view, Interface* member) {
        return (view.*Setter)(member);
    }
    // Passes the caller's pointer on by reference, so the getter writes straight into it.
    static VELMResult Get(VELMDefaultVisualizationView& view, Interface*& member) {
        return (view.*Getter)(member);
    }
};
using View = VELMDefaultVisualizationView;
// The auto parameters deduce their types from these member pointers, which works only while each
// name stands for a single function. Overloading a setter or getter would need a cast here.
struct AnnotationPIDsMember
    : SharedMember<VELMDefaultVisualizationPIDArray, VELMVisualizationPIDArray,
                   &View::SetAnnotationPIDs, &View::GetAnnotationPIDs> {};
struct EntityIDMember : SharedMember<VELMDefaultVisualizationEntityID, VELMVisualizationEntityID,
                                     &View::SetEntityID, &View::GetEntityID> {};

// googletest builds a new fixture for each test and member type, so a test begins with an empty
// view and a destruction count of 0.
template <class Member> class ViewMember : public ::testing::Test {
protected:
    using Probe = typename Member::Probe;
    using Interface = typename Member::Interface;

    // Returns the member the view holds, or null, and checks on the way that the result agrees:
    // SUCCESS goes with a member and FAILURE with none. The pointer is lent, so the caller must
    // not release it.
    Interface* Held() {
        Interface* member = nullptr;
        VELMResult result = Member::Get(*view, member);
        EXPECT_EQ(result, member ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE);
        return member;
    }

    // Must be declared before view. Members are destroyed in reverse order, so the counter is
    // still alive when the view goes and releases a probe that points to it.
    int destroyed = 0;
    VELMDefaultVisualizationViewHandle view{new VELMDefaultVisualizationView};
};

using Members = ::testing::Types<AnnotationPIDsMember, EntityIDMember>;
// The empty last argument stands for the optional name generator. Without it, strict compilers
// warn about a variadic macro called with no variadic argument.
TYPED_TEST_SUITE(ViewMember, Members, );

// The fixture depends on the type parameter, so its members are reachable only through this->.
TYPED_TEST(ViewMember, NullIsRefusedAndKeepsTheHeldMember) {
    EXPECT_EQ(TypeParam::Set(*this->view, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(this->Held(), nullptr);
    auto* first = new typename TypeParam::Probe(&this->destroyed);
    ASSERT_EQ(TypeParam::Set(*this->view, first), VELM_RESULT_SUCCESS);
    EXPECT_EQ(TypeParam::Set(*this->view, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(this->Held(), first);
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(this->destroyed, 0);
}

// The member's count goes from 1 with the caller's handle to 2 once set, stays 2 while it is read,
// falls to 1 when the view goes, and reaches 0 with the handle.
TYPED_TEST(ViewMember, SharesTheMemberAndLendsItWithoutAReference) {
    auto* member = new typename TypeParam::Probe(&this->destroyed);
    VELMHandle<typename TypeParam::Interface> caller(member);
    EXPECT_EQ(TypeParam::Set(*this->view, member), VELM_RESULT_SUCCESS);
    EXPECT_EQ(member->GetReferenceCount(), 2u);
    EXPECT_EQ(this->Held(), member);
    EXPECT_EQ(member->GetReferenceCount(), 2u);
    this->view = VELMDefaultVisualizationViewHandle();
    EXPECT_EQ(this->destroyed, 0) << "the caller's handle still holds it";
    EXPECT_EQ(member->GetReferenceCount(), 1u);
    caller = VELMHandle<typename TypeParam::Interface>();
    EXPECT_EQ(this->destroyed, 1);
}

// The second set takes the first member's count from 1 to 0, so first must not be used after it.
TYPED_TEST(ViewMember, ReplacingReleasesTheOldMember) {
    auto* first = new typename TypeParam::Probe(&this->destroyed);
    auto* second = new typename TypeParam::Probe(&this->destroyed);
    ASSERT_EQ(TypeParam::Set(*this->view, first), VELM_RESULT_SUCCESS);
    ASSERT_EQ(TypeParam::Set(*this->view, second), VELM_RESULT_SUCCESS);
    EXPECT_EQ(this->destroyed, 1) << "the view was the first member's only holder";
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(this->Held(), second);
    this->view = VELMDefaultVisualizationViewHandle();
    EXPECT_EQ(this->destroyed, 2);
}

// The view is the only holder here. A setter that released the old member before taking a
// reference to the new one would destroy the very object it is about to keep.
TYPED_TEST(ViewMember, SettingTheHeldMemberAgainKeepsIt) {
    auto* member = new typename TypeParam::Probe(&this->destroyed);
    ASSERT_EQ(TypeParam::Set(*this->view, member), VELM_RESULT_SUCCESS);
    ASSERT_EQ(member->GetReferenceCount(), 1u);
    EXPECT_EQ(TypeParam::Set(*this->view, member), VELM_RESULT_SUCCESS);
    EXPECT_EQ(this->destroyed, 0);
    EXPECT_EQ(member->GetReferenceCount(), 1u);
    EXPECT_EQ(this->Held(), member);
    this->view = VELMDefaultVisualizationViewHandle();
    EXPECT_EQ(this->destroyed, 1);
}

// The test goes on using pids after handing it over, which is valid as long as the view holds it.
// The count of 2 is one PID added before the set and one after.
TEST(View, HeldPIDArrayIsReadThroughTheView) {
    VELMDefaultVisualizationPIDArray* pids = new VELMDefaultVisualizationPIDArray;
    pids->AddPID("GDT-1");
    VELMDefaultVisualizationView view;
    ASSERT_EQ(view.SetAnnotationPIDs(pids), VELM_RESULT_SUCCESS);
    pids->AddPID("GDT-2"); // shared, not copied: later additions show through the view
    VELMVisualizationPIDArray* lent = nullptr;
    ASSERT_EQ(view.GetAnnotationPIDs(lent), VELM_RESULT_SUCCESS);
    int count = 0;
    EXPECT_EQ(lent->GetPIDCount(count), VELM_RESULT_SUCCESS);
    EXPECT_EQ(count, 2);
}
} // namespace

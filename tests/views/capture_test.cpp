// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");
const float kTolerance = static_cast<float>(Gk_Def::FuzzReal);

// A member that counts its destructions and may keep another object of its kind alive, so a
// setter that lets go of the old member before it takes the new one shows at once.
template <class Base, class Interface> class Probe : public Base {
public:
    explicit Probe(int* destroyed) : m_destroyed(destroyed) {}
    // Counts first and lets go of keep afterwards, since members are destroyed after the
    // destructor's body. An object held only through keep therefore dies along with this one.
    ~Probe() override { ++*m_destroyed; }

    VELMHandle<Interface> keep;

private:
    int* m_destroyed;
};

using BodyArray = VELMDynamicArray<VELMPersistentID>;

using ProbeBodies = DestructionCounter<BodyArray>;

// The caller owns the returned array until it passes it to SetBodyPIDs. It is a counting type
// behind a BodyArray pointer, and deleting it through that pointer still counts, because the
// probe's destructor overrides a virtual one.
BodyArray* NewBodies(int* destroyed, std::initializer_list<const char*> ids) {
    BodyArray* bodies = new ProbeBodies(destroyed);
    for (const char* id : ids) {
        bodies->Add(VELMPersistentID(VELMString(id)));
    }
    return bodies;
}

// Joins the texts with commas, so ids B-1 and B-2 give "B-1,B-2". Content and order can then be
// checked in one comparison.
std::string TextsOf(const BodyArray& bodies) {
    std::string texts;
    for (int i = 0; i < bodies.Count(); ++i) {
        texts += (i ? "," : "") + bodies[i].GetText().toUTF8();
    }
    return texts;
}

// AccessBodyArray is private, reserved for a friend of an implementation. An explicit
// instantiation may name a private member, which is how this test reaches it.
struct AccessBodyArrayTag {
    using type = BodyArray* (VELMVisualizationCapture::*)();
};
// Only declared here; the body comes from the friend inside Expose. The tag argument picks the
// function, so another private member would need a tag of its own.
AccessBodyArrayTag::type MemberOf(AccessBodyArrayTag);
template <class Tag, typename Tag::type Member> struct Expose {
    friend typename Tag::type MemberOf(Tag) { return Member; }
};
// This instantiation is what creates the body of MemberOf and binds it to the private member's
// address. Without it the call in AccessBodyArray would compile but not link.
template struct Expose<AccessBodyArrayTag, &VELMVisualizationCapture::AccessBodyArray>;

BodyArray* AccessBodyArray(VELMVisualizationCapture& capture) {
    return (capture.*MemberOf(AccessBodyArrayTag{}))();
}

// A host capture that implements the interface and nothing more.
class HostCapture : public VELMVisualizationCapture {
public:
    // Each getter here reports failure and leaves its output alone. AccessBodyArray is not among
    // the overrides, so the check on this class sees what the interface itself supplies for it.
    VELMResult GetDisplayName(VELMString&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetIsHidden(bool&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetIsActive(bool&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetHiddenText(VELMString&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetCamera(VELMVisualizationCamera*&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetClippingPlane(float*, float*, float*) const override {
        return VELM_RESULT_FAILURE;
    }
    VELMResult GetClippingPlaneCoefficients(float&, float&, float&, float&) const override {
        return VELM_RESULT_FAILURE;
    }
    VELMResult GetAnnotationPIDs(VELMVisualizationPIDArray*&) const override {
        return VELM_RESULT_FAILURE;
    }
    VELMResult GetBodyPIDs(BodyArray*&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetNUVCGPIDs(VELMVisualizationPIDArray*&) const override {
        return VELM_RESULT_FAILURE;
    }
    bool GetManagesGeometry() const override { return false; }
    VELMResult GetEntityID(VELMVisualizationEntityID*&) override { return VELM_RESULT_FAILURE; }
    VELMResult GetPID(VELMString&) const override { return VELM_RESULT_FAILURE; }
};

// The getter fails and writes null over the output.
template <class T, class Getter>
void ExpectFailsAndNulls(VELMVisualizationCapture& capture, Getter getter, T* somewhere) {
    // The capture is taken by non-const reference because GetEntityID is not a const member. The
    // output starts at a real object, and a getter that fails without writing would leave it
    // there.
    T* out = somewhere;
    EXPECT_EQ((capture.*getter)(out), VELM_RESULT_FAILURE);
    EXPECT_EQ(out, nullptr);
}

TEST(Capture, NewCaptureSetsNothingAndWritesTheDefaults) {
    VELMDefaultVisualizationCaptureHandle handle(new VELMDefaultVisualizationCapture);
    VELMVisualizationCapture& capture = *static_cast<VELMDefaultVisualizationCapture*>(handle);

    // The getters in each list share one signature, so one loop serves them all. A text that
    // begins "stale" and a state that begins true show that a failing getter still overwrites its
    // output.
    for (auto getter :
         {&VELMVisualizationCapture::GetDisplayName, &VELMVisualizationCapture::GetHiddenText,
          &VELMVisualizationCapture::GetPID}) {
        VELMString text("stale");
        EXPECT_EQ((capture.*getter)(text), VELM_RESULT_FAILURE);
        EXPECT_EQ(text.length(), 0);
    }
    for (auto getter :
         {&VELMVisualizationCapture::GetIsHidden, &VELMVisualizationCapture::GetIsActive}) {
        bool state = true;
        EXPECT_EQ((capture.*getter)(state), VELM_RESULT_FAILURE);
        EXPECT_FALSE(state);
    }
    // Has no result to report, so an unset flag cannot be told from one set to false.
    EXPECT_FALSE(capture.GetManagesGeometry());

    // Outputs start out pointing somewhere, so writing null is seen.
    VELMDefaultVisualizationCamera someCamera;
    // Plain locals suffice, as only their addresses serve as a start value and the capture never
    // gets to hold them.
    VELMDefaultVisualizationPIDArray somePIDs;
    VELMDefaultVisualizationEntityID someID;
    BodyArray someBodies;
    ExpectFailsAndNulls<VELMVisualizationCamera>(capture, &VELMVisualizationCapture::GetCamera,
                                                 &someCamera);
    ExpectFailsAndNulls<VELMVisualizationPIDArray>(
        capture, &VELMVisualizationCapture::GetAnnotationPIDs, &somePIDs);
    ExpectFailsAndNulls<VELMVisualizationPIDArray>(capture, &VELMVisualizationCapture::GetNUVCGPIDs,
                                                   &somePIDs);
    ExpectFailsAndNulls<BodyArray>(capture, &VELMVisualizationCapture::GetBodyPIDs, &someBodies);
    ExpectFailsAndNulls<VELMVisualizationEntityID>(capture, &VELMVisualizationCapture::GetEntityID,
                                                   &someID);
    EXPECT_EQ(AccessBodyArray(capture), nullptr);

    float plane[9];
    // The two plane getters differ when no plane is set: this one leaves its nine floats as they
    // are, while the coefficient getter below writes FLT_MAX into all four.
    std::fill(plane, plane + 9, -7.0f);
    EXPECT_EQ(capture.GetClippingPlane(plane, plane + 3, plane + 6), VELM_RESULT_FAILURE);
    EXPECT_TRUE(std::all_of(plane, plane + 9, [](float f) { return f == -7.0f; }))
        << "an unset plane writes nothing";

    float a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(capture.GetClippingPlaneCoefficients(a, b, c, d), VELM_RESULT_FAILURE);
    EXPECT_EQ(a, FLT_MAX);
    EXPECT_EQ(b, FLT_MAX);
    EXPECT_EQ(c, FLT_MAX);
    EXPECT_EQ(d, FLT_MAX);

    HostCapture host;
    EXPECT_EQ(AccessBodyArray(host), nullptr);
}

TEST(Capture, StatesAndTextsAreSetOnceAndThenReadBack) {
    VELMDefaultVisualizationCapture capture;
    bool state = true;
    // Setting false is not the same as setting nothing. On a new capture the getter fails, and
    // after this call it succeeds with false.
    EXPECT_EQ(capture.SetIsHidden(false), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.GetIsHidden(state), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(state);
    EXPECT_EQ(capture.SetIsActive(true), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.GetIsActive(state), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(state);
    EXPECT_EQ(capture.GetIsHidden(state), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(state) << "the two states are stored apart";
    EXPECT_EQ(capture.SetIsActive(false), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.GetIsActive(state), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(state);

    capture.SetManagesGeometry(true);
    EXPECT_TRUE(capture.GetManagesGeometry());
    capture.SetManagesGeometry(false);
    EXPECT_FALSE(capture.GetManagesGeometry());

    // The empty name and hidden text are values; the empty PID is refused.
    VELMString text("stale");
    EXPECT_EQ(capture.SetDisplayName(VELMString()), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.GetDisplayName(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.length(), 0);
    text = VELMString("stale");
    EXPECT_EQ(capture.SetHiddenText(VELMString()), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.GetHiddenText(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.length(), 0);
    // Refused while no PID is held, so the getter keeps failing. The second refusal comes after
    // CAP-1 was set and must leave that in place.
    EXPECT_EQ(capture.SetPID(VELMString()), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(capture.GetPID(text), VELM_RESULT_FAILURE);

    EXPECT_EQ(capture.SetDisplayName("Section A"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.SetHiddenText("notes"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.SetPID("CAP-1"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.SetPID(""), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(capture.GetDisplayName(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.toUTF8(), "Section A");
    EXPECT_EQ(capture.GetHiddenText(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.toUTF8(), "notes");
    EXPECT_EQ(capture.GetPID(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.toUTF8(), "CAP-1") << "a refused PID keeps the previous one";
}

// The members shared through handles, each with its setter, getter and null rule. Each is a
// type of its own so that the tests are named after it.
template <class Default, class Shared, auto Setter, auto Getter, bool NullEmpties>
struct SharedMember {
    using Interface = Shared;
    using Member = Probe<Default, Interface>;
    // Tells the null test which rule applies: true where null empties the member and succeeds,
    // false where null is refused and the member stays.
    static constexpr bool kNullEmpties = NullEmpties;
    static VELMResult Set(VELMDefaultVisualizationCapture& c, Interface* m) {
        return (c.*Setter)(m);
    }
    // Drops the getter's result, so a failing getter is seen only through the null left in m. The
    // results themselves are checked in GettersReportEachMemberThroughItsResult.
    static Interface* Get(VELMDefaultVisualizationCapture& c) {
        Interface* m = nullptr;
        (c.*Getter)(m);
        return m;
    }
};
using Capture = VELMDefaultVisualizationCapture;
struct CameraMember : SharedMember<VELMDefaultVisualizationCamera, VELMVisualizationCamera,
                                   &Capture::SetCamera, &Capture::GetCamera, false> {};
struct AnnotationPIDsMember
    : SharedMember<VELMDefaultVisualizationPIDArray, VELMVisualizationPIDArray,
                   &Capture::SetAnnotationPIDs, &Capture::GetAnnotationPIDs, false> {};
// The only one of the four for which null is a valid argument. It shares its object type with
// AnnotationPIDsMember and differs in the setter and getter.
struct NUVCGPIDsMember : SharedMember<VELMDefaultVisualizationPIDArray, VELMVisualizationPIDArray,
                                      &Capture::SetNUVCGPIDs, &Capture::GetNUVCGPIDs, true> {};
struct EntityIDMember : SharedMember<VELMDefaultVisualizationEntityID, VELMVisualizationEntityID,
                                     &Capture::SetEntityID, &Capture::GetEntityID, false> {};

template <class T> class CaptureSharedMember : public ::testing::Test {
protected:
    using Interface = typename T::Interface;
    using Member = typename T::Member;

    // The counters have to stay declared before capture. Members are destroyed in reverse order,
    // so a probe that dies with the capture still finds its counter alive.
    int destroyedFirst = 0;
    int destroyedSecond = 0;
    // Held through a handle, so a test can destroy the capture early by assigning an empty one.
    // Capture() must not be called after that.
    VELMDefaultVisualizationCaptureHandle capture{new VELMDefaultVisualizationCapture};
    VELMDefaultVisualizationCapture& Capture() { return *capture; }
};
using SharedMembers =
    ::testing::Types<CameraMember, AnnotationPIDsMember, NUVCGPIDsMember, EntityIDMember>;
TYPED_TEST_SUITE(CaptureSharedMember, SharedMembers, );

TYPED_TEST(CaptureSharedMember, CountRisesWhenSetAndFallsWhenReplacedOrDestroyed) {
    typename TestFixture::Member* first = new typename TestFixture::Member(&this->destroyedFirst);
    typename TestFixture::Member* second = new typename TestFixture::Member(&this->destroyedSecond);
    // These handles give the test its own reference to each probe, so counts can still be read
    // after the capture lets go: 2 while the capture holds one as well, 1 afterwards.
    VELMHandle<typename TestFixture::Interface> mine(first);
    VELMHandle<typename TestFixture::Interface> alsoMine(second);

    EXPECT_EQ(TypeParam::Set(this->Capture(), first), VELM_RESULT_SUCCESS);
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    EXPECT_EQ(TypeParam::Get(this->Capture()), first);
    EXPECT_EQ(first->GetReferenceCount(), 2u) << "the getter lends without a reference";

    EXPECT_EQ(TypeParam::Set(this->Capture(), second), VELM_RESULT_SUCCESS);
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(second->GetReferenceCount(), 2u);
    EXPECT_EQ(TypeParam::Get(this->Capture()), second);

    this->capture = VELMDefaultVisualizationCaptureHandle();
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(this->destroyedFirst + this->destroyedSecond, 0);
}

TYPED_TEST(CaptureSharedMember, SettingTheHeldMemberAgainKeepsIt) {
    typename TestFixture::Member* member = new typename TestFixture::Member(&this->destroyedFirst);
    ASSERT_EQ(TypeParam::Set(this->Capture(), member), VELM_RESULT_SUCCESS);
    ASSERT_EQ(member->GetReferenceCount(), 1u) << "the capture holds the only reference";

    // With a count of 1, releasing the held member before taking it again would reach 0 and
    // destroy it. Taking first goes 1, 2, 1.
    EXPECT_EQ(TypeParam::Set(this->Capture(), member), VELM_RESULT_SUCCESS);
    EXPECT_EQ(this->destroyedFirst, 0);
    EXPECT_EQ(member->GetReferenceCount(), 1u);
    EXPECT_EQ(TypeParam::Get(this->Capture()), member);

    this->capture = VELMDefaultVisualizationCaptureHandle();
    EXPECT_EQ(this->destroyedFirst, 1) << "the capture's reference dies with it";
}

TYPED_TEST(CaptureSharedMember, ReplacingTakesTheNewMemberBeforeReleasingTheOld) {
    // The old member holds the only other reference to the new one: releasing the old one
    // first would destroy the new member before the capture could take it.
    typename TestFixture::Member* old = new typename TestFixture::Member(&this->destroyedFirst);
    typename TestFixture::Member* replacement =
        new typename TestFixture::Member(&this->destroyedSecond);
    // After the next line the chain is capture, old, replacement, with a count of 1 on each of the
    // two members. Replacing raises replacement to 2, destroys old, and old's keep then drops
    // replacement back to 1.
    old->keep = VELMHandle<typename TestFixture::Interface>(replacement);
    ASSERT_EQ(TypeParam::Set(this->Capture(), old), VELM_RESULT_SUCCESS);

    EXPECT_EQ(TypeParam::Set(this->Capture(), replacement), VELM_RESULT_SUCCESS);
    EXPECT_EQ(this->destroyedFirst, 1);
    ASSERT_EQ(this->destroyedSecond, 0);
    EXPECT_EQ(replacement->GetReferenceCount(), 1u);
    EXPECT_EQ(TypeParam::Get(this->Capture()), replacement);
}

TYPED_TEST(CaptureSharedMember, NullIsRefusedOrEmptiesTheMember) {
    typename TestFixture::Member* member = new typename TestFixture::Member(&this->destroyedFirst);
    ASSERT_EQ(TypeParam::Set(this->Capture(), member), VELM_RESULT_SUCCESS);
    // Both branches compile for each member type, and the constant picks one at run time. With the
    // capture as sole holder, emptying destroys the member at once; a refusal must leave the count
    // at 1.
    if (TypeParam::kNullEmpties) {
        EXPECT_EQ(TypeParam::Set(this->Capture(), nullptr), VELM_RESULT_SUCCESS);
        EXPECT_EQ(this->destroyedFirst, 1);
        EXPECT_EQ(TypeParam::Get(this->Capture()), nullptr);
    } else {
        EXPECT_EQ(TypeParam::Set(this->Capture(), nullptr), VELM_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(this->destroyedFirst, 0);
        EXPECT_EQ(member->GetReferenceCount(), 1u);
        EXPECT_EQ(TypeParam::Get(this->Capture()), member);
    }
}

TEST(Capture, GettersReportEachMemberThroughItsResult) {
    // Results, not just outputs: a getter that fails while a member is held is a fault too.
    VELMDefaultVisualizationCapture capture;
    VELMDefaultVisualizationCameraHandle camera(new VELMDefaultVisualizationCamera);
    VELMDefaultVisualizationPIDArrayHandle pids(new VELMDefaultVisualizationPIDArray);
    VELMDefaultVisualizationEntityIDHandle id(new VELMDefaultVisualizationEntityID);
    capture.SetCamera(camera);
    capture.SetAnnotationPIDs(pids);
    capture.SetEntityID(id);

    VELMVisualizationCamera* heldCamera = nullptr;
    VELMVisualizationPIDArray* heldPIDs = nullptr;
    VELMVisualizationEntityID* heldID = nullptr;
    EXPECT_EQ(capture.GetCamera(heldCamera), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture.GetAnnotationPIDs(heldPIDs), VELM_RESULT_SUCCESS);
    EXPECT_EQ(heldPIDs, static_cast<VELMVisualizationPIDArray*>(pids));
    // The pointer still holds the annotation array from the call before, so the null written here
    // is seen.
    EXPECT_EQ(capture.GetNUVCGPIDs(heldPIDs), VELM_RESULT_FAILURE)
        << "the two PID arrays are separate members";
    EXPECT_EQ(heldPIDs, nullptr);
    EXPECT_EQ(capture.GetEntityID(heldID), VELM_RESULT_SUCCESS);
}

struct Plane {
    float origin[3], first[3], second[3];
};

// The zeros in p are no valid plane, since both directions would be zero, so a getter that
// succeeds without writing cannot pass for a stored plane.
Plane Read(const VELMVisualizationCapture& capture) {
    Plane p{};
    EXPECT_EQ(capture.GetClippingPlane(p.origin, p.first, p.second), VELM_RESULT_SUCCESS);
    return p;
}

// Nine floats compared with ==, so -0 equals 0. Plane must keep its three arrays adjacent and in
// this order, as the run goes from origin to the end of second.
bool Same(const Plane& a, const Plane& b) {
    return std::equal(&a.origin[0], &a.second[3], &b.origin[0]);
}

VELMResult Set(VELMDefaultVisualizationCapture& capture, const Plane& p) {
    return capture.SetClippingPlane(p.origin, p.first, p.second);
}

class CaptureClippingPlane : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Set(capture, valid), VELM_RESULT_SUCCESS); }

    // Its normal, first x second, is (0, -1, 1), and d is -(0*1 - 1*2 + 1*3) = -1. The refusal
    // test relies on that -1.
    Plane valid{{1, 2, 3}, {1, 0, 0}, {0, 1, 1}};
    VELMDefaultVisualizationCapture capture;
};

TEST_F(CaptureClippingPlane, StoresWhatItIsGivenWithoutNormalising) {
    EXPECT_TRUE(Same(Read(capture), valid));
    const float tiny = std::numeric_limits<float>::denorm_min();
    Plane accepted[] = {
        {{0, 0, 5}, {2, 0, 0}, {0, 3, 0}},
        {{4, 5, 6}, {1, 0, 0}, {-1, 0, 0}}, // opposite directions
        {{0, 0, 0}, {1, 0, 0}, {1, tiny, 0}},
        {{-FLT_MAX, 0, FLT_MAX}, {0, 0, 7}, {0, -7, 0}},
    };
    // Lengths other than 1, exactly opposite directions and directions apart by only the smallest
    // float are all accepted and read back as given, as is an origin at the limits of the float
    // range.
    for (const Plane& p : accepted) {
        EXPECT_EQ(Set(capture, p), VELM_RESULT_SUCCESS);
        EXPECT_TRUE(Same(Read(capture), p));
    }
}

TEST_F(CaptureClippingPlane, RefusalsKeepThePreviousPlane) {
    struct Case {
        const char* what;
        Plane p;
    } cases[] = {
        {"same direction, other length", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}},
        {"equal directions", {{0, 0, 0}, {0, 2, 0}, {0, 2, 0}}},
        {"zero first direction", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
        {"zero second direction", {{0, 0, 0}, {1, 0, 0}, {-0.0f, 0, 0}}},
        {"NaN direction", {{0, 0, 0}, {kNaN, 0, 0}, {0, 1, 0}}},
        {"NaN origin", {{kNaN, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"infinite origin", {{0, 0, -kInf}, {1, 0, 0}, {0, 1, 0}}},
        // Its angle to (1, 1, 1) comes out as pi/4, so the angle rule alone lets it in.
        {"infinite direction", {{0, 0, 0}, {kInf, 0, 0}, {1, 1, 1}}},
    };
    for (const Case& c : cases) {
        // All refusals run against one capture, so a plane stored in part would show at once. (1,
        // 0, 0) and (3, 0, 0) are refused although they differ, because they point the same way
        // and span no plane.
        EXPECT_EQ(Set(capture, c.p), VELM_RESULT_INVALID_ARGUMENT) << c.what;
        EXPECT_TRUE(Same(Read(capture), valid)) << c.what;
    }
    EXPECT_EQ(capture.SetClippingPlane(nullptr, valid.first, valid.second),
              VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(capture.SetClippingPlane(valid.origin, valid.first, nullptr),
              VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_TRUE(Same(Read(capture), valid));

    float a, b, c, d;
    EXPECT_EQ(capture.GetClippingPlaneCoefficients(a, b, c, d), VELM_RESULT_SUCCESS);
    EXPECT_EQ(d, -1.0f) << "the coefficients still describe the previous plane";
}

TEST_F(CaptureClippingPlane, NullOutputsWriteNothing) {
    float out[3] = {-7, -7, -7};
    // One null among the three outputs fails the call as a whole. The same array is passed for the
    // other two, so a write through either would change its -7.
    EXPECT_EQ(capture.GetClippingPlane(out, nullptr, out), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(out[0], -7.0f);
}

TEST(CaptureClippingPlaneCoefficients, HandWorkedPlanes) {
    // The first float above the tolerance. A d of this size has to be kept, while one of exactly
    // kTolerance becomes 0.
    const float justOutside = std::nextafterf(kTolerance, 1.0f);
    struct Case {
        const char* what;
        Plane p;
        // Expected a, b and c are the cross product first x second, unscaled, and d is minus its
        // dot product with the origin. For "not normalised", (2, 0, 0) x (0, 3, 0) is (0, 0, 6)
        // and d is -(6 * 5) = -30.
        float a, b, c, d;
    } cases[] = {
        {"unit directions", {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}}, 0, 0, 1, -5},
        {"not normalised", {{0, 0, 5}, {2, 0, 0}, {0, 3, 0}}, 0, 0, 6, -30},
        {"tilted", {{1, 2, 3}, {1, 0, 0}, {0, 1, 1}}, 0, -1, 1, -1},
        {"reversed order flips the normal", {{1, 2, 3}, {0, 1, 1}, {1, 0, 0}}, 0, 1, -1, 1},
        {"through the origin: -0 becomes +0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 0, 1, 0},
        {"opposite directions: zero normal", {{4, 5, 6}, {1, 0, 0}, {-1, 0, 0}}, 0, 0, 0, 0},
        {"d of -tolerance", {{0, 0, kTolerance}, {1, 0, 0}, {0, 1, 0}}, 0, 0, 1, 0},
        {"d of +tolerance", {{0, 0, -kTolerance}, {1, 0, 0}, {0, 1, 0}}, 0, 0, 1, 0},
        {"d just outside", {{0, 0, justOutside}, {1, 0, 0}, {0, 1, 0}}, 0, 0, 1, -justOutside},
        // Normal (1, 1, 1). In single precision 1 + 1e8 rounds to 1e8, so the stated order
        // (x + y) + z gives 0 here, where double sums would give -1 ...
        {"x and y first", {{1, 1e8f, -1e8f}, {1, -1, 0}, {0, 1, -1}}, 1, 1, 1, 0},
        // ... and gives -1 here, where adding y and z first would give 0.
        {"z last", {{1e8f, -1e8f, 1}, {1, -1, 0}, {0, 1, -1}}, 1, 1, 1, -1},
    };
    for (const Case& c : cases) {
        VELMDefaultVisualizationCapture capture;
        ASSERT_EQ(Set(capture, c.p), VELM_RESULT_SUCCESS) << c.what;
        // No case expects a 7, so a coefficient left unwritten fails.
        float a = 7, b = 7, cc = 7, d = 7;
        EXPECT_EQ(capture.GetClippingPlaneCoefficients(a, b, cc, d), VELM_RESULT_SUCCESS) << c.what;
        EXPECT_EQ(a, c.a) << c.what;
        EXPECT_EQ(b, c.b) << c.what;
        EXPECT_EQ(cc, c.c) << c.what;
        EXPECT_EQ(d, c.d) << c.what;
        // EXPECT_EQ takes -0 and 0 as equal, so the sign needs a check of its own. Negating a zero
        // sum gives -0, and the getter has to return +0 for it.
        EXPECT_EQ(std::signbit(d), std::signbit(c.d)) << c.what << ": d = " << d;
    }
}

class CaptureBodies : public ::testing::Test {
protected:
    // An array still held at the end of a test is deleted when capture is destroyed, so the
    // counters have to be declared first and thereby outlive it.
    int destroyedFirst = 0;
    int destroyedSecond = 0;
    VELMDefaultVisualizationCapture capture;

    // Result and pointer have to agree. Failure with an array, or success without one, comes back
    // as a "fault" text that no test expects, so a single comparison checks both along with the
    // contents.
    std::string Held() {
        BodyArray* bodies = nullptr;
        if (capture.GetBodyPIDs(bodies).IsFailure()) {
            return bodies ? "fault: failure with an array" : "none";
        }
        return bodies ? TextsOf(*bodies) : "fault: success without an array";
    }
};

// SetBodyPIDs takes the array over, so the test itself never deletes one. Replacing it or passing
// null must delete what was held, once, and the old pointer is not to be used from then on.
TEST_F(CaptureBodies, ReplacingDeletesTheOldArrayAndNullLeavesNone) {
    BodyArray* first = NewBodies(&destroyedFirst, {"B-1", "B-2"});
    EXPECT_EQ(capture.SetBodyPIDs(first), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Held(), "B-1,B-2");
    EXPECT_EQ(AccessBodyArray(capture), first);

    BodyArray* second = NewBodies(&destroyedSecond, {"B-3"});
    EXPECT_EQ(capture.SetBodyPIDs(second), VELM_RESULT_SUCCESS);
    EXPECT_EQ(destroyedFirst, 1);
    EXPECT_EQ(Held(), "B-3");

    EXPECT_EQ(capture.SetBodyPIDs(nullptr), VELM_RESULT_SUCCESS);
    EXPECT_EQ(destroyedSecond, 1);
    EXPECT_EQ(Held(), "none");
    // Nothing is held any more, so null succeeds again and the sum of deletions stays 2.
    EXPECT_EQ(capture.SetBodyPIDs(nullptr), VELM_RESULT_SUCCESS);
    EXPECT_EQ(destroyedFirst + destroyedSecond, 2);
}

TEST_F(CaptureBodies, HandingBackTheHeldArrayKeepsItIntact) {
    BodyArray* bodies = NewBodies(&destroyedFirst, {"B-1", "B-2"});
    ASSERT_EQ(capture.SetBodyPIDs(bodies), VELM_RESULT_SUCCESS);
    // Old and new are the same array here: a setter that deleted the old one without comparing
    // would leave the capture holding a dead pointer.
    EXPECT_EQ(capture.SetBodyPIDs(bodies), VELM_RESULT_SUCCESS);
    EXPECT_EQ(destroyedFirst, 0);
    EXPECT_EQ(Held(), "B-1,B-2");
}

TEST(Capture, DestructionDeletesTheBodyArrayAndReleasesTheShared) {
    int destroyedBodies = 0, destroyedCamera = 0, destroyedPIDs = 0;
    auto* camera =
        new Probe<VELMDefaultVisualizationCamera, VELMVisualizationCamera>(&destroyedCamera);
    VELMVisualizationCameraHandle cameraKept(camera);
    auto* pids =
        new Probe<VELMDefaultVisualizationPIDArray, VELMVisualizationPIDArray>(&destroyedPIDs);
    {
        VELMDefaultVisualizationCaptureHandle capture(new VELMDefaultVisualizationCapture);
        capture->SetBodyPIDs(NewBodies(&destroyedBodies, {"B-1"}));
        capture->SetCamera(camera);
        capture->SetAnnotationPIDs(pids);
        capture->SetNUVCGPIDs(pids);
        // No handle is kept for pids, so the capture's two members hold its only references, one
        // each. Leaving the block must release both, after which the object is gone and only its
        // counter may be read.
        EXPECT_EQ(pids->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(destroyedBodies, 1);
    EXPECT_EQ(destroyedPIDs, 1) << "held only by the capture";
    EXPECT_EQ(destroyedCamera, 0) << "still held by this test";
    EXPECT_EQ(camera->GetReferenceCount(), 1u);
}
} // namespace

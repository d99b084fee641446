// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using Set = VELMDefaultVisualizationAttributes;

// The four members, so that each rule is checked once for all of them; each a type of its own
// so that the tests are named after it.
template <class Shared, class Default, auto Setter, auto Getter> struct Member {
    using Handle = Shared;
    using Object = DestructionCounter<Default>;
    // The leading :: is needed because inside this struct the plain name Set means this function.
    // Calling through a member pointer still dispatches virtually.
    static VELMResult Set(::Set& set, Handle h) { return (set.*Setter)(h); }
    static VELMResult Get(const VELMVisualizationAttributes& set, Handle& h) {
        return (set.*Getter)(h);
    }
};
using Attributes = VELMVisualizationAttributes;
// The setter is named on the default class but the getter on the interface, so HeldBy can read any
// attribute set, including ones not derived from the default class.
struct ColorMember : Member<VELMVisualizationColorHandle, VELMDefaultVisualizationColor,
                            &Set::SetColor, &Attributes::GetColor> {};
struct HiddenMember : Member<VELMVisualizationHiddenHandle, VELMDefaultVisualizationHidden,
                             &Set::SetHidden, &Attributes::GetHidden> {};
struct LineTypeMember : Member<VELMVisualizationLineTypeHandle, VELMDefaultVisualizationLineType,
                               &Set::SetLineType, &Attributes::GetLineType> {};
struct FontMember : Member<VELMVisualizationFontHandle, VELMDefaultVisualizationFont, &Set::SetFont,
                           &Attributes::GetFont> {};

// The getter's result is ignored: the handle starts empty, and an absent member is expected to
// leave it so. The returned handle holds a reference of its own, which ends with the statement
// that uses it, so counts read in the next statement are not affected.
template <class M> auto HeldBy(const VELMVisualizationAttributes& set) {
    typename M::Handle handle;
    M::Get(set, handle);
    return handle;
}

template <class M> class AttributeMember : public ::testing::Test {};
using Members = ::testing::Types<ColorMember, HiddenMember, LineTypeMember, FontMember>;
// The trailing comma passes an empty last argument to the variadic macro, which strict compilers
// otherwise warn about.
TYPED_TEST_SUITE(AttributeMember, Members, );

TYPED_TEST(AttributeMember, AbsentMemberFailsAndEmptiesTheCallersHandle) {
    using M = TypeParam;
    int destroyed = 0;
    Set set;
    // This handle is the object's only holder, so emptying it destroys the object at once and
    // destroyed becomes 1.
    typename M::Handle handle(new typename M::Object(&destroyed));
    EXPECT_EQ(M::Get(set, handle), VELM_RESULT_FAILURE);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(destroyed, 1) << "the object the caller's handle held was released";
}

TYPED_TEST(AttributeMember, SetterSharesTakesNewBeforeOldAndRefusesEmpty) {
    using M = TypeParam;
    int destroyed = 0;
    // Kept as plain pointers so that the test itself adds nothing to the counts. Each may be used
    // only while the set or a handle holds the object.
    auto* first = new typename M::Object(&destroyed);
    auto* second = new typename M::Object(&destroyed);
    {
        Set set;
        EXPECT_EQ(M::Set(set, typename M::Handle(first)), VELM_RESULT_SUCCESS);
        // The temporary handle is already gone, so the one reference left is the set's.
        EXPECT_EQ(first->GetReferenceCount(), 1u) << "shared, not copied";
        {
            typename M::Handle read;
            EXPECT_EQ(M::Get(set, read), VELM_RESULT_SUCCESS);
            EXPECT_EQ(static_cast<void*>(read), static_cast<void*>(first));
            // One reference belongs to the set and one to read. Setting the same member again must
            // not add a third or let the object go in between.
            EXPECT_EQ(first->GetReferenceCount(), 2u);
            // setting the member already held keeps it, count unchanged
            EXPECT_EQ(M::Set(set, read), VELM_RESULT_SUCCESS);
            EXPECT_EQ(first->GetReferenceCount(), 2u);
        }
        EXPECT_EQ(destroyed, 0);

        {
            // This handle gives second its first reference and the set adds another. The replaced
            // first is destroyed in the setter, so its pointer must not be used from here on.
            typename M::Handle keep(second);
            EXPECT_EQ(M::Set(set, keep), VELM_RESULT_SUCCESS);
            EXPECT_EQ(destroyed, 1) << "the replaced member was held only by the set";
            EXPECT_EQ(second->GetReferenceCount(), 2u);
        }
        EXPECT_EQ(second->GetReferenceCount(), 1u);

        // An empty handle is refused and the set keeps what it had; a setter cannot be used to
        // remove a member.
        EXPECT_EQ(M::Set(set, typename M::Handle()), VELM_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(static_cast<void*>(HeldBy<M>(set)), static_cast<void*>(second));
        EXPECT_EQ(second->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(destroyed, 2) << "destroying the set released its member";
}

// A full set whose four members are also held by the fixture, so counts stay readable.
class FullSet : public ::testing::Test {
protected:
    // After this each member has two references, one from the fixture's handle and one from
    // target.
    FullSet() {
        // Has to be true, because copying or overriding skips a false flag and the tests that
        // expect all four members to carry over would fail.
        hiddenFlag->SetHidden(true);
        target.SetColor(color);
        target.SetHidden(hidden);
        target.SetLineType(lineType);
        target.SetFont(font);
    }

    // Checks that target holds exactly these members (null: none) and that each of the
    // fixture's members has the given count.
    void ExpectTarget(const VELMVisualizationAttributes& set, VELMVisualizationColor* c,
                      VELMVisualizationHidden* h, VELMVisualizationLineType* l,
                      VELMVisualizationFont* f) {
        // Converting the handles to plain pointers lets null stand for an absent member. The
        // references taken by HeldBy end with each statement, so ExpectCounts can follow directly.
        EXPECT_EQ(static_cast<VELMVisualizationColor*>(HeldBy<ColorMember>(set)), c);
        EXPECT_EQ(static_cast<VELMVisualizationHidden*>(HeldBy<HiddenMember>(set)), h);
        EXPECT_EQ(static_cast<VELMVisualizationLineType*>(HeldBy<LineTypeMember>(set)), l);
        EXPECT_EQ(static_cast<VELMVisualizationFont*>(HeldBy<FontMember>(set)), f);
    }
    // Reads the counts through the fixture's handles, so it may be called only while all four are
    // filled.
    void ExpectCounts(std::uint64_t c, std::uint64_t h, std::uint64_t l, std::uint64_t f) {
        EXPECT_EQ(color->GetReferenceCount(), c);
        EXPECT_EQ(hidden->GetReferenceCount(), h);
        EXPECT_EQ(lineType->GetReferenceCount(), l);
        EXPECT_EQ(font->GetReferenceCount(), f);
    }
    void ExpectUnchanged() {
        ExpectTarget(target, color, hidden, lineType, font);
        ExpectCounts(2, 2, 2, 2);
        EXPECT_EQ(destroyed, 0);
    }

    static VELMVisualizationHiddenHandle Hidden(bool value) {
        VELMDefaultVisualizationHidden* flag = new VELMDefaultVisualizationHidden;
        flag->SetHidden(value);
        return VELMVisualizationHiddenHandle(flag);
    }

    // Comes first because the initializers below take its address, and so that it outlives the
    // objects, which write to it when destroyed.
    int destroyed = 0;
    VELMVisualizationColorHandle color{new ColorMember::Object(&destroyed)};
    // Lets a test change the flag after it was handed over. The pointer holds no reference; the
    // hidden handle below takes ownership, so the order of these two members matters.
    VELMDefaultVisualizationHidden* hiddenFlag = new HiddenMember::Object(&destroyed);
    VELMVisualizationHiddenHandle hidden{hiddenFlag};
    VELMVisualizationLineTypeHandle lineType{new LineTypeMember::Object(&destroyed)};
    VELMVisualizationFontHandle font{new FontMember::Object(&destroyed)};
    Set target;
};

TEST_F(FullSet, OverrideWithAnEmptySetChangesNothing) {
    Set empty;
    EXPECT_EQ(target.OverrideWith(empty), VELM_RESULT_SUCCESS);
    ExpectUnchanged();
}

TEST_F(FullSet, OverrideWithTakesOverOnlyWhatTheOtherSetHolds) {
    VELMVisualizationColorHandle otherColor(new VELMDefaultVisualizationColor);
    Set other;
    other.SetColor(otherColor);
    EXPECT_EQ(target.OverrideWith(other), VELM_RESULT_SUCCESS);
    ExpectTarget(target, otherColor, hidden, lineType, font);
    // The fixture's color drops to 1 because target gave it up; the three members the other set
    // lacks keep their 2.
    ExpectCounts(1, 2, 2, 2);
    // The three holders are the local handle, the other set and target.
    EXPECT_EQ(otherColor->GetReferenceCount(), 3u) << "shared with the other set, not copied";
    EXPECT_EQ(destroyed, 0);
}

TEST_F(FullSet, HiddenFlagIsTakenOverOnlyWhenItHoldsTrue) {
    struct Case {
        const char* name;
        VELMVisualizationHiddenHandle flag;
        bool takenOver;
    } cases[] = {
        {"true", Hidden(true), true},
        {"false", Hidden(false), false},
        {"never set", VELMVisualizationHiddenHandle(new VELMDefaultVisualizationHidden), false},
    };
    for (Case& c : cases) {
        Set set;
        // Each case starts from a flag that holds true, so taking over a false or unset one by
        // mistake would show as a changed pointer.
        set.SetHidden(hidden);
        Set other;
        other.SetHidden(c.flag);
        EXPECT_EQ(set.OverrideWith(other), VELM_RESULT_SUCCESS);
        VELMVisualizationHidden* expected = c.takenOver ? c.flag : hidden;
        EXPECT_EQ(static_cast<VELMVisualizationHidden*>(HeldBy<HiddenMember>(set)), expected)
            << c.name;
    }
}

// An attribute set implemented elsewhere; it may even claim a member it does not hand out.
class ForeignAttributes : public VELMVisualizationAttributes {
public:
    VELMResult GetColor(VELMVisualizationColorHandle& h) const override { return Lend(h, color); }
    VELMResult GetHidden(VELMVisualizationHiddenHandle& h) const override {
        return Lend(h, hidden);
    }
    VELMResult GetLineType(VELMVisualizationLineTypeHandle& h) const override {
        return Lend(h, lineType);
    }
    VELMResult GetFont(VELMVisualizationFontHandle& h) const override { return Lend(h, font); }

    // When set, a getter reports success even though the handle it filled is empty.
    bool claimAll = false;
    VELMVisualizationColorHandle color;
    VELMVisualizationHiddenHandle hidden;
    VELMVisualizationLineTypeHandle lineType;
    VELMVisualizationFontHandle font;

private:
    // Hands out what it holds, and claims it even when it holds nothing if claimAll says so.
    template <class Handle> VELMResult Lend(Handle& h, const Handle& held) const {
        // Replaces whatever the caller's handle held, even by nothing, so an absent member empties
        // it as the default class does.
        h = held;
        return claimAll || h.IsValid() ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }
};

TEST_F(FullSet, AnyImplementationCanBeLaidOver) {
    ForeignAttributes foreign;
    foreign.lineType = VELMVisualizationLineTypeHandle(new VELMDefaultVisualizationLineType);
    foreign.hidden = Hidden(true);
    EXPECT_EQ(target.OverrideWith(foreign), VELM_RESULT_SUCCESS);
    // Color and font stay because the foreign set reports failure for them.
    ExpectTarget(target, color, foreign.hidden, foreign.lineType, font);

    // Built from nothing, the new set has no earlier members to fall back on, so the two that the
    // foreign set lacks are null.
    Set fromForeign(foreign);
    ExpectTarget(fromForeign, nullptr, foreign.hidden, foreign.lineType, nullptr);

    // members claimed but not handed out are skipped, not dereferenced
    ForeignAttributes liar;
    liar.claimAll = true;
    // A copy is used so that all four members are present and any one wrongly cleared by the empty
    // handles would show.
    Set set(target);
    EXPECT_EQ(set.OverrideWith(liar), VELM_RESULT_SUCCESS);
    ExpectTarget(set, color, foreign.hidden, foreign.lineType, font);
}

// Sees every takeover and every override, as the virtual table delivers them.
class WatchedSet : public Set {
public:
    // Each override notes the call and forwards to the qualified base method, so the set behaves
    // as usual while the order of calls is recorded.
    VELMResult SetColor(VELMVisualizationColorHandle h) override {
        calls += "color ";
        return Set::SetColor(h);
    }
    VELMResult SetHidden(VELMVisualizationHiddenHandle h) override {
        calls += "hidden ";
        return Set::SetHidden(h);
    }
    VELMResult SetLineType(VELMVisualizationLineTypeHandle h) override {
        calls += "lineType ";
        return Set::SetLineType(h);
    }
    VELMResult SetFont(VELMVisualizationFontHandle h) override {
        calls += "font ";
        return Set::SetFont(h);
    }
    VELMResult OverrideWith(const VELMVisualizationAttributes& other) override {
        calls += "override ";
        return Set::OverrideWith(other);
    }
    std::string calls;
};

TEST_F(FullSet, TakeoversGoThroughTheVirtualTable) {
    WatchedSet watched;
    watched.OverrideWith(target);
    // Compares the whole string, so it fixes the order of the takeovers as well as their number.
    EXPECT_EQ(watched.calls, "override color hidden lineType font ");
    watched.calls.clear();
    // Assigning through a base reference selects the assignment of Set and not the one generated
    // for WatchedSet. The log then shows that it goes through OverrideWith, and that emptying the
    // members first calls none of the setters.
    Set& base = watched;
    base = target;
    EXPECT_EQ(watched.calls, "override color hidden lineType font ");
    ExpectTarget(watched, color, hidden, lineType, font);
}

TEST_F(FullSet, CopySharesTheMembersAndDropsAFalseHiddenFlag) {
    // The set shares the flag object, so this changes what target holds without touching target.
    hiddenFlag->SetHidden(false);
    {
        Set copy(target);
        ExpectTarget(copy, color, nullptr, lineType, font);
        // The copy adds one reference to each member but the false flag, which stays at 2.
        ExpectCounts(3, 2, 3, 3);
        // The interface reference selects construction from any attribute set in place of the copy
        // constructor; both must apply the same rule.
        const VELMVisualizationAttributes& source = target;
        Set converted(source);
        ExpectTarget(converted, color, nullptr, lineType, font);
        ExpectCounts(4, 2, 4, 4);
        EXPECT_EQ(copy.GetReferenceCount(), 0u) << "a copy starts uncounted";
    }
    ExpectCounts(2, 2, 2, 2);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(FullSet, AssignmentEmptiesAllFourBeforeOverriding) {
    VELMVisualizationFontHandle otherFont(new VELMDefaultVisualizationFont);
    Set other;
    other.SetFont(otherFont);
    // The cast selects assignment from the interface. The font is the only member the other set
    // has, so the remaining three must end up empty and not keep their old values.
    target = static_cast<const VELMVisualizationAttributes&>(other);
    ExpectTarget(target, nullptr, nullptr, nullptr, otherFont);
    // Only the fixture's own handles are left, since target released all four.
    ExpectCounts(1, 1, 1, 1);

    // the default-class assignment follows the same rule: a false hidden flag is not taken
    Set full;
    full.SetColor(color);
    full.SetHidden(Hidden(false));
    target = full;
    ExpectTarget(target, color, nullptr, nullptr, nullptr);
    // The local handle and the other set remain; target let the font go when it was assigned
    // again.
    EXPECT_EQ(otherFont->GetReferenceCount(), 2u);
}

TEST_F(FullSet, AssigningASetToItselfKeepsEverything) {
    // Assignment empties the members before it takes over new ones, so without special care a set
    // assigned to itself would lose them all.
    target = target;
    ExpectUnchanged();
    // Repeats the check through the interface, where both sides are the same object under
    // different static types.
    const VELMVisualizationAttributes& self = target;
    target = self;
    ExpectUnchanged();
    target.OverrideWith(self);
    ExpectUnchanged();
}

TEST_F(FullSet, DestroyingTheLastHolderDestroysTheMembers) {
    // Allocated on its own so that the test can choose when it is destroyed. Each member now has
    // three holders: the fixture, target and this copy.
    Set* set = new Set(target);
    ExpectCounts(3, 3, 3, 3);
    color = VELMVisualizationColorHandle();
    hidden = VELMVisualizationHiddenHandle();
    lineType = VELMVisualizationLineTypeHandle();
    font = VELMVisualizationFontHandle();
    // Assigning an empty set releases target's references, which leaves the copy as the last
    // holder of all four.
    target = Set();
    EXPECT_EQ(destroyed, 0) << "the copy still holds all four";
    delete set;
    EXPECT_EQ(destroyed, 4);
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "scene/SceneFixtures.h"

namespace {
using Exporter = VELMDefaultVisualizationExporter;

// The three members of the exporter with their setter and getter, so that one test covers all.
struct RootMember {
    using Object = VELMDefaultVisualizationSceneGraphNode;
    using Interface = VELMVisualizationSceneGraphNode;
    // Each Kind gives the same four names (Object, Interface, Set, Get), so the typed tests never
    // name an exporter method. Set takes the concrete default class while Get yields the
    // interface, so what comes back is compared through a base pointer.
    static VELMResult Set(Exporter& e, Object* o) { return e.SetSceneRoot(o); }
    static VELMResult Get(Exporter& e, Interface*& o) { return e.GetSceneRoot(o); }
};
struct ViewsMember {
    using Object = VELMDefaultVisualizationViewArray;
    using Interface = VELMVisualizationViewArray;
    static VELMResult Set(Exporter& e, Object* o) { return e.SetViews(o); }
    static VELMResult Get(Exporter& e, Interface*& o) { return e.GetViews(o); }
};
struct CapturesMember {
    using Object = VELMDefaultVisualizationCaptureArray;
    using Interface = VELMVisualizationCaptureArray;
    static VELMResult Set(Exporter& e, Object* o) { return e.SetCaptures(o); }
    static VELMResult Get(Exporter& e, Interface*& o) { return e.GetCaptures(o); }
};

// The fixture holds no state; it only gives gtest a template to instantiate once per entry in
// Members.
template <class Kind> class ExporterMember : public ::testing::Test {};
using Members = ::testing::Types<RootMember, ViewsMember, CapturesMember>;
// The empty last argument leaves out the optional name generator while still handing the variadic
// macro an argument, which strict compilers ask for before C++20.
TYPED_TEST_SUITE(ExporterMember, Members, );

// Reads the member back as a lent pointer. The result code is dropped, so callers tell an absent
// member by the null they get.
template <class Kind> typename Kind::Interface* Held(Exporter& exporter) {
    // The exporter's address serves as a non-null marker and is never dereferenced. A getter that
    // left its output alone would hand this address back, and the comparisons with null or with
    // the expected object would fail.
    auto* out = reinterpret_cast<typename Kind::Interface*>(&exporter); // must be overwritten
    Kind::Get(exporter, out);
    return out;
}

// Null is refused twice: on an empty member, which must stay empty, and on a filled one, which
// must keep its object.
TYPED_TEST(ExporterMember, AbsentUntilSetAndNullRefused) {
    using Kind = TypeParam;
    VELMDocument document;
    Exporter exporter(document);
    auto* out = reinterpret_cast<typename Kind::Interface*>(&exporter);
    EXPECT_EQ(Kind::Get(exporter, out), VELM_RESULT_NOT_AVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Kind::Set(exporter, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(Held<Kind>(exporter), nullptr);

    int destroyed = 0;
    auto* first = new DestructionCounter<typename Kind::Object>(&destroyed);
    EXPECT_EQ(Kind::Set(exporter, first), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Kind::Set(exporter, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(Held<Kind>(exporter), first) << "a refused null keeps the member";
    // A new object starts at count 0 and the one accepted Set raises it to 1. Held has read the
    // member since, so a getter that took a reference would show 2 here.
    EXPECT_EQ(first->GetReferenceCount(), 1u) << "the getter lends";
}

TYPED_TEST(ExporterMember, SharesReplacesAndReleases) {
    using Kind = TypeParam;
    // Both counters stand outside the inner block because the exporter's end is what destroys the
    // second object, and the count is read after that.
    int destroyedFirst = 0;
    int destroyedSecond = 0;
    VELMDocument document;
    {
        Exporter exporter(document);
        auto* first = new DestructionCounter<typename Kind::Object>(&destroyedFirst);
        {
            // The handle raises the count to 1 and Set to 2. When this block closes the count
            // falls back to 1, the exporter's own reference, so the object survives its caller.
            VELMHandle<typename Kind::Object> callers(first);
            ASSERT_EQ(Kind::Set(exporter, first), VELM_RESULT_SUCCESS);
            EXPECT_EQ(first->GetReferenceCount(), 2u);
        }
        EXPECT_EQ(destroyedFirst, 0) << "the exporter keeps what it was given";

        // The exporter now holds the only reference. A setter that released the old object before
        // raising the new one would take the count from 1 to 0 and destroy the very object it is
        // about to store.
        ASSERT_EQ(Kind::Set(exporter, first), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyedFirst, 0) << "the object already held is kept";
        EXPECT_EQ(first->GetReferenceCount(), 1u);

        // Replacing drops the first object from 1 to 0, so it is destroyed at once and not at the
        // exporter's end.
        auto* second = new DestructionCounter<typename Kind::Object>(&destroyedSecond);
        ASSERT_EQ(Kind::Set(exporter, second), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyedFirst, 1) << "replacing releases the previous object";
        EXPECT_EQ(Held<Kind>(exporter), second);
        EXPECT_EQ(destroyedSecond, 0);
    }
    EXPECT_EQ(destroyedSecond, 1) << "the exporter releases what only it holds";
}

// The members are set as root, views, captures and must go in the reverse order. Nobody else holds
// the three objects, so each one dies at the moment the exporter lets go of it, and the log
// records that sequence.
TEST(DefaultVisualizationExporter, ReleasesCapturesThenViewsThenRoot) {
    // Declared outside the block since it is written to while the exporter is being destroyed.
    std::string log;
    VELMDocument document;
    {
        Exporter exporter(document);
        exporter.SetSceneRoot(new Logged<VELMDefaultVisualizationSceneGraphNode>(&log, "root"));
        exporter.SetViews(new Logged<VELMDefaultVisualizationViewArray>(&log, "views"));
        exporter.SetCaptures(new Logged<VELMDefaultVisualizationCaptureArray>(&log, "captures"));
    }
    EXPECT_EQ(log, "captures views root ");
}

// A document that writes a scripted unit and answers with a scripted code.
class ScriptedUnitDocument : public VELMDocument {
public:
    // The unit is kept as a plain int so that a case can script a value such as -7 and have it
    // cast only when answering.
    ScriptedUnitDocument(int unit, std::int32_t answer) : m_unit(unit), m_answer(answer) {}
    // Writes the unit even when the scripted answer is a failure, which lets a test see whether
    // the exporter goes by the unit or by the code.
    VELMResult GetUnit(VELMUnit& unit) override {
        unit = static_cast<VELMUnit>(m_unit);
        return m_answer;
    }

private:
    int m_unit;
    std::int32_t m_answer;
};

TEST(DefaultVisualizationExporter, UnitComesFromTheDocument) {
    struct Case {
        int documentUnit;
        std::int32_t documentAnswer;
        int unit;
        std::int32_t result;
    };
    // The exporter goes by the unit, not by the document's answer. Inch with a failing document
    // still gives success, while VELM_UNIT_NONE with a succeeding document gives failure. The
    // value -7 is passed on as it is, because only VELM_UNIT_NONE counts as having no unit.
    const Case cases[] = {
        {VELM_UNIT_METER, VELM_RESULT_SUCCESS, VELM_UNIT_METER, VELM_RESULT_SUCCESS},
        {VELM_UNIT_INCH, VELM_RESULT_FAILURE, VELM_UNIT_INCH, VELM_RESULT_SUCCESS},
        {VELM_UNIT_NONE, VELM_RESULT_SUCCESS, VELM_UNIT_NONE, VELM_RESULT_FAILURE},
        {-7, VELM_RESULT_SUCCESS, -7, VELM_RESULT_SUCCESS},
    };
    for (const Case& c : cases) {
        ScriptedUnitDocument document(c.documentUnit, c.documentAnswer);
        Exporter exporter(document);
        // Foot appears in no case, so an output that was never written would fail the check below.
        VELMUnit unit = VELM_UNIT_FOOT;
        EXPECT_EQ(static_cast<std::int32_t>(exporter.GetVisualizationUnit(unit)), c.result)
            << "document unit " << c.documentUnit;
        EXPECT_EQ(static_cast<int>(unit), c.unit);
    }

    // A document on which no unit was set gives failure and VELM_UNIT_NONE. After SetUnit the same
    // exporter answers millimeter, so the unit is asked for on each call and not remembered from
    // construction.
    VELMDocument plain;
    Exporter withoutUnit(plain);
    VELMUnit unit = VELM_UNIT_FOOT;
    EXPECT_EQ(withoutUnit.GetVisualizationUnit(unit), VELM_RESULT_FAILURE);
    EXPECT_EQ(unit, VELM_UNIT_NONE);
    plain.SetUnit(VELM_UNIT_MILLIMETER);
    EXPECT_EQ(withoutUnit.GetVisualizationUnit(unit), VELM_RESULT_SUCCESS);
    EXPECT_EQ(unit, VELM_UNIT_MILLIMETER);

    // With no document at all the answer matches that of a document without a unit: failure, and
    // the output overwritten with VELM_UNIT_NONE.
    Exporter detached(static_cast<VELMDocument*>(nullptr));
    unit = VELM_UNIT_FOOT;
    EXPECT_EQ(detached.GetVisualizationUnit(unit), VELM_RESULT_FAILURE);
    EXPECT_EQ(unit, VELM_UNIT_NONE);
}

TEST(DefaultVisualizationExporter, OneVisualizationRepTypeForExportersAndImporters) {
    struct Importer : VELMVisualizationImporter {
        explicit Importer(VELMDocument& d) : VELMVisualizationImporter(d) {}
    };
    VELMDocument document;
    Exporter first(document);
    // Built through the pointer constructor, where first uses the reference one; both must end up
    // with the same type object.
    Exporter second(&document);
    Importer importer(document);
    EXPECT_STREQ(first.GetType().GetName(), "Visualization");
    // Addresses are compared, not names. Two separate type objects both called "Visualization"
    // would pass the name check and still fail here.
    EXPECT_EQ(&first.GetType(), &second.GetType());
    EXPECT_EQ(&first.GetType(), &importer.GetType());
    EXPECT_TRUE(first.IsExporter());
    EXPECT_EQ(first.GetDocument(), &document);
}

TEST(DefaultVisualizationExporter, OptionsAndUnsupportedOperations) {
    VELMDocument document;
    Exporter exporter(document);
    VELMExportRepresentation& rep = exporter;

    EXPECT_EQ(rep.InitializeOptions(), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(rep.ProcessUserOptions(), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(rep.SetOption("Any", VELMValue()), VELM_RESULT_NOT_IMPLEMENTED);
    VELMOptions options;
    EXPECT_EQ(rep.GetRequiredOptions(options), VELM_RESULT_NOT_IMPLEMENTED);

    // Each output pointer starts at a real object, so a null afterwards proves that the call
    // cleared it even though it reports not implemented.
    VELMOptions* optionsOut = &options;
    EXPECT_EQ(rep.GetOptions(optionsOut), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(optionsOut, nullptr);
    VELMAttributeExporter attributeExporter;
    VELMAttributeExporter* attributeOut = &attributeExporter;
    EXPECT_EQ(rep.GetAttributeExporter(attributeOut), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(attributeOut, nullptr);
    VELMOption option;
    VELMOption* optionOut = &option;
    EXPECT_EQ(rep.GetOption("Any", optionOut), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(optionOut, nullptr);
    // Pointed at the option again because the previous call nulled it; without this the next null
    // check would pass whatever GetUserOption did.
    optionOut = &option;
    EXPECT_EQ(rep.GetUserOption("Any", optionOut), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(optionOut, nullptr);
    EXPECT_EQ(rep.GetTranslationContext(), nullptr);
    EXPECT_EQ(rep.GetDocumentFactory(), nullptr);

    // Unlike the option calls, both processing steps succeed by default, even on an exporter that
    // holds nothing.
    EXPECT_EQ(rep.PreProcess(), VELM_RESULT_SUCCESS);
    EXPECT_EQ(rep.PostProcess(), VELM_RESULT_SUCCESS);

    VELMIdentifier identifier;
    // Starts as true so that a false written by the call would show. This call differs from the
    // pointer getters above, which do clear their outputs.
    bool found = true;
    EXPECT_EQ(exporter.GetZEK3DRep(identifier, found), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_TRUE(found) << "outputs are left alone";

    // The start value 3 only has to differ from 0: the call must write 0 although it reports not
    // implemented.
    auto sharing = static_cast<VELMVisualizationExporter::VELMVisualizationDataSharing>(3);
    EXPECT_EQ(exporter.GetVisualizationDataSharing(sharing), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(sharing, 0);

    bool assembly = true;
    EXPECT_EQ(exporter.GetIsAssemblyExporter(assembly), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(assembly);

    // Binding a reference uses the constant as an object with an address, so the test links only
    // if the constant is defined and not merely declared.
    const char* const& wrapType = VELMVisualizationExporter::VELMZEK3DBagWrapType;
    EXPECT_STREQ(wrapType, "VELMZEK3DBagWrapType");
}
} // namespace

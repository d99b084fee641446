// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
// Exercises a PMI body through its public calls: geometry type, link identifiers, ownership of
// what it is given, and destruction. The link tests read the body back through one helper that
// turns the identifier array into a string, so order and duplicates show in a single comparison.
// The lifetime tests declare their log or counter outside an inner block, let the body die at the
// end of that block, and check the record afterwards.
TEST(PMIBody, HasNoGeometryTypeAndRefusesToStoreOne) {
    VELMDefaultVisualizationPMIBody body;
    for (const int type : {1, 2, 3, 0, 7}) {
        EXPECT_EQ(body.SetGeometryType(static_cast<VELMVisualizationBody::VizGeometryType_t>(type)),
                  VELM_RESULT_FAILURE)
            << type;
        EXPECT_EQ(body.GetGeometryType(), VELMVisualizationBody::VIZ_GEOMETRY_UNDEFINED) << type;
        EXPECT_FALSE(body.IsPart());
        EXPECT_FALSE(body.IsConstruction());
        EXPECT_FALSE(body.IsNUVCG());
    }
}

// Joins the identifiers with commas in stored order. A failed read gives "none" only if the
// pointer is null as well, so a failure that still hands out an array produces a different string
// and fails the comparison.
std::string LinkTexts(const VELMDefaultVisualizationPMIBody& body) {
    const VELMDynamicArray<VELMPersistentID>* links = nullptr;
    if (body.GetLinkPIDs(links).IsFailure()) {
        return links ? "failure with an array" : "none";
    }
    std::string texts;
    for (int i = 0; i < links->Count(); ++i) {
        texts += (i ? "," : "") + (*links)[i].GetText().toUTF8();
    }
    return texts;
}

TEST(PMIBody, LinkIdentifiersAreAppendedDuplicatesIncluded) {
    VELMDefaultVisualizationPMIBody body;
    EXPECT_EQ(LinkTexts(body), "none");
    EXPECT_EQ(body.AddLinkPID(VELMPersistentID(VELMString("face-1"))), VELM_RESULT_SUCCESS);
    EXPECT_EQ(LinkTexts(body), "face-1");
    EXPECT_EQ(body.AddLinkPID(VELMPersistentID(VELMString("face-1"))), VELM_RESULT_SUCCESS);
    EXPECT_EQ(body.AddLinkPID(VELMPersistentID(VELMString("edge-4"))), VELM_RESULT_SUCCESS);
    EXPECT_EQ(LinkTexts(body), "face-1,face-1,edge-4");
}

TEST(PMIBody, SetLinkPIDsAdoptsReplacesAndClears) {
    VELMDefaultVisualizationPMIBody body;
    body.AddLinkPID(VELMPersistentID(VELMString("old")));

    auto* adopted = new VELMDynamicArray<VELMPersistentID>;
    adopted->Add(VELMPersistentID(VELMString("new")));
    EXPECT_EQ(body.SetLinkPIDs(adopted), VELM_RESULT_SUCCESS) << "the old array is deleted";
    const VELMDynamicArray<VELMPersistentID>* links = nullptr;
    EXPECT_EQ(body.GetLinkPIDs(links), VELM_RESULT_SUCCESS);
    EXPECT_EQ(links, adopted) << "adopted, not copied";

    // The array the body holds, given again, stays with its identifiers.
    EXPECT_EQ(body.SetLinkPIDs(adopted), VELM_RESULT_SUCCESS);
    EXPECT_EQ(LinkTexts(body), "new");
    EXPECT_EQ(body.AddLinkPID(VELMPersistentID(VELMString("more"))), VELM_RESULT_SUCCESS);
    EXPECT_EQ(LinkTexts(body), "new,more");

    EXPECT_EQ(body.SetLinkPIDs(nullptr), VELM_RESULT_SUCCESS);
    EXPECT_EQ(LinkTexts(body), "none");
    // Before this call links still holds the address of the adopted array, so the null check that
    // follows shows that a failing GetLinkPIDs resets its output.
    EXPECT_EQ(body.GetLinkPIDs(links), VELM_RESULT_FAILURE);
    EXPECT_EQ(links, nullptr);
    EXPECT_EQ(body.SetLinkPIDs(nullptr), VELM_RESULT_SUCCESS) << "nothing held, nothing deleted";
}

// Counts its destruction into a shared log, so the order of the releases shows.
template <class Base> class Logged : public Base {
public:
    Logged(std::string* log, char name) : m_log(log), m_name(name) {}
    // Runs before the base class destructor, so an object's letter is logged ahead of anything its
    // base part releases. The log must outlive every object that points to it.
    ~Logged() override { m_log->push_back(m_name); }

private:
    std::string* m_log;
    char m_name;
};

TEST(PMIBody, DestructionReleasesWiresThenTextsThenTheEntityID) {
    std::string log;
    {
        VELMDefaultVisualizationPMIBody body;
        body.SetEntityID(new Logged<VELMDefaultVisualizationEntityID>(&log, 'i'));
        body.AddText(new Logged<VELMDefaultVisualizationText>(&log, 't'));
        body.AddWire(new Logged<VELMDefaultVisualizationPolyline>(&log, 'w'));
        body.AddText(new Logged<VELMDefaultVisualizationText>(&log, 'u'));
        body.AddWire(new Logged<VELMDefaultVisualizationWire>(&log, 'x'));
        body.AddLinkPID(VELMPersistentID(VELMString("face-1")));
    }
    // Insertion order was i, t, w, u, x. Wires go first in the order added (w, x), then texts (t,
    // u), then the entity identifier (i), giving "wxtui".
    EXPECT_EQ(log, "wxtui");
}

TEST(PMIBody, IsSharedThroughTheInterfaceHandle) {
    int destroyed = 0;
    {
        // The handle is the only holder, so leaving the block must destroy the body exactly once.
        VELMVisualizationPMIBodyHandle body(
            new DestructionCounter<VELMDefaultVisualizationPMIBody>(&destroyed));
        VELMString type;
        EXPECT_EQ(body->GetType(type), VELM_RESULT_SUCCESS);
        EXPECT_TRUE(type.equals(VELMVisualizationBody::VELM_VIS_BODY_PMI));
        // Starts at -1 so that the expected 0 has to come from the getter.
        int count = -1;
        EXPECT_EQ(body->GetTextCount(count), VELM_RESULT_SUCCESS);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(body->GetWireCount(count), VELM_RESULT_SUCCESS);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(destroyed, 1);
}
} // namespace

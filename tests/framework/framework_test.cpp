// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VELMDynamicArray.h"
#include "VELMTranslationFramework.h"

namespace {
// Overrides a single hook, so the other answers checked below are the base class's defaults.
class PlainExporter : public VELMExportRepresentation {
public:
    explicit PlainExporter(VELMDocument* document) : VELMExportRepresentation(document) {}
    int preProcessed = 0;

protected:
    VELMResult DoPreProcess() override {
        ++preProcessed;
        return VELM_RESULT_SUCCESS;
    }
};

class PlainImporter : public VELMImportRepresentation {
public:
    explicit PlainImporter(VELMDocument& document) : VELMImportRepresentation(document) {}
};

TEST(Document, RegistersExportRepresentationsByKind) {
    VELMDocument document;
    PlainExporter exporter(&document);
    VELMRepType visualization("Visualization");
    // Starting with a non-null pointer shows that a failed lookup clears its output and does not
    // merely leave it alone.
    VELMExportRepresentation* found = &exporter;
    EXPECT_EQ(document.GetExportRep(visualization, found), VELM_RESULT_FAILURE);
    EXPECT_EQ(found, nullptr);
    // A separate key object with the same text is used here, so the lookups with the first key
    // succeed only if kinds compare by value.
    document.SetExportRep(VELMRepType("Visualization"), &exporter);
    EXPECT_EQ(document.GetExportRep(visualization, found), VELM_RESULT_SUCCESS);
    EXPECT_EQ(found, &exporter);
    VELMRepType brep("BRep");
    EXPECT_EQ(document.GetExportRep(brep, found), VELM_RESULT_FAILURE);
    // Registering null withdraws the entry: the lookup then fails, rather than succeeding with a
    // null result.
    document.SetExportRep(visualization, nullptr);
    EXPECT_EQ(document.GetExportRep(visualization, found), VELM_RESULT_FAILURE);
}

TEST(Document, UnitIsZeroUntilSet) {
    VELMDocument document;
    // The nonzero start makes the 0 below meaningful: GetUnit writes its output even when it
    // reports failure.
    VELMUnit unit = VELM_UNIT_METER;
    EXPECT_EQ(document.GetUnit(unit), VELM_RESULT_FAILURE);
    EXPECT_EQ(unit, 0);
    document.SetUnit(static_cast<VELMUnit>(4));
    EXPECT_EQ(document.GetUnit(unit), VELM_RESULT_SUCCESS);
    EXPECT_EQ(unit, 4);
    EXPECT_EQ(document.ImportVisualization(nullptr), VELM_RESULT_NOT_IMPLEMENTED);
}

TEST(Representations, DefaultBodies) {
    VELMDocument document;
    PlainExporter exporter(&document);
    EXPECT_TRUE(exporter.IsExporter());
    EXPECT_EQ(exporter.GetDocument(), &document);
    EXPECT_EQ(exporter.GetTranslationContext(), nullptr);
    EXPECT_EQ(exporter.GetDocumentFactory(), nullptr);
    EXPECT_FALSE(exporter.IsThreadSafe());
    // This cast only makes a non-null pointer of the right type, and it must never be
    // dereferenced. It lets the test see that the default body nulls its output while returning
    // NOT_IMPLEMENTED; option and summary below work the same way.
    VELMOptions* options = reinterpret_cast<VELMOptions*>(&document);
    EXPECT_EQ(exporter.GetOptions(options), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(options, nullptr);
    VELMOption* option = reinterpret_cast<VELMOption*>(&document);
    EXPECT_EQ(exporter.GetOption(VELMString("x"), option), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(option, nullptr);
    EXPECT_EQ(exporter.PreProcess(), VELM_RESULT_SUCCESS);
    EXPECT_EQ(exporter.preProcessed, 1) << "PreProcess runs the subclass's DoPreProcess";
    // PlainExporter has no hook for this stage, so the success comes from the base class.
    EXPECT_EQ(exporter.PostProcess(), VELM_RESULT_SUCCESS);

    // The importer takes its document by reference where the exporter takes a pointer, but
    // GetDocument returns the address for both.
    PlainImporter importer(document);
    EXPECT_FALSE(importer.IsExporter());
    EXPECT_EQ(importer.GetDocument(), &document);
    VELMImporterSummary* summary = reinterpret_cast<VELMImporterSummary*>(&document);
    EXPECT_EQ(importer.GetSummary(summary), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(summary, nullptr);
}

TEST(FrameworkValues, RepTypeAndPersistentID) {
    EXPECT_TRUE(VELMRepType("PMI") == VELMRepType("PMI"));
    EXPECT_FALSE(VELMRepType("PMI") == VELMRepType("BRep"));
    EXPECT_STREQ(VELMRepType("Mesh").GetName(), "Mesh");
    VELMPersistentID none;
    VELMPersistentID face(VELMString("face-12"));
    VELMPersistentID copy = face;
    EXPECT_TRUE(copy == face);
    // An ID built without text differs from one that has text.
    EXPECT_FALSE(none == face);
    EXPECT_EQ(copy.GetText().toUTF8(), "face-12");
    VELMDynamicArray<VELMPersistentID> links;
    // A hundred additions give the array reason to grow, and the last ID, at index 99, must still
    // equal its source after any move of the storage.
    for (int i = 0; i < 100; ++i) {
        links.Add(face);
    }
    EXPECT_TRUE(links[99] == face);
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
// A document that records what the importer hands it and answers with a scripted code.
class RecordingDocument : public VELMDocument {
public:
    // Stores the pointer without reading through it, so null or any other address can be recorded.
    VELMResult ImportVisualization(const VELMUseCounted* data) override {
        ++calls;
        received = data;
        return answer;
    }
    int calls = 0;
    // Starts as the document's own address, since null is one of the values a test expects to be
    // received; a null start could not be told from a call that never came.
    const VELMUseCounted* received = reinterpret_cast<const VELMUseCounted*>(this);
    VELMResult answer = VELM_RESULT_SUCCESS;
};

class Importer : public VELMVisualizationImporter {
public:
    explicit Importer(VELMDocument& document) : VELMVisualizationImporter(document) {}
};

// An importer whose framework side knows no document.
class DetachedImporter : public Importer {
public:
    using Importer::Importer;
    // The constructor is still given a real document, so a call count of 0 shows that the import
    // asks GetDocument and goes no further when that returns null.
    VELMDocument* GetDocument() const override { return nullptr; }
};

TEST(VisualizationImporter, PassesTheDataPointerThroughUnchanged) {
    RecordingDocument document;
    Importer importer(document);
    VELMUseCounted data;
    // Two different answers show that the result is the document's own and not a fixed code.
    for (std::int32_t answer : {VELM_RESULT_SUCCESS, VELM_RESULT_NOT_AVAILABLE}) {
        document.answer = answer;
        EXPECT_EQ(static_cast<std::int32_t>(importer.ImportVisu(&data)), answer);
        EXPECT_EQ(document.received, &data);
    }
    // The document still answers with the code from the last loop turn. Two calls in the loop and
    // this one make the 3 counted below.
    EXPECT_EQ(importer.ImportVisu(nullptr), VELM_RESULT_NOT_AVAILABLE);
    EXPECT_EQ(document.received, nullptr) << "null is passed on, not refused";
    EXPECT_EQ(document.calls, 3);
}

TEST(VisualizationImporter, FailsWithoutADocument) {
    RecordingDocument document;
    DetachedImporter importer(document);
    VELMUseCounted data;
    EXPECT_EQ(importer.ImportVisu(&data), VELM_RESULT_FAILURE);
    EXPECT_EQ(document.calls, 0);
}

TEST(VisualizationImporter, OneVisualizationRepType) {
    RecordingDocument document;
    Importer first(document);
    Importer second(document);
    EXPECT_STREQ(first.GetType().GetName(), "Visualization");
    EXPECT_EQ(&first.GetType(), &second.GetType());
    EXPECT_FALSE(first.IsExporter());
}

TEST(ModuleMarker, ReturnsOneEveryTime) {
    EXPECT_EQ(ORVANDE_QRN5_INTERNAL_VELMVisualizationRep(), 1);
    // The repeated call shows that the value does not depend on earlier calls.
    EXPECT_EQ(ORVANDE_QRN5_INTERNAL_VELMVisualizationRep(), 1);
}
} // namespace

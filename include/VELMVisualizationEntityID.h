// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// Ties a displayed item to the entity of the source model, by a number or by a text, never
// both: the first kind set locks out the other until it is set back to its unknown value.
// Plain values: setters copy them in, getters copy them out; the object itself is shared by
// handle like every other.
class VELM_VISREP_API VELMVisualizationEntityID : public VELMReferenceCount {
public:
    // The number that stands for no number.
    static constexpr std::int32_t VELM_VIS_ENTITY_ID_NUM_UNKNOWN = -1;
    // The text that stands for no text: "VELMVisualizationEntityIDUnknown".
    static const VELMString VELM_VIS_ENTITY_ID_STR_UNKNOWN;

    ~VELMVisualizationEntityID() override;

    // Writes the number; SUCCESS only when it is not VELM_VIS_ENTITY_ID_NUM_UNKNOWN.
    virtual VELMResult GetLongEntityID(std::int32_t& id) const = 0;
    // Writes the text, or VELM_VIS_ENTITY_ID_STR_UNKNOWN when none is stored; SUCCESS only when
    // what it wrote differs from VELM_VIS_ENTITY_ID_STR_UNKNOWN.
    virtual VELMResult GetStringEntityID(VELMString& id) const = 0;

protected:
    VELMVisualizationEntityID() : VELMReferenceCount(0) {}
    VELMVisualizationEntityID(const VELMVisualizationEntityID&) = default;
    VELMVisualizationEntityID& operator=(const VELMVisualizationEntityID&) = default;
};

// A number and a text naming a source entity; copies own a text of their own.
class VELM_VISREP_API VELMDefaultVisualizationEntityID : public VELMVisualizationEntityID {
public:
    VELMDefaultVisualizationEntityID() = default;
    // Copy and assignment copy the number and the text by value: the copy owns a string of
    // its own when the source has one.
    VELMDefaultVisualizationEntityID(const VELMDefaultVisualizationEntityID& other);
    VELMDefaultVisualizationEntityID& operator=(const VELMDefaultVisualizationEntityID& other);
    ~VELMDefaultVisualizationEntityID() override;

    VELMResult GetLongEntityID(std::int32_t& id) const override;
    VELMResult GetStringEntityID(VELMString& id) const override;

    // Accepted (any value) only while no text is known; else FAILURE and no change.
    virtual VELMResult SetLongEntityID(std::int32_t id);
    // Accepted (any text) only while the number is VELM_VIS_ENTITY_ID_NUM_UNKNOWN; else, or
    // when the string cannot be created, FAILURE and no change.
    virtual VELMResult SetStringEntityID(const VELMString& id);

private:
    bool IsTextKnown() const;

    std::int32_t m_longID = VELM_VIS_ENTITY_ID_NUM_UNKNOWN;
    // Created by the first accepted SetStringEntityID, owned by this object.
    std::unique_ptr<VELMString> m_stringID;
};

using VELMVisualizationEntityIDHandle = VELMHandle<VELMVisualizationEntityID>;
using VELMDefaultVisualizationEntityIDHandle = VELMHandle<VELMDefaultVisualizationEntityID>;

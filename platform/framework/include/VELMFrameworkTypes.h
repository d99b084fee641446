// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMTranslationFrameworkExport.h"

// Types that only pass through the representation signatures. The visualization library never
// looks inside them, so here they are empty; hosts and tests may create and derive from them.
class VELM_FRAMEWORK_API VELMConverter {};
class VELM_FRAMEWORK_API VELMDocumentFactory {};
class VELM_FRAMEWORK_API VELMOptions {};
class VELM_FRAMEWORK_API VELMOption {};
class VELM_FRAMEWORK_API VELMValue {};
class VELM_FRAMEWORK_API VELMIdentifier {};
class VELM_FRAMEWORK_API VELMIdentifiers {};
class VELM_FRAMEWORK_API VELMAttributeExporter {};
class VELM_FRAMEWORK_API VELMRepLinker {};
class VELM_FRAMEWORK_API VELMImporterSummary {};
class VELM_FRAMEWORK_API VELMUseCounted {};

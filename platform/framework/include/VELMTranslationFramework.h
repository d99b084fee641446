// SPDX-License-Identifier: Apache-2.0
#pragma once

// The whole public surface of VELMTranslationFramework.
#include "VELMDocument.h"
#include "VELMExportRepresentation.h"
#include "VELMFrameworkTypes.h"
#include "VELMImportRepresentation.h"
#include "VELMPersistentID.h"
#include "VELMRepType.h"
#include "VELMRepresentation.h"
#include "VELMUnit.h"

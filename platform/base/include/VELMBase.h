// SPDX-License-Identifier: Apache-2.0
#pragma once

// The whole public surface of VELMBase.
#include "Gk_Func.h"
#include "VELMArray.h"
#include "VELMDynamicArray.h"
#include "VELMEnvironment.h"
#include "VELMPoint3D.h"
#include "VELMPointf.h"
#include "VELMReferenceCount.h"
#include "VELMReferenceHandle.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMStringTokenizer.h"

// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks what VELMBase exports. The library builds with hidden visibility, so whatever is not
// marked stays inside the module.
#if defined(_WIN32)
#if defined(VELMBase_EXPORTS)
#define VELM_BASE_API __declspec(dllexport)
#else
#define VELM_BASE_API __declspec(dllimport)
#endif
#else
#define VELM_BASE_API __attribute__((visibility("default")))
#endif

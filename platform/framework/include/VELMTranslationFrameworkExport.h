// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks what VELMTranslationFramework exports; everything else stays inside the module.
#if defined(_WIN32)
#if defined(VELMTranslationFramework_EXPORTS)
#define VELM_FRAMEWORK_API __declspec(dllexport)
#else
#define VELM_FRAMEWORK_API __declspec(dllimport)
#endif
#else
#define VELM_FRAMEWORK_API __attribute__((visibility("default")))
#endif

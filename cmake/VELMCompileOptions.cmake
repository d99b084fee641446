# SPDX-License-Identifier: Apache-2.0
# Options shared by every target of the project, sanitizers included: each target asks for them,
# so a project that adds this one as a subdirectory keeps its own flags.
function(velm_set_compile_options target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /fp:precise)
    else()
        # -ffp-contract=off: the arithmetic is the written one, whatever the compiler's FMA choice.
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
        if(VELM_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    if(VELM_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(VELM_BUILD_FUZZERS)
        # Coverage feedback for libFuzzer in every target; the harnesses add the fuzzer's main.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

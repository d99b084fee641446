# SPDX-License-Identifier: Apache-2.0
# Installs the build into a fresh prefix, then builds and runs a consumer (VELM_CONSUMER_SOURCE:
# tests/install/consumer or sceneio-consumer) against it as a project outside the tree would:
# VELM_CONSUMER_KIND "find_package" configures the consumer's own project, which finds the
# package with find_package(VELMVisualizationRep CONFIG ...); "pkg_config" compiles its main.cpp
# with the flags of `pkg-config --cflags --libs VELM_CONSUMER_MODULE`. The program runs with
# the arguments VELM_CONSUMER_ARGS ("|" between them, @WORK@ for VELM_WORK_DIR) and must print what VELM_CONSUMER_EXPECT
# matches; VELM_PACKAGE_VERSION, the version the package or the module says, is defined for it.
file(REMOVE_RECURSE ${VELM_WORK_DIR})
set(prefix ${VELM_WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

if(NOT VELM_BUILD_TYPE)
    set(VELM_BUILD_TYPE Release)
endif()
run(${CMAKE_COMMAND} --install ${VELM_BUILD_DIR} --prefix ${prefix} --config ${VELM_BUILD_TYPE})
set(flags "")
if(VELM_SANITIZE)
    # A program linked against sanitized libraries needs the sanitizer runtimes itself.
    set(flags "-fsanitize=address,undefined")
endif()

if(VELM_CONSUMER_KIND STREQUAL "pkg_config")
    set(module ${VELM_CONSUMER_MODULE})
    file(GLOB pc_file ${prefix}/*/pkgconfig/${module}.pc ${prefix}/*/*/pkgconfig/${module}.pc)
    if(NOT pc_file)
        message(FATAL_ERROR "no ${module}.pc installed under ${prefix}")
    endif()
    get_filename_component(pc_dir "${pc_file}" DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
    run(${VELM_PKG_CONFIG} --cflags --libs ${module})
    separate_arguments(pc_flags UNIX_COMMAND "${last_output}")
    run(${VELM_PKG_CONFIG} --modversion ${module})
    string(STRIP "${last_output}" version)
    # The program finds the installed libraries at run time through an rpath to their folder.
    run(${VELM_PKG_CONFIG} --variable=libdir ${module})
    string(STRIP "${last_output}" libdir)
    set(program ${VELM_WORK_DIR}/velm_consumer)
    run(${VELM_CXX_COMPILER} -std=c++17 ${flags} ${VELM_CONSUMER_SOURCE}/main.cpp -o ${program}
        "-DVELM_PACKAGE_VERSION=\"${version}\"" ${pc_flags} -Wl,-rpath,${libdir})
else()
    run(${CMAKE_COMMAND} -S ${VELM_CONSUMER_SOURCE} -B ${VELM_WORK_DIR}/build
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=${VELM_BUILD_TYPE}
        -DCMAKE_CXX_COMPILER=${VELM_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${flags}")
    run(${CMAKE_COMMAND} --build ${VELM_WORK_DIR}/build --config ${VELM_BUILD_TYPE})
    set(program ${VELM_WORK_DIR}/build/velm_consumer)
endif()
string(REPLACE "|" ";" arguments "${VELM_CONSUMER_ARGS}")
string(REPLACE "@WORK@" "${VELM_WORK_DIR}" arguments "${arguments}")
run(${program} ${arguments})
if(NOT last_output MATCHES "${VELM_CONSUMER_EXPECT}")
    message(FATAL_ERROR "unexpected consumer output: ${last_output}\n"
                        "(expected a match of ${VELM_CONSUMER_EXPECT})")
endif()
message(STATUS "${last_output}")

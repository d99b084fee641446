# Installs the build into a fresh prefix, then configures, builds and runs a separate project
# that finds the package with find_package(VELMVisualizationRep CONFIG).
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
run(${CMAKE_COMMAND} -S ${VELM_CONSUMER_SOURCE} -B ${VELM_WORK_DIR}/build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=${VELM_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${VELM_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${flags}")
run(${CMAKE_COMMAND} --build ${VELM_WORK_DIR}/build --config ${VELM_BUILD_TYPE})
run(${VELM_WORK_DIR}/build/velm_consumer)
if(NOT last_output MATCHES "consumer: 255 128 0 VELMVisualizationColor")
    message(FATAL_ERROR "unexpected consumer output: ${last_output}")
endif()
message(STATUS "${last_output}")

# Installs the build into a fresh prefix, builds a consumer project against the installed
# package, and checks that the consumer and the installed tool both read the example page
# with the installed network.
# Arguments: -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR=
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/cli/tests/install_consumer -B ${WORK_DIR}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/consumer)
set(consumer_output "${run_output}")

# The installed tool finds the installed network with no -e.
run(${prefix}/bin/quillmark ocr ${prefix}/share/quillmark/example.png)
if(NOT "${run_output}A\n" STREQUAL "${consumer_output}")
  message(FATAL_ERROR "tool and consumer differ:\n${run_output}\n--\n${consumer_output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})

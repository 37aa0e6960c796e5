# Installs the build into a fresh prefix, builds a consumer project against the installed
# package, and checks that the consumer and the installed tool both read the example page
# with the installed network.
# The same consumer is then built a second time with the compiler alone, flags from the
# installed quillmark.pc, and the installed headers must sit under include/quillmark/.
# Arguments: -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DCXX=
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
string(ASCII 12 form_feed)
string(REPLACE "${form_feed}" "" run_output "${run_output}")
if(NOT "${run_output}A\n" STREQUAL "${consumer_output}")
  message(FATAL_ERROR "tool and consumer differ:\n${run_output}\n--\n${consumer_output}")
endif()

# The headers live under include/quillmark/, never at the top of include/.
foreach(folder neuralnet engine image reader)
  if(NOT EXISTS ${prefix}/include/quillmark/${folder} OR EXISTS ${prefix}/include/${folder})
    message(FATAL_ERROR "headers of ${folder} are not under include/quillmark/")
  endif()
endforeach()

# The same consumer built with the compiler alone and the installed quillmark.pc.
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB_RECURSE pc_file ${prefix}/*/quillmark.pc)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(${PKG_CONFIG} --cflags --libs quillmark)
string(STRIP "${run_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run(${PKG_CONFIG} --variable=datadir quillmark)
string(STRIP "${run_output}" pc_data)
run(${CXX} -std=c++17 -o ${WORK_DIR}/pc-consumer
    ${SOURCE_DIR}/cli/tests/install_consumer/consumer.cpp
    "-DQUILLMARK_DATA_DIR=\"${pc_data}\"" ${pc_flags})
run(${WORK_DIR}/pc-consumer)
if(NOT "${run_output}" STREQUAL "${consumer_output}")
  message(FATAL_ERROR "pkg-config consumer differs:\n${run_output}\n--\n${consumer_output}")
endif()

# The README's recipe for a font of one's own, run from the installed tool in a folder of
# its own (training shortened: the recipe's 2000 epochs take seconds the test need not).
set(recipe ${WORK_DIR}/recipe)
file(MAKE_DIRECTORY ${recipe})
set(tool ${prefix}/bin/quillmark)
foreach(step
    "render;/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf;-s;24;--alphabet;-o;alphabet.png"
    "harvest;--alphabet;alphabet.png;-d;samples"
    "train;--classic;samples;-e;myfont.net;--epochs;20"
    "ocr;alphabet.png;-e;myfont.net"
    "render;/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf;-s;24;-t;Quick brown fox;-o;test.png"
    "eval;myfont.net;test.png;test.txt")
  if(step MATCHES "^eval")
    file(WRITE ${recipe}/test.txt "Quick brown fox\n")
  endif()
  execute_process(COMMAND ${tool} ${step} WORKING_DIRECTORY ${recipe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "recipe step failed (${status}): quillmark ${step}\n${out}\n${err}")
  endif()
endforeach()

# Man pages (when help2man made them) and the bash completion are installed.
if(EXISTS ${BUILD_DIR}/cli/man/quillmark.1)
  foreach(page quillmark quillmark-ocr quillmark-train quillmark-harvest quillmark-render
               quillmark-eval)
    if(NOT EXISTS ${prefix}/share/man/man1/${page}.1)
      message(FATAL_ERROR "man page ${page}.1 not installed")
    endif()
  endforeach()
  file(READ ${prefix}/share/man/man1/quillmark-ocr.1 ocr_page)
  if(NOT ocr_page MATCHES "output\\\\-dir")
    message(FATAL_ERROR "the ocr man page does not describe --output-dir:\n${ocr_page}")
  endif()
endif()
if(NOT EXISTS ${prefix}/share/bash-completion/completions/quillmark)
  message(FATAL_ERROR "bash completion not installed")
endif()
file(REMOVE_RECURSE ${WORK_DIR})

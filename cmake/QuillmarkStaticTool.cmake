# The quillmark tool may link Leptonica, the image libraries under it, FreeType and the C
# and C++ runtimes statically, as a static PIE (so it still loads at a random address): a
# call then maps one file where it mapped two dozen shared libraries and ran their
# constructors, most of its start. The libraries and the tests link as they always did.
#
# quillmark_find_archives(VAR NAME...) sets VAR to the archives libNAME.a, in order, or to
# nothing when one is missing (the tool then links the shared libraries).
#
# quillmark_static_alternative(TARGET ARCHIVE...) lets a target whose QUILLMARK_STATIC_LINK
# property is on link ARCHIVE... in place of what the imported TARGET links; every other
# target links TARGET as before.

include(CheckCXXSourceCompiles)

function(quillmark_find_archives out)
  set(archives "")
  foreach(name IN LISTS ARGN)
    find_library(archive NAMES lib${name}.a NO_CACHE)
    if(NOT archive)
      message(STATUS "No lib${name}.a: the quillmark tool links shared libraries")
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    list(APPEND archives ${archive})
    unset(archive)
  endforeach()
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

function(quillmark_static_alternative target)
  get_target_property(shared ${target} INTERFACE_LINK_LIBRARIES)
  set(static "$<BOOL:$<TARGET_PROPERTY:QUILLMARK_STATIC_LINK>>")
  set(links "")
  if(shared)
    foreach(item IN LISTS shared)
      list(APPEND links "$<$<NOT:${static}>:${item}>")
    endforeach()
  endif()
  foreach(item IN LISTS ARGN)
    list(APPEND links "$<${static}:${item}>")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${links}")
endfunction()

# Whether this toolchain links a static PIE at all (it needs glibc's rcrt1.o and code
# built position-independent, Debian's default).
function(quillmark_static_pie_works out)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("#include <thread>\nint main() { std::thread([] {}).join(); }"
                            QUILLMARK_STATIC_PIE_LINKS)
  set(${out} ${QUILLMARK_STATIC_PIE_LINKS} PARENT_SCOPE)
endfunction()

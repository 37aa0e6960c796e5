# Installation: the quillmark tool, the libraries with their public headers under
# <includedir>/quillmark/ (so they cannot clash with other projects' engine/ or image/),
# the bundled data, a CMake package so that another project can
#   find_package(Quillmark)  and  target_link_libraries(app Quillmark::engine),
# and a pkg-config file, quillmark.pc, for builds without CMake.
include(CMakePackageConfigHelpers)

set(QUILLMARK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmark)
set(QUILLMARK_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/quillmark)

set(quillmark_libraries vadov quillmark_image quillmark_engine)
if(TARGET quillmark_reader)
  list(APPEND quillmark_libraries quillmark_reader)
endif()
install(TARGETS ${quillmark_libraries}
        EXPORT QuillmarkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${QUILLMARK_HEADER_DIR}/neuralnet)
if(TARGET quillmark)
  install(TARGETS quillmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(QUILLMARK_MAN_PAGES)
    install(FILES ${QUILLMARK_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(QUILLMARK_BASH_COMPLETION)
    install(FILES ${QUILLMARK_BASH_COMPLETION}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quillmark)
  endif()
endif()

# vadov names its public headers itself; the other two modules' are these.
get_target_property(vadov_headers vadov PUBLIC_HEADER)
if(NOT vadov_headers)
  file(GLOB vadov_headers ${PROJECT_SOURCE_DIR}/neuralnet/*.h)
  install(FILES ${vadov_headers} DESTINATION ${QUILLMARK_HEADER_DIR}/neuralnet)
endif()
# The reading path's page functions (Linux) are part of its public headers.
foreach(header cimage.h grey_image.h ink_components.h page_images.h page_preparation.h)
  if(EXISTS ${PROJECT_SOURCE_DIR}/image/${header})
    install(FILES ${PROJECT_SOURCE_DIR}/image/${header} DESTINATION ${QUILLMARK_HEADER_DIR}/image)
  endif()
endforeach()
set(engine_public_headers character_table.h decode_output.h engine_state.h glyph_encoder.h
    glyph_scaler.h hresult.h page_segmenter.h recognition_pass.h sample_label.h)
foreach(header ${engine_public_headers})
  if(EXISTS ${PROJECT_SOURCE_DIR}/engine/${header})
    install(FILES ${PROJECT_SOURCE_DIR}/engine/${header}
            DESTINATION ${QUILLMARK_HEADER_DIR}/engine)
  endif()
endforeach()
if(TARGET quillmark_reader)
  file(GLOB reader_headers ${PROJECT_SOURCE_DIR}/reader/*.h)
  install(FILES ${reader_headers} DESTINATION ${QUILLMARK_HEADER_DIR}/reader)
endif()

# The tool looks for default.net here, beside its own install location.
foreach(data default.net classic.net default-fonts.txt alphabet.txt example.png example.txt example-mono.png example-mono.txt)
  if(EXISTS ${PROJECT_SOURCE_DIR}/data/${data})
    install(FILES ${PROJECT_SOURCE_DIR}/data/${data}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmark)
  endif()
endforeach()

install(EXPORT QuillmarkTargets NAMESPACE Quillmark:: DESTINATION ${QUILLMARK_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuillmarkConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/QuillmarkConfig.cmake
                              INSTALL_DESTINATION ${QUILLMARK_CMAKE_DIR}
                              PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuillmarkConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuillmarkConfig.cmake
              ${PROJECT_BINARY_DIR}/QuillmarkConfigVersion.cmake
        DESTINATION ${QUILLMARK_CMAKE_DIR})

# pkg-config: the libraries are static, so their own dependency (Leptonica) is a plain
# requirement and the link order runs from the reading path down to vadov.
set(QUILLMARK_PC_LIBS "")
foreach(library quillmark_reader quillmark_engine quillmark_image vadov)
  if(TARGET ${library})
    string(APPEND QUILLMARK_PC_LIBS " -l${library}")
  endif()
endforeach()
file(RELATIVE_PATH QUILLMARK_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" QUILLMARK_PC_UP "${QUILLMARK_PC_UP}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/quillmark.pc.in ${PROJECT_BINARY_DIR}/quillmark.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quillmark.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

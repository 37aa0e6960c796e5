# Installation: the quillmark tool, the three libraries with their public headers, the
# bundled data, and a CMake package so that another project can
#   find_package(Quillmark)  and  target_link_libraries(app Quillmark::engine).
include(CMakePackageConfigHelpers)

set(QUILLMARK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmark)

install(TARGETS vadov quillmark_image quillmark_engine
        EXPORT QuillmarkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/neuralnet)
if(TARGET quillmark)
  install(TARGETS quillmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# vadov names its public headers itself; the other two modules' are these.
get_target_property(vadov_headers vadov PUBLIC_HEADER)
if(NOT vadov_headers)
  file(GLOB vadov_headers ${PROJECT_SOURCE_DIR}/neuralnet/*.h)
  install(FILES ${vadov_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/neuralnet)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/image/cimage.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/image)
set(engine_public_headers character_table.h decode_output.h engine_state.h glyph_encoder.h
    glyph_scaler.h hresult.h page_segmenter.h recognition_pass.h sample_label.h)
foreach(header ${engine_public_headers})
  if(EXISTS ${PROJECT_SOURCE_DIR}/engine/${header})
    install(FILES ${PROJECT_SOURCE_DIR}/engine/${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/engine)
  endif()
endforeach()

# The tool looks for default.net here, beside its own install location.
foreach(data default.net alphabet.txt example.png example.txt example-mono.png example-mono.txt)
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

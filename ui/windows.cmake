# The program on Windows: a GUI-subsystem executable (no console window beside the test
# window) with its icon, packed from the committed pictures, its version and its manifest as
# resources.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(${PROJECT_SOURCE_DIR}/packaging/windows-identity.cmake)

set(DDT_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/decimal-division-test.ico
    CACHE INTERNAL "The program's Windows icon")
set(icon_pictures)
foreach(size 16 24)
    list(APPEND icon_pictures
         ${PROJECT_SOURCE_DIR}/packaging/icons/decimal-division-test-${size}.png)
endforeach()
list(APPEND icon_pictures ${CMAKE_CURRENT_SOURCE_DIR}/icons/decimal-division-test.png)
foreach(size 48 256)
    list(APPEND icon_pictures
         ${PROJECT_SOURCE_DIR}/packaging/icons/decimal-division-test-${size}.png)
endforeach()
add_custom_command(
    OUTPUT ${DDT_WINDOWS_ICON}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/icons/make-ico.py
            ${DDT_WINDOWS_ICON} ${icon_pictures}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/icons/make-ico.py
            ${PROJECT_SOURCE_DIR}/packaging/icons/png_file.py ${icon_pictures}
    COMMENT "Packing the Windows icon"
    VERBATIM)

set(DDT_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/decimal-division-test.manifest)
configure_file(windows/decimal-division-test.manifest.in ${DDT_MANIFEST} @ONLY)
set(resources ${CMAKE_CURRENT_BINARY_DIR}/decimal-division-test.rc)
configure_file(windows/decimal-division-test.rc.in ${resources} @ONLY)
set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS
                                                    "${DDT_WINDOWS_ICON};${DDT_MANIFEST}")
target_sources(decimal-division-test PRIVATE ${resources})
set_target_properties(decimal-division-test PROPERTIES WIN32_EXECUTABLE ON)

# How the window reads through UI Automation (ui/windows/uia_*.h).
target_sources(division_ui PRIVATE
    windows/uia_rows.cpp windows/uia_rows.h)

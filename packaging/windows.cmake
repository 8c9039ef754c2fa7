# The program for Windows, with what it needs beside it in the layout Qt looks in (the program's
# folder, plugins in folders of their kind), packed as a zip and as an NSIS installer:
# decimal-division-test-windows.zip and decimal-division-test-setup.exe; and as an MSI
# (windows-msi.cmake).
include(windows-identity.cmake)

install(TARGETS decimal-division-test RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
if(TARGET Qt6::QWindowsVistaStylePlugin)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
endif()

# The compiler's own run-time libraries, which Qt and the program are linked against.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "packaging: ${CMAKE_CXX_COMPILER} does not find ${dll}")
    endif()
    install(FILES ${path} DESTINATION .)
endforeach()

# Qt's own texts in Russian (the message box's button, the entries' context menu).
find_file(DDT_QT_RUSSIAN qtbase_ru.qm
          PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT DDT_QT_RUSSIAN)
    message(FATAL_ERROR "packaging: no qtbase_ru.qm (Debian's qt6-translations-l10n has it)")
endif()
install(FILES ${DDT_QT_RUSSIAN} DESTINATION translations)
# Beside the programs in the build tree too, where the tests run them.
file(COPY ${DDT_QT_RUSSIAN} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations)

# The licences: the program's, and those of Qt and of the compiler's libraries shipped with it.
install(FILES copyright DESTINATION . RENAME copyright.txt)
foreach(notice libqt6core6:qt gcc-mingw-w64-base:gcc-runtime mingw-w64-common:mingw-w64)
    string(REPLACE ":" ";" notice ${notice})
    list(GET notice 0 package)
    list(GET notice 1 name)
    if(NOT EXISTS /usr/share/doc/${package}/copyright)
        message(FATAL_ERROR "packaging: no /usr/share/doc/${package}/copyright")
    endif()
    install(FILES /usr/share/doc/${package}/copyright DESTINATION licenses
            RENAME ${name}-copyright.txt)
endforeach()

# Every program and library shipped is stripped of its symbols and debugging sections (the
# compiler's libstdc++ carries 20 MB of them).
if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "packaging: no strip for ${CMAKE_CXX_COMPILER}")
endif()
install(CODE "
    file(GLOB_RECURSE shipped \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \${shipped} COMMAND_ERROR_IS_FATAL ANY)
")

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME decimal-division-test)
set(CPACK_PACKAGE_VENDOR "${DDT_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${DDT_DISPLAY_NAME}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY decimal-division-test)
set(CPACK_NSIS_DISPLAY_NAME "${DDT_DISPLAY_NAME}")
set(CPACK_NSIS_PACKAGE_NAME "${DDT_DISPLAY_NAME}")
set(CPACK_NSIS_MUI_ICON ${DDT_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${DDT_WINDOWS_ICON})
# Read by the installer's script, windows-installer.nsi.in, which CPack takes for its own.
set(CPACK_DDT_VERSION_QUAD "${DDT_VERSION_QUAD}")
set(CPACK_DDT_VENDOR_RU "${DDT_VENDOR_RU}")
set(CPACK_DDT_COPYRIGHT_RU "${DDT_COPYRIGHT_RU}")
configure_file(windows-installer.nsi.in ${CMAKE_CURRENT_BINARY_DIR}/cpack/NSIS.template.in COPYONLY)
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_BINARY_DIR}/cpack)
# The two files' names, one per generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/windows-cpack.cmake)
include(CPack)

include(windows-msi.cmake)

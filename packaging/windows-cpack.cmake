# Read by CPack for each generator of packaging/windows.cmake.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME decimal-division-test-setup)
else()
    set(CPACK_PACKAGE_FILE_NAME decimal-division-test-windows)
endif()

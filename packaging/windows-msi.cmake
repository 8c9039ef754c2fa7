# build-windows/decimal-division-test.msi: `cmake --build build-windows --target msi` installs the
# program (stripped, as in the zip) into a staging folder and packs that with msitools' wixl.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(DDT_MSI ${PROJECT_BINARY_DIR}/decimal-division-test.msi)
set(msi_dir ${CMAKE_CURRENT_BINARY_DIR}/msi)
configure_file(windows-msi.wxs.in ${msi_dir}/decimal-division-test.wxs @ONLY)
add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${msi_dir}/stage
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${msi_dir}/stage
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows-msi.py
            ${msi_dir}/decimal-division-test.wxs ${msi_dir}/stage ${DDT_WINDOWS_ICON}
            ${PROJECT_VERSION} ${DDT_MSI}
    BYPRODUCTS ${DDT_MSI}
    COMMENT "Packing decimal-division-test.msi"
    VERBATIM)
add_dependencies(msi decimal-division-test)

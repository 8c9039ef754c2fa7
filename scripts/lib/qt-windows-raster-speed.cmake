# Read by the configuration of the Windows Qt (CMAKE_PROJECT_INCLUDE in scripts/windows). That Qt
# is compiled for size (-Os); the raster engine's pixel loops and image conversions, which paint
# every frame of the window, are compiled for speed (-O2) all the same.
if(PROJECT_NAME STREQUAL "QtBase" AND EXISTS "${CMAKE_SOURCE_DIR}/src/gui/painting/qdrawhelper.cpp")
    function(ddt_compile_raster_for_speed)
        set(files
            painting/qdrawhelper.cpp painting/qdrawhelper_sse2.cpp painting/qdrawhelper_ssse3.cpp
            painting/qdrawhelper_sse4.cpp painting/qdrawhelper_avx2.cpp
            painting/qblendfunctions.cpp painting/qcompositionfunctions.cpp
            painting/qpixellayout.cpp painting/qimagescale.cpp painting/qimagescale_sse4.cpp
            painting/qpaintengine_raster.cpp painting/qrasterizer.cpp painting/qgrayraster.c
            image/qimage_conversions.cpp image/qimage_ssse3.cpp)
        list(TRANSFORM files PREPEND "${CMAKE_SOURCE_DIR}/src/gui/")
        set_property(SOURCE ${files} DIRECTORY "${CMAKE_SOURCE_DIR}/src/gui"
                     APPEND PROPERTY COMPILE_OPTIONS -O2)
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL ddt_compile_raster_for_speed)
endif()

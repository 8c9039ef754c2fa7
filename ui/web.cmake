# The program as a web page: the window's faces built in, subset to the letters it writes; the
# page's own hooks and message box; exceptions caught.
find_program(DDT_PYFTSUBSET pyftsubset REQUIRED)

# Basic Latin and Latin-1, Cyrillic, the dashes, quotes and ellipsis, № and the minus sign.
set(font_letters "U+0020-007E,U+00A0-00FF,U+0400-045F,U+2010-2026,U+2116,U+2212")
set(bundled_fonts)
foreach(face LiberationSerif-Regular LiberationSans-Regular)
    # Liberation 2 has its own folder in Debian 12 and the plain one in Debian 13.
    find_file(DDT_FONT_${face} ${face}.ttf REQUIRED NO_CMAKE_FIND_ROOT_PATH
              PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation)
    set(subset ${CMAKE_CURRENT_BINARY_DIR}/fonts/${face}.ttf)
    add_custom_command(
        OUTPUT ${subset}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fonts
        COMMAND ${DDT_PYFTSUBSET} ${DDT_FONT_${face}}
                --unicodes=${font_letters} --output-file=${subset}
        DEPENDS ${DDT_FONT_${face}}
        COMMENT "Subsetting ${face}"
        VERBATIM)
    list(APPEND bundled_fonts ${subset})
endforeach()
# The faces and what adds them, for the program and for the benchmark's one-label page.
add_library(web_fonts STATIC web/web_fonts.cpp web/web_fonts.h)
target_include_directories(web_fonts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(web_fonts PUBLIC Qt6::Gui)
qt_add_resources(web_fonts bundled_fonts PREFIX /fonts BASE ${CMAKE_CURRENT_BINARY_DIR}/fonts
                 FILES ${bundled_fonts})
target_link_libraries(division_ui PUBLIC web_fonts)

target_sources(division_ui PRIVATE
    web/web_accessibility.cpp web/web_accessibility.h
    web/web_fit.cpp web/web_fit.h
    web/web_locale.cpp web/web_locale.h
    web/web_message_box.cpp
    web/web_page.cpp web/web_page.h
    web/web_pixel_ratio.cpp web/web_pixel_ratio.h
    web/web_session.cpp web/web_session.h
    web/web_text_mirror.cpp web/web_text_mirror.h
    web/web_time_limit.cpp web/web_time_limit.h
)
target_compile_definitions(division_ui PUBLIC DDT_WEB)
# The windows' platform windows, which redrawing at a new pixel ratio resizes.
target_link_libraries(division_ui PRIVATE Qt6::GuiPrivate)

# How a page's program is linked; the benchmark's one-label page is linked the same way.
function(ddt_link_web_program target)
    # Qt puts its own DISABLE_EXCEPTION_CATCHING=1 among the link options; a flag among the
    # libraries comes after all of them.
    target_link_libraries(${target} PRIVATE -sDISABLE_EXCEPTION_CATCHING=0)
    target_link_options(${target} PRIVATE -Oz)
    # The page starts the program by this name, whatever the target's.
    set_target_properties(${target} PROPERTIES QT_WASM_EXPORT_NAME createQtAppInstance)
endfunction()

# Qt's DejaVu faces, which the page's own faces replace, are left out of the link (1 MB; nothing
# refers to them but the platform's font list, which skips a face it cannot open).
get_target_property(configurations Qt6::QWasmIntegrationPlugin_resources_1 IMPORTED_CONFIGURATIONS)
foreach(configuration ${configurations})
    set_target_properties(Qt6::QWasmIntegrationPlugin_resources_1
                          PROPERTIES IMPORTED_OBJECTS_${configuration} "")
endforeach()
ddt_link_web_program(decimal-division-test)

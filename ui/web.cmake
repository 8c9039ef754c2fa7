# The web page: the test logic compiled once more, with the page's C functions
# (web/page_logic.cpp), into a WebAssembly module that needs no runtime of Emscripten's; and the
# page's markup, style sheet and faces' letters, written from the window's layout by make_page,
# which runs under node as the build's own tool. scripts/lib/web-build.sh makes the site of them.

# Exceptions are left uncaught in the page's module (it calls nothing that raises one: a record
# is checked before it is read), which spares the glue Emscripten adds to catch them.
get_target_property(logic_sources division_logic SOURCES)
list(TRANSFORM logic_sources PREPEND ${PROJECT_SOURCE_DIR}/logic/)
add_executable(page_logic ${CMAKE_CURRENT_LIST_DIR}/web/page_logic.cpp ${logic_sources})
target_include_directories(page_logic PRIVATE ${PROJECT_SOURCE_DIR}/logic ${CMAKE_CURRENT_LIST_DIR})
#
# The module is WebAssembly's first version alone, which every browser with WebAssembly runs
# (Chrome 57, Firefox 52, Safari 11): Emscripten's default targets would let it use
# sign-extension, so the oldest Safari it aims at is 12 and sign-extension is off in the code
# too. Its memory grows to at most a few MiB (a test needs a few hundred KiB), where a default
# of 2 GiB is a reservation small devices refuse.
set(DDT_PAGE_LOGIC_MAX_MIB 4)
target_compile_options(page_logic PRIVATE -Oz -sDISABLE_EXCEPTION_CATCHING=1 -mno-sign-ext)
target_link_options(page_logic PRIVATE
    -Oz --no-entry -sSTANDALONE_WASM -sDISABLE_EXCEPTION_CATCHING=1 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=1MB -sMAXIMUM_MEMORY=${DDT_PAGE_LOGIC_MAX_MIB}MB -sSTACK_SIZE=64KB
    -sMIN_SAFARI_VERSION=120000 -sERROR_ON_UNDEFINED_SYMBOLS=1)
set_target_properties(page_logic PROPERTIES SUFFIX .wasm)

# The build fails on a module that breaks this: wabt's wasm-validate with every feature after
# the first version off checks its instructions, check_module.mjs its imports, exports (no i64,
# which a browser without BigInt cannot pass) and memory. The checker's own cases run first.
find_program(DDT_WASM_VALIDATE wasm-validate REQUIRED)
set(page_logic_checked ${PROJECT_BINARY_DIR}/page_logic.checked)
add_custom_command(
    OUTPUT ${page_logic_checked}
    COMMAND node ${CMAKE_CURRENT_LIST_DIR}/web/check_module.mjs --self-test
    COMMAND ${DDT_WASM_VALIDATE} --disable-mutable-globals --disable-saturating-float-to-int
            --disable-sign-extension --disable-simd --disable-multi-value --disable-bulk-memory
            --disable-reference-types $<TARGET_FILE:page_logic>
    COMMAND node ${CMAKE_CURRENT_LIST_DIR}/web/check_module.mjs $<TARGET_FILE:page_logic>
            ${DDT_PAGE_LOGIC_MAX_MIB}
    COMMAND ${CMAKE_COMMAND} -E touch ${page_logic_checked}
    DEPENDS page_logic ${CMAKE_CURRENT_LIST_DIR}/web/check_module.mjs
    COMMENT "Checking that every browser with WebAssembly can run the logic module"
    VERBATIM)

add_executable(make_page ${CMAKE_CURRENT_LIST_DIR}/web/make_page.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/colour_contrast.cpp)
target_include_directories(make_page PRIVATE ${PROJECT_SOURCE_DIR}/logic ${CMAKE_CURRENT_LIST_DIR})
target_link_options(make_page PRIVATE -sNODERAWFS=1)

set(page_sources ${CMAKE_CURRENT_LIST_DIR}/web/page)
set(page_out ${PROJECT_BINARY_DIR}/page)
# The page's script is made of parts (web/page/page_parts.txt, which make_site.mjs joins); their
# texts count among the faces' letters.
file(STRINGS ${page_sources}/page_parts.txt page_parts REGEX "^[^#]")
list(TRANSFORM page_parts PREPEND ${page_sources}/)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_sources}/page_parts.txt)
add_custom_command(
    OUTPUT ${page_out}/index.html ${page_out}/window.css ${page_out}/serif.letters
           ${page_out}/sans.letters ${page_out}/layout.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${page_out}
    COMMAND node $<TARGET_FILE:make_page> ${page_sources}/index.html ${page_sources}/page.css
            ${page_out} ${page_parts}
    DEPENDS make_page ${page_sources}/index.html ${page_sources}/page.css ${page_parts}
    COMMENT "Writing the page's window from the window's layout"
    VERBATIM)

# The Liberation faces, cut to the letters the page writes, as WOFF2.
find_program(DDT_PYFTSUBSET pyftsubset REQUIRED)
set(page_fonts)
foreach(face serif:LiberationSerif-Regular sans:LiberationSans-Regular)
    string(REPLACE ":" ";" face ${face})
    list(GET face 0 kind)
    list(GET face 1 file)
    # Liberation 2 has its own folder in Debian 12 and the plain one in Debian 13.
    find_file(DDT_FONT_${file} ${file}.ttf REQUIRED NO_CMAKE_FIND_ROOT_PATH
              PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation)
    add_custom_command(
        OUTPUT ${page_out}/${kind}.woff2
        COMMAND ${DDT_PYFTSUBSET} ${DDT_FONT_${file}} --unicodes-file=${page_out}/${kind}.letters
                --flavor=woff2 --output-file=${page_out}/${kind}.woff2
        DEPENDS ${DDT_FONT_${file}} ${page_out}/${kind}.letters
        COMMENT "Cutting ${file} to the page's letters"
        VERBATIM)
    list(APPEND page_fonts ${page_out}/${kind}.woff2)
endforeach()

add_custom_target(web_page ALL DEPENDS ${page_out}/index.html ${page_out}/window.css ${page_fonts}
                                       ${page_logic_checked} page_logic)

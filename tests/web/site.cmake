# The page's suites' fixture (tests/web/CMakeLists.txt): the site built, the browser driver
# installed, and the folders the suites write their screenshots and figures into.
#
#     cmake -DSITE=DIR -DSUITES=DIR -DDIRECTORIES=DIR;DIR -P site.cmake
foreach(file index.html build.json service-worker.js)
    if(NOT EXISTS ${SITE}/${file})
        message(FATAL_ERROR "no site in ${SITE} (its ${file} is missing): scripts/web builds it")
    endif()
endforeach()
if(NOT EXISTS ${SUITES}/node_modules/puppeteer-core/package.json)
    message(FATAL_ERROR "puppeteer-core is not installed in ${SUITES}/node_modules: "
                        "scripts/web installs it (npm ci)")
endif()
file(MAKE_DIRECTORY ${DIRECTORIES})

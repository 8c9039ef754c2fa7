# The page's download (download-size.txt, which ui/web/make_site.mjs writes): every file a first
# visit loads, gzipped where a server can send it so; fails above the budget.
#
#     cmake -DSIZES=FILE -DBUDGET=BYTES -P download_size.cmake
if(NOT EXISTS ${SIZES})
    message(FATAL_ERROR "no ${SIZES}: the site's build writes it")
endif()
file(STRINGS ${SIZES} total REGEX "^total ")
string(REGEX MATCH "[0-9]+$" total "${total}")
if(total STREQUAL "")
    message(FATAL_ERROR "no download size in ${SIZES}")
endif()
if(total GREATER BUDGET)
    message(FATAL_ERROR "the page's download is ${total} bytes gzipped, above the budget of ${BUDGET}")
endif()
message("the page's download: ${total} bytes gzipped (budget ${BUDGET})")

# How Windows names the program and its packages: Explorer's Properties, Settings → Apps, the
# installers. Shared by the program's version resource and the packages.
set(DDT_DISPLAY_NAME "Деление десятичных дробей")
set(DDT_VENDOR "The decimal-division-test developers")
set(DDT_VENDOR_RU "Разработчики decimal-division-test")
set(DDT_COPYRIGHT_RU "© 2026 Разработчики decimal-division-test. Лицензия MIT.")
# Windows versions have four numbers.
set(DDT_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," DDT_VERSION_COMMAS "${DDT_VERSION_QUAD}")

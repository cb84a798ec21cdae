# Run at build time (cmake -P): lays out the resource bundle from the pinned npm packages
# and our own logos. Inputs: RESOURCES_DIR, BUNDLE_DIR, ICONS and FONTS (comma-separated).
# Missing npm files only warn: the icons then fall back and the fonts to the system's. The
# build installs the packages (ResourceBundle.cmake) before it runs this.
string(REPLACE "," ";" ICONS "${ICONS}")
string(REPLACE "," ";" FONTS "${FONTS}")
set(octicons "${RESOURCES_DIR}/node_modules/@primer/octicons/build/svg")
set(geist "${RESOURCES_DIR}/node_modules/geist/dist/fonts/geist-sans")

file(REMOVE_RECURSE "${BUNDLE_DIR}")
file(MAKE_DIRECTORY "${BUNDLE_DIR}/Fonts")

foreach(icon IN LISTS ICONS)
    if(EXISTS "${octicons}/${icon}-16.svg")
        file(COPY_FILE "${octicons}/${icon}-16.svg" "${BUNDLE_DIR}/${icon}.svg")
    else()
        message(WARNING "icon ${icon}-16.svg is missing from the pinned npm packages")
    endif()
endforeach()

foreach(logo brindlecot-zap-inner-light-icon brindlecot-zap-black-cutout)
    file(COPY_FILE "${RESOURCES_DIR}/${logo}.svg" "${BUNDLE_DIR}/${logo}.svg")
endforeach()

foreach(font IN LISTS FONTS)
    if(EXISTS "${geist}/${font}.ttf")
        file(COPY_FILE "${geist}/${font}.ttf" "${BUNDLE_DIR}/Fonts/${font}.ttf")
    else()
        message(WARNING "font ${font}.ttf is missing from the pinned npm packages")
    endif()
endforeach()

# The resource bundle "Brindlecot_Brindlecot.bundle": the octicons the views draw, our two
# logos and the Geist fonts, laid out once in the build tree and copied beside each
# executable that asks for it with brindlecot_place_resource_bundle(<target>).

set(BRINDLECOT_BUNDLE_NAME "Brindlecot_Brindlecot.bundle" CACHE INTERNAL "Folder name of the resource bundle")
set(BRINDLECOT_BUNDLE_DIR "${PROJECT_BINARY_DIR}/share/brindlecot/${BRINDLECOT_BUNDLE_NAME}" CACHE INTERNAL
    "The resource bundle laid out in the build tree")

# The views' own icons and the ones that stand in for the desktop's missing system symbols.
set(BRINDLECOT_BUNDLE_ICONS
    git-pull-request stack alert code-review checklist three-bars browser terminal eye eye-closed
    question arrow-down-right key inbox person package check copy)
set(BRINDLECOT_BUNDLE_FONTS Geist-Regular Geist-Medium Geist-Bold)

set(_resources "${PROJECT_SOURCE_DIR}/resources")
set(_inputs
    "${_resources}/package-lock.json"
    "${_resources}/brindlecot-zap-inner-light-icon.svg"
    "${_resources}/brindlecot-zap-black-cutout.svg"
    "${CMAKE_CURRENT_LIST_DIR}/LayOutResourceBundle.cmake")
if(EXISTS "${_resources}/node_modules/.package-lock.json")
    list(APPEND _inputs "${_resources}/node_modules/.package-lock.json")
endif()

string(REPLACE ";" "," _icons "${BRINDLECOT_BUNDLE_ICONS}")
string(REPLACE ";" "," _fonts "${BRINDLECOT_BUNDLE_FONTS}")
add_custom_command(
    OUTPUT "${PROJECT_BINARY_DIR}/share/brindlecot/bundle.stamp"
    COMMAND ${CMAKE_COMMAND}
        "-DRESOURCES_DIR=${_resources}"
        "-DBUNDLE_DIR=${BRINDLECOT_BUNDLE_DIR}"
        "-DICONS=${_icons}"
        "-DFONTS=${_fonts}"
        -P "${CMAKE_CURRENT_LIST_DIR}/LayOutResourceBundle.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${PROJECT_BINARY_DIR}/share/brindlecot/bundle.stamp"
    DEPENDS ${_inputs}
    COMMENT "Laying out ${BRINDLECOT_BUNDLE_NAME}"
    VERBATIM)
add_custom_target(BrindlecotResourceBundle
    DEPENDS "${PROJECT_BINARY_DIR}/share/brindlecot/bundle.stamp")

install(DIRECTORY "${BRINDLECOT_BUNDLE_DIR}" DESTINATION share/brindlecot)

# Copies the bundle beside <target>'s executable after each build of it.
function(brindlecot_place_resource_bundle target)
    add_dependencies(${target} BrindlecotResourceBundle)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${BRINDLECOT_BUNDLE_DIR}"
            "$<TARGET_FILE_DIR:${target}>/${BRINDLECOT_BUNDLE_NAME}"
        VERBATIM)
endfunction()

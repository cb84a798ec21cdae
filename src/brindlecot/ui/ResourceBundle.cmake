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

# The pinned npm packages, installed by the build itself (npm ci) whenever the lock file is not
# the one last installed, which node_modules/.brindlecot-lock keeps a copy of. The bundle is
# laid out again after every install.
set(_installed "${_resources}/node_modules/.brindlecot-lock")
add_custom_command(
    OUTPUT "${_installed}"
    COMMAND sh -c "cmp -s package-lock.json node_modules/.brindlecot-lock || { npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null && cp package-lock.json node_modules/.brindlecot-lock; }"
    COMMAND ${CMAKE_COMMAND} -E touch "${_installed}"
    DEPENDS "${_resources}/package.json" "${_resources}/package-lock.json"
    WORKING_DIRECTORY "${_resources}"
    COMMENT "Installing the pinned npm resources"
    VERBATIM)

set(_inputs
    "${_installed}"
    "${_resources}/brindlecot-zap-inner-light-icon.svg"
    "${_resources}/brindlecot-zap-black-cutout.svg"
    "${CMAKE_CURRENT_LIST_DIR}/LayOutResourceBundle.cmake")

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

# Copies the bundle beside <target>'s executable (in the target's build folder), again whenever
# the bundle is laid out again.
function(brindlecot_place_resource_bundle target)
    get_target_property(_folder ${target} BINARY_DIR)
    set(_placed "${_folder}/${target}-bundle.stamp")
    set(_beside "${_folder}/${BRINDLECOT_BUNDLE_NAME}")
    add_custom_command(
        OUTPUT "${_placed}"
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${_beside}"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${BRINDLECOT_BUNDLE_DIR}" "${_beside}"
        COMMAND ${CMAKE_COMMAND} -E touch "${_placed}"
        DEPENDS "${PROJECT_BINARY_DIR}/share/brindlecot/bundle.stamp" BrindlecotResourceBundle
        VERBATIM)
    add_custom_target(${target}_resource_bundle DEPENDS "${_placed}")
    add_dependencies(${target} ${target}_resource_bundle)
endfunction()

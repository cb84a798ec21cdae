# Installs the build tree into a scratch prefix and checks that the executable, the updater's
# network module, the resource bundle beside it, the desktop entry and the application icon
# land in their places.
#   cmake -DBINARY_DIR=<build tree> -DPREFIX=<scratch prefix>
#         -DFETCH_MODULE=<the network module's path under the prefix> -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(expected
    bin/brindlecot
    "${FETCH_MODULE}"
    share/brindlecot/Brindlecot_Brindlecot.bundle/git-pull-request.svg
    share/applications/app.brindlecot.Brindlecot.desktop
    share/icons/hicolor/scalable/apps/app.brindlecot.Brindlecot.svg)
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
if(NOT IS_DIRECTORY "${PREFIX}/share/brindlecot/Brindlecot_Brindlecot.bundle/Fonts")
    message(FATAL_ERROR "the bundle's Fonts folder is not installed")
endif()

file(STRINGS "${PREFIX}/share/applications/app.brindlecot.Brindlecot.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Brindlecot" "Exec=brindlecot"
             "Icon=app.brindlecot.Brindlecot")
    list(FIND entry "${line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")

# One helper for every QtTest executable, so that each test links only what it tests and runs
# in the same environment: offscreen platform, its own fresh HOME and XDG folders
# (tests/support/TestEnvironment.cpp makes them before main), and a generous time-out.
#
#   brindlecot_add_test(NAME tst_stack_builder
#                       SOURCES tst_stack_builder.cpp
#                       LIBS PullRequestKit
#                       [LABELS kit] [TIMEOUT 120] [ENVIRONMENT "A=B" ...])
function(brindlecot_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    if(NOT T_NAME)
        message(FATAL_ERROR "brindlecot_add_test needs NAME")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BRINDLECOT_SOURCE_DIR=${PROJECT_SOURCE_DIR};BRINDLECOT_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENVIRONMENT}")
endfunction()

# libFuzzer targets (clang only; ./dev fuzz runs every fuzz_* executable). Each target links
# the kit as built with the fuzzer's instrumentation (PullRequestKitFuzzing), and compiles the
# further sources it names the same way, so that the branches of the reader, the decoding
# layer and the records all guide the fuzzer and run under the sanitizers.
#
#   brindlecot_add_fuzzer(NAME fuzz_cache_file SOURCES fuzz_cache_file.cpp ../X.cpp)
#
# Seeds: the checked-in replies under seeds/<name>/ beside the target's CMakeLists.txt.
set(BRINDLECOT_FUZZ_INSTRUMENTATION
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
set(BRINDLECOT_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

function(brindlecot_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "SOURCES" ${ARGN})
    add_executable(${F_NAME} ${F_SOURCES}
        ${PROJECT_SOURCE_DIR}/src/github_provider/fuzz/FuzzSeeds.cpp)
    target_compile_options(${F_NAME} PRIVATE ${BRINDLECOT_FUZZ_FLAGS})
    target_link_options(${F_NAME} PRIVATE ${BRINDLECOT_FUZZ_FLAGS})
    target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${F_NAME} PRIVATE
        BRINDLECOT_FUZZ_SEEDS="${CMAKE_CURRENT_SOURCE_DIR}/seeds/${F_NAME}")
    target_link_libraries(${F_NAME} PRIVATE PullRequestKitFuzzing)
endfunction()

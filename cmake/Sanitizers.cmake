# Optional sanitizers, each in a build directory of its own:
#  -DQUILLFOLD_SANITIZER=thread             ThreadSanitizer on the engine library, the
#                                           compiled JUCE modules and the core tests.
#  -DQUILLFOLD_SANITIZER=address,undefined  AddressSanitizer and UndefinedBehaviorSanitizer
#                                           (no recovery: the first finding aborts) on the
#                                           engine library, the compiled JUCE modules, the
#                                           plug-in's shared code, the core and plug-in tests
#                                           and the fuzzer. Meant for clang, which the fuzzer
#                                           needs; gcc builds it too.
#  -DQUILLFOLD_SANITIZER=realtime           RealtimeSanitizer (clang 19) on the audio thread's
#                                           work, checked by the realtime tests.
#
# The flags are applied when the top-level directory has been processed, so
# this file may be included anywhere in the top-level CMakeLists.txt.

set(QUILLFOLD_SANITIZER "" CACHE STRING "Sanitizers for the engine, its tests and the fuzzer: empty, thread, address,undefined or realtime")
set_property(CACHE QUILLFOLD_SANITIZER PROPERTY STRINGS "" thread "address,undefined" realtime)

# Compiles `targets` with `compile_flags`; whatever links one of `libraries` (the
# instrumented static libraries) gets the sanitizer's runtime through `link_flags`.
function(quillfold_instrument_targets targets libraries compile_flags link_flags)
    foreach(target IN LISTS targets)
        if(TARGET ${target})
            target_compile_options(${target} PRIVATE ${compile_flags})
            target_link_options(${target} PRIVATE ${link_flags})
        endif()
    endforeach()

    foreach(library IN LISTS libraries)
        if(TARGET ${library})
            target_link_options(${library} INTERFACE ${link_flags})
        endif()
    endforeach()
endfunction()

if(QUILLFOLD_SANITIZER STREQUAL "thread")
    function(quillfold_apply_thread_sanitizer)
        quillfold_instrument_targets(
            "${QUILLFOLD_ENGINE_LIBRARIES};quillfold_juce_base;quillfold_core_tests"
            "${QUILLFOLD_ENGINE_LIBRARIES};quillfold_juce_base"
            "-fsanitize=thread;-g;-fno-omit-frame-pointer"
            "-fsanitize=thread")
    endfunction()

    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quillfold_apply_thread_sanitizer)
elseif(QUILLFOLD_SANITIZER STREQUAL "address,undefined")
    function(quillfold_apply_address_undefined_sanitizers)
        set(sanitize -fsanitize=address,undefined -fno-sanitize-recover=all)

        # Line tables are enough for readable reports and much cheaper than full
        # debug information; gcc knows only -g1 for the same.
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            set(debug_info -gline-tables-only)
        else()
            set(debug_info -g1)
        endif()

        quillfold_instrument_targets(
            "${QUILLFOLD_ENGINE_LIBRARIES};quillfold_juce_base;Quillfold;quillfold_core_tests;quillfold_plugin_tests;quillfold_processor_fuzzer"
            "${QUILLFOLD_ENGINE_LIBRARIES};quillfold_juce_base;Quillfold"
            "${sanitize};${debug_info};-fno-omit-frame-pointer"
            "${sanitize}")
    endfunction()

    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quillfold_apply_address_undefined_sanitizers)
elseif(QUILLFOLD_SANITIZER STREQUAL "realtime")
    # RealtimeSanitizer (clang 19's runtime, from libclang-rt-19-dev): a thread inside
    # a real-time region aborts on any allocation, lock, sleep or blocking system call.
    # clang 19 ships the runtime but not the -fsanitize=realtime driver flag, so the
    # runtime archive is linked whole (it starts itself from .preinit_array) into the
    # executables that link quillfold_realtime_sanitizer; they mark their regions with
    # __rtsan_realtime_enter/__rtsan_realtime_exit. QUILLFOLD_REALTIME_SANITIZER=1
    # compiles the engine's exemption of the synthesisers' own lock (PreviewPlayerAudioThread.cpp).
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
        message(FATAL_ERROR "QUILLFOLD_SANITIZER=realtime needs clang 19 or later, e.g. -DCMAKE_CXX_COMPILER=clang++-19")
    endif()

    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.rtsan-${CMAKE_SYSTEM_PROCESSOR}.a
        OUTPUT_VARIABLE QUILLFOLD_RTSAN_RUNTIME
        OUTPUT_STRIP_TRAILING_WHITESPACE)

    if(NOT IS_ABSOLUTE "${QUILLFOLD_RTSAN_RUNTIME}" OR NOT EXISTS "${QUILLFOLD_RTSAN_RUNTIME}")
        message(FATAL_ERROR "RealtimeSanitizer runtime not found (\"${QUILLFOLD_RTSAN_RUNTIME}\"): install libclang-rt-19-dev")
    endif()

    add_library(quillfold_realtime_sanitizer INTERFACE)
    target_compile_definitions(quillfold_realtime_sanitizer INTERFACE QUILLFOLD_REALTIME_SANITIZER=1)
    target_compile_options(quillfold_realtime_sanitizer INTERFACE -g -fno-omit-frame-pointer)
    target_link_options(quillfold_realtime_sanitizer INTERFACE
        "SHELL:-Wl,--whole-archive ${QUILLFOLD_RTSAN_RUNTIME} -Wl,--no-whole-archive")
    target_link_libraries(quillfold_realtime_sanitizer INTERFACE dl rt m pthread)

    function(quillfold_apply_realtime_sanitizer)
        # Debug information and frame pointers give readable stacks in the reports.
        foreach(target ${QUILLFOLD_ENGINE_LIBRARIES} quillfold_juce_base)
            if(TARGET ${target})
                target_compile_options(${target} PRIVATE -g -fno-omit-frame-pointer)
            endif()
        endforeach()

        target_compile_definitions(quillfold_preview PRIVATE QUILLFOLD_REALTIME_SANITIZER=1)
    endfunction()

    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quillfold_apply_realtime_sanitizer)
elseif(NOT QUILLFOLD_SANITIZER STREQUAL "")
    message(FATAL_ERROR "QUILLFOLD_SANITIZER must be empty, \"thread\", \"address,undefined\" or \"realtime\", not \"${QUILLFOLD_SANITIZER}\"")
endif()

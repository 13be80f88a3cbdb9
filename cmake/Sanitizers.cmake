# Optional sanitizer for the engine library, the compiled JUCE modules and the
# engine tests: configure with -DQUILLFOLD_SANITIZER=thread (in a build
# directory of its own) to run the core tests under ThreadSanitizer.
# -DQUILLFOLD_SANITIZER=realtime: RealtimeSanitizer (clang 19) on the audio
# thread's work, checked by the realtime tests.
#
# The flags are applied when the top-level directory has been processed, so
# this file may be included anywhere in the top-level CMakeLists.txt.

set(QUILLFOLD_SANITIZER "" CACHE STRING "Sanitizer for quillfold_core, quillfold_juce_base and the core tests: empty, thread or realtime")
set_property(CACHE QUILLFOLD_SANITIZER PROPERTY STRINGS "" thread realtime)

if(QUILLFOLD_SANITIZER STREQUAL "thread")
    function(quillfold_apply_thread_sanitizer)
        set(flags -fsanitize=thread -g -fno-omit-frame-pointer)

        foreach(target quillfold_core quillfold_juce_base quillfold_core_tests)
            if(TARGET ${target})
                target_compile_options(${target} PRIVATE ${flags})
            endif()
        endforeach()

        # Whatever links the instrumented libraries needs the sanitizer's runtime.
        foreach(library quillfold_core quillfold_juce_base)
            if(TARGET ${library})
                target_link_options(${library} INTERFACE -fsanitize=thread)
            endif()
        endforeach()
    endfunction()

    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quillfold_apply_thread_sanitizer)
elseif(QUILLFOLD_SANITIZER STREQUAL "realtime")
    # RealtimeSanitizer (clang 19's runtime, from libclang-rt-19-dev): a thread inside
    # a real-time region aborts on any allocation, lock, sleep or blocking system call.
    # clang 19 ships the runtime but not the -fsanitize=realtime driver flag, so the
    # runtime archive is linked whole (it starts itself from .preinit_array) into the
    # executables that link quillfold_realtime_sanitizer; they mark their regions with
    # __rtsan_realtime_enter/__rtsan_realtime_exit. QUILLFOLD_REALTIME_SANITIZER=1
    # compiles the engine's exemption of the synthesisers' own lock (PreviewPlayer.cpp).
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
        foreach(target quillfold_core quillfold_juce_base)
            if(TARGET ${target})
                target_compile_options(${target} PRIVATE -g -fno-omit-frame-pointer)
            endif()
        endforeach()

        target_compile_definitions(quillfold_core PRIVATE QUILLFOLD_REALTIME_SANITIZER=1)
    endfunction()

    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quillfold_apply_realtime_sanitizer)
elseif(NOT QUILLFOLD_SANITIZER STREQUAL "")
    message(FATAL_ERROR "QUILLFOLD_SANITIZER must be empty, \"thread\" or \"realtime\", not \"${QUILLFOLD_SANITIZER}\"")
endif()

# Optional sanitizer for the engine library, the compiled JUCE modules and the
# engine tests: configure with -DQUILLFOLD_SANITIZER=thread (in a build
# directory of its own) to run the core tests under ThreadSanitizer.
#
# The flags are applied when the top-level directory has been processed, so
# this file may be included anywhere in the top-level CMakeLists.txt.

set(QUILLFOLD_SANITIZER "" CACHE STRING "Sanitizer for quillfold_core, quillfold_juce_base and the core tests: empty or thread")
set_property(CACHE QUILLFOLD_SANITIZER PROPERTY STRINGS "" thread)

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
elseif(NOT QUILLFOLD_SANITIZER STREQUAL "")
    message(FATAL_ERROR "QUILLFOLD_SANITIZER must be empty or \"thread\", not \"${QUILLFOLD_SANITIZER}\"")
endif()

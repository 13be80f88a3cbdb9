# Redraws the plug-in's pictures with the artwork tool and checks that they are
# the pictures compiled into the plug-in, byte for byte.
# Arguments: -DTOOL=<artwork tool> -DOUT=<scratch folder> -DRESOURCES=<resources folder>
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${TOOL}" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the artwork tool failed: ${result}")
endif()

foreach(picture banner.png side.png)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${picture}" "${RESOURCES}/${picture}"
                    RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "${picture} differs from what tools/artwork draws; run the tool into resources/")
    endif()
endforeach()

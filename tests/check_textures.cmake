# Regenerates the textures into OUT with GENERATOR and compares each with the
# committed one in COMMITTED.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the texture generator failed: ${status}")
endif()
foreach(texture w65b_2.png brks_y.png)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${texture}
                            ${COMMITTED}/${texture}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${texture} is not what the generator makes: regenerate it")
    endif()
endforeach()

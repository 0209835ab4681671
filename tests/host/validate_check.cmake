# Checks `panelhost validate` from the outside: a good module passes, every fault of the faulty
# module is reported with a non-zero exit, a module that crashes fails the groups it crashes in
# while the others still run, and bad arguments are refused.
#
# Variables: PANELHOST, EMULATOR (empty for native programs), GOOD, FAULTY, CRASHING.

function(validate out_result out_output)
    execute_process(COMMAND ${EMULATOR} ${PANELHOST} validate ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    set(${out_result} ${result} PARENT_SCOPE)
    set(${out_output} "${output}${errors}" PARENT_SCOPE)
endfunction()

function(expect_said name output)
    foreach(expected IN LISTS ARGN)
        string(FIND "${output}" "${expected}" found)
        if(found EQUAL -1)
            message(SEND_ERROR "${name}: the report does not say '${expected}':\n${output}")
        endif()
    endforeach()
endfunction()

validate(result output --level 1 ${GOOD})
if(NOT result EQUAL 0)
    message(SEND_ERROR "good module: exit ${result}:\n${output}")
endif()
expect_said("good module" "${output}" "all passed" "cycles 10")

validate(result output --level 1 ${FAULTY})
if(NOT result EQUAL 1)
    message(SEND_ERROR "faulty module: exit ${result}, expected 1:\n${output}")
endif()
expect_said("faulty module" "${output}"
    "\"faulty_value\" is still published after the gauge's last kill"
    "\"GaugeSound\" was loaded"
    "\"GaugeSound\" is still loaded after every module has gone"
    "element 2 lacks the lit flag"
    "element 2's draw flags changed from 0x00000083 to 0x00000003"
    "element 3 wrote past the buffer's stated capacity"
    "its mouse function returned 1"
    "1 mouse function calls sent 2 key events")

validate(result output --level 1 --group orders --group clicks ${CRASHING})
if(NOT result EQUAL 1)
    message(SEND_ERROR "crashing module: exit ${result}, expected 1:\n${output}")
endif()
expect_said("crashing module" "${output}" "before reporting" "points clicked")

validate(result output --level 1 no_such_module.so)
expect_said("missing module" "${output}" "cannot load the module no_such_module.so")

validate(result output --group no_such_group ${GOOD})
if(NOT result EQUAL 2)
    message(SEND_ERROR "unknown group: exit ${result}, expected 2")
endif()
expect_said("unknown group" "${output}" "unknown group 'no_such_group'")

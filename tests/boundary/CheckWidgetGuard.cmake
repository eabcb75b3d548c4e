# ctest: cmake -DBUILD_DIR=<dir> -DPROBES=<target;...> -P CheckWidgetGuard.cmake
# Each probe is a core-style library whose one line includes a widgets
# header. Its build must fail, and with the core folders' own message (not
# some other error that would fail it just as well).
foreach(probe IN LISTS PROBES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${probe} compiled although it includes a widgets header")
  endif()
  string(REGEX MATCH "[^\n]*error: #error[^\n]*build without widgets[^\n]*" line "${out}")
  if(NOT line)
    message(FATAL_ERROR "${probe} failed, but not on the core folders' guard:\n${out}")
  endif()
  message(STATUS "${probe}: ${line}")
endforeach()

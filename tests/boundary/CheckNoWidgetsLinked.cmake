# ctest: cmake -DTARGETS=<name;...> -DBINARIES=<file;...> [-DNINJA=<ninja> -DBUILD_DIR=<dir>]
#              -P CheckNoWidgetsLinked.cmake
# Fails when a core test links a widgets-side library. The link line is what
# the test links (the linker drops unused libraries from the binary, so the
# binary alone could hide one); ldd shows what it loads, through other
# libraries too.
set(forbidden "libQt6Widgets|libQt6WebEngine|libQt6PrintSupport|libqt6keychain|libvxap_platform_widgets|libvxap_webview")
list(LENGTH TARGETS count)
list(LENGTH BINARIES binary_count)
if(count EQUAL 0 OR NOT count EQUAL binary_count)
  message(FATAL_ERROR "expected one binary per target: ${TARGETS} / ${BINARIES}")
endif()

set(bad "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET TARGETS ${i} target)
  list(GET BINARIES ${i} binary)
  set(lines "")
  if(NINJA)
    execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands ${target}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE commands ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "ninja -t commands ${target} failed: ${err}")
    endif()
    # The last command is the link of the test itself.
    string(REGEX REPLACE "\n$" "" commands "${commands}")
    string(REGEX REPLACE ".*\n" "" link "${commands}")
    string(APPEND lines "${link}\n")
  endif()
  execute_process(COMMAND ldd ${binary} RESULT_VARIABLE rc OUTPUT_VARIABLE loaded ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd ${binary} failed: ${err}")
  endif()
  string(APPEND lines "${loaded}")
  string(REGEX MATCHALL "(${forbidden})[^ \t\n]*" hits "${lines}")
  if(hits)
    list(REMOVE_DUPLICATES hits)
    string(APPEND bad "  ${target}: ${hits}\n")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "core tests that link widgets-side libraries:\n${bad}")
endif()
message(STATUS "${count} core tests, none linking Widgets, WebEngine, PrintSupport or the keychain")

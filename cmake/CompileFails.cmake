# cmake -DCXX=<compiler> -DROOT=<source root> -DSOURCE=<file> -DCOMPLETE=<macro>
#       -DMESSAGE=<text> -P cmake/CompileFails.cmake
# A compile-time check's own test: SOURCE, compiled alone (syntax only), must
# fail with MESSAGE in the compiler's output, and compile with COMPLETE
# defined, so that the failure is the check's and not another error's.
foreach(variable CXX ROOT SOURCE COMPLETE MESSAGE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CompileFails.cmake: -D${variable}=… is missing")
  endif()
endforeach()
set(command ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${ROOT} ${SOURCE})
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, but must not")
endif()
string(FIND "${out}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} failed without \"${MESSAGE}\":\n${out}")
endif()
execute_process(COMMAND ${command} -D${COMPLETE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} with ${COMPLETE} must compile:\n${out}")
endif()
message(STATUS "${SOURCE}: fails as it is, compiles with ${COMPLETE}")

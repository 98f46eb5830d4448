# The reader takes quotients of doubles rounded once, as IEEE division rounds them. A build that
# lets the compiler take a division for a multiplication by the reciprocal is refused where the
# compiler tells it by a macro (GCC for each such flag, Clang for -ffast-math and -Ofast); where it
# does not (Clang's -freciprocal-math and -funsafe-math-optimizations), the reader compiles, and no
# division or multiplication in it may use the reciprocal.
#   cmake -DCOMPILER=... -DCOMPILER_ID=GNU|Clang -DSOURCE=src/number_read.cpp
#         -DSOURCE_DIR=src -DINCLUDES=dir|dir... -DIMPLICIT=dir|dir... -P ieee_division.cmake
# INCLUDES are fast_float's, IMPLICIT the compiler's own, which are not named again.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" implicit "${IMPLICIT}")
list(REMOVE_ITEM includes ${implicit})
set(flags -std=c++17 -O2 -I${SOURCE_DIR})
foreach(dir IN LISTS includes)
  list(APPEND flags -isystem ${dir})
endforeach()
set(refusal "numbers are read exactly only with IEEE division")

# Compiles the reader with `flags` and the arguments given (to assembly, or to LLVM's text where
# `ir` is set); `result`, `output` and `errors` of the compiler set in the caller.
function(compile ir)
  set(emit)
  if(ir)
    set(emit -emit-llvm)
  endif()
  execute_process(COMMAND ${COMPILER} ${flags} ${ARGN} -S ${emit} -o - ${SOURCE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

function(expect_refused)
  compile(OFF ${ARGN})
  if(result EQUAL 0 OR NOT errors MATCHES "${refusal}")
    message(SEND_ERROR "${ARGN}: the reader built, or failed for another reason: ${errors}")
  endif()
endfunction()

function(expect_no_reciprocal)
  compile(ON ${ARGN})
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${ARGN}: the reader did not build: ${errors}")
  elseif(output MATCHES "= f(div|mul) [a-z ]*arcp")
    string(REGEX MATCH "[^\n]*= f(div|mul) [a-z ]*arcp[^\n]*" line "${output}")
    message(SEND_ERROR "${ARGN}: the reader may use a reciprocal: ${line}")
  endif()
endfunction()

compile(OFF)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the reader does not build as the test compiles it: ${errors}")
endif()
expect_refused(-ffast-math)
expect_refused(-Ofast)
foreach(flag -freciprocal-math -funsafe-math-optimizations)
  if(COMPILER_ID STREQUAL "GNU")
    expect_refused(${flag})
  elseif(COMPILER_ID MATCHES "Clang")
    expect_no_reciprocal(${flag})
  else()
    message(STATUS "${flag}: not known for ${COMPILER_ID}, not checked")
  endif()
endforeach()

# A check that this build cannot run (a tool missing, an emulator that cannot hold it): named at
# configure time and registered all the same, as a test that says why and reports itself
# skipped, so that neither configure nor ctest passes over it in silence.
function(polynom_skipped_test name label reason)
  message(STATUS "Left out: ${name}: ${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES LABELS "${label}" SKIP_REGULAR_EXPRESSION "skipped: ")
endfunction()
